// CDbEngine: the header array and the record store over it.

#include "database/DbEngine.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"

namespace {

// Tries to take a header's range before re-reading the file size for a repair.
constexpr int kRepairLockTries = 500;
// Reads of a record whose data disagrees with its header before it counts as damaged (another
// copy may be rewriting it between our header and data reads).
constexpr int kDamagedRecordReads = 3;
// How long a header's range is tried for a rewrite; others hold it only for a transfer.
constexpr uint32_t kHeaderRangeWaitMs = 2000;

double Seconds() {
    return static_cast<double>(host::Clock::TickCount()) / 1000.0;
}

bool IsWasted(char status) {
    return status == DB_STATUS_DELETED || status == DB_STATUS_MARKDEL || status == 0;
}

bool IsLive(char status) {
    return status == DB_STATUS_USED || status == DB_STATUS_LOCKED;
}

// A free block may take a record only when its storage ends before the next header: one whose
// length field claims more would hand out the next block's bytes.
bool IsReusable(const stDataHeader& h) {
    return h.nNextLoc == LOC_NONE || static_cast<uint64_t>(h.nCurrLoc) + DB_HEADER_LEN + h.nBlockLen <= h.nNextLoc;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Headers

std::string CDbEngine::FormatHeader(const stDataHeader& h) {
    return Format("Header: Table %i, key %u, CurrLoc %u, Status %c, NextLoc %u, PrevLoc %u, "
                  "BlkLen %u, DataLen %u",
                  h.nTable, h.nKey, h.nCurrLoc, h.cStatus, h.nNextLoc, h.nPrevLoc, h.nBlockLen,
                  h.nDataLen);
}

bool CDbEngine::ReadDbHeader(uint32_t loc, stDataHeader& header, bool locked) {
    uint8_t raw[DB_HEADER_LEN];
    if (loc == LOC_NONE || ReadDbBlock(loc, raw, DB_HEADER_LEN, locked) != DB_HEADER_LEN)
        return false;
    header.Unpack(raw);
    return true;
}

int CDbEngine::FindHeaderIndex(uint32_t loc) const {
    auto it = std::lower_bound(m_aHeaders.begin(), m_aHeaders.end(), loc,
                               [](const stDataHeader& h, uint32_t l) { return h.nCurrLoc < l; });
    if (it != m_aHeaders.end() && it->nCurrLoc == loc) return static_cast<int>(it - m_aHeaders.begin());
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The lookup index over the header array

namespace {

uint64_t HeaderKeyOf(uint32_t table, uint32_t key, uint32_t subtable) {
    return (static_cast<uint64_t>(table & 0xFF) << 40) | (static_cast<uint64_t>(key) << 8) | (subtable & 0xFF);
}

}  // namespace

void CDbEngine::InvalidateHeaderIndex() {
    m_bHeaderIndexValid = false;
    m_HeaderKeys.clear();
    m_FreeBlocks.clear();
    m_nBrokenLinks = 0;
    m_nIndexedHeaders = 0;
}

size_t CDbEngine::LinkBrokenAt(size_t index) const {
    if (index + 1 >= m_aHeaders.size()) return 0;
    const stDataHeader& h = m_aHeaders[index];
    return (h.nNextLoc != m_aHeaders[index + 1].nCurrLoc || h.nNextLoc <= h.nCurrLoc) ? 1 : 0;
}

void CDbEngine::NoteKeySeen(uint32_t table, uint32_t key) {
    if (table >= 1 && table <= DB_NUM_TABLES && key != LOC_NONE)
        m_KeysSeen.insert((static_cast<uint64_t>(table) << 32) | key);
}

void CDbEngine::IndexHeaderEntry(size_t index, bool add) {
    const stDataHeader& h = m_aHeaders[index];
    if (add && IsValidStatus(h.cStatus)) NoteKeySeen(h.nTable, h.nKey);
    if (h.cStatus == DB_STATUS_DELETED) {
        if (add && IsReusable(h)) m_FreeBlocks.insert({h.nBlockLen, h.nCurrLoc});
        else m_FreeBlocks.erase({h.nBlockLen, h.nCurrLoc});
        return;
    }
    const uint64_t key = HeaderKeyOf(h.nTable, h.nKey, h.nSubTable);
    if (add) {
        std::vector<uint32_t>& locs = m_HeaderKeys[key];
        locs.insert(std::lower_bound(locs.begin(), locs.end(), h.nCurrLoc), h.nCurrLoc);
        return;
    }
    auto it = m_HeaderKeys.find(key);
    if (it == m_HeaderKeys.end()) return;
    std::vector<uint32_t>& locs = it->second;
    auto at = std::lower_bound(locs.begin(), locs.end(), h.nCurrLoc);
    if (at != locs.end() && *at == h.nCurrLoc) locs.erase(at);
    if (locs.empty()) m_HeaderKeys.erase(it);
}

void CDbEngine::RebuildHeaderIndex() {
    InvalidateHeaderIndex();
    for (size_t i = 0; i < m_aHeaders.size(); ++i) {
        IndexHeaderEntry(i, true);
        m_nBrokenLinks += LinkBrokenAt(i);
    }
    m_nIndexedHeaders = m_aHeaders.size();
    m_bHeaderIndexValid = true;
}

bool CDbEngine::HeaderIndexServes(uint32_t fileSize) {
    if (!m_bHeaderIndexValid || m_nIndexedHeaders != m_aHeaders.size()) RebuildHeaderIndex();
    if (m_nBrokenLinks != 0) return false;
    return m_aHeaders.size() < 2 || m_aHeaders.back().nCurrLoc <= fileSize;
}

void CDbEngine::SetHeaderAt(size_t index, const stDataHeader& header) {
    const bool tracked = m_bHeaderIndexValid && m_nIndexedHeaders == m_aHeaders.size();
    if (!tracked) {
        m_aHeaders[index] = header;
        m_bHeaderIndexValid = false;
        return;
    }
    m_nBrokenLinks -= LinkBrokenAt(index);
    if (index > 0) m_nBrokenLinks -= LinkBrokenAt(index - 1);
    IndexHeaderEntry(index, false);
    m_aHeaders[index] = header;
    IndexHeaderEntry(index, true);
    m_nBrokenLinks += LinkBrokenAt(index);
    if (index > 0) m_nBrokenLinks += LinkBrokenAt(index - 1);
}

void CDbEngine::InsertHeaderAt(size_t index, const stDataHeader& header) {
    const bool tracked = m_bHeaderIndexValid && m_nIndexedHeaders == m_aHeaders.size();
    if (!tracked) {
        m_aHeaders.insert(m_aHeaders.begin() + static_cast<long>(index), header);
        m_bHeaderIndexValid = false;
        return;
    }
    if (index > 0) m_nBrokenLinks -= LinkBrokenAt(index - 1);
    m_aHeaders.insert(m_aHeaders.begin() + static_cast<long>(index), header);
    if (index > 0) m_nBrokenLinks += LinkBrokenAt(index - 1);
    m_nBrokenLinks += LinkBrokenAt(index);
    IndexHeaderEntry(index, true);
    m_nIndexedHeaders = m_aHeaders.size();
}

void CDbEngine::ForgetAppendedBlock(uint32_t loc) {
    const int at = FindHeaderIndex(loc);
    if (at < 0) return;
    m_aHeaders.erase(m_aHeaders.begin() + at);
    InvalidateHeaderIndex();
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::ForgetAppendedBlock at %u\n", loc);
}

void CDbEngine::PutHeaderInArray(const stDataHeader& header) {
    const uint32_t loc = header.nCurrLoc;
    auto it = std::lower_bound(m_aHeaders.begin(), m_aHeaders.end(), loc,
                               [](const stDataHeader& h, uint32_t l) { return h.nCurrLoc < l; });
    size_t index = static_cast<size_t>(it - m_aHeaders.begin());
    if (it != m_aHeaders.end() && it->nCurrLoc == loc) {
        SetHeaderAt(index, header);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::WriteDbHeader: updating header %s, key %u at %u(%u) at %u\n",
                                  GetTableName(header.nTable).c_str(), header.nKey, loc, header.nCurrLoc,
                                  static_cast<unsigned>(index));
    } else if (it != m_aHeaders.end()) {
        InsertHeaderAt(index, header);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::WriteDbHeader: inserting new header %s, key %u at %u(%u), at %i\n",
                                  GetTableName(header.nTable).c_str(), header.nKey, loc, header.nCurrLoc,
                                  static_cast<int>(index));
    } else {
        InsertHeaderAt(m_aHeaders.size(), header);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::WriteDbHeader: appending new header %s, key %u at %u(%u)\n",
                                  GetTableName(header.nTable).c_str(), header.nKey, loc, header.nCurrLoc);
    }
}

uint32_t CDbEngine::WriteDbHeader(uint32_t loc, stDataHeader& header, bool locked) {
    uint8_t raw[DB_HEADER_LEN];
    header.Pack(raw);
    uint32_t written = WriteDbBlock(loc, raw, DB_HEADER_LEN, locked, "WriteDbHeader");
    stDataHeader entry = header;
    entry.nCurrLoc = loc;
    PutHeaderInArray(entry);
    return written;
}

// The header array is this desk's cache of the file, never a source of bytes for it: a header
// is written from a fresh read under its range, changing only the fields the write owns (a link,
// a status, a length), so another desk's fresh stamp, status or link is never written back.
bool CDbEngine::RewriteHeader(uint32_t loc, const std::function<bool(stDataHeader&)>& change) {
    if (loc == LOC_NONE || !m_File.IsOpen()) return false;
    stDataHeader h;
    if (!TakeBriefRange(loc, DB_HEADER_LEN, kHeaderRangeWaitMs)) {
        // Held on by another copy: a read and a write under two holds could write back bytes
        // older than that copy's write between them. Nothing is written; the caller says so.
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::RewriteHeader at %u refused: another user holds its range\n", loc);
        return false;
    }
    bool written = false;
    uint8_t raw[DB_HEADER_LEN];
    if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN) {
        h.Unpack(raw);
        if (IsHeaderAt(h, loc, LOC_NONE) && change(h)) {
            h.Pack(raw);
            // Shared with other copies, the write is on the disk before its range is let go (a
            // batch flushes once at its end).
            written = WriteFileBlockUnflushed(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN &&
                      (m_nWriteBatchDepth > 0 || !UseRangeLocks() || FlushDbFile());
            if (written) PutHeaderInArray(h);
        }
    }
    m_File.Unlock(loc, DB_HEADER_LEN);
    return written;
}

char CDbEngine::ReadHeaderStatus(uint32_t loc, uint8_t& table, uint32_t& key) {
    stDataHeader h;
    if (!ReadDbHeader(loc, h, true)) return 0;
    table = h.nTable;
    key = h.nKey;
    return h.cStatus;
}

bool CDbEngine::IsHeaderAt(const stDataHeader& h, uint32_t loc, uint32_t prevLoc) {
    return h.cDelimiter[0] == 'U' && h.cDelimiter[1] == 'U' && h.nCurrLoc == loc &&
           (prevLoc == LOC_NONE || h.nPrevLoc == prevLoc);
}

bool CDbEngine::HasHeaderBehind(const stDataHeader& h, uint32_t loc, uint32_t fileSize) {
    const uint64_t end = static_cast<uint64_t>(loc) + DB_HEADER_LEN + h.nBlockLen;
    if (end == h.nNextLoc || end + DB_HEADER_LEN > fileSize) return false;
    // Only a link that skips bytes, or the end of the list before the end of the file, can
    // leave a block out.
    if (h.nNextLoc != LOC_NONE && end > h.nNextLoc) return false;
    stDataHeader behind;
    uint8_t raw[DB_HEADER_LEN];
    if (ReadFileBlockNoLock(m_File, static_cast<uint32_t>(end), raw, DB_HEADER_LEN) != DB_HEADER_LEN) return false;
    behind.Unpack(raw);
    return IsHeaderAt(behind, static_cast<uint32_t>(end), LOC_NONE) && IsValidStatus(behind.cStatus);
}

void CDbEngine::NoteChainCut(uint32_t loc) {
    if (m_nChainCutAt != LOC_NONE) return;
    m_nChainCutAt = loc;
    if (DiagnosticLevel > 0 && loc == kCutBeforeFirst)
        WriteDiagnosticFormat("CDbEngine: the first header of %s at %u is damaged; no record is written until "
                              "the list is repaired\n",
                              m_sFileName.c_str(), LOC_START_TABLES);
    else if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine: the list of blocks of %s is cut after %u; new blocks go at the end "
                              "of the file until it is repaired\n",
                              m_sFileName.c_str(), loc);
}

int CDbEngine::CheckNextLocation(uint32_t fileSize, uint32_t loc, stDataHeader& header,
                                 const char* caller) {
    if (header.nNextLoc > loc && header.nNextLoc <= fileSize) return 0;

    // Another copy may have grown the file or rewritten this header since the size was taken:
    // look again, holding the header's range, before cutting the chain. The header is mended
    // only from that fresh read, under that one hold; the caller's copy is never written.
    const bool ranged = m_File.IsOpen() && UseRangeLocks();
    bool held = false;
    if (ranged) {
        for (int i = 0; i < kRepairLockTries && !held; ++i) held = m_File.Lock(loc, DB_HEADER_LEN);
    }
    auto release = [&] {
        if (held) m_File.Unlock(loc, DB_HEADER_LEN);
    };
    uint32_t freshSize = GetFileSize(m_File);
    stDataHeader current;
    uint8_t raw[DB_HEADER_LEN];
    const bool read = ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN;
    if (read) current.Unpack(raw);
    if (read && freshSize != LOC_NONE && current.nNextLoc > loc && current.nNextLoc <= freshSize) {
        release();
        header.nNextLoc = current.nNextLoc;
        int index = FindHeaderIndex(loc);
        if (index >= 0) {
            stDataHeader updated = m_aHeaders[index];
            updated.nNextLoc = current.nNextLoc;
            SetHeaderAt(static_cast<size_t>(index), updated);
        }
        return 0;
    }
    if (freshSize != LOC_NONE) fileSize = freshSize;
    const uint32_t wrongNext = read ? current.nNextLoc : header.nNextLoc;
    header.nNextLoc = LOC_NONE;

    // The walk ends here in every case; the header is written only when it could be read afresh
    // as a header of its own under the one hold (or alone on the file), and the walk writes.
    std::string refusal;
    if (m_nReportOnlyDepth > 0) refusal = "a report writes nothing";
    else if (!read || !IsHeaderAt(current, loc, LOC_NONE)) refusal = "it could not be read again";
    else if (ranged && !held) refusal = "another user holds that part of the file";
    if (!refusal.empty()) {
        release();
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("Invalid end of file marker found (next location %u) at %u in %s, not repaired: %s\n",
                                  wrongNext, loc, caller, refusal.c_str());
        if (m_nReportOnlyDepth == 0)
            ShowMessage(Format("Invalid end of file marker found at %u in %s. It was not repaired, since %s.", loc,
                               caller, refusal.c_str()));
        return 1;
    }
    current.nNextLoc = LOC_NONE;
    current.Pack(raw);
    const bool written = WriteFileBlockUnflushed(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN &&
                         (!ranged || FlushDbFile());
    release();
    if (written) {
        stDataHeader entry = current;
        entry.nCurrLoc = loc;
        PutHeaderInArray(entry);
    }
    std::string message =
        wrongNext <= fileSize
            ? Format("Invalid end of file marker found (predicted next location %u less than current "
                     "location %u) and repaired at %u in %s.",
                     wrongNext, loc, loc, caller)
            : Format("Invalid end of file marker found (predicted next location %u past end of file "
                     "size %u) and repaired at %u in %s.",
                     wrongNext, fileSize, loc, caller);
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("%s\n", message.c_str());
    ShowMessage(message);
    return 1;
}

uint32_t CDbEngine::MakeFileHeaderArray(CDialogWaitBox* waitBox, std::string* message,
                                        const std::function<void(const stDataHeader&)>& onHeader) {
    double start = Seconds();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::MakeFileHeaderArray(), Timer=%s\n", GetTimerText().c_str());
    m_aHeaders.clear();
    InvalidateHeaderIndex();
    m_nChainCutAt = LOC_NONE;
    m_aBehindCut.clear();
    m_bBehindCutKnown = false;
    uint32_t fileSize = GetFileSize(m_File);
    if (waitBox != nullptr) {
        WaitSetMessage(waitBox, "Locating record headers");
        WaitSetTotal(waitBox, fileSize);
    }
    double totalStorage = 0, wasted = 0, used = 0, usedData = 0;
    uint32_t loc = LOC_START_TABLES;
    CProgressPace pace;
    for (;;) {
        if (waitBox != nullptr && pace.Due(loc, fileSize)) WaitSetProgress(waitBox, loc);
        stDataHeader h;
        if (!ReadDbHeader(loc, h, true)) break;
        // A link that leads to no header of its own (into another block's data, say) is a cut:
        // nothing there is taken for a header, and nothing is written there. The first header is
        // held to the same rule.
        if (!IsHeaderAt(h, loc, LOC_NONE)) {
            if (loc != LOC_START_TABLES) NoteChainCut(m_aHeaders.back().nCurrLoc);
            else if (IsFirstHeaderBroken()) NoteChainCut(kCutBeforeFirst);
            break;
        }
        h.nCurrLoc = loc;
        m_aHeaders.push_back(h);
        if (onHeader) onHeader(h);
        if (h.nNextLoc == LOC_NONE) break;
        totalStorage += h.nBlockLen;
        if (IsWasted(h.cStatus)) {
            wasted += h.nBlockLen;
        } else {
            used += h.nBlockLen;
            usedData += h.nDataLen;
        }
        if (CheckNextLocation(fileSize, loc, h, "CDbEngine::MakeFileHeaderArray") != 0) {
            NoteChainCut(loc);
            break;
        }
        if (HasHeaderBehind(h, loc, fileSize)) NoteChainCut(loc);
        loc = h.nNextLoc;
    }
    if (!m_aHeaders.empty() && m_aHeaders.back().nNextLoc == LOC_NONE &&
        HasHeaderBehind(m_aHeaders.back(), m_aHeaders.back().nCurrLoc, fileSize))
        NoteChainCut(m_aHeaders.back().nCurrLoc);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("Exit CDbEngine::MakeFileHeaderArray() size %u, last nFileLoc=%u, %s, Timer=%s\n",
                              fileSize, loc, m_sFileName.c_str(), GetTimerText().c_str());
    if (message != nullptr) {
        double percent = totalStorage > 0 ? (wasted + used - usedData) * 100.0 / totalStorage : 0.0;
        if (GetUserAccessLevel() == 10 && percent > 20.0)
            *message = Format("Percentage of wasted space due to deleted\ndata maintained for merge "
                              "operations is %.2f percent.\nIf you are not planning to merge data "
                              "from another\ndatabase you should clear the deleted data buffers.\n"
                              "(Go to menu Miscellaneous/Deleted data/Clear deleted data)",
                              percent);
        else
            message->clear();
    }
    m_dTiming[0] += Seconds() - start;
    return fileSize;
}

int CDbEngine::UpdateHeader(uint32_t loc, std::vector<stRefreshFlag>& refreshFlags) {
    if (loc == LOC_NONE) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticString("CDbEngine::UpdateHeader redo array due to NULL file loc\n");
        MakeFileHeaderArray(nullptr, nullptr);
        return 0;
    }
    stDataHeader h;
    if (!ReadDbHeader(loc, h, true)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::UpdateHeader failed to read header at %u, redo array\n", loc);
        MakeFileHeaderArray(nullptr, nullptr);
        return 0;
    }
    h.nCurrLoc = loc;
    if (h.cStatus == DB_STATUS_LOCKED) h.cStatus = DB_STATUS_USED;
    stRefreshFlag flag;
    flag.nUser = h.nUser;
    flag.nTable = h.nTable;
    flag.nKey = h.nKey;
    bool known = std::any_of(refreshFlags.begin(), refreshFlags.end(), [&](const stRefreshFlag& f) {
        return f.nUser == flag.nUser && f.nTable == flag.nTable && f.nKey == flag.nKey;
    });
    if (!known) {
        refreshFlags.push_back(flag);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::UpdateHeader add table %i, key %u to refresh array\n",
                                  h.nTable, h.nKey);
    }
    int index = FindHeaderIndex(loc);
    if (index >= 0) {
        SetHeaderAt(static_cast<size_t>(index), h);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::UpdateHeader loc %u, update %s\n", loc, FormatHeader(h).c_str());
        return 1;
    }
    if (m_aHeaders.empty() ||
        (m_aHeaders.back().nNextLoc == loc && h.nPrevLoc == m_aHeaders.back().nCurrLoc)) {
        InsertHeaderAt(m_aHeaders.size(), h);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::UpdateHeader loc %u, add new %s\n", loc, FormatHeader(h).c_str());
        return 1;
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticString("CDbEngine::UpdateHeader redo array due to out of sequence new header\n");
    MakeFileHeaderArray(nullptr, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Finding and reading

uint32_t CDbEngine::GetItemLoc(uint32_t table, uint32_t key, uint32_t subtable,
                               int includeMarkDeleted) {
    uint32_t fileSize = GetFileSize(m_File);
    if (HeaderIndexServes(fileSize)) {
        if (table > 0xFF || subtable > 0xFF) return LOC_NONE;
        auto it = m_HeaderKeys.find(HeaderKeyOf(table, key, subtable));
        if (it == m_HeaderKeys.end()) return LOC_NONE;
        for (uint32_t loc : it->second) {
            int at = FindHeaderIndex(loc);
            if (at < 0) continue;
            char status = m_aHeaders[at].cStatus;
            if (IsLive(status) || (status == DB_STATUS_MARKDEL && includeMarkDeleted == 1)) return loc;
        }
        return LOC_NONE;
    }
    for (size_t i = 0; i < m_aHeaders.size(); ++i) {
        stDataHeader h = m_aHeaders[i];
        if (h.nTable == table && h.nKey == key && h.nSubTable == subtable &&
            (IsLive(h.cStatus) || (h.cStatus == DB_STATUS_MARKDEL && includeMarkDeleted == 1)))
            return h.nCurrLoc;
        if (h.nNextLoc == LOC_NONE || i + 1 == m_aHeaders.size()) break;
        if (CheckNextLocation(fileSize, h.nCurrLoc, h, "CDbEngine::GetItemLoc") != 0) break;
    }
    return LOC_NONE;
}

int CDbEngine::FindItemHeaderIndex(uint32_t table, uint32_t key, uint32_t subtable) {
    auto wanted = [&](const stDataHeader& h) {
        return h.nTable == table && h.nKey == key && h.nSubTable == subtable && h.cStatus != DB_STATUS_DELETED &&
               h.cStatus != DB_STATUS_MARKDEL;
    };
    // The index holds every block not freed under its item, in file order.
    if (table <= 0xFF && subtable <= 0xFF && HeaderIndexServes(GetFileSize(m_File))) {
        auto it = m_HeaderKeys.find(HeaderKeyOf(table, key, subtable));
        if (it == m_HeaderKeys.end()) return -1;
        for (uint32_t loc : it->second) {
            int at = FindHeaderIndex(loc);
            if (at >= 0 && wanted(m_aHeaders[at])) return at;
        }
        return -1;
    }
    for (size_t i = 0; i < m_aHeaders.size(); ++i)
        if (wanted(m_aHeaders[i])) return static_cast<int>(i);
    return -1;
}

uint32_t CDbEngine::ReadRecord(uint32_t loc, bool locked, uint32_t* key, uint32_t* subkey,
                               uint8_t* subtable) {
    m_nRecordLength = 0;
    if (loc == LOC_NONE) return 0;
    for (int attempt = 0; attempt < kDamagedRecordReads; ++attempt) {
        stDataHeader h;
        if (!ReadDbHeader(loc, h, locked)) return 0;
        uint32_t found = h.nDataLen > 0 ? ReadDbBlock(loc + DB_HEADER_LEN, m_cBuffer, h.nDataLen, locked) : 0;
        if (key != nullptr) *key = h.nKey;
        if (subkey != nullptr) *subkey = h.nSubKey;
        if (subtable != nullptr) *subtable = h.nSubTable;
        if (DiagnosticLevel > 2)
            WriteDiagnosticFormat(" ReadRecord return: header loc %u, data loc %u, requested size %u, found size %i\n",
                                  loc, loc + DB_HEADER_LEN, h.nDataLen, static_cast<int>(found));
        if (found == h.nDataLen && DataCheckDisagrees(h, m_cBuffer, found)) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("ReadRecord: data at %u does not match its header (%s)\n", loc,
                                      FormatHeader(h).c_str());
            // Read again in case another desk was rewriting the block; a mark that may be a byte
            // of an unmarked header is no proof of damage.
            if (attempt + 1 < kDamagedRecordReads || TestDataCheck(h, m_cBuffer, found) == 0) continue;
        }
        m_nRecordLength = found;
        return found;
    }
    return 0;
}

uint32_t CDbEngine::ReadRecord(uint32_t table, uint32_t key) {
    // Where the file holds the record now: another desk may have saved it anew since this copy
    // read the headers, and the block it left may hold another record by now.
    uint32_t loc = FindCheckedRecordLoc(table, key);
    if (DiagnosticLevel > 2) {
        if (loc != LOC_NONE)
            WriteDiagnosticFormat("ReadRecord: Table %u, key %u, found at %u\n", table, key, loc);
        else
            WriteDiagnosticFormat("ReadRecord: Table %u, key %u, not found\n", table, key);
    }
    if (loc == LOC_NONE) {
        m_nRecordLength = 0;
        return 0;
    }
    return ReadRecord(loc, true);
}

// ---------------------------------------------------------------------------------------------
// Choosing a block and writing

uint32_t CDbEngine::ChooseBlock(uint32_t needed, stDataHeader& header, uint32_t& linkFrom,
                                std::vector<uint32_t>& superseded) {
    linkFrom = LOC_NONE;
    uint32_t fileSize = GetFileSize(m_File);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::GetNextFree: %s, key %u, subtable %u, subkey %u, file size %u\n",
                              GetTableName(header.nTable).c_str(), header.nKey, header.nSubTable,
                              header.nSubKey, fileSize);
    // Behind a damaged first header the file is written only by the repair.
    if (IsFirstHeaderDamaged()) return LOC_NONE;
    if (m_aHeaders.empty()) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("  GetNextFree: return LOC_START_TABLES\n");
        return LOC_START_TABLES;
    }
    // With the lookup index the choice is the walk's without the walk: the smallest free block
    // that fits (the first of its size), else a new block behind the last one; the item's own
    // blocks are superseded. Each freed-block candidate is traced only by the walk.
    if (DiagnosticLevel <= 1 && HeaderIndexServes(fileSize)) {
        auto same = m_HeaderKeys.find(HeaderKeyOf(header.nTable, header.nKey, header.nSubTable));
        if (same != m_HeaderKeys.end()) {
            const std::vector<uint32_t> locs = same->second;
            for (uint32_t loc : locs) {
                int at = FindHeaderIndex(loc);
                if (at < 0) continue;
                const stDataHeader& e = m_aHeaders[at];
                if (e.cStatus == DB_STATUS_MARKDEL || e.nSubKey != header.nSubKey) continue;
                SupersedeOwnBlock(e, needed, superseded);
            }
        }
        const stDataHeader last = m_aHeaders.back();
        auto fit = m_FreeBlocks.lower_bound({needed, 0});
        if (fit != m_FreeBlocks.end()) {
            int at = FindHeaderIndex(fit->second);
            if (at >= 0) return TakeFreeBlock(last, static_cast<size_t>(at), header);
        }
        return NewBlockBehind(last, static_cast<uint64_t>(last.nCurrLoc) + DB_HEADER_LEN + last.nBlockLen, needed,
                              header, linkFrom);
    }
    int best = -1;
    uint32_t bestSize = LOC_NONE;
    for (size_t i = 0; i < m_aHeaders.size(); ++i) {
        stDataHeader e = m_aHeaders[i];
        if (e.cStatus == DB_STATUS_DELETED) {
            if (e.nBlockLen >= needed && IsReusable(e)) {
                if (DiagnosticLevel > 1)
                    WriteDiagnosticFormat("  GetNextFree: found unused record size %u at %u\n",
                                          e.nBlockLen, e.nCurrLoc);
                if (e.nBlockLen < bestSize) {
                    bestSize = e.nBlockLen;
                    best = static_cast<int>(i);
                }
            }
        } else if (e.cStatus != DB_STATUS_MARKDEL && e.nTable == header.nTable &&
                   e.nSubTable == header.nSubTable && e.nKey == header.nKey &&
                   e.nSubKey == header.nSubKey) {
            SupersedeOwnBlock(e, needed, superseded);
        }
        bool repaired = false;
        bool last = e.nNextLoc == LOC_NONE || i + 1 == m_aHeaders.size();
        if (!last) {
            repaired = CheckNextLocation(fileSize, e.nCurrLoc, e, "CDbEngine::GetNextFree") != 0;
            last = repaired;
        }
        if (!last) continue;
        if (best >= 0) return TakeFreeBlock(e, static_cast<size_t>(best), header);
        if (repaired) NoteChainCut(e.nCurrLoc);
        return NewBlockBehind(e, static_cast<uint64_t>(e.nCurrLoc) + DB_HEADER_LEN + e.nBlockLen, needed, header,
                              linkFrom);
    }
    return LOC_NONE;
}

void CDbEngine::SupersedeOwnBlock(const stDataHeader& e, uint32_t needed, std::vector<uint32_t>& superseded) {
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("  GetNextFree: found same item at %u (need %u, avail %u), write beside it\n",
                              e.nCurrLoc, needed, e.nBlockLen);
    superseded.push_back(e.nCurrLoc);
}

uint32_t CDbEngine::TakeFreeBlock(const stDataHeader& last, size_t index, stDataHeader& header) {
    header = m_aHeaders[index];
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("  GetNextFree: reached last record loc %i, return best found at %i\n",
                              static_cast<int>(last.nCurrLoc), static_cast<int>(header.nCurrLoc));
    return header.nCurrLoc;
}

uint32_t CDbEngine::NewBlockBehind(const stDataHeader& last, uint64_t next, uint32_t needed, stDataHeader& header,
                                   uint32_t& linkFrom) {
    // Behind a cut list the file may still hold blocks: a new one goes past them all.
    if (IsChainCut()) {
        uint32_t size = GetFileSize(m_File);
        if (size != LOC_NONE && size > next) next = size;
    }
    if (next + DB_HEADER_LEN + needed >= LOC_NONE) return LOC_NONE;
    header.nCurrLoc = static_cast<uint32_t>(next);
    header.nNextLoc = LOC_NONE;
    header.nPrevLoc = last.nCurrLoc;
    linkFrom = last.nCurrLoc;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("  GetNextFree: reached last record loc %i, return next at %i\n",
                              static_cast<int>(last.nCurrLoc), static_cast<int>(header.nCurrLoc));
    return header.nCurrLoc;
}

bool CDbEngine::LinkNewBlock(uint32_t linkFrom, uint32_t loc) {
    const uint32_t expected = ExpectedNextOfLinkFrom(linkFrom);
    const bool linked = RewriteHeader(linkFrom, [&](stDataHeader& h) {
        if (h.nNextLoc != expected) return false;
        h.nNextLoc = loc;
        return true;
    });
    m_aWrittenLocs.push_back(linkFrom);
    return linked;
}

uint32_t CDbEngine::ExpectedNextOfLinkFrom(uint32_t linkFrom) const {
    // Behind a cut list its next location may point anywhere; it is not followed.
    if (!IsChainCut()) return LOC_NONE;
    int at = FindHeaderIndex(linkFrom);
    return at >= 0 ? m_aHeaders[static_cast<size_t>(at)].nNextLoc : LOC_NONE;
}

uint32_t CDbEngine::GetNextFree(uint32_t needed, stDataHeader& header) {
    double start = Seconds();
    uint32_t linkFrom = LOC_NONE;
    // The item's own blocks stay as they are: the caller frees them once its write is committed.
    std::vector<uint32_t> superseded;
    uint32_t loc = ChooseCurrentBlock(needed, header, linkFrom, superseded);
    if (loc != LOC_NONE && linkFrom != LOC_NONE) LinkNewBlock(linkFrom, loc);
    m_dTiming[1] += Seconds() - start;
    return loc;
}

uint32_t CDbEngine::WriteRecord(uint32_t length, uint32_t table, uint32_t key, uint32_t subtable,
                                uint32_t subkey) {
    double start = Seconds();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::WriteRecord len %u, table %i, key %u\n", length,
                              static_cast<int>(table), key);
    if (length > MAX_RECORD_DATA_LENGTH) {
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    if (!MarkJournalBeforeWrite()) {
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    // A record of a change over several records: its undo entry is on the disk before it.
    const bool inChange = m_nChangeDepth > 0 && !m_bWritingUndo && subtable == 0 && key != LOC_NONE;
    if (inChange && !NoteChangeUndo(table, key, true, length)) return LOC_NONE;
    // Not written after all: a record written before in the change keeps that version's entry.
    struct stUnnote {
        CDbEngine& engine;
        bool armed;
        ~stUnnote()
        {
            if (armed) engine.UnnoteChangeUndo();
        }
    } unnote{*this, inChange};
    uint8_t user = key == LOC_NONE ? GetCurrentUserCode() : static_cast<uint8_t>(KeyUserCode(key));
    stDataHeader h;
    h.nCurrLoc = LOC_START_TABLES;
    h.nBlockLen = static_cast<uint16_t>(length);
    h.nDataLen = static_cast<uint16_t>(length);
    h.nTable = static_cast<uint8_t>(table);
    h.nSubTable = static_cast<uint8_t>(subtable);
    h.nKey = key;
    h.nSubKey = subkey;
    h.cStatus = DB_STATUS_USED;
    h.nUser = user;

    double chooseStart = Seconds();
    uint32_t linkFrom = LOC_NONE;
    std::vector<uint32_t> superseded;
    uint32_t loc = ChooseCurrentBlock(length, h, linkFrom, superseded);
    m_dTiming[1] += Seconds() - chooseStart;
    if (loc == LOC_NONE) {
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    if (loc == LOC_START_TABLES && m_aHeaders.empty()) h.nCurrLoc = loc;
    // A free block taken over keeps the links and length the file holds; a new one is written whole.
    const bool newBlock = linkFrom != LOC_NONE || m_aHeaders.empty();
    // A block freed in this hold is taken again only once its freeing is on the disk: the
    // header of the version it held never stands over new bytes.
    if (!newBlock && std::find(m_aFreedUnflushed.begin(), m_aFreedUnflushed.end(), loc) != m_aFreedUnflushed.end() &&
        !FlushDbFile()) {
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    SaveStep("block chosen");
    // The key counts as given before any of its bytes reach the file.
    RaiseKeyMark(table, key);
    // A lock names the record, not its block: another desk's live stamp goes with the record
    // into its new block (its companion names the record), so the holder keeps it.
    const uint8_t carriedOwner = subtable == 0 ? StampToCarry(table, key, superseded) : 0;

    auto setOwnFields = [&](stDataHeader& f) {
        f.nTable = static_cast<uint8_t>(table);
        f.nSubTable = static_cast<uint8_t>(subtable);
        f.nKey = key;
        f.nSubKey = subkey;
        f.nDataLen = static_cast<uint16_t>(length);
        f.cStatus = carriedOwner != 0 ? DB_STATUS_LOCKED : DB_STATUS_USED;
        f.nUser = user;
        f.nLockOwner = carriedOwner;
        f.cDelimiter[0] = 'U';
        f.cDelimiter[1] = 'U';
        SetDataCheck(f, m_cBuffer, length);
    };
    setOwnFields(h);

    // The record never goes over its committed copy: the data goes into another block first
    // and the header commits it; a new block is linked into the list only once it is whole,
    // and the block of the version replaced is freed only after that, so a save cut short
    // leaves the old version or the new one.
    if (length > 0 && WriteDbBlock(loc + DB_HEADER_LEN, m_cBuffer, length, true) != length) {
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    SaveStep("data written");
    bool written;
    if (newBlock) {
        written = WriteDbHeader(loc, h, true) == DB_HEADER_LEN;
    } else {
        written = RewriteHeader(loc, [&](stDataHeader& f) {
            if (f.cStatus != DB_STATUS_DELETED || f.nBlockLen < length) return false;
            setOwnFields(f);
            h = f;
            return true;
        });
    }
    m_aWrittenLocs.push_back(loc);
    if (!written) {
        if (linkFrom != LOC_NONE) ForgetAppendedBlock(loc);
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    SaveStep("header written");
    if (linkFrom != LOC_NONE) {
        if (!LinkNewBlock(linkFrom, loc)) {
            ForgetAppendedBlock(loc);
            ShowWriteFailure(kRecordNotWritten);
            return LOC_NONE;
        }
        SaveStep("linked");
    }
    // A barrier: the header that commits the new version is on the disk before the old one is
    // freed, alone on the file or not (a disk may keep a later write and lose an earlier one).
    if (!superseded.empty() && m_bUnflushed && !FlushDbFile()) {
        ShowWriteFailure(kRecordNotWritten);
        return LOC_NONE;
    }
    // Under this copy's database lock the freeing reaches the disk with the next flush, at the
    // latest the one that clears the lock's byte (UnlockDatabase): a save cut short before it is
    // found undone, as one cut short before its header. No other copy reads the file's blocks
    // for a refresh, or takes a free one, before that flush.
    const bool freedAtRelease = m_bHoldsDatabaseLock && m_nWriteBatchDepth == 0 && UseRangeLocks();
    if (freedAtRelease) BeginWriteBatch();
    for (uint32_t old : superseded) {
        const bool freed = SetRecordStatus(old, DB_STATUS_DELETED) == 1;
        if (freed && freedAtRelease && m_bUnflushed) m_aFreedUnflushed.push_back(old);
        m_aWrittenLocs.push_back(old);
        if (!freed) {
            // Both versions would stand in the file, and a reader could take the old one: the new
            // one goes again, and the save is told as not written (memory keeps the old one).
            SetRecordStatus(loc, DB_STATUS_DELETED);
            if (freedAtRelease) EndWriteBatch();
            ShowWriteFailure(kRecordNotWritten);
            return LOC_NONE;
        }
        SaveStep("old block freed");
    }
    if (freedAtRelease) EndWriteBatch();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("WriteRecord, table %u, key %u, subtable %u, subkey %u, user %u, file loc %u "
                              "size %u, %s, at %s\n",
                              table, key, subtable, subkey, user, loc, length, FormatHeader(h).c_str(),
                              GetTimerText().c_str());
    m_dTiming[2] += Seconds() - start;
    SetDataChangedFlags();
    // A held record written without its stamp (none was there to keep) counts as rewritten here.
    if (subtable == 0 && carriedOwner != GetCurrentUserCode())
        for (stHeldRecord& held : m_aHeldRecords)
            if (held.nTable == table && held.nKey == key) held.bRewritten = true;
    unnote.armed = false;
    if (inChange) SaveStep("change written");
    return loc;
}

uint8_t CDbEngine::StampToCarry(uint32_t table, uint32_t key, const std::vector<uint32_t>& superseded) {
    const uint8_t own = GetCurrentUserCode();
    const bool holds = std::any_of(m_aHeldRecords.begin(), m_aHeldRecords.end(),
                                   [&](const stHeldRecord& r) { return r.nTable == table && r.nKey == key; });
    for (uint32_t old : superseded) {
        stDataHeader h;
        if (!ReadDbHeader(old, h, true) || h.nTable != table || h.nKey != key || h.nSubTable != 0) continue;
        if (h.cStatus != DB_STATUS_LOCKED || h.nLockOwner == 0) continue;
        // A save of a record this copy holds keeps the hold: a later write of it (a credit put
        // back after a failed store, the next OK) still asks whether the hold stands, and no
        // other desk takes the record meanwhile. Its holder unlocks it where it is then.
        if (h.nLockOwner == own) {
            if (holds) return own;
            continue;
        }
        // Another desk's live stamp goes too; the stamp of a desk that is away does not: the
        // holder's save finds its hold lost.
        if (IsRecordStampLive(table, key, h.nLockOwner)) return h.nLockOwner;
    }
    return 0;
}

int CDbEngine::DeleteRecord(uint32_t loc, int mode, bool locked) {
    if (!MarkJournalBeforeWrite()) {
        ShowWriteFailure(kRecordNotWritten);
        return 0;
    }
    // An item's record deleted in a change over several records: its undo entry goes first.
    bool inChange = false;
    if (m_nChangeDepth > 0 && !m_bWritingUndo) {
        const int at = FindHeaderIndex(loc);
        if (at >= 0 && m_aHeaders[at].nSubTable == 0 && IsLive(m_aHeaders[at].cStatus)) {
            const stDataHeader h = m_aHeaders[at];
            inChange = true;
            if (!NoteChangeUndo(h.nTable, h.nKey, false, 0)) return 0;
        }
    }
    m_aWrittenLocs.push_back(loc);
    int result;
    if (mode == 1) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::DeleteRecord DELETE at file loc %u\n", loc);
        result = SetRecordStatus(loc, DB_STATUS_DELETED, locked);
    } else {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::DeleteRecord MARKDELETE at file loc %u\n", loc);
        result = SetRecordStatus(loc, DB_STATUS_MARKDEL, locked);
    }
    if (inChange && result != 1) UnnoteChangeUndo();
    if (inChange && result == 1) SaveStep("change written");
    return result;
}

// ---------------------------------------------------------------------------------------------
// Keys, deleted records, the compacted copy

uint32_t CDbEngine::ReadKeyMark(uint32_t table) {
    if (table < 1 || table > DB_NUM_TABLES) return 0;
    uint8_t raw[4] = {};
    // A file that ends before the mark has none.
    if (ReadFileBlockNoTest(m_File, DB_KEY_MARKS_LOC + 4 * (table - 1), raw, 4) != 4) return m_aKeyMarks[table - 1];
    const uint32_t mark = UnpackKeyMark(raw);
    m_aKeyMarks[table - 1] = std::max(m_aKeyMarks[table - 1], mark);
    return m_aKeyMarks[table - 1];
}

void CDbEngine::RaiseKeyMark(uint32_t table, uint32_t key) {
    if (table < 1 || table > DB_NUM_TABLES || key == LOC_NONE) return;
    const uint32_t serial = KeySerial(key);
    if (serial <= m_aKeyMarks[table - 1]) return;
    const uint32_t at = DB_KEY_MARKS_LOC + 4 * (table - 1);
    // Read and raised under one hold: two copies raising it at once never lower it.
    if (!TakeBriefRange(at, 4, kHeaderRangeWaitMs)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::RaiseKeyMark table %u not raised: another user holds its range\n", table);
        return;
    }
    uint8_t raw[4] = {};
    uint32_t stored = 0;
    if (ReadFileBlockNoTest(m_File, at, raw, 4) == 4) stored = UnpackKeyMark(raw);
    bool written = true;
    if (serial > stored) {
        PackKeyMark(raw, serial);
        // Under the database lock it reaches the disk with the release's flush.
        written = WriteFileBlockUnflushed(m_File, at, raw, 4) == 4 &&
                  (m_nWriteBatchDepth > 0 || m_bHoldsDatabaseLock || !UseRangeLocks() || FlushDbFile());
        stored = serial;
    }
    m_File.Unlock(at, 4);
    if (written) m_aKeyMarks[table - 1] = std::max(m_aKeyMarks[table - 1], stored);
    else if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::RaiseKeyMark table %u: the mark could not be written\n", table);
}

CDbEngine::KeyMarks CDbEngine::KeyMarksToCarry() {
    KeyMarks marks{};
    for (uint32_t t = 1; t <= DB_NUM_TABLES; ++t) marks[t - 1] = ReadKeyMark(t);
    const auto raise = [&](uint32_t table, uint32_t key) {
        if (table >= 1 && table <= DB_NUM_TABLES && key != LOC_NONE)
            marks[table - 1] = std::max(marks[table - 1], KeySerial(key));
    };
    for (uint64_t seen : m_KeysSeen) raise(static_cast<uint32_t>(seen >> 32), static_cast<uint32_t>(seen));
    for (const stDataHeader& h : m_aHeaders)
        if (IsValidStatus(h.cStatus)) raise(h.nTable, h.nKey);
    for (const stDataHeader& h : HeadersBehindCut())
        if (IsValidStatus(h.cStatus)) raise(h.nTable, h.nKey);
    return marks;
}

void CDbEngine::PackKeyMarks(const KeyMarks& marks, uint8_t out[DB_KEY_MARKS_LEN]) {
    for (uint32_t t = 0; t < DB_NUM_TABLES; ++t) PackKeyMark(out + 4 * t, marks[t]);
}

uint32_t CDbEngine::GetNextKey(uint32_t table) {
    host::WaitCursor wait;
    uint32_t user = GetCurrentUserCode();
    if (user == 0) user = 1;  // before a log-on, keys come from the first user's range
    const uint64_t rangeStart = KeyRangeStart(user);
    const uint64_t rangeEnd = KeyRangeEnd(user);
    uint64_t largest = rangeStart;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::GetNextKey: %s, start at %u, upper lim %u, current user %i\n",
                              GetTableName(table).c_str(), static_cast<uint32_t>(rangeStart),
                              static_cast<uint32_t>(rangeEnd - 1), static_cast<int>(user));
    uint32_t fileSize = GetFileSize(m_File);
    const bool indexed = HeaderIndexServes(fileSize);
    if (indexed && table <= 0xFF) {
        // The greatest key of the table below the range's end (blocks not freed, any subtable);
        // a range that ends at 2^32 ends where the next table starts.
        auto it = m_HeaderKeys.lower_bound((static_cast<uint64_t>(table) << 40) + (rangeEnd << 8));
        if (it != m_HeaderKeys.begin()) {
            --it;
            const uint64_t foundTable = it->first >> 40;
            const uint64_t foundKey = (it->first >> 8) & 0xFFFFFFFFull;
            if (foundTable == table && foundKey > largest) largest = foundKey;
        }
    }
    for (size_t i = 0; i < m_aHeaders.size() && !indexed; ++i) {
        stDataHeader h = m_aHeaders[i];
        if (IsValidStatus(h.cStatus)) NoteKeySeen(h.nTable, h.nKey);
        if (h.nTable == table && h.cStatus != DB_STATUS_DELETED && h.nKey >= rangeStart &&
            h.nKey < rangeEnd && h.nKey > largest)
            largest = h.nKey;
        if (h.nNextLoc == LOC_NONE || i + 1 == m_aHeaders.size()) break;
        if (CheckNextLocation(fileSize, h.nCurrLoc, h, "CDbEngine::GetNextKey") != 0) break;
    }
    // Behind a cut list the file holds blocks the array does not: their keys are not handed out
    // again until the repair has linked them in.
    for (const stDataHeader& h : HeadersBehindCut()) {
        if (h.nTable == table && h.cStatus != DB_STATUS_DELETED && h.nKey >= rangeStart && h.nKey < rangeEnd &&
            h.nKey > largest)
            largest = h.nKey;
    }
    // A key that a freed or lost block held is not given again: whatever named that record would
    // name the new one.
    if (table <= DB_NUM_TABLES) {
        auto seen = m_KeysSeen.lower_bound((static_cast<uint64_t>(table) << 32) + rangeEnd);
        if (seen != m_KeysSeen.begin()) {
            --seen;
            const uint64_t key = *seen & 0xFFFFFFFFull;
            if ((*seen >> 32) == table && key >= rangeStart && key > largest) largest = key;
        }
    }
    // Above every serial any user has written in the table, also when its record was lost since.
    if (table >= 1 && table <= DB_NUM_TABLES) largest = std::max(largest, rangeStart + ReadKeyMark(table));
    // A used-up range gives no key rather than one of the next user's.
    if (largest + 1 >= rangeEnd || largest + 1 >= LOC_NONE) {
        ShowMessage(Format("No more keys are left for user %u in the %s.", user,
                           GetTableName(table).c_str()));
        return LOC_NONE;
    }
    return static_cast<uint32_t>(largest + 1);
}

std::set<uint32_t> CDbEngine::FindEarlierSaves(const std::vector<stDataHeader>& headers) {
    // The live blocks by item (table, key, subtable, subkey), in file order within each item.
    std::vector<std::tuple<uint64_t, uint32_t, size_t>> live;
    for (size_t i = 0; i < headers.size(); ++i) {
        const stDataHeader& h = headers[i];
        if (IsLive(h.cStatus)) live.emplace_back(HeaderKeyOf(h.nTable, h.nKey, h.nSubTable), h.nSubKey, i);
    }
    std::sort(live.begin(), live.end());
    std::set<uint32_t> earlier;
    std::vector<uint8_t> data;
    auto sound = [&](const stDataHeader& h) {
        data.assign(h.nDataLen, 0);
        return ReadFileBlockNoLock(m_File, h.nCurrLoc + DB_HEADER_LEN, data.data(), h.nDataLen) == h.nDataLen &&
               !DataCheckDisagrees(h, data.data(), h.nDataLen);
    };
    for (size_t first = 0, end = 0; first < live.size(); first = end) {
        end = first + 1;
        auto sameItem = [&](size_t n) {
            return std::get<0>(live[n]) == std::get<0>(live[first]) && std::get<1>(live[n]) == std::get<1>(live[first]);
        };
        while (end < live.size() && sameItem(end)) ++end;
        if (end - first < 2) continue;
        // The later save whose data is whole; without generations, the later block.
        size_t kept = std::get<2>(live[first]);
        bool keptSound = sound(headers[kept]);
        for (size_t n = first + 1; n < end; ++n) {
            const stDataHeader& h = headers[std::get<2>(live[n])];
            const bool hSound = sound(h);
            const bool later = hSound != keptSound ? hSound : !IsLaterSave(headers[kept], h);
            if (later) {
                earlier.insert(headers[kept].nCurrLoc);
                kept = std::get<2>(live[n]);
                keptSound = hSound;
            } else {
                earlier.insert(h.nCurrLoc);
            }
        }
    }
    return earlier;
}

const std::vector<stDataHeader>& CDbEngine::HeadersBehindCut() {
    if (!IsChainCut()) m_aBehindCut.clear();
    if (!IsChainCut() || m_bBehindCutKnown) return m_aBehindCut;
    // Every "UU" that reads as a header of its own and is not in the array.
    for (uint32_t loc : FindOwnHeaders()) {
        if (FindHeaderIndex(loc) >= 0) continue;
        stDataHeader h;
        if (ReadDbHeader(loc, h, false)) m_aBehindCut.push_back(h);
    }
    m_bBehindCutKnown = true;
    return m_aBehindCut;
}

void CDbEngine::GetDeletedLocsFromFile(std::vector<uint32_t>& locs, uint32_t table) {
    uint32_t fileSize = GetFileSize(m_File);
    for (size_t i = 0; i < m_aHeaders.size(); ++i) {
        stDataHeader h = m_aHeaders[i];
        if (h.cStatus == DB_STATUS_MARKDEL && (table == 255 || (h.nTable == table && h.nSubTable == 0)))
            locs.push_back(h.nCurrLoc);
        if (h.nNextLoc == LOC_NONE || i + 1 == m_aHeaders.size()) break;
        if (CheckNextLocation(fileSize, h.nCurrLoc, h, "CDbEngine::GetDeletedLocsFromFile") != 0) break;
    }
}

bool CDbEngine::MakeDBCopy(const std::string& targetName, uint32_t excludedTable, host::FileError* failure) {
    host::File target;
    // Keeps the class of the failed write for the caller; gives false.
    const auto failed = [&] {
        if (failure != nullptr) *failure = target.LastError() != host::FileError::None ? target.LastError()
                                                                                       : host::FileError::Other;
        return false;
    };
    if (failure != nullptr) *failure = host::FileError::None;
    // Behind a cut list the array does not hold every record: a copy of it would lose them.
    if (IsChainCut()) return false;
    if (!OpenSharedFile(targetName, target)) {
        ShowMessage("File can't be opened, possibly in use.");
        return false;
    }
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::MakeDBCopy\n");
    // A target left from an earlier run must not keep its old bytes behind the copy.
    if (!target.SetSize(0)) {
        ShowMessage("File can't be opened, possibly in use.");
        return false;
    }
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(m_nFormatVersion >> (8 * i));
    head[4] = 1;
    head[5] = head[6] = head[7] = 0;
    if (WriteFileBlockUnflushed(target, 0, head, 8) != 8) return failed();
    // The copy leaves out freed and deleted blocks; their keys stay used.
    uint8_t marks[DB_KEY_MARKS_LEN];
    PackKeyMarks(KeyMarksToCarry(), marks);
    if (WriteFileBlockUnflushed(target, DB_KEY_MARKS_LOC, marks, DB_KEY_MARKS_LEN) != DB_KEY_MARKS_LEN) return failed();

    uint32_t newLoc = LOC_START_TABLES;
    uint32_t prevLoc = LOC_NONE;
    stDataHeader lastWritten;
    bool any = false;
    for (size_t i = 0; i < m_aHeaders.size(); ++i) {
        stDataHeader h = m_aHeaders[i];
        if (excludedTable != 0 && h.nTable == excludedTable) continue;
        if (!IsLive(h.cStatus)) continue;
        if (h.nDataLen > 0 &&
            ReadFileBlockNoLock(m_File, h.nCurrLoc + DB_HEADER_LEN, m_cBuffer, h.nDataLen) == 0) {
            ShowMessage(Format("Error in reading from file location %u, table %i, key %i",
                               h.nCurrLoc + DB_HEADER_LEN, h.nTable, static_cast<int>(h.nKey)));
            return false;
        }
        h.nPrevLoc = prevLoc;
        h.nCurrLoc = newLoc;
        h.nNextLoc = i + 1 == m_aHeaders.size() ? LOC_NONE : newLoc + DB_HEADER_LEN + h.nDataLen;
        h.nBlockLen = h.nDataLen;
        uint8_t raw[DB_HEADER_LEN];
        h.Pack(raw);
        if (WriteFileBlockUnflushed(target, newLoc, raw, DB_HEADER_LEN) != DB_HEADER_LEN) return failed();
        if (h.nDataLen > 0 &&
            WriteFileBlockUnflushed(target, newLoc + DB_HEADER_LEN, m_cBuffer, h.nDataLen) != h.nDataLen)
            return failed();
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("Write header record at %u\n", newLoc);
        lastWritten = h;
        any = true;
        prevLoc = newLoc;
        newLoc += DB_HEADER_LEN + h.nDataLen;
    }
    if (any) {
        lastWritten.nNextLoc = LOC_NONE;
        uint8_t raw[DB_HEADER_LEN];
        lastWritten.Pack(raw);
        if (WriteFileBlockUnflushed(target, lastWritten.nCurrLoc, raw, DB_HEADER_LEN) != DB_HEADER_LEN)
            return failed();
    }
    if (!target.Flush()) return failed();
    return target.Close() || failed();
}
