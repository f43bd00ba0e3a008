#pragma once
// CIifWriter: writes an accounting exchange file, fields joined by tabs, each line ending in CR LF:
// into a temporary file beside the target that then replaces it, so a failed write leaves the old
// file as it was. Lines are collected in memory until Begin; from then on they go to the file a
// piece at a time, so a long file is never held whole. A field's tabs, CRs and LFs become blanks:
// they would split the field or the line.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/File.h"

class CIifWriter {
public:
    CIifWriter() = default;
    // A file begun and not finished is removed: the target stays as it was.
    ~CIifWriter();
    CIifWriter(const CIifWriter&) = delete;
    CIifWriter& operator=(const CIifWriter&) = delete;

    // Fields joined and cleaned once, for a run of fields that many lines share.
    class CFieldRun {
    public:
        CFieldRun() = default;
        // The fields, then empty ones up to `total` fields.
        explicit CFieldRun(std::initializer_list<std::string_view> fields, size_t total = 0);
        // The fields joined by tabs and cleaned.
        const std::string& Text() const { return m_sText; }

    private:
        friend class CIifWriter;
        std::string m_sText;
        size_t m_nFields = 0;
    };

    // The fields, then empty ones up to `total` fields.
    void AddLine(std::initializer_list<std::string_view> fields, size_t total = 0);
    // The fields of `head`, the fields, then those of `tail`.
    void AddLine(const CFieldRun& head, std::initializer_list<std::string_view> fields, const CFieldRun& tail);
    // Whole lines of text made once (of runs' texts, tabs and line ends) with fields in between:
    // pieces[0], fields[0], pieces[1], fields[1] and so on; the pieces are written as they are,
    // the fields cleaned. Counts `lines` lines.
    void AddPieces(std::initializer_list<std::string_view> pieces, std::initializer_list<std::string_view> fields,
                   size_t lines);
    size_t LineCount() const { return m_nLines; }

    // Opens the temporary file for `path`; the lines so far and all later ones go to it. False
    // after "Can't open output file %s".
    bool Begin(const std::string& path);
    // Writes what is left, flushes and puts the file in place: 1, or 0 after "Error in writing
    // file %s" (the target then is as it was).
    int Finish();
    // Begin and Finish: the lines collected so far as the file at `path`.
    int WriteFile(const std::string& path);

private:
    // Room for `bytes` more text after `pending` bytes of a line being made past the text so far
    // (kept when the text moves); the end of the text so far.
    char* Room(size_t bytes, size_t pending = 0)
    {
        return m_nCapacity - m_nSize - pending >= bytes ? m_pText.get() + m_nSize : Grow(bytes, pending);
    }
    char* Grow(size_t bytes, size_t pending);
    // Counts the lines written into Room's space and hands a long text to the file.
    void LineAdded(size_t length, size_t lines = 1);
    void Spill();

    std::unique_ptr<char[]> m_pText;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
    size_t m_nLines = 0;
    std::string m_sPath;
    host::File m_File;
    bool m_bFailed = false;
    size_t m_nUnflushed = 0;
};
