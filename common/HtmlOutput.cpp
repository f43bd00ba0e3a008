#include "common/HtmlOutput.h"

#include "common/TextFormat.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"

namespace {

// Text files end their lines with CR LF, as the program's other files do.
void WriteLine(std::FILE* file, const std::string& line) {
    std::fputs(line.c_str(), file);
    std::fputs("\r\n", file);
}

// The Unicode code point of one Windows-1252 byte above 127.
unsigned CodePointOf(char c) {
    const std::string utf8 = host::Cp1252ToUtf8(std::string_view(&c, 1));
    const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.size() == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    if (utf8.size() == 3) return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return static_cast<unsigned char>(c);
}

} // namespace

void WriteHtmlHead(std::FILE* file, const std::string& title) {
    WriteLine(file, "<HTML>");
    WriteLine(file, "<HEAD>");
    WriteLine(file, Format("<TITLE>%s</TITLE>", title.c_str()));
    WriteLine(file, "</HEAD>");
    WriteLine(file, "<BODY>");
}

void WriteHtmlTail(std::FILE* file) {
    WriteLine(file, "</BODY>");
    WriteLine(file, "</HTML>");
}

std::string FormatHtmlCell(const std::string& text) {
    const std::string cell = StripTrailingBlanks(text);
    if (cell.empty())
        return "<TD>&nbsp;</TD>";
    return Format("<TD>%s</TD>", cell.c_str());
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            if (static_cast<unsigned char>(c) > 127)
                out += Format("&#%u;", CodePointOf(c));
            else
                out += c;
        }
    }
    return out;
}
