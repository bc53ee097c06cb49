#pragma once

#include "model/file_io.h"

#include <optional>
#include <streambuf>
#include <string>
#include <vector>

namespace cli {

// A stream buffer onto an open descriptor such as standard output, written
// a block at a time as it fills, so that a long report is never held whole.
// After the first failed write it takes nothing more: a stream on it turns
// bad and its further output costs nothing.
class DescriptorOutput : public std::streambuf {
public:
    // `name` stands for the descriptor in messages.
    DescriptorOutput(int descriptor, std::string name);

    // Writes what is buffered and closes the descriptor. Throws the
    // FileError of the first write that failed, or of the close.
    void close();

protected:
    int_type overflow(int_type character) override;
    int sync() override;

private:
    // Writes the buffered bytes; false once a write has failed.
    bool flushBuffer();

    int m_descriptor;
    std::string m_name;
    std::vector<char> m_buffer;
    std::optional<model::FileError> m_failure;
};

}  // namespace cli
