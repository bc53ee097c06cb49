/*
 * Buffers stream output in one block of 64 << 10 = 65536 bytes and passes it to
 * model::WriteDescriptor when the block fills, on sync and on close. The first FileError is kept,
 * and every later flush is refused, so a stream on this buffer turns bad. close() then rethrows
 * that kept error instead of closing the descriptor.
 */
#include "cli/descriptor_output.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace cli {

namespace {

// Large enough that writing costs few system calls, small beside any report.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

}  // namespace

DescriptorOutput::DescriptorOutput(int descriptor, std::string name)
    : m_descriptor(descriptor), m_name(std::move(name)), m_buffer(kBlockBytes)
{
    // The put area spans the whole block, so overflow runs only once all 65536 bytes are taken.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

bool DescriptorOutput::flushBuffer()
{
    if (m_failure)
        return false;
    try {
        model::WriteDescriptor(m_descriptor,
                               std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())), m_name);
    } catch (const model::FileError& error) {
        m_failure = error;
    }
    // The put area is reset even after a failed write, so the write pointer never runs past the
    // block.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return !m_failure;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type character)
{
    if (!flushBuffer())
        return traits_type::eof();
    // overflow(eof) only drains the block. Any other character goes into the first slot of the
    // block that was just emptied.
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
    }
    return traits_type::not_eof(character);
}

int DescriptorOutput::sync()
{
    return flushBuffer() ? 0 : -1;
}

void DescriptorOutput::close()
{
    flushBuffer();
    if (m_failure)
        throw model::FileError(*m_failure);
    if (::close(m_descriptor) != 0)
        throw model::FileError(errno, model::FileAction::Write, m_name);
}

}  // namespace cli
