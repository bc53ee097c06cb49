#pragma once

#include <QString>

#include <string>
#include <string_view>

class QUrl;

// File names between the windows, which hold them as QString, and the
// system, which knows them as bytes. Qt reads every name as UTF-8 and loses
// the bytes of one that is not (a KOI8-R or Windows-1251 name from an old
// disk); here each such byte is kept as a character of its own, so that the
// name opens again. Every name the windows hand to the model goes through
// Bytes.
namespace file_names {

// The name's bytes, for the model's file functions.
std::string Bytes(const QString& name);
// The name the system gave as bytes (argv, a directory entry), every byte kept.
QString FromBytes(std::string_view bytes);
// The name for showing: each byte that is not UTF-8 as «�».
QString Shown(const QString& name);
// Whether the name is that of an existing file or folder.
bool Exists(const QString& name);

// The file Qt's file dialog chose. The dialog lists a name that is not UTF-8
// with «�» for its bytes and returns it so; each part of the path that does
// not exist as given is looked up among the names in its folder that read
// the same, and taken when exactly one does.
QString FromDialog(const QString& chosen);
// The local file a dropped address names, its percent-encoded bytes kept;
// empty when the address is not a local file.
QString FromUrl(const QUrl& url);

}  // namespace file_names
