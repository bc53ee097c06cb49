#pragma once

// The files a save must not replace and the links it must save through,
// made in a test's folder: every writer of the program (the observation
// file, the chart picture, the PDF report) is tested on the same table.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace save_targets {

namespace fs = std::filesystem;

struct RefusedTarget {
    const char* name;
    std::string path;
    std::string message;  // what the FileError says
};

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Makes in folder every kind of file a save refuses to replace, each with
// the message of its refusal.
inline std::vector<RefusedTarget> MakeRefusedTargets(const fs::path& folder)
{
    const auto pathOf = [&folder](const std::string& name) { return (folder / name).string(); };
    const std::string directory = pathOf("folder.txt");
    fs::create_directory(directory);
    const std::string fifo = pathOf("fifo.txt");
    ::mkfifo(fifo.c_str(), 0644);
    const std::string socket = pathOf("socket.txt");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(listening);
    const std::string linked = pathOf("linked.txt");
    WriteBytes(linked, "1:2:3\r\n");
    fs::create_hard_link(linked, pathOf("other name.txt"));
    const std::string readOnly = pathOf("read-only.txt");
    WriteBytes(readOnly, "1:2:3\r\n");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("fifo.txt", pathOf("link to fifo.txt"));
    fs::create_symlink("loop b.txt", pathOf("loop a.txt"));
    fs::create_symlink("loop a.txt", pathOf("loop b.txt"));

    const auto failure = [](const std::string& path, const std::string& platform, const std::string& words) {
        return platform + "\nНе удалось записать файл «" + path + "»" + words + ".";
    };
    return {
        {"folder missing", pathOf("missing/data.txt"),
         failure(pathOf("missing/data.txt"), "I/O error 2", ": нет папки, в которой он должен быть")},
        {"a folder", directory, failure(directory, "I/O error 21", ": это папка, а не файл")},
        {"a FIFO", fifo,
         failure(fifo, "File access denied", ": это именованный канал (FIFO), а не обычный файл")},
        {"a link to a FIFO", pathOf("link to fifo.txt"),
         failure(pathOf("link to fifo.txt"), "File access denied",
                 ": это именованный канал (FIFO), а не обычный файл")},
        {"a device", "/dev/null",
         failure("/dev/null", "File access denied", ": это устройство, а не обычный файл")},
        {"a socket", socket, failure(socket, "File access denied", ": это сокет, а не обычный файл")},
        {"several hard links", linked,
         failure(linked, "File access denied",
                 ": у файла есть другие имена (жёсткие ссылки: 2), замена отделила бы его от них; "
                 "сохраните под другим именем")},
        // Refused by its mode as root too.
        {"read-only", readOnly, failure(readOnly, "File access denied", ": файл только для чтения")},
        {"links in a loop", pathOf("loop a.txt"),
         failure(pathOf("loop a.txt"), "I/O error 40", ": символические ссылки в пути ведут по кругу")},
    };
}

// What a refused save must leave as it was: each entry of folder with its
// type, mode, inode, links, size and content, and /dev/null's device.
inline std::vector<std::string> FolderState(const fs::path& folder)
{
    std::vector<std::string> state;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat status;
        ::lstat(entry.path().c_str(), &status);
        std::string line = entry.path().filename().string() + " " + std::to_string(status.st_mode) + " "
                           + std::to_string(status.st_ino) + " " + std::to_string(status.st_nlink) + " "
                           + std::to_string(status.st_size);
        if (S_ISREG(status.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        state.push_back(line);
    }
    std::sort(state.begin(), state.end());
    struct stat device;
    ::stat("/dev/null", &device);
    state.push_back("/dev/null " + std::to_string(device.st_mode) + " " + std::to_string(device.st_rdev));
    return state;
}

struct LinkedTarget {
    const char* name;
    std::string saved;    // the path saved to: a symbolic link
    std::string written;  // the file that gets the data
};

// Makes in folder symbolic links that a save writes through: to a file in
// "sub", to that link by its absolute path, and to a missing file.
inline std::vector<LinkedTarget> MakeLinkedTargets(const fs::path& folder)
{
    const auto pathOf = [&folder](const std::string& name) { return (folder / name).string(); };
    fs::create_directory(folder / "sub");
    WriteBytes(pathOf("sub/real.txt"), "old:old:old\r\n");
    fs::create_symlink("sub/real.txt", pathOf("link.txt"));
    fs::create_symlink(pathOf("link.txt"), pathOf("link to link.txt"));
    fs::create_symlink("sub/new.txt", pathOf("dangling.txt"));
    return {
        {"a relative link", pathOf("link.txt"), pathOf("sub/real.txt")},
        {"an absolute link to a link", pathOf("link to link.txt"), pathOf("sub/real.txt")},
        // A link leading nowhere: the missing file is created, the link kept.
        {"a dangling link", pathOf("dangling.txt"), pathOf("sub/new.txt")},
    };
}

}  // namespace save_targets
