// Output written to a descriptor a block at a time: every byte arrives in
// order, and a failed write is reported once the output is closed.

#include "cli/descriptor_output.h"
#include "model/file_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

// The bytes of a temporary file the output was written to.
std::string WrittenThrough(const std::string& text, bool characterByCharacter)
{
    std::FILE* file = std::tmpfile();
    const int descriptor = ::dup(::fileno(file));
    cli::DescriptorOutput buffer(descriptor, "file");
    std::ostream out(&buffer);
    if (characterByCharacter)
        for (const char c : text)
            out.put(c);
    else
        out << text;
    buffer.close();
    std::string read(text.size() + 1, '\0');
    std::rewind(file);
    read.resize(std::fread(read.data(), 1, read.size(), file));
    std::fclose(file);
    return read;
}

TEST(DescriptorOutput, WritesEveryByteInOrderAcrossBlocks)
{
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
    const std::string cases[] = {"", "short", text};
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.size());
        EXPECT_EQ(WrittenThrough(c, false), c);
        EXPECT_EQ(WrittenThrough(c, true), c);
    }
}

// A full disk: the stream turns bad at the first block, and closing says why.
TEST(DescriptorOutput, AFailedWriteIsThrownOnClose)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    cli::DescriptorOutput buffer(full, "стандартный вывод");
    std::ostream out(&buffer);
    out << std::string(200000, 'x');
    EXPECT_TRUE(out.bad());
    try {
        buffer.close();
        ADD_FAILURE() << "no error";
    } catch (const model::FileError& error) {
        EXPECT_EQ(error.error(), ENOSPC);
    }
    ::close(full);
}

}  // namespace
