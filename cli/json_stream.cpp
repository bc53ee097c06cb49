/*
 * Emits one JSON document a piece at a time. m_open is a stack of the containers now open, and
 * each one records whether it has an entry yet. m_afterKey marks that a key was written and its
 * value is due. A container's opening bracket waits for its first entry, so an empty container
 * comes out as {} or []. Values other than begun containers are dumped by the library and
 * re-indented to the open depth.
 */
#include "cli/json_stream.h"

namespace cli {

namespace {

// A byte that is not UTF-8 becomes U+FFFD rather than stopping the output.
std::string Dumped(const Json& value)
{
    // The indent is 2 and ensure_ascii is false, so valid UTF-8 text passes through unescaped.
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void JsonStream::startEntry()
{
    Open& innermost = m_open.back();
    if (innermost.any)
        m_out << ",\n";
    else
        m_out << (innermost.object ? "{\n" : "[\n");
    innermost.any = true;
    m_out << indent();
}

void JsonStream::startValue()
{
    if (m_afterKey)
        m_afterKey = false;
    else if (!m_open.empty())
        startEntry();
}

void JsonStream::beginObject()
{
    startValue();
    m_open.push_back({true});
}

void JsonStream::beginArray()
{
    startValue();
    m_open.push_back({false});
}

void JsonStream::end()
{
    // The closing bracket is indented after the pop, so it lines up with its opener. For an object
    // at depth 1, indent() is "" and the output is "\n}".
    const Open ended = m_open.back();
    m_open.pop_back();
    if (!ended.any)
        m_out << (ended.object ? "{}" : "[]");
    else
        m_out << '\n' << indent() << (ended.object ? '}' : ']');
}

void JsonStream::key(std::string_view name)
{
    startEntry();
    m_out << Dumped(Json(std::string(name))) << ": ";
    m_afterKey = true;
}

void JsonStream::value(const Json& value)
{
    startValue();
    writeIndented(Dumped(value));
}

void JsonStream::writeIndented(const std::string& dumped)
{
    // For example, at depth 2 lineStart is "\n" plus four spaces. The dumped text "[\n  1\n]"
    // becomes "[\n      1\n    ]".
    const std::string lineStart = '\n' + indent();
    std::size_t start = 0;
    for (std::size_t end; (end = dumped.find('\n', start)) != std::string::npos; start = end + 1)
        m_out.write(dumped.data() + start, static_cast<std::streamsize>(end - start)) << lineStart;
    m_out.write(dumped.data() + start, static_cast<std::streamsize>(dumped.size() - start));
}

}  // namespace cli
