/*
 * Checks the text conversions of the model. Bytes in Windows-1251 and Windows-1252 are read as
 * code points. UTF-8 is written and strictly validated, then cut to a byte limit at character
 * boundaries with an ellipsis. Control characters are escaped visibly, UTF-16 is decoded in either
 * byte order, file names round-trip through UTF-16, and spaces and tabs are trimmed.
 */
#include "model/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using model::AppendUtf8;
using model::CutUtf8;
using model::CutUtf8InMiddle;
using model::FromWindows1251;
using model::FromWindows1252;
using model::IsValidUtf8;
using model::Trimmed;
using model::Utf16ToUtf8;
using model::VisibleControls;

// Each code page must map all 256 bytes to 256 different code points. A 256-byte string of every
// byte must then convert to valid UTF-8.
TEST(CodePageTest, EveryByteReadsAsItsOwnCharacter)
{
    // Distinct bytes give distinct characters, so a decoded text can always
    // be told from another, and every one of them is written as valid UTF-8.
    std::set<char32_t> cp1251;
    std::set<char32_t> cp1252;
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        cp1251.insert(FromWindows1251(static_cast<unsigned char>(byte)));
        cp1252.insert(FromWindows1252(static_cast<unsigned char>(byte)));
        all += static_cast<char>(byte);
    }
    EXPECT_EQ(cp1251.size(), 256u);
    EXPECT_EQ(cp1252.size(), 256u);
    EXPECT_TRUE(IsValidUtf8(model::Windows1251ToUtf8(all)));
}

TEST(CodePageTest, ReadsLettersSignsAndUnassignedBytes)
{
    struct Case {
        unsigned char byte;
        char32_t cp1251;
        char32_t cp1252;
    };
    // A byte without an assigned character in one page reads as the C1 control of the same number.
    // So 0x98 is U+0098 in Windows-1251 and 0x81 is U+0081 in Windows-1252.
    const Case cases[] = {
        {'A', U'A', U'A'},
        {0x80, U'Ђ', U'€'},
        {0x88, U'€', U'ˆ'},
        {0xB9, U'№', U'¹'},
        {0xA8, U'Ё', U'¨'},
        {0xC0, U'А', U'À'},
        {0xFF, U'я', U'ÿ'},
        // Unassigned: the C1 control of the same number.
        {0x98, U'\u0098', U'˜'},
        {0x81, U'Ѓ', U'\u0081'},
        {0x9D, U'ќ', U'\u009D'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(FromWindows1251(c.byte), c.cp1251);
        EXPECT_EQ(FromWindows1252(c.byte), c.cp1252);
    }
}

// AppendUtf8 is checked for the one-, two-, three- and four-byte forms. IsValidUtf8 accepts the
// empty text and NUL, and refuses overlong forms, surrogates, code points above U+10FFFF,
// truncated sequences, lone continuation bytes and a Windows-1251 byte run.
TEST(Utf8Test, WritesEachLengthAndAcceptsOnlyStrictForms)
{
    std::string written;
    for (char32_t c : {U'a', U'ж', U'€', U'\U0001F600'})
        AppendUtf8(written, c);
    EXPECT_EQ(written, "aж€\U0001F600");
    EXPECT_TRUE(IsValidUtf8(written));

    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"NUL", std::string(1, '\0'), true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"overlong", "\xC0\x80", false},
        {"overlong three bytes", "\xE0\x80\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"cut short", "\xD0", false},
        {"lone continuation", "\x80", false},
        {"Windows-1251", "\xC3\xEE\xE4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

// maxBytes limits the kept text, and the ellipsis is added after it. For жжж with 3 bytes, each ж
// takes 2, so only one fits. For a😀b with 4 bytes, the emoji would need bytes 2 to 5, so only a
// remains.
TEST(Utf8Test, CutsBetweenWholeCharactersWithAnEllipsis)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        std::string cut;
    };
    const Case cases[] = {
        {"short", "abc", 3, "abc"},
        {"long", "abcd", 3, "abc…"},
        {"Cyrillic cut at a boundary", "жжж", 4, "жж…"},
        {"Cyrillic cut inside a character", "жжж", 3, "ж…"},
        {"four-byte character", "a\U0001F600b", 4, "a…"},
        {"nothing whole fits", "жж", 1, "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutUtf8(c.text, c.maxBytes), c.cut);
    }
}

// A text over the limit keeps at most half the limit from each end, in whole characters. With x
// and 150 ж in 100 bytes, the start keeps x and 24 ж in 49 bytes, and the end keeps 25 ж in 50.
TEST(Utf8Test, CutsInTheMiddleKeepingStartAndEnd)
{
    const std::string hundred(100, 'x');
    EXPECT_EQ(CutUtf8InMiddle(hundred, 100), hundred);

    const std::string path = "/home/" + std::string(200, 'a') + "/данные.txt";
    const std::string cut = CutUtf8InMiddle(path, 100);
    EXPECT_EQ(cut, path.substr(0, 50) + "…" + path.substr(path.size() - 50));

    // Two-byte characters either side of the cut are never split.
    std::string letters;
    for (int i = 0; i < 150; ++i)
        letters += "ж";
    std::string expected = "x";
    for (int i = 0; i < 24; ++i)
        expected += "ж";
    expected += "…";
    for (int i = 0; i < 25; ++i)
        expected += "ж";
    EXPECT_EQ(CutUtf8InMiddle("x" + letters, 100), expected);
}

// NUL, tab, newline and carriage return get short escapes. Other controls, including 0x7F, become
// \x with two uppercase hex digits, while backslashes and non-ASCII text stay as they are.
TEST(VisibleControlsTest, WritesEveryControlCharacterVisibly)
{
    struct Case {
        std::string text;
        std::string visible;
    };
    const Case cases[] = {
        {"1520,5", "1520,5"},
        {std::string("12\0"
                     "5",
                     4),
         "12\\05"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1B[31m\x7F", "\\x1B[31m\\x7F"},
        {"\x01\x1F", "\\x01\\x1F"},
        {"Труд\\ €", "Труд\\ €"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        EXPECT_EQ(VisibleControls(c.text), c.visible);
    }
}

// bigEndian picks the byte order. A surrogate pair joins into one code point. A lone low
// surrogate, a trailing odd byte and a high surrogate with nothing after it each become U+FFFD.
TEST(Utf16Test, DecodesBothOrdersPairsAndMarksWhatIsWrong)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool bigEndian;
        std::string text;
    };
    const Case cases[] = {
        {"little endian", std::string("1\0:\0\x13\x04\r\0\n\0", 10), false, "1:Г\r\n"},
        {"big endian",
         std::string("\0"
                     "1\0:\x04\x13\0\r\0\n",
                     10),
         true, "1:Г\r\n"},
        {"surrogate pair", std::string("\x3D\xD8\0\xDE", 4), false, "\U0001F600"},
        {"lone surrogate and odd byte",
         std::string("\0\xDC"
                     "1",
                     3),
         false, "\uFFFD\uFFFD"},
        {"high surrogate last", std::string("\xD8\x3D", 2), true, "\uFFFD"},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.bytes, c.bigEndian), c.text);
    }
}

// A name from an old disk must come back as the same bytes, or the file it
// names cannot be opened again; names in UTF-8 read as their text.
TEST(FileNameTest, EveryNameComesBackAsItsOwnBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    // Valid UTF-8 decodes normally. Each byte of an invalid sequence becomes the lone surrogate
    // U+DC00 plus that byte, so 0xD0 becomes U+DCD0, and the reverse call turns it back into that
    // byte. Valid text after an invalid byte still decodes as text.
    const Case cases[] = {
        {"UTF-8", "/data/данные 😀.txt", u"/data/данные 😀.txt"},
        {"Windows-1251", "/d/\xE4\xE0\xED\xED\xFB\xE5.txt", u"/d/\xDCE4\xDCE0\xDCED\xDCED\xDCFB\xDCE5.txt"},
        {"UTF-8 cut short, then ASCII", "\xD0x", u"\xDCD0x"},
        {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
        {"valid after invalid", "\xFF\xD0\xB4", u"\xDCFFд"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model::FileNameToUtf16(c.bytes), c.text);
        EXPECT_EQ(model::FileNameFromUtf16(c.text), c.bytes);
    }
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    // Every byte from 1 to 255 survives the round trip.
    EXPECT_EQ(model::FileNameFromUtf16(model::FileNameToUtf16(everyByte)), everyByte);
    // A lone surrogate that stands for no byte is not a name's byte.
    EXPECT_EQ(model::FileNameFromUtf16(u"a\xD800"
                                       u"b\xDC41"),
              "a\uFFFDb\uFFFD");
}

// Only spaces and tabs at the two ends are removed. Inner double spaces, newlines and carriage
// returns are kept.
TEST(TrimmedTest, DropsSpacesAndTabsAtBothEndsOnly)
{
    EXPECT_EQ(Trimmed(" X"), "X");
    EXPECT_EQ(Trimmed("\t Times New Roman \t"), "Times New Roman");
    EXPECT_EQ(Trimmed("Кол-во  наблюдений"), "Кол-во  наблюдений");
    EXPECT_EQ(Trimmed(" \t "), "");
    EXPECT_EQ(Trimmed("\n1\r"), "\n1\r");
}

}  // namespace
