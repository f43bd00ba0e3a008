/*
 * Reads the help contents text into a list of number ranges, each with one topic, and answers
 * which topic a context number opens. Load reads the file's lines, joins them again and hands them
 * to Parse, which replaces every entry. FindTopic picks the narrowest range holding the number, or
 * the "contents" topic when none does. HasOwnTopic asks only for a one-number line. The two path
 * helpers name the help files after the program path.
 */
#include "widgets/HelpContents.h"

#include "platform/host/Format.h"
#include "common/TextFile.h"
#include "common/TextFormat.h"
#include "platform/host/File.h"

#include <cstdlib>

namespace {

// Base 0 takes decimal and 0x hex; all the text must be used and the value must fit 32 bits, so
// "0x1F" gives 31 while "12a" fails.
bool ReadNumber(const std::string& text, uint32_t& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFul) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

void CHelpContents::Parse(const std::string& text, std::vector<std::string>* errors)
{
    m_Entries.clear();
    size_t start = 0;
    int lineNumber = 0;
    // The test is <= so that a last line with no newline is read too; text ending in a newline
    // gives one empty pass, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // The comment goes first, so a line of nothing but a comment counts as blank.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos) continue;
        // The number field runs from a to b; the topic runs from c to d, its last non-blank
        // character. With no topic, c is npos and the line is an error.
        const size_t b = line.find_first_of(" \t", a);
        const size_t c = b == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", b);
        const size_t d = c == std::string::npos ? std::string::npos : line.find_last_not_of(" \t\r");
        stEntry entry;
        bool ok = c != std::string::npos;
        if (ok) {
            const std::string numbers = line.substr(a, b - a);
            entry.topic = line.substr(c, d - c + 1);
            const size_t dash = numbers.find('-');
            // "0x10-0x1F help" gives 16 to 31, while "5-3 help" fails on first <= last.
            ok = dash == std::string::npos
                     ? ReadNumber(numbers, entry.first)
                     : ReadNumber(numbers.substr(0, dash), entry.first) &&
                           ReadNumber(numbers.substr(dash + 1), entry.last) &&
                           entry.first <= entry.last;
            if (dash == std::string::npos) entry.last = entry.first;
            // The topic must be one word: "12 two words" is rejected.
            ok = ok && entry.topic.find_first_of(" \t") == std::string::npos;
        }
        if (ok) {
            m_Entries.push_back(entry);
        } else if (errors) {
            // The line number counts from 1; the text shown has its comment removed.
            errors->push_back(Format("%i: %s", lineNumber, line.c_str()));
        }
        if (end == text.size()) break;
    }
}

bool CHelpContents::Load(const std::string& path, std::vector<std::string>* errors)
{
    // Only a missing file returns false and leaves the entries as they were; bad lines still give
    // true.
    if (!host::FileExists(path)) return false;
    std::vector<std::string> lines;
    ReadLinesFromFile(path, lines);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    Parse(text, errors);
    return true;
}

std::string CHelpContents::FindTopic(uint32_t context) const
{
    const stEntry* best = nullptr;
    for (const stEntry& e : m_Entries) {
        if (context < e.first || context > e.last) continue;
        // With 100-199, 150-159 and 155 listed, context 155 gets the line of 155, whose width is
        // 0. On equal widths the earlier line wins.
        if (!best || e.last - e.first < best->last - best->first) best = &e;
    }
    return best ? best->topic : std::string(kContentsTopic);
}

bool CHelpContents::HasOwnTopic(uint32_t context) const
{
    for (const stEntry& e : m_Entries)
        if (e.first == context && e.last == context) return true;
    return false;
}

std::string HelpFileOf(const std::string& programPath)
{
    return StripExtension(programPath) + ".htm";
}

std::string HelpContentsFileOf(const std::string& programPath)
{
    return StripExtension(programPath) + ".cnt";
}
