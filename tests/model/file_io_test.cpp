/*
 * Tests that FileError turns an errno value and a read or write action into a two-line message: a
 * short error text, then a Russian line naming the file and, for some errors, the reason. It also
 * checks that error() returns the number passed in.
 */
#include "model/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace model {
namespace {

TEST(FileError, ShowsThePlatformMessageForTheError)
{
    struct Case {
        int error;
        FileAction action;
        std::string text;
    };
    // Several errno values share a first line, such as "File access denied" or "Disk full". ENOENT
    // reads "File not found" on read but "I/O error 2" with a folder reason on write.
    const Case cases[] = {
        {EACCES, FileAction::Read, "File access denied\nНе удалось прочитать файл «x.txt»."},
        {EPERM, FileAction::Write, "File access denied\nНе удалось записать файл «x.txt»."},
        {EROFS, FileAction::Write,
         "File access denied\nНе удалось записать файл «x.txt»: файловая система только для чтения."},
        {ENOSPC, FileAction::Write, "Disk full\nНе удалось записать файл «x.txt»."},
        {EDQUOT, FileAction::Write, "Disk full\nНе удалось записать файл «x.txt»."},
        {ENOENT, FileAction::Read, "File not found\nНе удалось прочитать файл «x.txt»."},
        {ENOENT, FileAction::Write,
         "I/O error 2\nНе удалось записать файл «x.txt»: нет папки, в которой он должен быть."},
        {EIO, FileAction::Read, "I/O error 5\nНе удалось прочитать файл «x.txt»."},
        {EISDIR, FileAction::Read, "I/O error 21\nНе удалось прочитать файл «x.txt»: это папка, а не файл."},
        {ENAMETOOLONG, FileAction::Write,
         "I/O error 36\nНе удалось записать файл «x.txt»: имя файла или папки слишком длинное."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const FileError error(c.error, c.action, "x.txt");
        EXPECT_EQ(error.what(), c.text);
        EXPECT_EQ(error.error(), c.error);
    }
}

}  // namespace
}  // namespace model
