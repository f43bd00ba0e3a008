// CDbEngine: the change journal of the file header area, written by the holder of the database
// lock as it lets the lock go and read by the next holder as it takes it, so that no order in
// which the data-modified notices and the lock manager's grant arrive lets a copy write over a
// change it has not read.

#include "database/DbEngine.h"

#include <algorithm>

#include "common/Diagnostic.h"

bool CDbEngine::s_SkipChangeJournal = false;
bool CDbEngine::s_FailChangeJournalWrite = false;
bool CDbEngine::s_FailJournalMark = false;

namespace {

CChangeJournal ReadJournal(CDbEngine& engine, host::File& file) {
    uint8_t raw[CChangeJournal::kLen];
    // A file that has not grown past the journal holds an empty one.
    const uint32_t got = engine.ReadFileBlockNoTest(file, CChangeJournal::kLoc, raw, CChangeJournal::kLen);
    CChangeJournal journal;
    journal.Unpack(raw, got);
    return journal;
}

}  // namespace

void CDbEngine::NoteJournalChange(uint8_t kind, uint32_t value) {
    const CChangeJournal::Entry entry{kind, value};
    // Of a long batch only the last entries fit the ring: those before count, not their content.
    if (m_aJournalChanges.empty() || !(m_aJournalChanges.back() == entry)) m_aJournalChanges.push_back(entry);
}

void CDbEngine::ForgetChangeJournal() {
    m_aJournalChanges.clear();
    m_bJournalKnown = false;
    m_nJournalKnown = 0;
}

bool CDbEngine::MarkJournalBeforeWrite() {
    if (!m_bHoldsDatabaseLock || m_bJournalMarked || !m_File.IsOpen() || m_bFormatPending) return true;
    // A file without a record holds nothing another copy could have read.
    const uint32_t size = GetFileSize(m_File);
    if (size == LOC_NONE || size < LOC_START_TABLES) return true;
    CChangeJournal journal = ReadJournal(*this, m_File);
    journal.Append({LOCK_KIND_DATABASE, LOC_NONE});
    uint8_t raw[CChangeJournal::kLen];
    journal.Pack(raw);
    if (s_FailJournalMark ||
        WriteFileBlockUnflushed(m_File, CChangeJournal::kLoc, raw, CChangeJournal::kLen) != CChangeJournal::kLen) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::MarkJournalBeforeWrite not written: nothing saved\n");
        return false;
    }
    m_bJournalMarked = true;
    m_nJournalMarkCount = journal.Count();
    return true;
}

bool CDbEngine::WriteChangeJournal() {
    if ((m_aJournalChanges.empty() && !m_bJournalMarked) || !m_File.IsOpen() || m_bFormatPending) return true;
    // Only the holder of the database lock writes the journal, which the others read under it.
    uint8_t owner = 0;
    if (ReadFileBlockNoLock(m_File, DB_LOCK_AREA_LOC, &owner, 1) != 1 || owner != GetCurrentUserCode()) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::WriteChangeJournal not the holder\n");
        return false;
    }
    // A file without a record holds nothing another copy could have read.
    const uint32_t size = GetFileSize(m_File);
    if (size == LOC_NONE || size < LOC_START_TABLES) {
        m_aJournalChanges.clear();
        return true;
    }
    CChangeJournal journal = ReadJournal(*this, m_File);
    // This hold's own mark gives way to the changes it stands for.
    if (m_bJournalMarked && journal.Count() == m_nJournalMarkCount) journal.DropLast();
    const bool followed = m_bJournalKnown && journal.Count() == m_nJournalKnown;
    for (const CChangeJournal::Entry& e : m_aJournalChanges) journal.Append(e);
    uint8_t raw[CChangeJournal::kLen];
    journal.Pack(raw);
    if (s_FailChangeJournalWrite ||
        WriteFileBlockUnflushed(m_File, CChangeJournal::kLoc, raw, CChangeJournal::kLen) != CChangeJournal::kLen) {
        // Kept for the next release; the caller asks the others for a whole reload meanwhile.
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::WriteChangeJournal not written\n");
        return false;
    }
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDbEngine::WriteChangeJournal %u changes, count %u\n",
                              static_cast<unsigned>(m_aJournalChanges.size()), journal.Count());
    m_aJournalChanges.clear();
    // This copy holds its own changes: it follows the journal on when it followed it so far.
    if (followed) m_nJournalKnown = journal.Count();
    return true;
}

bool CDbEngine::JournalMovedOn() {
    if (!m_bJournalKnown || s_SkipChangeJournal || !m_File.IsOpen()) return false;
    // Read without a lock: a count read while another desk writes it differs too, and the
    // refresh it starts reads the journal again under the database lock.
    uint8_t raw[4];
    if (ReadFileBlockNoTest(m_File, CChangeJournal::kLoc, raw, 4) != 4) return false;
    const uint32_t count = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    return count != m_nJournalKnown;
}

void CDbEngine::AskWholeReload() {
    const CChangeJournal::Entry whole{LOCK_KIND_DATABASE, LOC_NONE};
    // The journal that could not be written carries it too once it can: a copy that missed the
    // notice reads it at its next hold.
    NoteJournalChange(whole.nKind, whole.nValue);
    SendOnLineUsersMessages({{m_sComputerName, whole.nKind, whole.nValue}}, 'M');
}

void CDbEngine::ReadChangeJournal() {
    if (s_SkipChangeJournal || !m_File.IsOpen()) return;
    const CChangeJournal journal = ReadJournal(*this, m_File);
    if (!m_bJournalKnown) {
        // The load (or the reload of a file put in place) that follows reads everything.
        m_bJournalKnown = true;
        m_nJournalKnown = journal.Count();
        return;
    }
    std::vector<CChangeJournal::Entry> entries;
    if (!journal.EntriesSince(m_nJournalKnown, entries)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::ReadChangeJournal count %u cannot be followed from %u: whole refresh\n",
                                  journal.Count(), m_nJournalKnown);
        m_aRefreshFlags.push_back({0, LOCK_KIND_DATABASE, LOC_NONE});
    } else {
        for (const CChangeJournal::Entry& e : entries) {
            // A notice of the change that came first already asks for it.
            const bool pending = std::any_of(m_aRefreshFlags.begin(), m_aRefreshFlags.end(), [&](const stRefreshFlag& f) {
                return f.nTable == e.nKind && f.nKey == e.nValue;
            });
            if (!pending) m_aRefreshFlags.push_back({0, e.nKind, e.nValue});
        }
        if (DiagnosticLevel > 1 && !entries.empty())
            WriteDiagnosticFormat("CDbEngine::ReadChangeJournal %u changes by others, count %u\n",
                                  static_cast<unsigned>(entries.size()), journal.Count());
    }
    m_nJournalKnown = journal.Count();
}

void CDbEngine::NoteHolderGone(bool now) {
    const CChangeJournal::Entry whole{LOCK_KIND_DATABASE, LOC_NONE};
    if (!now) {
        m_aRefreshFlags.push_back({0, LOCK_KIND_DATABASE, LOC_NONE});
        m_aJournalChanges.push_back(whole);
        return;
    }
    if (m_bFormatPending) return;
    CChangeJournal journal = ReadJournal(*this, m_File);
    journal.Append(whole);
    uint8_t raw[CChangeJournal::kLen];
    journal.Pack(raw);
    WriteFileBlockUnflushed(m_File, CChangeJournal::kLoc, raw, CChangeJournal::kLen);
}
