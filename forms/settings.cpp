#include "forms/settings.h"

#include "forms/file_names.h"
#include "model/text_encoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace settings {
namespace {

const QString kFolderKey = QStringLiteral("files/dialogFolder");
const QString kRecentKey = QStringLiteral("files/recent");

// Far more than a folder and five file names take; reading a larger file
// whole, as QSettings does, would let it take any amount of memory.
constexpr qint64 kMaxSettingsBytes = qint64{1} << 20;

// The settings file's name as QSettings() finds it, got without reading
// the file: a format of the same extension whose reader reads nothing.
QString SettingsFileName()
{
    static const QSettings::Format kNameOnly = QSettings::registerFormat(
        QStringLiteral("conf"), [](QIODevice&, QSettings::SettingsMap&) { return true; },
        [](QIODevice&, const QSettings::SettingsMap&) { return true; });
    return QSettings(kNameOnly, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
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

// A name in UTF-8 is kept as text, readable in the file and as earlier
// versions kept it; another name as its bytes, which text would lose.
void SetRecentObservationFiles(const QStringList& files)
{
    QVariantList kept;
    for (const QString& file : files.mid(0, kRecentFileCount)) {
        const std::string bytes = file_names::Bytes(file);
        kept.append(model::IsValidUtf8(bytes) ? QVariant(file) : QVariant(QByteArray::fromStdString(bytes)));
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
    // A list of one entry reads as the entry alone.
    const QVariant value = Settings().value(kRecentKey);
    const QVariantList entries = value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString
                                         && value.typeId() != QMetaType::QByteArray
                                     ? value.toList()
                                     : QVariantList{value};
    QStringList files;
    for (const QVariant& entry : entries) {
        // A list written by hand may be longer than the menu.
        if (files.size() == kRecentFileCount)
            break;
        if (entry.typeId() == QMetaType::QByteArray)
            files.append(file_names::FromBytes(entry.toByteArray().toStdString()));
        else if (!entry.toString().isEmpty())
            files.append(entry.toString());
    }
    return files;
}

void ForgetObservationFile(const QString& path)
{
    QStringList files = RecentObservationFiles();
    files.removeAll(path);
    SetRecentObservationFiles(files);
}

}  // namespace settings
