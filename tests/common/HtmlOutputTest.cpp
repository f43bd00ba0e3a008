/*
 * Checks the HTML helpers. The page head and tail are written with CR LF line ends and the title
 * exactly as given. Table cells trim trailing blanks and show &nbsp; when blank. EscapeHtml
 * escapes markup characters and bytes above 127.
 */
#include "common/HtmlOutput.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string ReadAll(std::FILE* file) {
    // Writing leaves the position at the end, so the file is rewound before it is read back.
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST(HtmlOutputTest, PageFrameIsWrittenAsGiven) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteHtmlHead(file, "Smith & Sons <100%>");
    std::fputs("<TABLE>\r\n", file);
    WriteHtmlTail(file);
    EXPECT_EQ(ReadAll(file), "<HTML>\r\n<HEAD>\r\n<TITLE>Smith & Sons <100%></TITLE>\r\n</HEAD>\r\n"
                             "<BODY>\r\n<TABLE>\r\n</BODY>\r\n</HTML>\r\n");
    std::fclose(file);
}

TEST(HtmlOutputTest, Cells) {
    const std::pair<const char*, const char*> rows[] = {
        {"Ann Lee", "<TD>Ann Lee</TD>"},
        {"  Ann  \t\r\n", "<TD>  Ann</TD>"},
        {"   ", "<TD>&nbsp;</TD>"},
        {"", "<TD>&nbsp;</TD>"},
        {"a<b & c", "<TD>a<b & c</TD>"},
    };
    // Leading blanks stay; trailing blanks, tabs and line ends go; and cell text is not escaped.
    for (auto [text, expected] : rows)
        EXPECT_EQ(FormatHtmlCell(text), expected) << text;
}

TEST(HtmlOutputTest, EscapeLeavesPlainAsciiWithoutMarkup) {
    const std::pair<std::string, std::string> rows[] = {
        {"Salsa <Adv>", "Salsa &lt;Adv&gt;"},
        {"Smith & Sons", "Smith &amp; Sons"},
        {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"Jos\xE9 M\xFCller", "Jos&#233; M&#252;ller"},
        {"\x80 5 \x93hi\x94", "&#8364; 5 &#8220;hi&#8221;"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    // Every & is escaped, even one that already starts an entity.
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(EscapeHtml(text), expected) << text;
}
