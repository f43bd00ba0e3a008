// CDbEngine: the block a write is about to use, checked against the file. The header array
// follows other desks' writes through their data-modified notices, which may still be on
// their way when this desk takes the database lock; a block chosen from a stale array could
// lie over another desk's new record.

#include "database/DbEngine.h"

#include "common/Diagnostic.h"

namespace {

// A choice that keeps turning out stale means the file changes under the database lock.
constexpr int kChoiceTries = 8;

}  // namespace

uint32_t CDbEngine::ChooseCurrentBlock(uint32_t needed, stDataHeader& header, uint32_t& linkFrom,
                                       std::vector<uint32_t>& superseded) {
    const stDataHeader wanted = header;
    for (int attempt = 0; attempt < kChoiceTries; ++attempt) {
        header = wanted;
        superseded.clear();
        uint32_t loc = ChooseBlock(needed, header, linkFrom, superseded);
        if (loc == LOC_NONE || IsChoiceCurrent(loc, header, linkFrom)) return loc;
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::ChooseCurrentBlock block at %u changed in the file, choose again\n",
                                  loc);
        if (m_aHeaders.empty()) {
            CatchUpFrom(LOC_START_TABLES);
        } else if (linkFrom != LOC_NONE) {
            CatchUpFrom(linkFrom);
        } else if (UpdateHeader(loc, m_aRefreshFlags) == 0) {
            m_aRefreshFlags.push_back({0, LOCK_KIND_DATABASE, LOC_NONE});
        } else {
            // And whatever another desk linked behind it.
            int at = FindHeaderIndex(loc);
            uint32_t next = at >= 0 ? m_aHeaders[static_cast<size_t>(at)].nNextLoc : LOC_NONE;
            if (next != LOC_NONE && next > loc && FindHeaderIndex(next) < 0) CatchUpFrom(next);
        }
    }
    return LOC_NONE;
}

bool CDbEngine::IsChoiceCurrent(uint32_t loc, const stDataHeader& chosen, uint32_t linkFrom) {
    if (m_aHeaders.empty()) {
        // Still no header at 1024 (a first save cut short may have left bytes there, or behind).
        stDataHeader first;
        return !ReadDbHeader(LOC_START_TABLES, first, true) || !IsHeaderAt(first, LOC_START_TABLES, LOC_NONE);
    }
    // Everything the choice took from the array is still the file's: the block's status (a
    // stamp aside), its links, its length and the item it holds.
    auto same = [](const stDataHeader& file, const stDataHeader& cached) {
        auto unstamped = [](char status) { return status == DB_STATUS_LOCKED ? DB_STATUS_USED : status; };
        return unstamped(file.cStatus) == unstamped(cached.cStatus) && file.nNextLoc == cached.nNextLoc &&
               file.nPrevLoc == cached.nPrevLoc && file.nBlockLen == cached.nBlockLen &&
               file.nTable == cached.nTable && file.nSubTable == cached.nSubTable && file.nKey == cached.nKey &&
               file.nSubKey == cached.nSubKey;
    };
    stDataHeader inFile;
    if (linkFrom != LOC_NONE) {
        // The block to link from still ends the list as the array has it.
        int at = FindHeaderIndex(linkFrom);
        return at >= 0 && ReadDbHeader(linkFrom, inFile, true) &&
               inFile.nNextLoc == ExpectedNextOfLinkFrom(linkFrom) &&
               same(inFile, m_aHeaders[static_cast<size_t>(at)]);
    }
    return ReadDbHeader(loc, inFile, true) && same(inFile, chosen);
}

void CDbEngine::CatchUpFrom(uint32_t loc) {
    uint32_t fileSize = GetFileSize(m_File);
    uint32_t at = loc;
    // Each step moves forward through the file, so the walk ends.
    while (at != LOC_NONE && at < fileSize) {
        // A link to no header of its own is not followed into the array.
        stDataHeader h;
        if (!ReadDbHeader(at, h, true) || !IsHeaderAt(h, at, LOC_NONE)) return;
        if (UpdateHeader(at, m_aRefreshFlags) == 0) {
            // The whole array was read again: the tables follow at the next refresh.
            m_aRefreshFlags.push_back({0, LOCK_KIND_DATABASE, LOC_NONE});
            return;
        }
        int index = FindHeaderIndex(at);
        if (index < 0) return;
        uint32_t next = m_aHeaders[static_cast<size_t>(index)].nNextLoc;
        if (next != LOC_NONE && next <= at) return;
        at = next;
    }
}
