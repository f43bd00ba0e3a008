#include "platform/host/Text.h"

#include <gtest/gtest.h>

namespace {

using host::Cp1252ToUtf8;
using host::Utf8ToCp1252;

TEST(Text, EveryByteRoundTrips) {
    std::string all;
    for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
    std::string back;
    ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Text, KnownCharacters) {
    struct Case { std::string cp; std::string utf8; };
    const Case cases[] = {
        {"abc", "abc"},
        {"\x80", "\xE2\x82\xAC"},           // euro sign
        {"\x92", "\xE2\x80\x99"},           // right single quote
        {"\x9F", "\xC5\xB8"},               // Y with diaeresis
        {"caf\xE9", "caf\xC3\xA9"},         // e acute
        {"\xA0", "\xC2\xA0"},               // no-break space
        {"\x81", "\xC2\x81"},               // undefined code keeps its value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp), c.utf8);
        std::string back;
        EXPECT_TRUE(Utf8ToCp1252(c.utf8, back));
        EXPECT_EQ(back, c.cp);
    }
}

TEST(Text, RefusesWhatWindows1252CannotHold) {
    const char* refused[] = {
        "\xE6\x97\xA5",        // CJK character
        "x\xCE\xA9",           // Greek capital omega
        "\xF0\x9F\x98\x80",    // emoji
        "\xC3",                // cut sequence
        "\xC0\xAF",            // overlong '/'
        "\xED\xA0\x80",        // surrogate
        "\xFF",                // not UTF-8 at all
    };
    for (const char* s : refused) {
        std::string out = "stale";
        EXPECT_FALSE(Utf8ToCp1252(s, out)) << s;
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(host::Utf8ToCp1252Lossy("a\xCE\xA9" "b\xC3\xA9"), "a?b\xE9");
}

TEST(Text, CaseBlindComparison) {
    EXPECT_TRUE(host::EqualsNoCase("Caf\xE9.DBS", "CAF\xC9.dbs"));
    EXPECT_TRUE(host::EqualsNoCase("\x9A", "\x8A"));
    EXPECT_FALSE(host::EqualsNoCase("\xF7", "\xD7"));  // division and multiplication signs
    EXPECT_FALSE(host::EqualsNoCase("ab", "abc"));
}

}  // namespace

namespace {

// Files from outside: UTF-8 when all of it is UTF-8, else Windows-1252; the first line that
// cannot be read otherwise.
TEST(Text, DecodesTextFilesOfEitherCharacterSet) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
        std::string text;  // when read
        size_t badLine;    // when not
    };
    const Case cases[] = {
        {"UTF-8", "B\xC3\xA9langer\r\n\xC3\x89lodie \xE2\x82\xAC\r\n", true, "B\xE9langer\r\n\xC9lodie \x80\r\n", 0},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFZo\xC3\xAB\n", true, "Zo\xEB\n", 0},
        {"Windows-1252", "B\xE9langer\r\n\xC9lodie \x80\r\n", true, "B\xE9langer\r\n\xC9lodie \x80\r\n", 0},
        {"ASCII with tabs and page ends", "a\tb\f\r\n\x1A", true, "a\tb\f\r\n\x1A", 0},
        {"a letter Windows-1252 cannot hold", "ok\n\xC5\x81ukasz\n", false, "", 2},
        {"a byte no character set defines", "ok\nok\nx\x81y\n", false, "", 3},
        {"UTF-8 and Windows-1252 mixed", "\xC3\xA9\n\xE9\n", false, "", 2},
        {"a marked file that is not UTF-8", "\xEF\xBB\xBF" "a\nB\xE9\n", false, "", 2},
        {"a NUL byte", "a\nb\0c\n"s, false, "", 2},
        {"UTF-16", "\xFF\xFE" "a\0"s, false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "stale";
        size_t bad = 99;
        EXPECT_EQ(host::DecodeTextFile(c.bytes, text, bad), c.read);
        if (c.read) {
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(bad, 0u);
        } else {
            EXPECT_EQ(bad, c.badLine);
            EXPECT_TRUE(text.empty());
        }
    }
}

}  // namespace

// Names are ordered by their letters: accented letters stand with their plain letter, case does
// not count, and only texts of the same letters are told apart by their bytes.
TEST(Text, NamesOrderByTheirLetters)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"\xC1lvarez", "Zwolinski"},
        {"B\xE9langer", "Boucher"},
        {"L\xE9vesque", "Lukasiewicz"},
        {"\xE9tienne", "Zola"},
        {"adam", "Zed"},
        {"\xC7ot\xE9", "Cyr"},
        {"Nu\xF1" "ez", "Nunn"},
        {"\x8Akoda", "Sl"},
        {"Lee", "Leeds"},
        {"Elise", "\xC9lise"},       // same letters: the bytes decide
        {"SMITH", "Smith"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " / " + c.after);
        EXPECT_LT(host::CompareByLetters(c.before, c.after), 0);
        EXPECT_GT(host::CompareByLetters(c.after, c.before), 0);
        EXPECT_LT(host::LetterKey(c.before), host::LetterKey(c.after));
    }
    EXPECT_EQ(host::CompareByLetters("M\xFCller", "M\xFCller"), 0);
    // Ordering only: the key ends with the text itself.
    const std::string key = host::LetterKey("B\xE9langer");
    EXPECT_EQ(key.substr(key.size() - 8), "B\xE9langer");
}

// Searches find a name by the letters it is sorted by: case and accents folded on both sides.
TEST(Text, SearchesFindNamesByTheirLetters)
{
    const struct {
        const char* text;
        const char* pattern;
        size_t at;  // npos: not found
    } cases[] = {
        {"\xC1lvarez, Ana", "Alv", 0},
        {"C\xF4t\xE9, Marc", "cote", 0},
        {"M\xFCller, Jo", "M\xDCL", 0},
        {"Paul L\xE9vesque", "lev", 5},
        {"Lukas", "L\xE9", std::string::npos},
        {"Smith", "", std::string::npos},
        {"Smith", "Smiths", std::string::npos},
        {"12 Main", "12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(host::FindByLetters(c.text, c.pattern), c.at);
        EXPECT_EQ(host::StartsWithByLetters(c.text, c.pattern), c.at == 0);
    }
    // For comparing only: the text keeps its own letters.
    EXPECT_EQ(host::FoldLetters("\xC1lvarez"), "ALVAREZ");
}
