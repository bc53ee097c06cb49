#include "forms/settings.h"

#include "forms/file_names.h"
#include "model/text_encoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace settings {
namespace {

const QString kFolderKey = QStringLiteral("files/dialogFolder");
const QString kRecentKey = QStringLiteral("files/recent");

// Far more than a folder and five file names take; reading a larger file
// whole, as QSettings does, would let it take any amount of memory.
constexpr qint64 kMaxSettingsBytes = qint64{1} << 20;

// The settings file's name as QSettings() finds it, got without reading
// the file: the name of a format whose reader reads nothing, under an
// extension of its own. QSettings shares what it read of a file among all
// its objects for that file: the same extension would have every later
// QSettings() find the file empty.
QString SettingsFileName()
{
    static const QString kNameOnlyExtension = QStringLiteral("conf-name-only");
    static const QSettings::Format kNameOnly = QSettings::registerFormat(
        kNameOnlyExtension, [](QIODevice&, QSettings::SettingsMap&) { return true; },
        [](QIODevice&, const QSettings::SettingsMap&) { return true; });
    const QString name = QSettings(kNameOnly, QSettings::UserScope, QCoreApplication::organizationName(),
                                   QCoreApplication::applicationName())
                             .fileName();
    return name.chopped(kNameOnlyExtension.size()) + QStringLiteral("conf");
}

// The user's settings. A settings file that is too large, or not a regular
// file (a FIFO would block the start), is set aside under the name
// "<name>.too-large", kept for the user, and the settings start afresh.
QSettings Settings()
{
    const QFileInfo file(SettingsFileName());
    if (file.exists() && (!file.isFile() || file.size() > kMaxSettingsBytes)) {
        const QString aside = file.filePath() + QStringLiteral(".too-large");
        QFile::remove(aside);
        QFile::rename(file.filePath(), aside);
    }
    return QSettings();
}

// A name in UTF-8 is kept as text, as earlier versions kept it; another as
// a file address of its percent-encoded bytes, which text would lose.
void SetRecentObservationFiles(const QStringList& files)
{
    QStringList kept;
    for (const QString& file : files.mid(0, kRecentFileCount)) {
        const std::string bytes = file_names::Bytes(file);
        kept.append(
            model::IsValidUtf8(bytes)
                ? file
                : QString::fromLatin1("file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/")));
    }
    Settings().setValue(kRecentKey, kept);
}

}  // namespace

QString DialogFolder()
{
    QString folder = Settings().value(kFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void FileUsed(const QString& path)
{
    Settings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

void ObservationFileUsed(const QString& path)
{
    FileUsed(path);
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentObservationFiles();
    files.removeAll(file);
    files.prepend(file);
    SetRecentObservationFiles(files);
}

QStringList RecentObservationFiles()
{
    QStringList files;
    // A list written by hand may be longer than the menu.
    for (const QString& entry : Settings().value(kRecentKey).toStringList().mid(0, kRecentFileCount))
        files.append(entry.startsWith(QStringLiteral("file://"))
                         ? file_names::FromUrl(QUrl::fromEncoded(entry.toLatin1()))
                         : entry);
    return files;
}

void ForgetObservationFile(const QString& path)
{
    QStringList files = RecentObservationFiles();
    files.removeAll(path);
    SetRecentObservationFiles(files);
}

}  // namespace settings
