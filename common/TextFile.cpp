/*
 * Writes and reads line-based text files whose lines end in "\r\n". Output files are opened in
 * binary mode, so every line end is written explicitly, and a failed open or write is reported to
 * the user through GetResponse. Reading takes one fgets line at a time and trims its trailing
 * white space, which removes either kind of line end. WithCrLf and SplitLines convert whole texts
 * to and from CRLF form.
 */
#include "common/TextFile.h"

#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "platform/host/Format.h"

namespace {

std::string TrimTrailing(const char* text)
{
    std::string line(text);
    size_t end = line.size();
    // The range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return, so
    // "\n" and "\r\n" line ends both go along with any trailing blanks.
    while (end > 0 && (line[end - 1] == ' ' || (line[end - 1] >= '\t' && line[end - 1] <= '\r')))
        --end;
    line.resize(end);
    return line;
}

}  // namespace

std::FILE* OpenOutputFile(const std::string& path)
{
    // Binary mode means nothing is translated, which is why WriteTextLine adds "\r\n" itself.
    std::FILE* file = OpenTextFile(path, "wb");
    if (file == nullptr)
        GetResponse(Format("Can't open output file %s", ShownPath(path).c_str()), MB_OK);
    return file;
}

void WriteTextLine(const std::string& text, std::FILE* file)
{
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputs("\r\n", file);
}

void WriteText(const std::string& text, std::FILE* file)
{
    const std::string stored = WithCrLf(text);
    std::fwrite(stored.data(), 1, stored.size(), file);
}

int WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::FILE* file = OpenOutputFile(path);
    if (file == nullptr)
        return 0;
    for (const std::string& line : lines)
        WriteTextLine(line, file);
    // ferror is read before fclose because the stream cannot be queried once it is closed; fclose
    // can still fail while flushing buffered lines, so both results count.
    const bool written = std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        GetResponse(Format("Error in writing file %s", path.c_str()), MB_OK);
        return 0;
    }
    return 1;
}

void ReadLinesFromFile(const std::string& path, std::vector<std::string>& lines)
{
    std::FILE* file = OpenTextFile(path, "rb");
    if (file == nullptr)
        return;
    char buffer[1024];
    // A line longer than 1023 bytes arrives in several fgets reads, and each piece becomes its own
    // entry. Lines are appended, so entries already in the vector stay.
    while (std::fgets(buffer, sizeof buffer, file) != nullptr)
        lines.push_back(TrimTrailing(buffer));
    std::fclose(file);
}

std::string ReadTextLine(std::FILE* file)
{
    char buffer[1000];
    // End of file or a read error gives "", the same result as a blank line.
    if (std::fgets(buffer, sizeof buffer, file) == nullptr)
        return std::string();
    return TrimTrailing(buffer);
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A "\n" already preceded by "\r" is left alone, so "a\nb\r\n" becomes "a\r\nb\r\n" and
        // converting twice changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

void SplitLines(const std::string& text, std::vector<std::string>& lines)
{
    // The whole "\r\n" is the separator and there is no maximum, so empty lines stay as empty
    // pieces. Text after the last "\r\n" is added only when it is not empty.
    SplitString(text, "\r\n", lines, 0, 1);
}
