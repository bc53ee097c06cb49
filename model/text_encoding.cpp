/*
 * Converts text between Windows-1251/1252 bytes, UTF-8 and UTF-16, checks strict UTF-8, shortens
 * UTF-8 without splitting characters, writes control bytes visibly, and splits and trims lines.
 * Utf8SequenceAt is the one strict decoder, used by both IsValidUtf8 and FileNameToUtf16.
 * AppendUtf8 is the one encoder, used by Windows1251ToUtf8, FileNameFromUtf16 and Utf16ToUtf8.
 * FileNameToUtf16 and FileNameFromUtf16 are inverses: a byte that does not decode becomes U+DC00
 * plus the byte and is turned back into that byte. There is no shared state beyond the constant
 * tables.
 */
#include "model/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace model {

namespace {

// Bytes of the form 10xxxxxx. The cutting functions step over them so that a cut lands on the lead
// byte of a character.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Stands in a table for a byte the code page leaves unassigned.
constexpr char16_t kUnassigned = 0;

// Eight bytes a line, as code-page charts lay them out.
// clang-format off
// Windows-1251 bytes 0x80 .. 0xBF; 0xC0 .. 0xFF are U+0410 .. U+044F in order.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kUnassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Windows-1252 bytes 0x80 .. 0x9F; 0xA0 .. 0xFF are Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, kUnassigned, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kUnassigned, 0x017D, kUnassigned,
    kUnassigned, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kUnassigned, 0x017E, 0x0178,
};
// clang-format on

char32_t FromHighTable(char16_t entry, unsigned char byte)
{
    // An unassigned entry yields the byte's own number, so 0x98 in 1251 becomes U+0098.
    return entry == kUnassigned ? byte : entry;
}

}  // namespace

char32_t FromWindows1251(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    // The upper quarter is contiguous and needs no table: 0xC5 gives U+0410 + 5 = U+0415.
    if (byte >= 0xC0)
        return U'\u0410' + (byte - 0xC0);
    // Only 0x80 .. 0xBF get here, indexing 0 .. 63 of the table.
    return FromHighTable(kCp1251High[byte - 0x80], byte);
}

char32_t FromWindows1252(unsigned char byte)
{
    // From 0xA0 up the byte equals its code point, so only 0x80 .. 0x9F index the 32-entry table.
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    return FromHighTable(kCp1252High[byte - 0x80], byte);
}

std::string Windows1251ToUtf8(std::string_view bytes)
{
    std::string text;
    // Only a hint for the capacity: table entries from U+0800 up take three bytes, so the string
    // may still grow.
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        AppendUtf8(text, FromWindows1251(static_cast<unsigned char>(byte)));
    return text;
}

void AppendUtf8(std::string& text, char32_t codePoint)
{
    // The code point's range picks the length. U+0416 is below 0x800, so it becomes 0xC0 | 0x10 =
    // D0 and then 0x80 | 0x16 = 96.
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

namespace {

// The length of the strict UTF-8 sequence at bytes[at], its code point in
// *codePoint; 0 when the bytes there are not one.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t* codePoint)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // The high bits of the lead byte give the length. A stray continuation byte, or a lead from
    // 0xF8 up, gives 0.
    const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    // A sequence cut short by the end of the text is not a sequence.
    if (length == 0 || bytes.size() - at < length)
        return 0;
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t decoded = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        decoded = (decoded << 6) | (next & 0x3F);
    }
    // kSmallest rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80.
    if (decoded < kSmallest[length] || decoded > 0x10FFFF || (decoded >= 0xD800 && decoded <= 0xDFFF))
        return 0;
    *codePoint = decoded;
    return length;
}

// Where a file name's byte that is not UTF-8 goes in its UTF-16 form.
constexpr char16_t kEscapedByteBase = 0xDC00;

}  // namespace

bool IsValidUtf8(std::string_view bytes)
{
    char32_t codePoint = 0;
    // The loop advances by each sequence's length, and the empty text is valid.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceAt(bytes, i, &codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::u16string FileNameToUtf16(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    char32_t codePoint = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceAt(bytes, i, &codePoint);
        // Only a byte from 0x80 up can fail, so escapes fall in U+DC80 .. U+DCFF. Decoding resumes
        // at the very next byte, so valid text after a bad byte still decodes.
        if (length == 0) {
            text += static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        if (codePoint < 0x10000) {
            text += static_cast<char16_t>(codePoint);
        } else {
            // Surrogate pair example: U+1F600 − 0x10000 = 0xF600, which gives high D800 + 0x3D =
            // D83D and low DC00 + 0x200 = DE00.
            text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        i += length;
    }
    return text;
}

std::string FileNameFromUtf16(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The pair test comes first, so a high surrogate followed by a low one is taken as a
        // character, not as escaped bytes.
        const bool pairs = unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
                           && text[i + 1] < 0xE000;
        if (pairs) {
            const char32_t high = unit - 0xD800U;
            const char32_t low = text[i + 1] - 0xDC00U;
            AppendUtf8(bytes, 0x10000 + (high << 10) + low);
            ++i;
        } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapedByteBase);
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(bytes, U'\uFFFD');  // a lone surrogate no file name's byte gave
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // text[end] is the first byte dropped. If it continues a character, end moves back to that
    // character's lead. For "аб" (D0 B0 D0 B1) with maxBytes 3, end becomes 2 and the result is
    // "а…". The ellipsis's three bytes come on top of maxBytes.
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return std::string(text.substr(0, end)) + "\u2026";
}

std::string CutUtf8InMiddle(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // The head moves back and the tail moves forward, so each one drops a partial character rather
    // than splitting it.
    std::size_t headEnd = maxBytes / 2;
    while (headEnd > 0 && IsContinuationByte(text[headEnd]))
        --headEnd;
    std::size_t tailStart = text.size() - maxBytes / 2;
    while (tailStart < text.size() && IsContinuationByte(text[tailStart]))
        ++tailStart;
    return std::string(text.substr(0, headEnd)) + "\u2026" + std::string(text.substr(tailStart));
}

std::string VisibleControls(std::string_view text)
{
    std::string visible;
    visible.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Bytes from 0x80 up, UTF-8 included, pass unchanged; only 0x00 .. 0x1F and 0x7F are
        // escaped.
        if (code >= 0x20 && code != 0x7F) {
            visible += c;
            continue;
        }
        switch (c) {
        case '\0':
            visible += "\\0";
            break;
        case '\t':
            visible += "\\t";
            break;
        case '\n':
            visible += "\\n";
            break;
        case '\r':
            visible += "\\r";
            break;
        default: {
            char escape[8];
            // "\xHH" takes four characters plus the terminator, which fits in eight.
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            visible += escape;
        }
        }
    }
    return visible;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    constexpr char32_t kReplacementCharacter = 0xFFFD;
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // The byte order decides which byte of the pair is the high one.
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    const auto isHigh = [](char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isLow = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string text;
    text.reserve(bytes.size() * 3 / 2);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        // A pair needs four bytes left and a low surrogate next; otherwise the high surrogate
        // stands alone.
        if (isHigh(unit) && i + 3 < bytes.size() && isLow(unitAt(i + 2))) {
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else {
            AppendUtf8(text, isHigh(unit) || isLow(unit) ? kReplacementCharacter : unit);
        }
    }
    // An odd byte count leaves one byte, shown as U+FFFD.
    if (i < bytes.size())
        AppendUtf8(text, kReplacementCharacter);
    return text;
}

std::string_view TakeLine(std::string_view& text)
{
    // With no line end, npos is clamped to the size, so the whole rest is the line.
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    // CR LF counts as one end; a lone CR or LF takes one byte. With "a\r\nb", the result is "a"
    // and text becomes "b".
    const std::size_t endLength = text.substr(end).starts_with("\r\n") ? 2 : end < text.size() ? 1 : 0;
    text.remove_prefix(end + endLength);
    return line;
}

std::string Trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // A text of only blanks, or an empty one, gives the empty string.
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace model
