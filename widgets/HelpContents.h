#pragma once
// CHelpContents: the help contents file ("<program>.cnt") beside the help file ("<program>.htm"):
// which topic of the help each context number opens. A line is "<number> <topic>" or
// "<first>-<last> <topic>" (numbers decimal or 0x hex); '#' starts a comment. A number of its own
// wins over a family (a range), a narrower family over a wider one; a number in no family opens the
// topic "contents".

#include <cstdint>
#include <string>
#include <vector>

class CHelpContents {
public:
    struct stEntry {
        uint32_t first = 0;
        uint32_t last = 0;
        std::string topic;
    };

    static constexpr const char* kContentsTopic = "contents";

    // Reads the contents from its text; lines it cannot read go to `errors` (line number and text).
    void Parse(const std::string& text, std::vector<std::string>* errors = nullptr);
    bool Load(const std::string& path, std::vector<std::string>* errors = nullptr);

    // The topic the context number opens (never empty).
    std::string FindTopic(uint32_t context) const;
    // Whether the number has a line of its own (not only a family).
    bool HasOwnTopic(uint32_t context) const;
    const std::vector<stEntry>& Entries() const { return m_Entries; }

private:
    std::vector<stEntry> m_Entries;
};

// The help set beside a program path: "<program>.htm" and "<program>.cnt".
std::string HelpFileOf(const std::string& programPath);
std::string HelpContentsFileOf(const std::string& programPath);
