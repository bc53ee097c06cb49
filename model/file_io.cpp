#include "model/file_io.h"

#include "model/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace model {

namespace {

namespace fs = std::filesystem;

std::string PlatformMessage(int error, FileAction action)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    case EFBIG:
        return "File too large";
    case ENOENT:
        // A file that is missing when saving is the one being created: the
        // missing part is its folder, for which "File not found" misleads.
        if (action == FileAction::Read)
            return "File not found";
        break;
    default:
        break;
    }
    return "I/O error " + std::to_string(error);
}

// Plain words for the errors whose platform line says little.
std::string Explanation(int error, FileAction action)
{
    switch (error) {
    case EISDIR:
        return "это папка, а не файл";
    case ENAMETOOLONG:
        return "имя файла или папки слишком длинное";
    case ENOTDIR:
        return "часть пути — не папка";
    case ELOOP:
        return "символические ссылки в пути ведут по кругу";
    case EROFS:
        return "файловая система только для чтения";
    case ENOENT:
        return action == FileAction::Write ? "нет папки, в которой он должен быть" : "";
    default:
        return {};
    }
}

// A path longer than this is quoted by its start and its end.
constexpr std::size_t kQuotedPathBytes = 100;

std::string FileMessage(int error, FileAction action, const std::string& path, std::string explanation)
{
    if (explanation.empty())
        explanation = Explanation(error, action);
    return PlatformMessage(error, action) + "\n"
           + (action == FileAction::Read ? "Не удалось прочитать файл «" : "Не удалось записать файл «")
           + VisibleControls(CutUtf8InMiddle(path, kQuotedPathBytes)) + "»"
           + (explanation.empty() ? "." : ": " + explanation + ".");
}

// The error and words for a file of a type that is not read or replaced.
FileError NotARegularFile(mode_t mode, FileAction action, const std::string& path)
{
    if (S_ISDIR(mode))
        return FileError(EISDIR, action, path);
    const char* what = S_ISFIFO(mode) ? "это именованный канал (FIFO), а не обычный файл"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "это устройство, а не обычный файл"
                       : S_ISSOCK(mode)                 ? "это сокет, а не обычный файл"
                                                        : "это не обычный файл";
    return FileError(EACCES, action, path, what);
}

// Closes the descriptor on every path; a file only read loses nothing if
// closing fails.
struct Descriptor {
    int value = -1;

    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

// Temporary files of a save are named ".~cobb-douglas-<random>.tmp" and,
// while a save writes them, carry the mark kTemporaryMark and are locked, so
// that a later save can tell the files a killed save left from anything else
// of that name, such as a user's own file.
constexpr std::string_view kTemporaryPrefix = ".~cobb-douglas-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr const char* kTemporaryMark = "user.cobb-douglas.temporary";
constexpr std::string_view kTemporaryMarkValue = "save";

std::string TemporaryName()
{
    std::random_device random;
    char token[24];
    std::snprintf(token, sizeof token, "%08x%08x", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    return std::string(kTemporaryPrefix) + token + std::string(kTemporarySuffix);
}

// Marks a new temporary file as a save's and locks it while the save runs.
// A file system without user attributes leaves it unmarked: a killed save's
// file is then left in place rather than a user's file ever removed.
void MarkTemporary(int descriptor)
{
    ::fsetxattr(descriptor, kTemporaryMark, kTemporaryMarkValue.data(), kTemporaryMarkValue.size(), 0);
    ::flock(descriptor, LOCK_EX);
}

// Whether the open file carries the mark of a save's temporary file.
bool IsMarkedTemporary(int descriptor)
{
    char value[16];
    const ssize_t length = ::fgetxattr(descriptor, kTemporaryMark, value, sizeof value);
    return length >= 0 && std::string_view(value, static_cast<std::size_t>(length)) == kTemporaryMarkValue;
}

// Removes from folder the temporary files that killed saves left: named as
// ours, this user's, marked, and locked by no running save.
void RemoveLeftTemporaries(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
            continue;
        const Descriptor file{
            ::open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        struct stat status;
        if (file.value >= 0 && ::fstat(file.value, &status) == 0 && S_ISREG(status.st_mode)
            && status.st_uid == ::geteuid() && IsMarkedTemporary(file.value)
            && ::flock(file.value, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry->path().c_str());
    }
}

// Gives the temporary file the target's extended attributes, its access
// control list among them, where the system allows. False when the target
// has an access control list that could not be given.
bool CopyExtendedAttributes(const std::string& target, int descriptor)
{
    const ssize_t listLength = ::listxattr(target.c_str(), nullptr, 0);
    if (listLength <= 0)
        return true;
    std::string names(static_cast<std::size_t>(listLength), '\0');
    const ssize_t listed = ::listxattr(target.c_str(), names.data(), names.size());
    if (listed < 0)
        return true;
    names.resize(static_cast<std::size_t>(listed));
    bool aclKept = true;
    for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
        const std::string name = names.c_str() + start;
        if (name == kTemporaryMark)
            continue;
        const ssize_t length = ::getxattr(target.c_str(), name.c_str(), nullptr, 0);
        std::string value(static_cast<std::size_t>(std::max<ssize_t>(length, 0)), '\0');
        const bool copied = length >= 0
                            && ::getxattr(target.c_str(), name.c_str(), value.data(), value.size()) == length
                            && ::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) == 0;
        if (!copied && name == "system.posix_acl_access")
            aclKept = false;
    }
    return aclKept;
}

// The file a save writes before it replaces the target. Where the system
// allows it has no name while it is written (O_TMPFILE), so that a save
// killed then leaves nothing; it is named just before it replaces the target.
// Closes the descriptor on every path, and removes a named file unless it
// has replaced the target.
struct TemporaryFile {
    int descriptor = -1;
    std::string path;  // empty while the file has no name
    bool renamed = false;

    ~TemporaryFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        if (!renamed && !path.empty())
            ::unlink(path.c_str());
    }
};

// An unnamed file gets its name through /proc, which any user may use; a
// file system without unnamed files, or no /proc, gets a named file at once.
void OpenTemporary(TemporaryFile& file, const fs::path& folder, const std::string& target)
{
    if (::access("/proc/self/fd", X_OK) == 0) {
        file.descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file.descriptor >= 0) {
            MarkTemporary(file.descriptor);
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw FileError(errno, FileAction::Write, target);
    }
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string path = (folder / TemporaryName()).string();
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            file.descriptor = descriptor;
            file.path = path;
            MarkTemporary(descriptor);
            return;
        }
        if (errno != EEXIST)
            throw FileError(errno, FileAction::Write, target);
    }
    throw FileError(EEXIST, FileAction::Write, target);
}

// Gives an unnamed temporary file a unique name in folder.
void NameTemporary(TemporaryFile& file, const fs::path& folder, const std::string& target)
{
    if (!file.path.empty())
        return;
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file.descriptor);
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string path = (folder / TemporaryName()).string();
        if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            file.path = path;
            return;
        }
        if (errno != EEXIST)
            throw FileError(errno, FileAction::Write, target);
    }
    throw FileError(EEXIST, FileAction::Write, target);
}

// The file a save replaces: the path itself or, through symbolic links, the
// file they lead to, so that a link stays a link. A link leading nowhere
// gives the missing file, which the save creates.
std::string SaveTarget(const std::string& path)
{
    fs::path target = path;
    constexpr int kMaxLinks = 40;  // as many as the system follows
    for (int link = 0; link < kMaxLinks; ++link) {
        struct stat status;
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return target.string();
        std::string destination(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), destination.data(), destination.size());
        if (length < 0)
            throw FileError(errno, FileAction::Write, path);
        destination.resize(static_cast<std::size_t>(length));
        target = target.parent_path() / destination;  // an absolute destination replaces it all
    }
    throw FileError(ELOOP, FileAction::Write, path);
}

// Refuses what a save must not replace: anything but a regular file, a file
// the user may not write (as root, one without any write permission), and a
// file with several hard links, which replacing would split.
void CheckReplaceable(const std::string& target, const struct stat& existing, const std::string& path)
{
    if (!S_ISREG(existing.st_mode))
        throw NotARegularFile(existing.st_mode, FileAction::Write, path);
    const bool writable = ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
    if (!writable && errno != EACCES)
        throw FileError(errno, FileAction::Write, path);
    if (!writable || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw FileError(EACCES, FileAction::Write, path, "файл только для чтения");
    if (existing.st_nlink > 1)
        throw FileError(EACCES, FileAction::Write, path,
                        "у файла есть другие имена (жёсткие ссылки: " + std::to_string(existing.st_nlink)
                            + "), замена отделила бы его от них; сохраните под другим именем");
}

}  // namespace

FileError::FileError(int error, FileAction action, const std::string& path, const std::string& explanation)
    : std::runtime_error(FileMessage(error, action, path, explanation)), m_error(error)
{
}

std::string ReadDescriptor(int descriptor, const std::string& name, std::size_t maxBytes)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, FileAction::Read, name);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
        // Also ends reading what has no end, such as a pipe fed forever.
        if (bytes.size() > maxBytes)
            throw FileError(EFBIG, FileAction::Read, name);
    }
}

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    // Non-blocking, so that opening a FIFO nobody writes to, or a device,
    // returns at once and its type is refused below.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.value < 0)
        throw FileError(errno, FileAction::Read, path);
    struct stat status;
    if (::fstat(file.value, &status) != 0)
        throw FileError(errno, FileAction::Read, path);
    if (!S_ISREG(status.st_mode))
        throw NotARegularFile(status.st_mode, FileAction::Read, path);
    return ReadDescriptor(file.value, path, maxBytes);
}

void WriteDescriptor(int descriptor, std::string_view bytes, const std::string& name)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, FileAction::Write, name);
        }
        written += static_cast<std::size_t>(count);
    }
}

void ReplaceFile(const std::string& path, std::string_view content)
{
    const std::string target = SaveTarget(path);
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        throw FileError(errno, FileAction::Write, path);
    if (exists)
        CheckReplaceable(target, existing, path);
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty())
        folder = ".";
    RemoveLeftTemporaries(folder);

    TemporaryFile file;
    OpenTemporary(file, folder, path);
    if (exists) {
        // Owner and group are kept where the system allows: only root gives
        // a file to another user, others only to a group of their own. The
        // mode is set after them, as a change of owner clears set-user-ID.
        if (::fchown(file.descriptor, existing.st_uid, existing.st_gid) != 0
            && ::fchown(file.descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0 && errno != EPERM)
            throw FileError(errno, FileAction::Write, path);
        mode_t mode = existing.st_mode & 07777;
        struct stat created;
        // Permissions are never widened: a group the file could not keep
        // gets none of the old group's.
        if (::fstat(file.descriptor, &created) != 0)
            throw FileError(errno, FileAction::Write, path);
        if (created.st_gid != existing.st_gid)
            mode &= ~static_cast<mode_t>(S_IRWXG);
        if (::fchmod(file.descriptor, mode) != 0)
            throw FileError(errno, FileAction::Write, path);
        // After the mode, as an access control list sets the group bits to
        // its mask; without the list those bits would grant the owning group
        // what only the list's named users and groups had, so they go.
        if (!CopyExtendedAttributes(target, file.descriptor)
            && ::fchmod(file.descriptor, mode & ~static_cast<mode_t>(S_IRWXG | S_IRWXO)) != 0)
            throw FileError(errno, FileAction::Write, path);
    }

    WriteDescriptor(file.descriptor, content, path);
    if (::fsync(file.descriptor) != 0)
        throw FileError(errno, FileAction::Write, path);
    NameTemporary(file, folder, path);
    // The saved file is the user's, not a temporary one.
    ::fremovexattr(file.descriptor, kTemporaryMark);
    const int descriptor = file.descriptor;
    file.descriptor = -1;  // closed below whatever the outcome; never twice
    if (::close(descriptor) != 0)
        throw FileError(errno, FileAction::Write, path);
    if (::rename(file.path.c_str(), target.c_str()) != 0)
        throw FileError(errno, FileAction::Write, path);
    file.renamed = true;

    // Makes the rename itself durable. The new file is in place already, so
    // a failure here is not reported as a failed save.
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
}

}  // namespace model
