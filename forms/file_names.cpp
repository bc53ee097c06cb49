#include "forms/file_names.h"

#include "model/text_encoding.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <system_error>
#include <utility>

namespace file_names {
namespace {

// What FileNameToUtf16 makes of a byte that is not UTF-8.
bool IsEscapedByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// The one entry of `folder` that Qt's dialog shows as `shown`, or empty.
std::string EntryShownAs(const std::string& folder, const QString& shown)
{
    std::error_code error;
    std::string found;
    const std::filesystem::directory_iterator end;
    // An empty folder means the current one; any error ends the walk and yields whatever was found
    // so far.
    for (auto entry = std::filesystem::directory_iterator(folder.empty() ? "." : folder, error);
         !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().native();
        // Entries are compared as Qt decodes them, which is how the dialog listed them.
        if (QFile::decodeName(QByteArray::fromStdString(name)) != shown)
            continue;
        // Two entries that read the same are ambiguous, so neither is taken.
        if (!found.empty())
            return {};
        found = std::move(name);
    }
    return found;
}

}  // namespace

std::string Bytes(const QString& name)
{
    return model::FileNameFromUtf16(name.toStdU16String());
}

QString FromBytes(std::string_view bytes)
{
    return QString::fromStdU16String(model::FileNameToUtf16(bytes));
}

QString Shown(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown)
        if (IsEscapedByte(c))
            c = QChar::ReplacementCharacter;
    return shown;
}

bool Exists(const QString& name)
{
    std::error_code error;
    return std::filesystem::exists(Bytes(name), error);
}

QString FromDialog(const QString& chosen)
{
    if (!chosen.contains(QChar::ReplacementCharacter) || Exists(chosen))
        return chosen;
    std::string path;
    const QStringList parts = chosen.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::string folder = path;
        if (i > 0)
            path += '/';
        std::string part = Bytes(parts[i]);
        std::error_code error;
        if (parts[i].contains(QChar::ReplacementCharacter) && !std::filesystem::exists(path + part, error)) {
            const std::string entry = EntryShownAs(i == 1 && folder.empty() ? "/" : folder, parts[i]);
            if (!entry.empty())
                part = entry;
        }
        path += part;
    }
    return FromBytes(path);
}

QString FromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // A file on another host is named as //host/path; its name is text.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // FullyEncoded keeps the percent escapes, so decoding them recovers the original bytes.
    return FromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

}  // namespace file_names
