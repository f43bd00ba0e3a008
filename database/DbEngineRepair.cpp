// CDbEngine: locating block headers by forward links, backward links and the "UU" delimiter,
// testing and repairing the linked list, comparing the methods, describing one block.

#include "database/DbEngine.h"


#include <algorithm>
#include <cstdint>
#include <set>

#include "common/Diagnostic.h"
#include "widgets/WindowList.h"
#include "platform/host/Format.h"

namespace {

// Delimiter scan windows: 1024 bytes, each starting 1022 after the last, so that a pair split
// across a window border is still seen.
constexpr uint32_t kScanWindow = 1024;
// Windows start at 0, 1022, 2044 and so on: the first searches pair starts 0 to 1021, which reads
// bytes up to 1022, and the second begins its search at 1022, so every pair start is searched
// once.
constexpr uint32_t kScanStep = 1022;
// Bytes of a block's data shown in its description.
constexpr uint32_t kDescriptionDataBytes = 1024;

// Spells a check flag for the diagnostic line that ValidateHeader writes.
const char* TrueFalse(bool value) {
    return value ? "TRUE" : "FALSE";
}

// Gives the index of loc in list as text, for example "2" when loc is the third entry, or "--"
// when the list does not hold it; the report uses it for one column per search method.
std::string PositionText(const std::vector<uint32_t>& list, uint32_t loc) {
    auto it = std::find(list.begin(), list.end(), loc);
    if (it == list.end()) return "--";
    return Format("%u", static_cast<unsigned>(it - list.begin()));
}

// Appends each location of `from` that `seen` does not hold yet.
void MergeOnce(std::vector<uint32_t>& into, std::set<uint32_t>& seen, const std::vector<uint32_t>& from) {
    // Order is kept: a location goes in where it first appears in a source, and later sources only
    // add what earlier ones lacked, so the caller sorts afterwards.
    for (uint32_t loc : from)
        if (seen.insert(loc).second) into.push_back(loc);
}

}  // namespace

// Follows nNextLoc from start and appends each header it accepts to locs without clearing it; the
// walk only goes forward and stays inside the file, so it always ends.
void CDbEngine::FindAllHeaders(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox, uint32_t start) {
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::FindAllHeaders, Timer=%s\n", GetTimerText().c_str());
    // The file size bounds the links that may be followed and scales the wait box progress.
    uint32_t fileSize = GetFileSize(m_File);
    WaitSetMessage(waitBox, "Locating record headers by forward link");
    WaitSetTotal(waitBox, fileSize);
    uint32_t loc = start;
    for (;;) {
        WaitSetProgress(waitBox, loc);
        // Zero-initialised, so after a short read near the file end the bytes past what was read
        // unpack as zero rather than stale stack contents.
        uint8_t raw[DB_HEADER_LEN] = {};
        uint32_t got = ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN);
        stDataHeader h;
        h.Unpack(raw);
        if (DiagnosticLevel > 2)
            WriteDiagnosticFormat("FindAllHeaders: Next loc %i, Curr %i, Prev %i, size %i, table %i, key %i, "
                                  "status %u, read %u\n",
                                  static_cast<int>(h.nNextLoc), static_cast<int>(h.nCurrLoc),
                                  static_cast<int>(h.nPrevLoc), h.nBlockLen, h.nTable,
                                  static_cast<int>(h.nKey), static_cast<uint8_t>(h.cStatus), got);
        // Nothing read means the location lies at or past the end of the file.
        if (got == 0) break;
        // Only a header of its own is followed, the first one included; the walk reports and
        // writes nothing: the list test names a link that leads nowhere (or a wrong back link),
        // and the repair mends it.
        if (!IsHeaderAt(h, loc, LOC_NONE)) break;
        // Stored before the link tests, so a header whose next link is bad is still listed as the
        // last one found.
        locs.push_back(loc);
        if (h.nNextLoc == LOC_NONE) break;
        // A next link at or before the current location would revisit blocks, and one past the
        // file size cannot be read; each step therefore strictly increases loc, which bounds the
        // loop.
        if (h.nNextLoc <= loc || h.nNextLoc > fileSize) break;
        loc = h.nNextLoc;
    }
}

// Walks nPrevLoc links from start down to the first header and returns them in ascending order;
// with start == LOC_NONE it first picks the starting header from the raw delimiter candidates.
void CDbEngine::FindHeadersByBackwardLink(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox,
                                          uint32_t start) {
    if (start == LOC_NONE) {
        // locs serves as scratch space here and is cleared before the backward walk fills it.
        FindHeadersFromDelimiters(locs, waitBox, 1);
        if (locs.empty()) return;
        // The last candidate may be a "UU" inside record data; start from the last one that
        // reads as a header at its own location.
        start = locs.back();
        for (auto it = locs.rbegin(); it != locs.rend(); ++it) {
            uint8_t raw[DB_HEADER_LEN];
            if (ReadFileBlockNoLock(m_File, *it, raw, DB_HEADER_LEN) != DB_HEADER_LEN) continue;
            stDataHeader h;
            h.Unpack(raw);
            if (h.nCurrLoc == *it && IsValidStatus(h.cStatus)) {
                start = *it;
                break;
            }
        }
    }
    WaitSetMessage(waitBox, "Locating record headers by backward link");
    // Progress counts the distance covered from start down towards the file front, which is why
    // the total is start itself.
    WaitSetTotal(waitBox, start);
    locs.clear();
    std::vector<uint32_t> backward;
    uint32_t loc = start;
    for (;;) {
        WaitSetProgress(waitBox, start - loc);
        // Pushed before reading, so the starting location is listed even when nothing can be read
        // there.
        backward.push_back(loc);
        uint8_t raw[DB_HEADER_LEN];
        if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == 0) break;
        stDataHeader h;
        h.Unpack(raw);
        // A link that does not lead backwards would walk in a circle.
        if (h.nPrevLoc == LOC_NONE || h.nPrevLoc < LOC_START_TABLES || h.nPrevLoc >= loc) break;
        loc = h.nPrevLoc;
    }
    // Example: start 5000 linking to 3000, then to 1024, then to LOC_NONE gives backward [5000,
    // 3000, 1024] and locs [1024, 3000, 5000].
    locs.assign(backward.rbegin(), backward.rend());
}

// Scans the whole file for "UU" pairs in overlapping windows; mode 1 returns every pair location,
// while any other mode appends to locs only the candidates that pass a header check alone and a
// size check against their neighbours.
void CDbEngine::FindHeadersFromDelimiters(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox,
                                          int mode) {
    uint32_t fileSize = GetFileSize(m_File);
    // A size that could not be read is treated as an empty file, so no window is read.
    if (fileSize == LOC_NONE) fileSize = 0;
    WaitSetMessage(waitBox, "Locating record headers by delimiter search");
    WaitSetTotal(waitBox, fileSize);
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDbEngine::FindHeadersFromDelimiters file size %u\n", fileSize);

    std::vector<uint32_t> candidates;
    std::vector<uint8_t> window(kScanWindow);
    for (uint32_t startBlock = 0; startBlock < fileSize; startBlock += kScanStep) {
        WaitSetProgress(waitBox, startBlock);
        // The final window may be shorter than kScanWindow; length never reaches past fileSize.
        uint32_t length = std::min(kScanWindow, fileSize - startBlock);
        // Marks the window that reaches the file end, whose search area differs below.
        bool last = startBlock + kScanWindow >= fileSize;
        uint32_t got = ReadFileBlockNoTest(m_File, startBlock, window.data(), length);
        if (DiagnosticLevel > 2)
            WriteDiagnosticFormat("FindHeadersFromDelimiters nStartBlock %i, pBuffer %i, nBlockSize %i, "
                                  "nBytesRead %i\n",
                                  static_cast<int>(startBlock), 0, static_cast<int>(length),
                                  static_cast<int>(got));
        // A read that returns nothing ends the scan, and candidates keeps what was found so far.
        if (got == 0) break;
        // In a full window the last two bytes are left to the next window, which starts 2 bytes
        // before this one ends. A window of fewer than 2 bytes searches nothing.
        uint32_t area = got >= 2 ? got - 2 : 0;
        // A window that is the last of the file is searched to its end (the pair needs a second
        // byte inside it).
        if (last && got >= 1) area = got - 1;
        bool anyU = false;
        // p < area ≤ got − 1 holds throughout, so window[p + 1] below always lies inside the bytes
        // read.
        for (uint32_t p = 0; p < area; ++p) {
            if (DiagnosticLevel > 2)
                WriteDiagnosticFormat(" pStart %i, pStart - pBuffer %i, nAreaToSearch %i, end %i\n",
                                      static_cast<int>(startBlock + p), static_cast<int>(p),
                                      static_cast<int>(area - p), static_cast<int>(startBlock + area));
            // Jumps straight to the next 'U' in the search area instead of testing byte by byte.
            const auto next = std::find(window.begin() + p, window.begin() + area, 'U');
            if (next == window.begin() + area) break;
            p = static_cast<uint32_t>(next - window.begin());
            anyU = true;
            if (window[p + 1] == 'U') {
                uint32_t candidate = startBlock + p;
                if (DiagnosticLevel > 2)
                    WriteDiagnosticFormat(" Found UU at pStart %i, pStart - pBuffer %i\n",
                                          static_cast<int>(candidate), static_cast<int>(p));
                // Keeps the list strictly ascending and without repeats, which the neighbour check
                // below depends on.
                if (candidate < fileSize && (candidates.empty() || candidates.back() < candidate))
                    candidates.push_back(candidate);
            } else if (DiagnosticLevel > 2) {
                WriteDiagnosticFormat(" Found single U at pStart %i, pStart - pBuffer %i\n",
                                      static_cast<int>(startBlock + p), static_cast<int>(p));
            }
            // One byte on, whatever was found: after a run of 'U' bytes of odd length the header's
            // own pair starts at an odd offset.
        }
        if (!anyU && DiagnosticLevel > 2)
            WriteDiagnosticString(" No U's in block, go to next over lapped record.\n");
        // A short read means the file ended earlier than its size said, so no further window is
        // tried.
        if (last || got < length) break;
    }

    // Mode 1 replaces locs with the raw candidates; the validated path below appends to whatever
    // locs already holds.
    if (mode == 1) {
        locs = candidates;
        return;
    }

    // Validation: first the candidates that read as a header of their own; then each of them
    // against its neighbours among those, so that a "UU" inside a block's data does not make
    // the block itself look too large.
    struct Plausible {
        uint32_t loc;
        stDataHeader header;
    };
    std::vector<Plausible> plausible;
    for (uint32_t candidate : candidates) {
        uint8_t raw[DB_HEADER_LEN];
        // A failed read ends the first pass, so candidates lying further on are not examined.
        if (ReadFileBlockNoLock(m_File, candidate, raw, DB_HEADER_LEN) == 0) break;
        stDataHeader h;
        h.Unpack(raw);
        if (DiagnosticLevel > 1)
            WriteDiagnosticFormat(" Next loc %i, Curr %i, Prev %i, size %i, table %i, key %i, subtable %i, "
                                  "subkey %i, user %i, status %i\n",
                                  static_cast<int>(h.nNextLoc), static_cast<int>(h.nCurrLoc),
                                  static_cast<int>(h.nPrevLoc), h.nBlockLen, h.nTable,
                                  static_cast<int>(h.nKey), h.nSubTable, static_cast<int>(h.nSubKey),
                                  h.nUser, h.cStatus);
        stHeaderChecks checks;
        // With LOC_NONE for both neighbours, bPrev, bNext and bBlockSize are always true here, so
        // only the header's own fields decide.
        ValidateHeader(candidate, LOC_NONE, LOC_NONE, h, checks);
        // bCurrLoc requires the header to name its own location, which rules out most "UU" pairs
        // found inside record data.
        if (checks.bCurrLoc && checks.bStatus && checks.bUser && checks.bTable && checks.bDataFits)
            plausible.push_back({candidate, h});
        else if (DiagnosticLevel > 1)
            WriteDiagnosticString(" >>Not added to list\n");
    }
    // Neighbours are taken from the plausible list, not from the raw candidates, so a rejected
    // candidate never shrinks a block's allowed size.
    for (size_t i = 0; i < plausible.size(); ++i) {
        // The first and last plausible headers have LOC_NONE on one side, so that side is not
        // checked.
        uint32_t prev = i == 0 ? LOC_NONE : plausible[i - 1].loc;
        uint32_t next = i + 1 == plausible.size() ? LOC_NONE : plausible[i + 1].loc;
        stHeaderChecks checks;
        ValidateHeader(plausible[i].loc, prev, next, plausible[i].header, checks);
        // Example: a header at 2000 with nBlockLen 100 and the next plausible header at 2050
        // fails, because 2000 + 100 + 4 is not below 2050; it is dropped from locs.
        if (checks.bBlockSize) {
            locs.push_back(plausible[i].loc);
            if (DiagnosticLevel > 1) WriteDiagnosticString(" >>Added to list\n");
        } else if (DiagnosticLevel > 1) {
            WriteDiagnosticString(" >>Not added to list\n");
        }
    }
}

// Rebuilds locs with every header reached by stepping block lengths from each listed header up to
// the next listed one; locations found this way are also appended to added. Listed entries are
// always kept.
void CDbEngine::AddHeadersLeftOut(std::vector<uint32_t>& locs, std::vector<uint32_t>& added) {
    const uint32_t fileSize = GetFileSize(m_File);
    // When the file size cannot be read, locs is left as it was and nothing is added.
    if (fileSize == LOC_NONE) return;
    // Takes a 64-bit location so that sums past 4 GiB are compared before being narrowed.
    auto readAt = [&](uint64_t loc, stDataHeader& h) {
        uint8_t raw[DB_HEADER_LEN];
        if (ReadFileBlockNoLock(m_File, static_cast<uint32_t>(loc), raw, DB_HEADER_LEN) != DB_HEADER_LEN) return false;
        h.Unpack(raw);
        return true;
    };
    std::vector<uint32_t> all;
    for (size_t i = 0; i < locs.size(); ++i) {
        all.push_back(locs[i]);
        // The last listed header may have blocks behind it up to the file end.
        const uint64_t limit = i + 1 < locs.size() ? locs[i + 1] : fileSize;
        stDataHeader h;
        // A listed header that is out of order or unreadable is kept as it is, and no blocks are
        // searched behind it.
        if (limit <= locs[i] || !readAt(locs[i], h)) continue;
        // Block after block, as their lengths lay them out, up to the next header listed.
        uint64_t at = static_cast<uint64_t>(locs[i]) + DB_HEADER_LEN + h.nBlockLen;
        // The whole header must fit before the next listed location; a gap too small for a header
        // ends the step.
        while (at + DB_HEADER_LEN <= limit) {
            stDataHeader behind;
            // Any block that does not read as a header at exactly this location, with a valid
            // status, table and data length, ends the step for this gap.
            if (!readAt(at, behind) || !IsHeaderAt(behind, static_cast<uint32_t>(at), LOC_NONE) ||
                !IsValidStatus(behind.cStatus) || behind.nTable < 1 || behind.nTable > DB_NUM_TABLES ||
                behind.nDataLen > behind.nBlockLen)
                break;
            const uint64_t end = at + DB_HEADER_LEN + behind.nBlockLen;
            // A block that would reach into the next listed header is not counted, so the found
            // blocks tile the gap without overlap.
            if (end > limit) break;
            all.push_back(static_cast<uint32_t>(at));
            added.push_back(static_cast<uint32_t>(at));
            // New entries go right after their predecessor, so locs stays ascending when it was
            // ascending on entry.
            at = end;
        }
    }
    locs = std::move(all);
}

// Fills one flag per check in c and returns how many of the counted checks failed; LOC_NONE for a
// neighbour turns off the checks against it.
int CDbEngine::ValidateHeader(uint32_t loc, uint32_t expectedPrev, uint32_t expectedNext,
                              const stDataHeader& h, stHeaderChecks& c) {
    c.bStatus = h.cStatus != 0 && IsValidStatus(h.cStatus);
    c.bUser = h.nUser >= 1 && h.nUser <= 127;
    c.bTable = h.nTable >= 1 && h.nTable <= DB_NUM_TABLES;
    c.bDataFits = h.nDataLen <= h.nBlockLen;
    // bCurrLoc is set in c for callers to test, but it is not part of the returned count.
    c.bCurrLoc = h.nCurrLoc == loc;
    c.bPrev = expectedPrev == LOC_NONE || expectedPrev == h.nPrevLoc;
    c.bNext = expectedNext == LOC_NONE || expectedNext == h.nNextLoc;
    // The block plus 4 bytes must end strictly before the next header: a header at 1024 with
    // nBlockLen 100 passes for a next header at 1200, since 1128 < 1200. The sum is widened to 64
    // bits to avoid wrap-around.
    c.bBlockSize = expectedNext == LOC_NONE ||
                   static_cast<uint64_t>(h.nCurrLoc) + h.nBlockLen + 4 < expectedNext;
    // Each false flag adds 1, so the result runs from 0 to 7.
    int errors = !c.bStatus + !c.bUser + !c.bTable + !c.bDataFits + !c.bPrev + !c.bNext + !c.bBlockSize;
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat(" Num errors %i, status %s user %s table %s prev loc %s next loc %s block size %s\n",
                              errors, TrueFalse(c.bStatus), TrueFalse(c.bUser), TrueFalse(c.bTable),
                              TrueFalse(c.bPrev), TrueFalse(c.bNext), TrueFalse(c.bBlockSize));
    return errors;
}

// Forms the sorted union of the forward, backward and delimiter searches, then drops every
// location whose header cannot be read or fails the status, table or data-length test.
void CDbEngine::FindUsableHeaders(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox) {
    std::vector<uint32_t> forward, backward, delimiters;
    FindAllHeaders(forward, waitBox);
    FindHeadersFromDelimiters(delimiters, waitBox, 1);
    // The backward search with LOC_NONE takes its start from delimiter candidates, so it runs only
    // when there are some.
    if (!delimiters.empty()) FindHeadersByBackwardLink(backward, waitBox, LOC_NONE);
    std::set<uint32_t> seen;
    locs.clear();
    MergeOnce(locs, seen, forward);
    MergeOnce(locs, seen, backward);
    MergeOnce(locs, seen, delimiters);
    std::sort(locs.begin(), locs.end());
    // Runs from the end so that erasing an entry does not move the ones not yet visited.
    for (size_t i = locs.size(); i-- > 0;) {
        uint8_t raw[DB_HEADER_LEN];
        stDataHeader h;
        bool usable = ReadFileBlockNoLock(m_File, locs[i], raw, DB_HEADER_LEN) == DB_HEADER_LEN;
        if (usable) {
            h.Unpack(raw);
            usable = IsValidStatus(h.cStatus) && h.nTable >= 1 && h.nTable <= DB_NUM_TABLES &&
                     h.nDataLen <= h.nBlockLen;
        }
        if (!usable) locs.erase(locs.begin() + static_cast<long>(i));
    }
}

// Returns, in ascending order, the delimiter candidates at or past LOC_START_TABLES that
// IsHeaderAt accepts at their own location and that have a valid status and table.
std::vector<uint32_t> CDbEngine::FindOwnHeaders() {
    std::vector<uint32_t> candidates, own;
    // Raw mode 1 candidates; no neighbour check applies here, so each candidate is judged on its
    // own bytes.
    FindHeadersFromDelimiters(candidates, nullptr, 1);
    for (uint32_t loc : candidates) {
        if (loc < LOC_START_TABLES) continue;
        uint8_t raw[DB_HEADER_LEN];
        if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) != DB_HEADER_LEN) continue;
        stDataHeader h;
        h.Unpack(raw);
        if (IsHeaderAt(h, loc, LOC_NONE) && IsValidStatus(h.cStatus) && h.nTable >= 1 && h.nTable <= DB_NUM_TABLES)
            own.push_back(loc);
    }
    return own;
}

// Sorts the bytes at LOC_START_TABLES into one of four cases: too short to read, a header of its
// own, all zero, or anything else.
CDbEngine::FirstBytes CDbEngine::ReadFirstBytes() {
    uint8_t raw[DB_HEADER_LEN];
    if (ReadFileBlockNoLock(m_File, LOC_START_TABLES, raw, DB_HEADER_LEN) != DB_HEADER_LEN) return FirstBytes::None;
    stDataHeader h;
    h.Unpack(raw);
    if (IsHeaderAt(h, LOC_START_TABLES, LOC_NONE)) return FirstBytes::Header;
    // A header is ruled out by this point, so the all-zero test only tells a blank area from
    // unrecognised bytes.
    const bool zero = std::all_of(std::begin(raw), std::end(raw), [](uint8_t b) { return b == 0; });
    return zero ? FirstBytes::Zero : FirstBytes::Other;
}

// Other bytes always count as damage; zeros count only when real headers lie behind them, so a
// file whose record area is blank is not reported.
bool CDbEngine::IsFirstHeaderBroken() {
    const FirstBytes first = ReadFirstBytes();
    return first == FirstBytes::Other || (first == FirstBytes::Zero && !FindOwnHeaders().empty());
}

// Checks the file's fixed area before LOC_START_TABLES: version (unless anyVersion), close status,
// and that bytes reserved as unused hold what this format writes there. It then checks that the
// record area does not begin with foreign bytes.
bool CDbEngine::IsDatabaseOfThisProgram(bool anyVersion) {
    // A file that is closed or still waiting to be formatted is never accepted.
    if (!m_File.IsOpen() || m_bFormatPending) return false;
    const uint32_t size = GetFileSize(m_File);
    if (size == LOC_NONE || size < DB_NAME_LOC) return false;
    // Reads the fixed area up to LOC_START_TABLES, or less when the file is shorter.
    std::vector<uint8_t> head(std::min(size, LOC_START_TABLES));
    if (ReadFileBlockNoLock(m_File, 0, head.data(), static_cast<uint32_t>(head.size())) != head.size()) return false;
    // Assembles a little-endian 32-bit value from four bytes starting at at.
    auto dword = [&](size_t at) {
        return head[at] | (head[at + 1] << 8) | (head[at + 2] << 16) | (static_cast<uint32_t>(head[at + 3]) << 24);
    };
    // Only close status values 0 and 1 are accepted.
    if ((!anyVersion && dword(DB_VERSION_LOC) != DB_FORMAT_CURRENT) || dword(DB_CLOSE_STATUS_LOC) > 1) return false;
    // Nothing is written between the key marks and the lock bytes, nor behind the change journal
    // that follows them; a key mark holds a 24-bit serial, a lock byte a user code.
    const size_t lockEnd = DB_LOCK_AREA_LOC + 1 + DB_NUM_TABLES;
    const size_t journalEnd = CChangeJournal::kLoc + CChangeJournal::kLen;
    // Every byte from DB_KEY_MARKS_LOC to the end of the area read is checked, apart from the
    // exceptions below.
    for (size_t i = DB_KEY_MARKS_LOC; i < head.size(); ++i) {
        if (i >= CChangeJournal::kLoc && i < journalEnd) continue;
        // In each 4-byte key mark only the byte at offset 3 is tested, and it must be zero;
        // offsets 0 to 2 hold the serial and are skipped.
        if (i < DB_KEY_MARKS_LOC + DB_KEY_MARKS_LEN && (i - DB_KEY_MARKS_LOC) % 4 != 3) continue;
        // The lock area covers DB_LOCK_AREA_LOC and the DB_NUM_TABLES bytes after it; each may
        // hold a user code from 0 to 127, and every other byte tested must be zero.
        const bool lockByte = i >= DB_LOCK_AREA_LOC && i < lockEnd;
        if (lockByte ? head[i] > 127 : head[i] != 0) return false;
    }
    // Bytes at 1024 that are no header are ours only with a header of its own behind them.
    return ReadFirstBytes() != FirstBytes::Other || !FindOwnHeaders().empty();
}

// Accepts the file only when, starting at LOC_START_TABLES, the blocks follow each other with no
// gap, link both ways and end inside the file, and no header of its own lies behind the last one.
// On refusal, why receives the reason when it is not null.
bool CDbEngine::IsListWholeAndOurs(std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why != nullptr) *why = reason;
        // Each refusal is written to the diagnostic file when DiagnosticLevel is above 0.
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::IsListWholeAndOurs %s: %s\n", m_sFileName.c_str(),
                                                       reason.c_str());
        return false;
    };
    if (!IsDatabaseOfThisProgram())
        return refuse(Format("%s is not a database file of this program.", m_sFileName.c_str()));
    const std::string broken = "The linked list of records is broken: repair the linked list first (see menu item "
                               "'Miscellaneous/Diagnostic and repair functions/Analyze and repair DB').";
    const uint32_t size = GetFileSize(m_File);
    // Block after block from 1024, each where the one before ends and linking back to it.
    uint64_t end = LOC_START_TABLES;
    uint32_t loc = LOC_START_TABLES, prev = LOC_NONE;
    stDataHeader h;
    // With no readable header at LOC_START_TABLES the walk is skipped and end stays at
    // LOC_START_TABLES, so the check below refuses the file if any real header exists.
    if (size >= LOC_START_TABLES + DB_HEADER_LEN && ReadDbHeader(loc, h, true) &&
        IsHeaderAt(h, LOC_START_TABLES, LOC_NONE)) {
        for (;;) {
            // Each header must be at its own location and link back to the one before; the first
            // must also have no back link.
            if (!IsHeaderAt(h, loc, prev) || (prev == LOC_NONE && h.nPrevLoc != LOC_NONE) || !IsValidStatus(h.cStatus) || h.nTable < 1 || h.nTable > DB_NUM_TABLES ||
                h.nDataLen > h.nBlockLen)
                return refuse(broken);
            end = static_cast<uint64_t>(loc) + DB_HEADER_LEN + h.nBlockLen;
            if (end > size) return refuse(broken);
            if (h.nNextLoc == LOC_NONE) break;
            // The next header must begin exactly where this block ends; any gap or overlap counts
            // as a broken list.
            if (h.nNextLoc != end) return refuse(broken);
            prev = loc;
            // nNextLoc equals end, which lies past loc, so loc strictly increases and stays inside
            // the file: the walk ends.
            loc = h.nNextLoc;
            if (!ReadDbHeader(loc, h, true)) return refuse(broken);
        }
    }
    // The blocks tile the file from 1024 to `end`: a header of its own behind them is a record
    // the list does not reach (a damaged first header leaves them all there).
    for (uint32_t own : FindOwnHeaders())
        if (own >= end) return refuse(broken);
    return true;
}

// Clears locs and fills it by one search: 'F' forward links, 'B' backward links, 'D' validated
// delimiters; any other character takes the union from FindUsableHeaders.
void CDbEngine::LocateHeaders(char method, std::vector<uint32_t>& locs, CDialogWaitBox* waitBox) {
    locs.clear();
    switch (method) {
    case 'F': FindAllHeaders(locs, waitBox); break;
    case 'B': FindHeadersByBackwardLink(locs, waitBox, LOC_NONE); break;
    case 'D': FindHeadersFromDelimiters(locs, waitBox, 0); break;
    default: FindUsableHeaders(locs, waitBox); break;
    }
}

// Appends to report a tab-separated table of every location found by any of the three searches,
// showing its index in each search, followed by per-table totals. It uses its own wait box and
// closes it at the end.
void CDbEngine::AnalyzeHeaderSearches(std::vector<std::string>& report) {
    CDialogWaitBox* box = ShowWaitBox("Collect data to compare", false, 0);
    std::vector<uint32_t> forward, backward, delimiters;
    FindAllHeaders(forward, box);
    FindHeadersFromDelimiters(delimiters, box, 1);
    if (!delimiters.empty()) FindHeadersByBackwardLink(backward, box, LOC_NONE);

    WaitSetMessage(box, "Collating record headers");
    std::vector<uint32_t> merged;
    std::set<uint32_t> seen;
    // The total is the sum of the three list sizes; after merging, progress is set to the count of
    // distinct locations, which can be smaller.
    WaitSetTotal(box, forward.size() + backward.size() + delimiters.size());
    MergeOnce(merged, seen, forward);
    MergeOnce(merged, seen, backward);
    MergeOnce(merged, seen, delimiters);
    WaitSetProgress(box, merged.size());
    WaitSetMessage(box, "Sorting record headers");
    std::sort(merged.begin(), merged.end());

    // Indexed by table number 1 to DB_NUM_TABLES; index 0 is unused.
    uint32_t records[DB_NUM_TABLES + 1] = {};
    uint32_t deleted[DB_NUM_TABLES + 1] = {};
    uint32_t usableCount = 0, unusable = 0;
    WaitSetMessage(box, "Generating report");
    WaitSetTotal(box, merged.size());
    report.emplace_back("File\tForward\tBackward\tDelimiters");
    report.emplace_back("Location\tIndex\tIndex\tIndex");
    for (size_t i = 0; i < merged.size(); ++i) {
        WaitSetProgress(box, i);
        uint32_t loc = merged[i];
        std::string f = PositionText(forward, loc), b = PositionText(backward, loc),
                    d = PositionText(delimiters, loc);
        uint8_t raw[DB_HEADER_LEN];
        stDataHeader h;
        bool usable = ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN;
        if (usable) {
            h.Unpack(raw);
            // The data length is checked against the gap up to the next location plus 10 bytes,
            // never less than nBlockLen. Example: a header at 1024 with nBlockLen 100 and the next
            // location at 1300 allows max(100, 1300 − DB_HEADER_LEN − 1024 + 10).
            int64_t room = h.nBlockLen;
            if (i + 1 < merged.size())
                room = std::max<int64_t>(h.nBlockLen, static_cast<int64_t>(merged[i + 1]) - DB_HEADER_LEN -
                                                          static_cast<int64_t>(loc) + 10);
            usable = IsValidStatus(h.cStatus) && h.nTable >= 1 && h.nTable <= DB_NUM_TABLES &&
                     h.nDataLen <= room;
        }
        if (!usable) {
            ++unusable;
            report.push_back(Format("%u\t%s\t%s\t%s\tnot usable", loc, f.c_str(), b.c_str(), d.c_str()));
            continue;
        }
        ++usableCount;
        // records holds a running count, so each line shows the record's position in its table.
        ++records[h.nTable];
        std::string line = Format("%u\t%s\t%s\t%s\t%s, key %u, count %u", loc, f.c_str(), b.c_str(),
                                  d.c_str(), GetTableName(h.nTable).c_str(), h.nKey, records[h.nTable]);
        if (h.nSubTable != 0) line += ", subtable";
        // Both deletion statuses count as deleted.
        if (h.cStatus == DB_STATUS_DELETED || h.cStatus == DB_STATUS_MARKDEL) {
            line += ", deleted";
            ++deleted[h.nTable];
        }
        report.push_back(line);
    }
    report.push_back("");
    report.push_back(Format("Possibly usable %u, unusable %u", usableCount, unusable));
    report.push_back("");
    for (uint32_t t = 1; t <= DB_NUM_TABLES; ++t)
        report.push_back(Format("%s\t\trecords %u, deleted %u", GetTableName(t).c_str(), records[t], deleted[t]));
    CloseWaitBox(box);
}

// Checks the header list found by method and, with repair == 1, rewrites each header that fails a
// check; it returns 1 only when no error was found. When rewritten is not null, it receives 1 if
// any header reached the file and 0 otherwise.
int CDbEngine::TestAndRepairHeaders(char method, int repair, std::vector<std::string>& report,
                                    int* rewritten) {
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::TestAndRepairHeaders(), Timer=%s\n", GetTimerText().c_str());
    const bool fix = repair == 1;
    int anyRewritten = 0;
    // A repair holds the file alone throughout: no other copy writes while headers are mended.
    AloneScope alone(*this, fix);
    // A refused repair returns 0 with only the refusal line added to report.
    if (fix && !alone.Held()) {
        report.emplace_back("The database is in use by another user." + InUseNote() +
                            " The linked list was not repaired.");
        if (rewritten != nullptr) *rewritten = 0;
        return 0;
    }
    // Nothing is written into a file that is not known to be a database of this program.
    if (fix && !IsDatabaseOfThisProgram()) {
        report.push_back(Format("%s is not a database file of this program. The linked list was not repaired.",
                                m_sFileName.c_str()));
        if (rewritten != nullptr) *rewritten = 0;
        return 0;
    }
    CDialogWaitBox* box = ShowWaitBox("Collect data to test linked list structure", false, 0);
    report.emplace_back(fix ? "Test and repair linked list structure."
                         : "Test linked list structure [To repair problems use menu item 'Repair linked "
                           "list' or 'Analyze and reconstruct database']");
    report.push_back("");

    std::vector<uint32_t> locs;
    // Fills locs with the chosen search; the tests below take the list order as the intended link
    // order.
    LocateHeaders(method, locs, box);
    // A damaged first header: the forward links are followed from the first header of its own
    // behind it.
    const bool firstBroken = IsFirstHeaderBroken();
    // A damaged first header leaves the forward walk from LOC_START_TABLES with nothing, so the
    // walk starts again from the first validated delimiter header.
    if (firstBroken && method == 'F' && locs.empty()) {
        std::vector<uint32_t> validated;
        FindHeadersFromDelimiters(validated, box, 0);
        if (!validated.empty()) FindAllHeaders(locs, box, validated.front());
    }
    std::vector<uint32_t> leftOut;
    // Blocks missed by the chosen search are placed into locs at their position, and so get linked
    // in by the tests below.
    AddHeadersLeftOut(locs, leftOut);
    report.push_back(Format("Number of headers found is %u.", static_cast<unsigned>(locs.size())));
    // The "N errors found." line is inserted at this index at the end, right after the header
    // count.
    const size_t countLine = report.size();
    // A block that the links pass by is linked in again by the tests below, never absorbed
    // into the storage of the block before it.
    for (uint32_t loc : leftOut) report.push_back(Format("Record at %u lies outside the linked list.", loc));
    uint32_t errors = 0;

    // Each failed check adds a report line and one to errors, whether or not it is repaired.
    auto fail = [&](const std::string& line) {
        report.push_back(line);
        if (DiagnosticLevel > 0) WriteDiagnosticFormat(" !!Error, %s\n", line.c_str());
        ++errors;
    };
    // Only a header that reached the file is reported as repaired.
    auto rewrite = [&](uint32_t loc, stDataHeader& h, const std::string& line) {
        if (WriteDbHeader(loc, h, true) != DB_HEADER_LEN) {
            report.push_back(Format(" Header at %u could not be written; not repaired.", loc));
            return false;
        }
        anyRewritten = 1;
        report.push_back(line);
        return true;
    };
    auto readHeader = [&](uint32_t loc, stDataHeader& h) {
        uint8_t raw[DB_HEADER_LEN];
        if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) != DB_HEADER_LEN) return false;
        h.Unpack(raw);
        return true;
    };

    // An entry that is lower than the one before it, or higher than the one after it, is reported
    // by its index in locs; this line does not count as an error.
    for (size_t i = 0; i < locs.size(); ++i) {
        if ((i > 0 && locs[i] < locs[i - 1]) || (i + 1 < locs.size() && locs[i + 1] < locs[i]))
            report.push_back(Format("Header at %u out of sequence.", static_cast<unsigned>(i)));
    }

    stDataHeader h;
    // The damaged first header is counted as an error in both test and repair modes.
    if (firstBroken) {
        fail(Format("First record header at %u is damaged.", LOC_START_TABLES));
        // Its storage, up to the first header found, becomes a free block that starts the list;
        // the record it held has no header left to say what it was.
        const int64_t room = locs.empty() ? -1
                                          : static_cast<int64_t>(locs.front()) - LOC_START_TABLES - DB_HEADER_LEN;
        // The free block must fit a block length, up to MAX_RECORD_DATA_LENGTH.
        if (fix && room >= 0 && room <= MAX_RECORD_DATA_LENGTH) {
            stDataHeader freed;
            freed.cDelimiter[0] = freed.cDelimiter[1] = 'U';
            freed.nCurrLoc = LOC_START_TABLES;
            freed.nPrevLoc = LOC_NONE;
            freed.nNextLoc = locs.front();
            freed.nBlockLen = static_cast<uint16_t>(room);
            freed.nDataLen = 0;
            freed.nTable = 1;
            freed.nUser = static_cast<uint8_t>(KeyUserCode(0));
            freed.cStatus = DB_STATUS_DELETED;
            if (rewrite(LOC_START_TABLES, freed,
                        Format(" First record header written as a free block of %u bytes.", freed.nBlockLen)))
                locs.insert(locs.begin(), LOC_START_TABLES);
        } else if (fix) {
            report.emplace_back(" First record header could not be written: no header found behind it.");
        }
    }
    // Behind a damaged first header the first header found rightly links back to it.
    if (!locs.empty() && !(firstBroken && locs.front() != LOC_START_TABLES) && readHeader(locs.front(), h)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("First record pointer to previous record (%u).\n", h.nPrevLoc);
        if (h.nPrevLoc != LOC_NONE) {
            fail(Format("First record pointer to previous record wrong (%u).", h.nPrevLoc));
            if (fix) {
                h.nPrevLoc = LOC_NONE;
                rewrite(locs.front(), h,
                        Format(" First record pointer to previous record repaired (%u).", h.nPrevLoc));
            }
        }
    }
    // With a single header this check is skipped; the first-header check above already covered it.
    if (locs.size() >= 2 && readHeader(locs.back(), h)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("Last record pointer to following record (%u).\n", h.nNextLoc);
        if (h.nNextLoc != LOC_NONE) {
            fail(Format("Last record pointer to following record wrong (%u).", h.nNextLoc));
            if (fix) {
                h.nNextLoc = LOC_NONE;
                rewrite(locs.back(), h,
                        Format(" Last record pointer to following record repaired (%u).", h.nNextLoc));
            }
        }
    }

    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::TestAndRepairHeaders(), test loop size %u\n",
                              static_cast<unsigned>(locs.size()));
    WaitSetMessage(box, "Test linked list structure of records");
    WaitSetTotal(box, locs.size());
    // Each header is compared with its listed neighbours; every repair rewrites h as it stands, so
    // later repairs of the same header keep the earlier ones.
    for (size_t i = 0; i < locs.size(); ++i) {
        WaitSetProgress(box, i);
        const uint32_t loc = locs[i];
        const bool first = i == 0, last = i + 1 == locs.size();
        const uint32_t listedPrev = first ? LOC_NONE : locs[i - 1];
        const uint32_t listedNext = last ? LOC_NONE : locs[i + 1];
        // An unreadable header is skipped without counting an error.
        if (!readHeader(loc, h)) continue;
        stHeaderChecks c;
        // Gives the diagnostic line for this header against its listed neighbours; the tests below
        // check each condition and mend it one by one.
        ValidateHeader(loc, listedPrev, listedNext, h, c);
        if (DiagnosticLevel > 2)
            WriteDiagnosticFormat("Loop %u: Next loc %i, Curr %i, Prev %i, size %i, table %i, key %i, subtable %i, "
                                  "subkey %i, status %c\n",
                                  static_cast<unsigned>(i), static_cast<int>(h.nNextLoc),
                                  static_cast<int>(h.nCurrLoc), static_cast<int>(h.nPrevLoc), h.nBlockLen,
                                  h.nTable, static_cast<int>(h.nKey), h.nSubTable,
                                  static_cast<int>(h.nSubKey), h.cStatus);
        // Sets the deleted status in h and writes the whole header at once, including any fields
        // already changed in h.
        auto markDeleted = [&]() {
            h.cStatus = DB_STATUS_DELETED;
            rewrite(loc, h, Format(" Record marked as deleted status %c.", h.cStatus));
        };
        // The user code a key stands for; a key of the 256th prefix has none.
        auto keyUser = [&]() {
            // Only the low 8 bits of KeyUserCode count; zero gives the current user's code.
            uint32_t u = KeyUserCode(h.nKey) & 0xFF;
            return u == 0 ? static_cast<uint32_t>(GetCurrentUserCode()) : u;
        };

        if (!(h.cStatus != 0 && IsValidStatus(h.cStatus))) {
            fail(Format("Record at %u has invalid status %c.", loc, h.cStatus));
            if (fix) markDeleted();
        }
        if (!(h.nUser >= 1 && h.nUser <= 127)) {
            fail(Format("Record at %u has invalid user number %i.", loc, h.nUser));
            if (fix) {
                h.nUser = static_cast<uint8_t>(keyUser());
                rewrite(loc, h, Format(" User code reset to %u.", h.nUser));
            }
        }
        // Deleted records and records with key LOC_NONE are not tested; the message shows the
        // user's key range with its end inclusive.
        if (h.cStatus != DB_STATUS_DELETED && h.nKey != LOC_NONE && h.nUser != KeyUserCode(h.nKey)) {
            fail(Format("Record at %u, table %u, created by user %i but key %u out of range %u-%u.", loc,
                        h.nTable, h.nUser, h.nKey, static_cast<uint32_t>(KeyRangeStart(h.nUser)),
                        static_cast<uint32_t>(KeyRangeEnd(h.nUser) - 1)));
            if (fix) {
                h.nUser = static_cast<uint8_t>(keyUser());
                rewrite(loc, h, Format(" User code reset to %u.", h.nUser));
            }
        }
        if (!(h.nTable >= 1 && h.nTable <= DB_NUM_TABLES)) {
            fail(Format("Record at %u has invalid table index %u", loc, h.nTable));
            if (fix) markDeleted();
        }
        if (h.nDataLen > h.nBlockLen) {
            fail(Format("Record at %u has data block larger (%u) than storage block (%u).", loc, h.nDataLen,
                        h.nBlockLen));
            // The room the block has: up to the next listed header, or for the last one its data.
            const int64_t room = last ? static_cast<int64_t>(h.nDataLen)
                                      : static_cast<int64_t>(listedNext) - loc - DB_HEADER_LEN;
            std::vector<uint8_t> data(h.nDataLen);
            // The record is kept only in repair mode, when its data fits before the next header,
            // can be read in full and passes TestDataCheck.
            const bool whole = fix && room >= h.nDataLen &&
                               ReadFileBlockNoLock(m_File, loc + DB_HEADER_LEN, data.data(), h.nDataLen) ==
                                   h.nDataLen &&
                               TestDataCheck(h, data.data(), h.nDataLen) != 0;
            if (whole) {
                // The data is whole before the next header: the record stays, in the room it has.
                h.nBlockLen = static_cast<uint16_t>(room <= MAX_RECORD_DATA_LENGTH ? room : h.nDataLen);
                rewrite(loc, h, Format(" Block size set to %u.", h.nBlockLen));
            } else if (fix) {
                // Freed storage holds no record: its data length no longer reaches past it.
                h.nDataLen = h.nBlockLen;
                markDeleted();
            }
        }
        // The first header is left to the first-header check above, so listedPrev is never
        // LOC_NONE here.
        if (!first && h.nPrevLoc != listedPrev) {
            fail(Format("Record at %u has invalid pointer %u to previous record at %u.", loc, h.nPrevLoc,
                        listedPrev));
            if (fix) {
                h.nPrevLoc = listedPrev;
                rewrite(loc, h, Format(" Pointer to previous record set to %u.", h.nPrevLoc));
            }
        }
        // The last header's next link is handled by the last-header check above.
        if (!last && h.nNextLoc != listedNext) {
            fail(Format("Record at %u has invalid pointer %u to next record at %u.", loc, h.nNextLoc,
                        listedNext));
            if (fix) {
                h.nNextLoc = listedNext;
                rewrite(loc, h, Format(" Pointer to next record set to %u.", h.nNextLoc));
            }
        }
        // A block must end exactly where the next listed header begins: a header at 1024 with the
        // next at 1300 needs nBlockLen = 1300 − 1024 − DB_HEADER_LEN.
        if (!last) {
            int64_t room = static_cast<int64_t>(listedNext) - loc - DB_HEADER_LEN;
            if (room < 0 || room != h.nBlockLen) {
                // A negative room also lands here, since every block length is at least 0.
                if (room < h.nBlockLen) {
                    fail(Format("Record at %u has invalid indicated block size %u > %i available.", loc,
                                h.nBlockLen, static_cast<int>(room)));
                    // Shrinking is allowed only when the data still fits in the smaller block.
                    if (fix && room >= 0 && h.nDataLen <= room) {
                        // The data is whole before the next header: the record stays, in the
                        // room it has.
                        h.nBlockLen = static_cast<uint16_t>(room);
                        rewrite(loc, h, Format(" Block size set to %u.", h.nBlockLen));
                    } else if (fix) {
                        markDeleted();
                        // A free block that still claimed the next header's bytes would hand
                        // them out to the next record written into it.
                        if (room >= 0) {
                            h.nBlockLen = static_cast<uint16_t>(room);
                            if (h.nDataLen > h.nBlockLen) h.nDataLen = h.nBlockLen;
                            rewrite(loc, h, Format(" Block size set to %u.", h.nBlockLen));
                        }
                    }
                } else {
                    // Here the block is shorter than the gap to the next header, so the bytes
                    // between lie in no block until its length is raised.
                    fail(Format("Record at %u has invalid indicated block size %u < %i available.", loc,
                                h.nBlockLen, static_cast<int>(room)));
                    // A block length holds 16 bits; a larger gap is reported and left as it is.
                    if (fix && room <= MAX_RECORD_DATA_LENGTH) {
                        h.nBlockLen = static_cast<uint16_t>(room);
                        rewrite(loc, h, Format(" Block size set to %u.", h.nBlockLen));
                    }
                }
            }
        }
    }
    CloseWaitBox(box);
    // Written on every path that reaches the tests, including when nothing needed repair.
    if (rewritten != nullptr) *rewritten = anyRewritten;
    if (errors == 0) {
        report.emplace_back("No problems found.");
        return 1;
    }
    // Inserted after the header count line and before the left-out record lines pushed after it.
    report.insert(report.begin() + static_cast<long>(countLine), Format("%u errors found.", errors));
    return 0;
}

// Builds one line describing the block at loc: links, sizes, status name, table and key, user
// name, then up to kDescriptionDataBytes of its data as formatted by FormatBytesForTrace.
std::string CDbEngine::GetBlockDescription(uint32_t loc) {
    uint8_t raw[DB_HEADER_LEN];
    // Only a read of zero bytes gives this message; a partial read still unpacks whatever bytes
    // were read.
    if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == 0)
        return Format("Error in reading from file location %u, table %i, key %i", loc, 0, 0);
    stDataHeader h;
    h.Unpack(raw);
    const char* state = StatusStateName(h.cStatus);
    // A block with no next link is shown as LAST instead of by its next location.
    std::string block =
        h.nNextLoc == LOC_NONE
            ? Format("[%i%s, size %u, used %u, LAST]", static_cast<int>(loc), state, h.nBlockLen, h.nDataLen)
            : Format("[%i%s, size %u, used %u, next %u]", static_cast<int>(loc), state, h.nBlockLen,
                     h.nDataLen, h.nNextLoc);
    std::string keyPart = h.nSubTable != 0 ? Format("key %u/%u", h.nKey, h.nSubTable) : Format("key %u", h.nKey);
    // A table number outside 1 to DB_NUM_TABLES is shown as a raw number together with its
    // subtable.
    std::string tablePart =
        h.nTable >= 1 && h.nTable <= DB_NUM_TABLES
            ? Format("[%s, %s]", GetTableName(h.nTable).c_str(), keyPart.c_str())
            : Format("[Table %u/%u, %s]", h.nTable, h.nSubTable, keyPart.c_str());
    std::string line = Format("%s %s[%s]", block.c_str(), tablePart.c_str(), GetUserName(h.nUser).c_str());
    uint32_t n = std::min<uint32_t>(h.nDataLen, kDescriptionDataBytes);
    // The data goes into m_cBuffer first; when fewer than n bytes can be read, the data part is
    // left out.
    if (n > 0 && ReadFileBlockNoLock(m_File, loc + DB_HEADER_LEN, m_cBuffer, n) == n) line += FormatBytesForTrace(n);
    return line;
}
