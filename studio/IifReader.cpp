/*
 * Reads a whole text file into memory at Open, decodes it into the program's own text, then hands
 * it out line by line from a position that Rewind and Close reset to the start. ReadRawLine cuts
 * each line, or piece of a long line, at kPieceLength characters. ReadLine builds on it, skipping
 * lines that trim to nothing. The static helpers split, count and trim fields for callers that
 * parse those lines. After a failed Open, OpenError explains the failure using the bad line and
 * letter that Open recorded.
 */
#include "studio/IifReader.h"

#include <algorithm>
#include <cstdio>

#include "common/ListHelpers.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"

namespace {

// Covers tab, LF, vertical tab, form feed and CR (9 to 13), plus the blank.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

CIifReader::~CIifReader() { Close(); }

bool CIifReader::Open(const std::string& path)
{
    Close();
    // Cleared first, so a file that cannot be opened or read leaves 0, and OpenError then reports
    // a plain open failure.
    m_nBadLine = 0;
    std::FILE* file = OpenTextFile(path, "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    if (!read) return false;
    // The bad line and letter are passed by reference, so a decoding failure leaves them for
    // OpenError to report.
    if (!host::DecodeTextFile(bytes, m_sText, m_nBadLine, &m_nBadLetter)) return false;
    m_bOpen = true;
    return true;
}

std::string CIifReader::OpenError(const std::string& path) const
{
    // The first check is the 0 that Open set when the bytes were never read.
    if (m_nBadLine == 0) return Format("Can't open file %s", path.c_str());
    if (m_nBadLetter != 0)
        return Format("Line %u of %s holds the letter U+%04X, which the studio's files cannot hold.\n"
                      "Change it to a letter of Western European languages and import the file again. "
                      "Nothing was imported.",
                      static_cast<unsigned>(m_nBadLine), path.c_str(), static_cast<unsigned>(m_nBadLetter));
    return Format("Line %u of %s holds characters that cannot be read.\n"
                  "The file must be text saved as UTF-8 or Windows-1252, with letters of Western European "
                  "languages only. Nothing was imported.",
                  static_cast<unsigned>(m_nBadLine), path.c_str());
}

void CIifReader::Close()
{
    m_sText.clear();
    m_nAt = 0;
    m_bOpen = false;
}

void CIifReader::Rewind() { m_nAt = 0; }

bool CIifReader::ReadRawLine(std::string& line)
{
    line.clear();
    if (!m_bOpen || m_nAt >= m_sText.size()) return false;
    // A line longer than a piece arrives in pieces, as a fixed buffer reads it.
    size_t end = m_sText.find('\n', m_nAt);
    end = end == std::string::npos ? m_sText.size() : end + 1;
    // Clamps a long line: a 20,000-character line comes back as 16,383 characters, then the
    // remaining 3,617.
    end = std::min(end, m_nAt + kPieceLength);
    line.assign(m_sText, m_nAt, end - m_nAt);
    m_nAt = end;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // CR is cut only after LF, so "ab\r\n" gives "ab".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool CIifReader::ReadLine(std::string& line)
{
    while (ReadRawLine(line)) {
        line = TrimRight(line);
        if (!line.empty()) return true;
    }
    return false;
}

std::string CIifReader::ChooseSeparator(const std::string& line, const std::string& candidates, size_t minimum)
{
    std::vector<std::string> fields;
    // Order decides ties: for "a,b;c" with candidates ";," and minimum 2, ';' gives "a,b" and "c",
    // so ";" is chosen.
    for (char separator : candidates) {
        SplitFields(line, separator, fields);
        if (fields.size() >= minimum) return std::string(1, separator);
    }
    return std::string();
}

void CIifReader::SplitFields(const std::string& line, char separator, std::vector<std::string>& fields)
{
    fields.clear();
    ForEachField(line, separator, [&fields](size_t, std::string_view field) { fields.emplace_back(field); });
}

size_t CIifReader::CountFields(std::string_view line, char separator)
{
    size_t count = 0;
    ForEachField(line, separator, [&count](size_t, std::string_view) { ++count; });
    return count;
}

std::string CIifReader::TrimRight(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsWhite(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string CIifReader::Trim(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && IsWhite(text[start])) ++start;
    return TrimRight(text.substr(start));
}

std::string CIifReader::ListLineNumbers(const std::vector<int>& lines)
{
    constexpr size_t kShown = 20;
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    // With 25 numbers, the first 20 are listed, then " and 5 more".
    if (lines.size() > kShown) text += " and " + std::to_string(lines.size() - kShown) + " more";
    return text;
}

int CIifReader::CountLines(const std::string& path)
{
    CIifReader reader;
    if (!reader.Open(path)) return 0;
    int count = 0;
    std::string line;
    while (reader.ReadRawLine(line)) ++count;
    return count;
}
