// CDbEngine: a change over several records (a purchase and the credits it moves) written as one.
// Each record's undo entry is written and flushed before the record; freeing the first entry
// commits the change. A desk killed in between leaves the first entry, and the next desk to take
// the database lock puts the records back as they were before the change.

#include "database/DbEngine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "common/Diagnostic.h"

namespace {

bool IsLiveStatus(char status) { return status == DB_STATUS_USED || status == DB_STATUS_LOCKED; }

bool IsUndoEntry(const stDataHeader& h)
{
    return h.nTable == CChangeUndo::kTable && h.nKey == CChangeUndo::kKey && h.nSubTable == CChangeUndo::kSubtable;
}

}  // namespace

void CDbEngine::BeginChange()
{
    if (m_nChangeDepth++ > 0) return;
    m_aUndo.clear();
    m_aUndoLocs.clear();
    m_bChangeUnprotected = false;
    m_bChangeAbandoned = false;
    m_nUndoSequence = 0;
    // Tells this change's entries from those another change left unfreed.
    static uint64_t s_nChanges = 0;
    const uint64_t now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    m_nChangeId = (static_cast<uint64_t>(GetCurrentUserCode()) << 56) ^ now ^ (++s_nChanges << 40);
}

bool CDbEngine::NoteChangeUndo(uint32_t table, uint32_t key, bool afterPresent, uint32_t length)
{
    m_NotedBefore.bArmed = false;
    if (m_bChangeUnprotected) return true;
    auto found = std::find_if(m_aUndo.begin(), m_aUndo.end(),
                              [&](const CChangeUndo& e) { return e.nTable == table && e.nKey == key; });
    if (found == m_aUndo.end()) {
        CChangeUndo entry;
        entry.nChangeId = m_nChangeId;
        entry.nTable = static_cast<uint8_t>(table);
        entry.nKey = key;
        // The record as the file holds it under this lock (the header array follows the file).
        const int at = FindItemHeaderIndex(table, key, 0);
        if (at >= 0) {
            const stDataHeader h = m_aHeaders[static_cast<size_t>(at)];
            entry.bBeforePresent = true;
            entry.nBeforeSubkey = h.nSubKey;
            entry.aBefore.resize(h.nDataLen);
            if (h.nDataLen > 0 && ReadFileBlockNoLock(m_File, h.nCurrLoc + DB_HEADER_LEN, entry.aBefore.data(),
                                                      h.nDataLen) != h.nDataLen) {
                ShowWriteFailure(kRecordNotWritten);
                return false;
            }
        }
        if (entry.aBefore.size() + CChangeUndo::kFixedLen > MAX_RECORD_DATA_LENGTH) {
            // No entry holds a record this long: the change goes on as single saves.
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDbEngine::NoteChangeUndo table %u, key %u too long for an undo entry\n", table,
                                      key);
            m_bChangeUnprotected = true;
            if (!m_aUndoLocs.empty() && SetRecordStatus(m_aUndoLocs.front(), DB_STATUS_DELETED) == 1)
                m_aWrittenLocs.push_back(m_aUndoLocs.front());
            return true;
        }
        m_aUndo.push_back(std::move(entry));
        m_aUndoLocs.push_back(LOC_NONE);
        found = m_aUndo.end() - 1;
        m_NotedBefore.bArmed = false;
    } else {
        m_NotedBefore = {true, static_cast<size_t>(found - m_aUndo.begin()), found->bAfterPresent, found->nAfterLength,
                         found->nAfterCheck};
    }
    found->bAfterPresent = afterPresent;
    found->nAfterLength = afterPresent ? length : 0;
    found->nAfterCheck = afterPresent ? CChangeUndo::Check(m_cBuffer, length) : 0;
    return WriteUndoEntry(static_cast<size_t>(found - m_aUndo.begin()));
}

void CDbEngine::UnnoteChangeUndo()
{
    if (!m_NotedBefore.bArmed || m_NotedBefore.nIndex >= m_aUndo.size()) return;
    m_NotedBefore.bArmed = false;
    CChangeUndo& entry = m_aUndo[m_NotedBefore.nIndex];
    entry.bAfterPresent = m_NotedBefore.bAfterPresent;
    entry.nAfterLength = m_NotedBefore.nAfterLength;
    entry.nAfterCheck = m_NotedBefore.nAfterCheck;
    WriteUndoEntry(m_NotedBefore.nIndex);
}

bool CDbEngine::WriteUndoEntry(size_t index)
{
    CChangeUndo& entry = m_aUndo[index];
    entry.nSequence = ++m_nUndoSequence;
    const std::vector<uint8_t> bytes = entry.Pack();
    // The record about to be written waits in the buffer meanwhile.
    std::vector<uint8_t> kept(m_cBuffer, m_cBuffer + RECORD_BUFFER_SIZE);
    std::memcpy(m_cBuffer, bytes.data(), bytes.size());
    m_bWritingUndo = true;
    const uint32_t loc = WriteRecord(static_cast<uint32_t>(bytes.size()), CChangeUndo::kTable, CChangeUndo::kKey,
                                     CChangeUndo::kSubtable, static_cast<uint32_t>(index + 1));
    m_bWritingUndo = false;
    std::memcpy(m_cBuffer, kept.data(), kept.size());
    if (loc == LOC_NONE) return false;
    m_aUndoLocs[index] = loc;
    if (!FlushDbFile()) {
        ShowWriteFailure(kRecordNotWritten);
        return false;
    }
    SaveStep("change noted");
    return true;
}

bool CDbEngine::FinishChange()
{
    if (m_nChangeDepth == 0) return true;
    if (--m_nChangeDepth > 0) return true;
    const std::vector<uint32_t> locs = std::move(m_aUndoLocs);
    const bool unprotected = m_bChangeUnprotected;
    const bool abandoned = m_bChangeAbandoned;
    m_aUndoLocs.clear();
    m_aUndo.clear();
    m_bChangeUnprotected = false;
    m_bChangeAbandoned = false;
    if (abandoned) {
        // Not committed: the first entry stands, and the records are put back from it.
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::FinishChange abandoned, %u entries left%s\n",
                                  static_cast<unsigned>(locs.size()), unprotected ? ", unprotected" : "");
        return false;
    }
    if (locs.empty()) return true;
    // Freeing the first entry commits the change; tried again once (a write refused by chance).
    if (!unprotected) {
        bool committed = false;
        for (int attempt = 0; attempt < 2 && !committed; ++attempt)
            committed = SetRecordStatus(locs.front(), DB_STATUS_DELETED) == 1;
        if (!committed) {
            if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::FinishChange first undo entry not freed\n");
            ShowWriteFailure(kRecordNotWritten);
            return false;
        }
        m_aWrittenLocs.push_back(locs.front());
    }
    // The others are left over from now on: one not freed is freed by the next look.
    for (size_t i = 1; i < locs.size(); ++i)
        if (locs[i] != LOC_NONE && SetRecordStatus(locs[i], DB_STATUS_DELETED) == 1) m_aWrittenLocs.push_back(locs[i]);
    SaveStep("change finished");
    return true;
}

void CDbEngine::AbandonChange()
{
    if (m_nChangeDepth > 0) m_bChangeAbandoned = true;
}

bool CDbEngine::HasCutChange()
{
    return FindItemHeaderIndex(CChangeUndo::kTable, CChangeUndo::kKey, CChangeUndo::kSubtable) >= 0;
}

int CDbEngine::UndoCutChange()
{
    if (m_nChangeDepth > 0 || !m_File.IsOpen() || m_bFormatPending) return 0;
    struct stFound {
        uint32_t loc;
        uint32_t subkey;
        CChangeUndo entry;
    };
    std::vector<stFound> found;
    std::vector<std::pair<uint32_t, uint32_t>> live;  // location, subkey
    const std::vector<stDataHeader> headers = m_aHeaders;
    for (const stDataHeader& a : headers) {
        if (!IsUndoEntry(a) || !IsLiveStatus(a.cStatus)) continue;
        // As the file holds it: another desk's freeing may not have reached the array.
        stDataHeader h;
        if (!ReadDbHeader(a.nCurrLoc, h, true) || !IsHeaderAt(h, a.nCurrLoc, LOC_NONE) || !IsUndoEntry(h)) continue;
        if (!IsLiveStatus(h.cStatus)) {
            PutHeaderInArray(h);
            continue;
        }
        live.emplace_back(a.nCurrLoc, h.nSubKey);
        std::vector<uint8_t> data(h.nDataLen);
        if (h.nDataLen > 0 &&
            ReadFileBlockNoLock(m_File, a.nCurrLoc + DB_HEADER_LEN, data.data(), h.nDataLen) != h.nDataLen)
            continue;
        if (TestDataCheck(h, data.data(), h.nDataLen) == 0) continue;
        CChangeUndo entry;
        if (entry.Unpack(data.data(), h.nDataLen)) found.push_back({a.nCurrLoc, h.nSubKey, std::move(entry)});
    }
    if (live.empty()) return 0;
    // The first entry stands while the change is not committed; of two versions of an entry (a
    // rewrite cut short) the later counts.
    const stFound* head = nullptr;
    for (const stFound& f : found)
        if (f.subkey == 1 && (head == nullptr || f.entry.nSequence > head->entry.nSequence)) head = &f;
    std::map<uint32_t, const stFound*> entries;
    if (head != nullptr)
        for (const stFound& f : found) {
            if (f.entry.nChangeId != head->entry.nChangeId) continue;
            const stFound*& at = entries[f.subkey];
            if (at == nullptr || f.entry.nSequence > at->entry.nSequence) at = &f;
        }
    // Each record as the file holds it now: as the change left it, or as it was before. A rewrite
    // cut before it freed the version it replaced leaves two live blocks of the record (the
    // loader takes the later): each must be one of the two, and one as after is put back.
    struct stRestore {
        const CChangeUndo* entry;
        std::vector<uint32_t> liveLocs;
    };
    std::vector<stRestore> restores;
    bool stale = head == nullptr;
    for (const auto& [subkey, f] : entries) {
        const CChangeUndo& e = f->entry;
        std::vector<uint32_t> liveLocs;
        for (const stDataHeader& a : m_aHeaders)
            if (a.nTable == e.nTable && a.nKey == e.nKey && a.nSubTable == 0 && a.cStatus != DB_STATUS_DELETED &&
                a.cStatus != DB_STATUS_MARKDEL)
                liveLocs.push_back(a.nCurrLoc);
        bool after = false;
        if (liveLocs.empty()) {
            if (!e.IsAsBefore(false, nullptr, 0)) {
                after = e.IsAsAfter(false, nullptr, 0);
                stale = stale || !after;
            }
        }
        for (uint32_t liveLoc : liveLocs) {
            // A block the array holds whose header never reached the file (its write failed), or
            // that holds another record now, is no version of this one.
            stDataHeader h;
            if (!ReadDbHeader(liveLoc, h, true) || h.nTable != e.nTable || h.nKey != e.nKey || h.nSubTable != 0 ||
                !IsLiveStatus(h.cStatus))
                continue;
            std::vector<uint8_t> now(h.nDataLen);
            if (h.nDataLen > 0 && ReadFileBlockNoLock(m_File, liveLoc + DB_HEADER_LEN, now.data(), h.nDataLen) != h.nDataLen)
                return -1;
            const uint32_t length = static_cast<uint32_t>(now.size());
            if (e.IsAsBefore(true, now.data(), length)) continue;
            // Else changed since by another road: the log no longer tells what was before.
            if (!e.IsAsAfter(true, now.data(), length)) stale = true;
            after = true;
        }
        if (stale) break;
        if (after) restores.push_back({&e, std::move(liveLocs)});
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::UndoCutChange %u entries, %u to put back%s\n",
                              static_cast<unsigned>(entries.size()), static_cast<unsigned>(restores.size()),
                              stale ? ", stale: nothing put back" : "");
    if (!stale) {
        for (auto r = restores.rbegin(); r != restores.rend(); ++r) {
            const CChangeUndo& e = *r->entry;
            if (!e.bBeforePresent) {
                for (uint32_t liveLoc : r->liveLocs)
                    if (DeleteRecord(liveLoc, 1, true) != 1) return -1;
                continue;
            }
            // Written beside every live block of the record, which it frees.
            std::memcpy(m_cBuffer, e.aBefore.data(), e.aBefore.size());
            const uint32_t written =
                WriteRecord(static_cast<uint32_t>(e.aBefore.size()), e.nTable, e.nKey, 0, e.nBeforeSubkey);
            if (written == LOC_NONE) return -1;
            for (uint32_t liveLoc : r->liveLocs) {
                const int at = FindHeaderIndex(liveLoc);
                if (liveLoc == written || at < 0 || !IsLiveStatus(m_aHeaders[static_cast<size_t>(at)].cStatus)) continue;
                if (SetRecordStatus(liveLoc, DB_STATUS_DELETED) != 1) return -1;
                m_aWrittenLocs.push_back(liveLoc);
            }
            // A record the change deleted is live again: its deleted block goes.
            if (!e.bAfterPresent)
                for (const stDataHeader& h : std::vector<stDataHeader>(m_aHeaders))
                    if (h.nTable == e.nTable && h.nKey == e.nKey && h.nSubTable == 0 && h.cStatus == DB_STATUS_MARKDEL &&
                        SetRecordStatus(h.nCurrLoc, DB_STATUS_DELETED) == 1)
                        m_aWrittenLocs.push_back(h.nCurrLoc);
        }
    }
    // The first entry goes first: without it the rest is what a finished change left.
    std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return (a.second == 1) > (b.second == 1); });
    for (const auto& [loc, subkey] : live) {
        if (SetRecordStatus(loc, DB_STATUS_DELETED) != 1) {
            if (subkey == 1) return -1;
            continue;
        }
        m_aWrittenLocs.push_back(loc);
    }
    FlushDbFile();
    return !stale && !restores.empty() ? 1 : 0;
}
