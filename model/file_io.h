#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// Reading and writing whole files safely, whatever their format: reading
// refuses anything but a regular file and stops at a size limit; writing
// replaces a file atomically, through symbolic links, keeping its owner and
// mode.
namespace model {

enum class FileAction { Read, Write };

// A failed file operation. what() is the platform's message for the error
// ("File access denied", "Disk full", "File not found" when reading, "File
// too large", else "I/O error <errno>"), then a line in Russian naming the
// file, ended by the explanation, or by plain words for an error whose
// platform message says little (a folder, a name too long...). The file's
// name is quoted with its control characters visible and, past 100 bytes,
// cut in the middle.
class FileError : public std::runtime_error {
public:
    FileError(int error, FileAction action, const std::string& path, const std::string& explanation = {});

    // The errno value the operation failed with.
    int error() const { return m_error; }

private:
    int m_error;
};

// The whole content of the regular file at path. Throws FileError at once,
// without waiting, for anything but a regular file (a folder, a FIFO, a
// device, a socket), and with EFBIG, "File too large", for a file of more
// than maxBytes.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Everything an open descriptor gives, such as standard input, up to
// maxBytes (more: FileError EFBIG, which also ends a pipe fed forever);
// `name` stands for it in messages.
std::string ReadDescriptor(int descriptor, const std::string& name, std::size_t maxBytes);

// Writes all of bytes to an open descriptor, such as standard output,
// resuming after interruptions and short writes. Throws FileError, `name`
// standing for the descriptor, on the first failed write.
void WriteDescriptor(int descriptor, std::string_view bytes, const std::string& name);

// Saves content to path atomically: it is written and synced to a temporary
// file in the target's folder, which then replaces the target. The target is
// the file that symbolic links at path lead to, so links stay links (a link
// leading nowhere: the missing file is created). An existing target keeps
// its owner and group where the system allows, and its mode. Refused with
// FileError, before anything changes, when the target is not a regular file,
// is read-only for the user (as root: has no write permission at all), or
// has several hard links, which replacing it would split. The temporary file
// has no name while it is written where the file system allows; one left by
// a killed save is removed by the next save into that folder. Throws
// FileError on failure; the temporary file is then removed and an existing
// target is left as it was.
void ReplaceFile(const std::string& path, std::string_view content);

}  // namespace model
