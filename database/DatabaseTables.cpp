// CDatabase: table names, indexes, reading tables, saving items, sequences, moves, the person
// sort, default categories and the table-level helpers.

#include "database/Database.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/host/Text.h"

namespace {

// How long a block's header range is tried for writing its sequence; others hold it only for a
// transfer.
constexpr uint32_t kSequenceRangeWaitMs = 2000;

// Indexed by table number: slot 0 names the whole database, so table numbers 1 to DB_NUM_TABLES
// index it directly. GetTableNameText gives a "Nonexistant table code" text for any number past
// the end.
const char* const kTableNames[DB_NUM_TABLES + 1] = {
    "Database",          "Configuration table", "Parameters table", "Font table",
    "Page layout table", "Category table",      "Person table",     "Mail list table",
    "Pricelist table",   "Package table",       "Purchase table",   "Payment table",
    "Schedule table"};

// Position in this list is the item data FillTransactionTypeCombo gives each line; position 0,
// "<None>", is the line for no type.
const char* const kTransactionTypes[] = {
    "<None>",      "BEGINBALCHECK", "BILL",        "BILLPMT",      "BILL REFUND", "CASH REFUND",
    "CASH SALE",   "CCARD REFUND",  "CHECK",       "CREDIT CARD",  "CREDIT MEMO", "DEPOSIT",
    "ESTIMATES",   "GENERAL JOURNAL", "INVOICE",   "PAYMENT",      "PURCHORD",    "TRANSFER"};

// Upper-cases a copy byte by byte. The cast to unsigned char keeps bytes above 127 valid for
// std::toupper. FindPersonByCheckInCode and FindAccountCategoryByName compare both sides through
// it, which makes those matches case-blind.
std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The letter weight of every byte (host::LetterWeight), taken once for a walk over many names.
struct stUpperTable {
    // Weight of each byte value, indexed by the byte read as unsigned, so all 256 values have an
    // entry.
    uint8_t upper[256];
    // Filled once per table built. SortRecordsPerson builds one per call, so the in-order walk
    // never calls host::LetterWeight per byte.
    stUpperTable()
    {
        for (int c = 0; c < 256; ++c) upper[c] = host::LetterWeight(static_cast<char>(c));
    }
};

// The letter weights of a's last + first name against b's, without building either text (ties of
// equal weights count as in order). Equal bytes weigh the same: runs of them are passed eight
// at a time, and only bytes that differ are weighed. Last names of one length are compared
// apart first (the common case).
int ComparePersonKeys(const CPerson& a, const CPerson& b, const stUpperTable& table)
{
    // Compares n bytes of x and y. On a little-endian host, equal 8-byte words are skipped whole.
    // When a word differs, the lowest set bit of wx ^ wy lies in the first differing byte, because
    // the lowest-addressed byte is the low byte. For example, bytes 0 to 2 equal and byte 3
    // different puts that bit in bits 24 to 31; countr_zero / 8 gives 3, and i moves to that byte.
    auto compareRun = [&table](const char* x, const char* y, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if constexpr (std::endian::native == std::endian::little) {
                uint64_t wx = 0, wy = 0;
                while (n - i >= 8) {
                    std::memcpy(&wx, x + i, 8);
                    std::memcpy(&wy, y + i, 8);
                    if (wx != wy) break;
                    i += 8;
                }
                // Reached with 8 or more bytes left only when the word loop broke on a difference.
                // With fewer left, the tail is walked byte by byte below.
                if (n - i >= 8) i += static_cast<size_t>(std::countr_zero(wx ^ wy)) / 8;
                // Every remaining byte matched in whole words, so the run is equal.
                if (i == n) break;
            }
            // Bytes that are the same cannot decide the order, so they are never weighed.
            if (x[i] == y[i]) continue;
            const int cx = table.upper[static_cast<unsigned char>(x[i])];
            const int cy = table.upper[static_cast<unsigned char>(y[i])];
            // Only a difference in weight decides. Bytes that differ but weigh the same let the
            // walk go on.
            if (cx != cy) return cx < cy ? -1 : 1;
        }
        return 0;
    };
    // With last names of one length, last+first lines up position for position in both people. So
    // comparing last names, then first names, then first-name lengths gives the same answer as
    // comparing the joined texts.
    if (a.m_sLastName.size() == b.m_sLastName.size()) {
        if (int c = compareRun(a.m_sLastName.data(), b.m_sLastName.data(), a.m_sLastName.size())) return c;
        const size_t na = a.m_sFirstName.size(), nb = b.m_sFirstName.size();
        if (int c = compareRun(a.m_sFirstName.data(), b.m_sFirstName.data(), std::min(na, nb))) return c;
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    // The i-th byte of last name followed by first name, read from the two strings in place.
    auto at = [](const CPerson& p, size_t i) {
        const size_t last = p.m_sLastName.size();
        return i < last ? p.m_sLastName[i] : p.m_sFirstName[i - last];
    };
    const size_t na = a.m_sLastName.size() + a.m_sFirstName.size();
    const size_t nb = b.m_sLastName.size() + b.m_sFirstName.size();
    // Last names of different lengths: the joined texts are walked a byte at a time up to the
    // shorter one. For example, "Li"+"Ann" against "Lia"+"M" compares 'A' with 'a' at position 2.
    // If all bytes up to there weigh the same, the shorter text comes first.
    for (size_t i = 0; i < na && i < nb; ++i) {
        const char x = at(a, i), y = at(b, i);
        if (int c = compareRun(&x, &y, 1)) return c;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// Sequence of a record of any indexed table, read through VisitTableItem. It stays 0 if the
// visitor does not run the lambda.
uint32_t ItemSequence(uint8_t table, void* item)
{
    uint32_t sequence = 0;
    VisitTableItem(table, item, [&](auto& r) { sequence = static_cast<uint32_t>(r.m_nSequence); });
    return sequence;
}

// Code of a record of any indexed table. It stays LOC_NONE if the visitor does not run the lambda.
uint32_t ItemCode(uint8_t table, void* item)
{
    uint32_t code = LOC_NONE;
    VisitTableItem(table, item, [&](auto& r) { code = r.m_nCode; });
    return code;
}

}  // namespace

// Copies both name tables into members and registers an idle handler. Retired records are freed
// only when the application is next idle, so a pointer taken during the current pass stays valid
// until then.
CDatabase::CDatabase()
{
    for (const char* name : kTableNames) m_aTableNames.push_back(name);
    for (const char* name : kTransactionTypes) m_aTransactionTypes.push_back(name);
    m_nIdleHandler = ui::Application::AddIdleHandler([this] { FreeRetiredItems(); });
}

// The idle handler is removed first, so it cannot run on a half-destroyed object. ClearTable only
// retires records; the final FreeRetiredItems deletes them together with anything retired earlier.
CDatabase::~CDatabase()
{
    ui::Application::RemoveIdleHandler(m_nIdleHandler);
    for (uint8_t t = 1; t <= DB_NUM_TABLES; ++t) ClearTable(t);
    ClearFormat();
    FreeRetiredItems();
}

// The name for a table number. A number past the list gives a readable "Nonexistant table code"
// text instead of indexing out of range.
std::string CDatabase::GetTableNameText(uint32_t table) const
{
    if (table < m_aTableNames.size()) return m_aTableNames[table];
    return Format("Nonexistant table code %i", static_cast<int>(table));
}

// Only these tables keep an in-memory index in m_aIndex. Every index operation in this file
// returns early for any other table.
bool CDatabase::IsIndexedTable(uint8_t table)
{
    return table == TABLE_CATEGORY || table == TABLE_PERSON ||
           (table >= TABLE_PRICELIST && table <= TABLE_SCHEDULE);
}

// ---------------------------------------------------------------------------------------------
// Indexes

void CDatabase::ClearTable(uint8_t table)
{
    // Objects are retired rather than deleted, so windows still holding a pointer from before the
    // clear read valid memory until the next idle pass.
    if (!IsIndexedTable(table)) return;
    for (stIndex& entry : m_aIndex[table]) RetireItem(table, entry.pItem);
    m_aIndex[table].clear();
    // The per-person grouping is built from this index, so it is emptied together with it.
    if (CRecordsByPerson* grouping = GetPersonGrouping(table)) grouping->Reset();
}

// ---------------------------------------------------------------------------------------------
// Record lifetime

void CDatabase::RetireItem(uint8_t table, void* item)
{
    // A null item is ignored. The table is stored beside the pointer because DeleteItemPointer
    // needs it to know the object's type.
    if (item != nullptr) m_aRetired.emplace_back(table, item);
}

// Linear search of the retired list by pointer. Null is never reported as retired.
bool CDatabase::IsItemRetired(const void* item) const
{
    if (item == nullptr) return false;
    for (const auto& r : m_aRetired)
        if (r.second == item) return true;
    return false;
}

// The list is swapped out before anything is deleted. A retire made while freeing goes to the new,
// empty member list rather than the vector being walked.
void CDatabase::FreeRetiredItems()
{
    std::vector<std::pair<uint8_t, void*>> retired;
    retired.swap(m_aRetired);
    for (const auto& r : retired) DeleteItemPointer(r.first, r.second);
}

// Moves every object out of the index into a map keyed by code, leaving null pointers behind.
// AdoptObjects can then hand the same objects back after a reload. If a code occurs twice, the
// first object is kept and the later one retired.
std::unordered_map<uint32_t, void*> CDatabase::DetachObjects(uint8_t table)
{
    std::unordered_map<uint32_t, void*> objects;
    if (!IsIndexedTable(table)) return objects;
    objects.reserve(m_aIndex[table].size());
    for (stIndex& e : m_aIndex[table]) {
        if (e.pItem == nullptr) continue;
        if (!objects.emplace(e.nCode, e.pItem).second) RetireItem(table, e.pItem);
        e.pItem = nullptr;
    }
    return objects;
}

// For each entry whose code has a kept object, the freshly read data is copied into the kept
// object, the fresh one is deleted, and the kept object takes its place, so pointers held
// elsewhere see the new data. Entries with no object are skipped. Kept objects whose codes no
// longer appear are retired.
void CDatabase::AdoptObjects(uint8_t table, std::unordered_map<uint32_t, void*>& objects)
{
    if (IsIndexedTable(table)) {
        for (stIndex& e : m_aIndex[table]) {
            auto kept = objects.find(e.nCode);
            if (kept == objects.end() || e.pItem == nullptr) continue;
            CopyItem(table, e.pItem, kept->second, 0);
            DeleteItemPointer(table, e.pItem);
            e.pItem = kept->second;
            objects.erase(kept);
        }
    }
    for (const auto& left : objects) RetireItem(table, left.second);
    objects.clear();
}

// Places an entry in a table's index. A position other than -1 inserts there, or appends if it is
// outside the list. insertAtCode 0xFFFFFFFE appends. LOC_NONE replaces the entry that has the same
// code, or appends. Any other code inserts in front of the entry with that code, or appends if
// there is none. The grouping is told the final position.
void CDatabase::AddIndex(uint8_t table, void* item, uint32_t code, uint32_t sequence,
                         uint32_t fileLoc, uint32_t insertAtCode, int insertPosition)
{
    if (!IsIndexedTable(table)) return;
    // The name is for the trace only; a load adds every record here.
    const std::string name = DiagnosticLevel > 1 ? GetTableNameText(table) : std::string();
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::AddIndex %s, code %u, sequence %u, insert at code %u, file loc %u\n",
                              name.c_str(), code, sequence, insertAtCode, fileLoc);
    std::vector<stIndex>& index = m_aIndex[table];
    stIndex entry{code, sequence, fileLoc, item};
    // Records where the entry ended up, so the person grouping below can note that slot whichever
    // branch ran.
    size_t placed = index.size();
    auto append = [&]() {
        placed = index.size();
        index.push_back(entry);
        if (DiagnosticLevel > 1)
            WriteDiagnosticFormat("CDatabase::AddIndex %s, code %u, append at end\n", name.c_str(), code);
    };
    auto insertAt = [&](int at) {
        placed = static_cast<size_t>(at);
        index.insert(index.begin() + at, entry);
        if (DiagnosticLevel > 1)
            WriteDiagnosticFormat("CDatabase::AddIndex %s, code %u, insert at  loc %u\n", name.c_str(), code,
                                  static_cast<uint32_t>(at));
    };
    // An explicit position takes precedence over insertAtCode. A negative position other than -1
    // falls to append.
    if (insertPosition != -1) {
        if (insertPosition >= 0 && static_cast<size_t>(insertPosition) < index.size()) insertAt(insertPosition);
        else append();
    } else if (insertAtCode == 0xFFFFFFFE) {
        append();
    } else if (insertAtCode == LOC_NONE) {
        // Replacing in place keeps the entry's position, and so its display order, for a record
        // already indexed.
        int at = FindItemIndex(table, code);
        if (at >= 0) {
            placed = static_cast<size_t>(at);
            index[at] = entry;
            if (DiagnosticLevel > 1)
                WriteDiagnosticFormat("CDatabase::AddIndex %s, code %u, reset at loc %u\n", name.c_str(), code,
                                      static_cast<uint32_t>(at));
        } else {
            append();
        }
    } else {
        // The new entry lands in front of the named code, pushing it and everything after it back
        // by one.
        int at = FindItemIndex(table, insertAtCode);
        if (at >= 0) insertAt(at);
        else append();
    }
    // Every branch ends here, so the grouping sees each add, whether appended, inserted or
    // replaced.
    if (CRecordsByPerson* grouping = GetPersonGrouping(table)) grouping->Note(index, placed);
}

// Takes the code and sequence from the record itself, then lets insertAtCode choose the place.
void CDatabase::AddItemToIndex(uint8_t table, void* item, uint32_t fileLoc, uint32_t insertAtCode)
{
    AddIndex(table, item, ItemCode(table, item), ItemSequence(table, item), fileLoc, insertAtCode, -1);
}

// ---------------------------------------------------------------------------------------------
// Reading

int CDatabase::ReadBufferFromFileIntoMemory(const stDataHeader& header, void* item, int repack)
{
    // Reads the record at the header's location into the database's buffer, then has the typed
    // object unpack itself from *this. It returns 0 if the block cannot be read or the object
    // rejects it.
    const std::string name = DiagnosticLevel > 1 ? GetTableNameText(header.nTable) : std::string();
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::ReadBufferFromFileIntoMemory %s\n", name.c_str());
    int result = 0;
    // The object is filled only after the read succeeded. On failure result stays 0 and the caller
    // deletes the object.
    if (ReadRecord(header.nCurrLoc, true) > 0) {
        VisitTableItem(header.nTable, item, [&](auto& record) {
            // With repack 1 only a record that packs again is taken.
            if (repack == 1) result = ReadRecordThatRepacks(record, *this) != 0 ? 1 : 0;
            else result = record.ReadRecord(*this) != 0 ? 1 : 0;
        });
    }
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::ReadBufferIntoMemory %s EXIT\n", name.c_str());
    return result;
}

// Sub-table headers count as success without building anything; only main records become objects.
// A record that fails to read is deleted, so nothing half-filled reaches the index.
int CDatabase::LoadTableRecordFromBuffer(const stDataHeader& header, uint32_t insertAtCode, int repack)
{
    if (header.nSubTable != 0) return 1;
    void* item = GetNewItemPointer(header.nTable, nullptr);
    if (item == nullptr) return 0;
    if (!ReadBufferFromFileIntoMemory(header, item, repack)) {
        DeleteItemPointer(header.nTable, item);
        return 0;
    }
    AddItemToIndex(header.nTable, item, header.nCurrLoc, insertAtCode);
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::LoadTableRecordFromBuffer OK, file loc %u\n", header.nCurrLoc);
    return 1;
}

// Rebuilds one table's index from every live main-record header in the file. It returns 0 only
// when the user chooses to abort on a damaged record. Mail-list and out-of-range tables count as
// read.
int CDatabase::ReadTable(uint8_t table, CDialogWaitBox* waitBox)
{
    if (table == TABLE_MAILLIST) return 1;
    if (table < 1 || table > DB_NUM_TABLES) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::ReadTable %s\n", GetTableNameText(table).c_str());
        return 1;
    }
    // Old objects are retired first, so the reload starts from an empty index.
    ClearTable(table);
    const std::string name = GetTableNameText(table);
    std::vector<stDataHeader> headers;
    // Deleted and mark-deleted headers, and sub-records, never become index entries.
    for (const stDataHeader& h : GetHeaderArray())
        if (h.nTable == table && h.nSubTable == 0 && h.cStatus != DB_STATUS_DELETED &&
            h.cStatus != DB_STATUS_MARKDEL)
            headers.push_back(h);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::ReadTable %s, # records %u\n", name.c_str(),
                              static_cast<uint32_t>(headers.size()));
    if (waitBox) waitBox->SetTotal(static_cast<int>(headers.size()));
    CProgressPace pace;
    for (size_t i = 0; i < headers.size(); ++i) {
        if (waitBox && pace.Due(i + 1, headers.size())) waitBox->SetProgress(static_cast<int>(i + 1));
        const stDataHeader& h = headers[i];
        // 0xFFFFFFFE appends, so entries arrive in header-array order; the sort below puts them
        // into display order.
        if (LoadTableRecordFromBuffer(h, 0xFFFFFFFE, 0)) continue;
        if (DiagnosticLevel > 1)
            WriteDiagnosticFormat("CDatabase::ReadTable error, record %u, file loc %u\n", h.nKey, h.nCurrLoc);
        std::string question = Format(
            "Error in reading %s, code %u, location %u.\nIf you DO NOT abort loading database, this "
            "record will be\nmarked as deleted and loading will continue. If you DO abort\nloading "
            "database, you may be able to restore from a backup\nfile by deleting this file and "
            "intializing a new database.\nDo you want to abort loading database?",
            name.c_str(), h.nKey, h.nCurrLoc);
        // Yes aborts the whole load. No marks the damaged record and its sub-records deleted and
        // goes on with the next header.
        if (GetResponse(question, MB_YESNO) == IDYES) return 0;
        // The item's own record and its sub-records are kept in the file, marked deleted.
        std::vector<uint32_t> bad;
        // The locations are gathered first, so the walk over the header array ends before
        // DeleteRecord marks any of its records.
        for (const stDataHeader& other : GetHeaderArray())
            if (other.nTable == table && other.nKey == h.nKey && other.cStatus != DB_STATUS_DELETED &&
                other.cStatus != DB_STATUS_MARKDEL)
                bad.push_back(other.nCurrLoc);
        for (uint32_t loc : bad) DeleteRecord(loc, 0, true);
    }
    if (waitBox) waitBox->SetStepText(Format("Sorting %s", name.c_str()));
    // Orders the index by each entry's stored sequence.
    if (!m_aIndex[table].empty()) SortBySecondWord(m_aIndex[table], &stIndex::nSequence, waitBox);
    return 1;
}

// Brings one record in memory in line with the file, for example after another desk saved it. If
// the file no longer has the record, its entry is retired and removed.
void CDatabase::RefreshItem(uint8_t table, uint32_t code)
{
    if (!IsIndexedTable(table)) return;
    const std::string name = GetTableNameText(table);
    const int headerAt = FindItemHeaderIndex(table, code, 0);
    const stDataHeader* found = headerAt < 0 ? nullptr : &GetHeaderArray()[static_cast<size_t>(headerAt)];
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::RefreshItem %s, %u, header loc %u\n", name.c_str(), code,
                              found ? found->nCurrLoc : LOC_NONE);
    std::vector<stIndex>& index = m_aIndex[table];
    int at = FindItemIndex(table, code);
    if (found == nullptr) {
        if (at >= 0) {
            RetireItem(table, index[at].pItem);
            index.erase(index.begin() + at);
            if (CRecordsByPerson* grouping = GetPersonGrouping(table)) grouping->Forget(code);
        }
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::RefreshItem %s, %u FAILED, not in file\n", name.c_str(), code);
        return;
    }
    // The record is read first; the object in memory changes only when that succeeded.
    const stDataHeader header = *found;
    // A separate object is filled, so a failed read leaves the indexed object as it was. The error
    // is queued in m_aLoadMessages instead of being shown.
    void* fresh = GetNewItemPointer(table, nullptr);
    if (!ReadBufferFromFileIntoMemory(header, fresh, 0)) {
        DeleteItemPointer(table, fresh);
        m_aLoadMessages.push_back(Format("Error in reading %s, code %u, location %u.", name.c_str(), code,
                                         header.nCurrLoc));
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::RefreshItem %s, %u FAILED, record not readable\n",
                                  name.c_str(), code);
        return;
    }
    // A record new to this copy is appended. Its place by sequence is not sought here.
    if (at < 0) {
        AddItemToIndex(table, fresh, header.nCurrLoc, 0xFFFFFFFE);
    } else {
        stIndex& e = index[at];
        // Copying into the indexed object keeps its address, so windows holding it see the new
        // data. Its file location and sequence are taken from the fresh read, but its position in
        // the index does not move.
        CopyItem(table, fresh, e.pItem, 0);
        DeleteItemPointer(table, fresh);
        e.nFileLoc = header.nCurrLoc;
        VisitTableItem(table, e.pItem, [&](auto& r) { e.nSequence = static_cast<uint32_t>(r.m_nSequence); });
        if (CRecordsByPerson* grouping = GetPersonGrouping(table)) grouping->Note(index, static_cast<size_t>(at));
    }
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::RefreshItem %s, %u EXIT\n", name.c_str(), code);
}

// ---------------------------------------------------------------------------------------------
// Saving

uint32_t CDatabase::SaveItem(uint8_t table, void* item, uint32_t* newCode)
{
    // Writes one record and returns its file location, or LOC_NONE if nothing was written. A
    // non-null newCode means a new record: a code is taken and set on the item before writing, and
    // reported through newCode. Existing records keep their code.
    const std::string name = GetTableNameText(table);
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::SaveItem %s\n", name.c_str());
    if (!IsIndexedTable(table) || item == nullptr) return LOC_NONE;
    if (newCode != nullptr) {
        uint32_t key = GetNextKey(table);
        if (table == TABLE_PERSON) {
            // A new person keeps the code its editor gave it while still free (what was entered
            // for it meanwhile names that code), else takes one that no stored record names.
            const uint32_t handed = static_cast<const CPerson*>(item)->m_nCode;
            // Example: the editor handed out 120, it is still the handed code, and the next key is
            // 118; 120 is kept. If the next key has reached 125, 120 may already be taken, so
            // GetNewPersonCode supplies another.
            key = handed != NO_CODE && handed == m_nHandedPersonCode && key != LOC_NONE && handed >= key
                      ? handed
                      : GetNewPersonCode();
        }
        // Without a code nothing is stamped or written.
        if (key == LOC_NONE) return LOC_NONE;
        VisitTableItem(table, item, [&](auto& r) { r.m_nCode = key; });
        *newCode = key;
    }
    StampTakenPayments(table, item, newCode != nullptr);
    StampAfterLastExport(table, item, newCode != nullptr);
    uint32_t counterBefore = NO_CODE;
    // Receipt numbers are taken last before the write. A refusal here returns before the record
    // reaches the file.
    if (!TakeReceiptNumbers(table, item, newCode != nullptr, counterBefore)) return LOC_NONE;
    uint32_t loc = LOC_NONE;
    VisitTableItem(table, item, [&](auto& r) { loc = r.SaveRecord(*this); });
    // A failed write puts the receipt counter back, so no number is skipped. Only a successful one
    // ends the offers that were taken.
    if (loc == LOC_NONE) PutBackReceiptCounter(counterBefore);
    else EndTakenReceiptOffers();
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::SaveItem %s EXIT\n", name.c_str());
    return loc;
}

// Saves an already indexed record while the caller holds the lock. It returns 0 when the position
// is not in the index, and LOC_NONE when the gate refused or the write failed. Otherwise it
// returns the new file location.
uint32_t CDatabase::SaveModifiedItemAfterLock(uint8_t table, uint32_t code, void* item, int position,
                                              int notify)
{
    if (!IsIndexedTable(table)) return 0;
    std::vector<stIndex>& index = m_aIndex[table];
    if (position == -1) position = FindItemIndex(table, code);
    if (position < 0 || static_cast<size_t>(position) >= index.size()) return 0;
    // The refusal text is kept in the member so TellStoreRefusal can show it after the lock is
    // released. An empty text clears any earlier one.
    m_sStoreRefusal = StoreRefusal(table, item);
    if (!m_sStoreRefusal.empty()) return LOC_NONE;
    // nullptr for newCode keeps the record's own code.
    uint32_t loc = SaveItem(table, item, nullptr);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::SaveModifiedItemAfterLock save %s, %u at loc %u\n",
                              GetTableNameText(table).c_str(), code, loc);
    if (loc == LOC_NONE) return LOC_NONE;
    stIndex& entry = index[position];
    // The entry keeps its own record object; a saved copy is copied into it.
    if (item != entry.pItem) CopyItem(table, item, entry.pItem, 0);
    entry.nFileLoc = loc;
    if (CRecordsByPerson* grouping = GetPersonGrouping(table)) grouping->Note(index, static_cast<size_t>(position));
    // Other views and desks are told only when notify is 1. Callers saving several records can
    // tell them once at the end.
    if (notify == 1) NotifyDataModified(table, code, loc);
    return loc;
}

// ---------------------------------------------------------------------------------------------
// Sequences

void CDatabase::SetItemSequence(uint8_t table, uint32_t position, uint32_t sequence)
{
    // Sets the sequence inside the record object at a position. A missing table or a position past
    // the end is reported to the user, and nothing changes.
    std::vector<stIndex>* index = GetItemList(table);
    if (index == nullptr || position >= index->size()) {
        std::string text = Format("Error in refreshing sequence in %s. Please do manual refresh.",
                                  GetTableNameText(table).c_str());
        if (DiagnosticLevel > 0) WriteDiagnosticString(text + "\n");
        GetResponse(text, MB_OK);
        return;
    }
    VisitTableItem(table, (*index)[position].pItem,
                   [&](auto& r) { r.m_nSequence = static_cast<int32_t>(sequence); });
}

// Writes a new sequence into the first 4 data bytes of the block at loc, with a fresh data check.
// It returns false, leaving the file untouched, if the block cannot be read, is shorter than 4
// bytes, fails its check, or cannot be held in time.
bool CDatabase::WriteSequenceToBlock(uint32_t loc, uint32_t sequence)
{
    // Header and data lie together: one read takes both when the header array knows the
    // block's data length, one write puts back the header and the sequence field behind it.
    uint32_t knownLength = 0;
    int at = FindHeaderIndex(loc);
    if (at >= 0) knownLength = GetHeaderArray()[at].nDataLen;
    // Room for the header plus the whole known data, and at least the 4 bytes the sequence needs.
    std::vector<uint8_t> block(DB_HEADER_LEN + std::max<uint32_t>(knownLength, 4));
    stDataHeader h;
    // The single read is used only when the header array gave a length that can hold the sequence.
    // Otherwise only the header is read from the file.
    if (knownLength >= 4 && ReadDbBlock(loc, block.data(), static_cast<uint32_t>(block.size()), true) == block.size()) {
        h.Unpack(block.data());
    } else if (!ReadDbHeader(loc, h, true)) {
        return false;
    } else {
        // Zero forces the separate data read below, since nothing of the data has been read yet.
        knownLength = 0;
    }
    if (h.nDataLen < 4) return false;
    // Also covers a file header whose length differs from the array's: the data is then read again
    // at the file's length.
    if (h.nDataLen != knownLength) {
        block.resize(DB_HEADER_LEN + h.nDataLen);
        if (ReadDbBlock(loc + DB_HEADER_LEN, block.data() + DB_HEADER_LEN, h.nDataLen, true) != h.nDataLen)
            return false;
    }
    uint8_t* data = block.data() + DB_HEADER_LEN;
    // A block whose data no longer matches its header (a save cut short) stays damaged: a
    // renewed check would pass off the torn data as whole.
    if (TestDataCheck(h, data, h.nDataLen) == 0) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::WriteSequenceToBlock data at %u does not match its header, left as it is\n", loc);
        return false;
    }
    // The sequence is the first 4 data bytes. The check is computed again over the changed data,
    // into h.
    settings_bytes::PutU32(data, sequence);
    SetDataCheck(h, data, h.nDataLen);
    // The header and the sequence go back under one hold of their range, the header as read
    // afresh there with only its check changed: another desk's stamp is never written back.
    constexpr uint32_t span = DB_HEADER_LEN + 4;
    // No more than 2000 ms is spent waiting for the header and sequence range. A desk that cannot
    // get it gives up on this block.
    if (!TakeBriefRange(loc, span, kSequenceRangeWaitMs)) return false;
    bool written = false;
    uint8_t raw[span];
    stDataHeader fresh;
    if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN) {
        fresh.Unpack(raw);
        // The header is written back only if the block still belongs to the same table and key,
        // with the same length and a valid status, as when it was read.
        if (IsHeaderAt(fresh, loc, LOC_NONE) && fresh.nTable == h.nTable && fresh.nKey == h.nKey &&
            fresh.nDataLen == h.nDataLen && IsValidStatus(fresh.cStatus)) {
            // Only the spare fields are taken from h. Every other header field stays as just read,
            // so a status or stamp another desk wrote in the meantime is kept.
            std::copy(std::begin(h.cSpare1), std::end(h.cSpare1), fresh.cSpare1);
            std::copy(std::begin(h.cSpare2), std::end(h.cSpare2), fresh.cSpare2);
            fresh.cSpare3 = h.cSpare3;
            fresh.Pack(raw);
            std::copy(data, data + 4, raw + DB_HEADER_LEN);
            // The write is flushed at once only when range locks are in use; otherwise the
            // caller's LockAndFlush covers it.
            written = WriteFileBlockUnflushed(m_File, loc, raw, span) == span && (!UseRangeLocks() || FlushDbFile());
        }
    }
    // The range is released whether or not the write succeeded.
    m_File.Unlock(loc, span);
    if (!written) return false;
    // The location is noted as written, and the array takes the header as it now stands in the
    // file.
    GetWrittenLocs().push_back(loc);
    PutHeaderInArray(fresh);
    return true;
}

// Renumbers a table so that each entry's sequence equals its position, writing only the entries
// that are out of step. For example, after a move, only the rows between the old and new places
// are written.
void CDatabase::SaveTableSequence(uint8_t table, int notify, CDialogWaitBox* waitBox)
{
    std::vector<stIndex>* index = GetItemList(table);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::SaveTableSequence %s, set refresh flags %s\n",
                              GetTableNameText(table).c_str(), notify == 1 ? "TRUE" : "FALSE");
    if (index == nullptr) return;
    if (waitBox) waitBox->SetTotal(static_cast<int>(index->size()));
    bool changed = false;
    CProgressPace pace;
    for (uint32_t i = 0; i < index->size(); ++i) {
        stIndex& entry = (*index)[i];
        if (entry.nSequence == i) continue;
        // Progress is reported (and messages pumped) for the entries written, not the walk.
        if (waitBox && pace.Due(i + 1, index->size())) waitBox->SetProgress(static_cast<int>(i + 1));
        entry.nSequence = i;
        SetItemSequence(table, i, i);
        WriteSequenceToBlock(entry.nFileLoc, i);
        // The first change marks the database changed and calls OnChangedSinceBackup, once per
        // call at most.
        if (!m_bDatabaseChanged) {
            m_bDatabaseChanged = true;
            OnChangedSinceBackup();
        }
        changed = true;
    }
    if (IsOpen()) LockAndFlush(GetFile());
    // Code 0xFFFFFFFE with LOC_NONE is the table-wide notice. It is sent only if a sequence
    // actually changed.
    if (notify == 1 && changed) NotifyDataModified(table, 0xFFFFFFFE, LOC_NONE);
}

// Renumbers a table under the database lock with a wait box. If the lock cannot be had, nothing is
// written.
void CDatabase::LockAndSaveSequence(uint8_t table)
{
    const std::string name = GetTableNameText(table);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::LockAndSaveSequence %s not in order after ReadTableSequence and sort\n",
                              name.c_str());
    if (!LockDatabaseFor("save sequence data", table)) return;
    CDialogWaitBox* box = ShowWaitBox(Format("Reset %s sequence.", name.c_str()), false, 0);
    SaveTableSequence(table, 1, box);
    UnlockDatabaseAfter();
    CloseWaitBox(box);
}

// Checks an index for repeated codes and for sequences that differ from positions. It returns 0
// for neither, 1 for sequence errors, 2 for duplicates, and 3 for both. With repair 1, later
// duplicates are marked deleted and the sequences are rewritten. The index may be a list other
// than the live one; objects are retired only from the live one.
int CDatabase::TestTableSequence(uint8_t table, std::vector<stIndex>* index, int repair)
{
    if (table == TABLE_MAILLIST) return 1;
    if (index == nullptr) index = GetItemList(table);
    if (index == nullptr) return 0;
    const std::string name = GetTableNameText(table);
    bool duplicates = false;
    // Only an entry whose code occurs more than once can pair with another: the codes that do
    // are found on a sorted copy, so that a table without duplicates costs one sort.
    std::vector<uint32_t> repeated;
    {
        std::vector<uint32_t> codes;
        codes.reserve(index->size());
        for (const stIndex& e : *index) codes.push_back(e.nCode);
        // Codes are mostly given in rising order, as the display order keeps them.
        if (!std::is_sorted(codes.begin(), codes.end())) std::sort(codes.begin(), codes.end());
        for (size_t k = 1; k < codes.size(); ++k)
            if (codes[k] == codes[k - 1] && (repeated.empty() || repeated.back() != codes[k]))
                repeated.push_back(codes[k]);
    }
    // Walks from the end, so erasing a later duplicate never shifts the entry i being checked.
    // When no code repeats, the walk starts at 0 and never enters the loop.
    for (size_t i = repeated.empty() ? 0 : index->size(); i-- > 0;) {
        if (!std::binary_search(repeated.begin(), repeated.end(), (*index)[i].nCode)) continue;
        // Example with codes 5, 7, 5, 5 and repair 1: at i 2, entry 3 is erased; at i 0, entry 2
        // is erased. Only the first 5 remains. Without repair, each pair is reported and kept.
        for (size_t j = index->size(); j-- > i + 1;) {
            stIndex& a = (*index)[i];
            stIndex& b = (*index)[j];
            if (a.nCode != b.nCode) continue;
            duplicates = true;
            const uint32_t ii = static_cast<uint32_t>(i), jj = static_cast<uint32_t>(j);
            if (repair == 1) {
                m_aTestReport.push_back(Format("Duplicate key in table %s, key %u, indices %u and %u, file locations %u "
                                               "and %u.\nItem at location %u will be marked as deleted.",
                                               name.c_str(), a.nCode, ii, jj, a.nFileLoc, b.nFileLoc, b.nFileLoc));
                DeleteRecord(b.nFileLoc, 0, true);
                if (index == GetItemList(table)) RetireItem(table, b.pItem);
                index->erase(index->begin() + j);
            } else {
                m_aTestReport.push_back(Format("Duplicate key in table %s, key %u, indices %u and %u, file locations %u "
                                               "and %u.\n",
                                               name.c_str(), a.nCode, ii, jj, a.nFileLoc, b.nFileLoc));
            }
        }
    }
    bool sequenceErrors = false;
    // Run after any duplicate removal, so positions are counted on the list as repaired.
    for (uint32_t i = 0; i < index->size(); ++i) {
        const stIndex& e = (*index)[i];
        if (e.nSequence == i) continue;
        sequenceErrors = true;
        if (repair == 1)
            m_aTestReport.push_back(Format("Invalid sequence index in table %s, key %u, file location %u, sequence %u should be %u. Has been repaired\n",
                                           name.c_str(), e.nCode, e.nFileLoc, e.nSequence, i));
        else
            m_aTestReport.push_back(Format("Invalid sequence index in table %s, key %u, file location %u, sequence %u should be %u\n",
                                           name.c_str(), e.nCode, e.nFileLoc, e.nSequence, i));
    }
    if (repair == 1 && sequenceErrors) {
        CDialogWaitBox* box = ShowWaitBox(Format("Repair sequence for %s", name.c_str()), false, 0);
        SaveTableSequence(table, 0, box);
        if (IsOpen()) LockAndFlush(GetFile());
        CloseWaitBox(box);
    }
    // Both faults outrank either alone.
    if (duplicates && sequenceErrors) return 3;
    if (duplicates) return 2;
    return sequenceErrors ? 1 : 0;
}

// Moves the block first..last so it sits before the entry now at destination. A destination equal
// to the table size moves it to the end. It is refused while another desk holds a record of the
// table, or when the limits are wrong.
void CDatabase::MoveItemsInTable(uint8_t table, uint32_t first, uint32_t last, uint32_t destination)
{
    const std::string name = GetTableNameText(table);
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::MoveItemsInTable %s, %u-%u to %u\n", name.c_str(), first, last,
                              destination);
    std::vector<stIndex>* index = GetItemList(table);
    if (index == nullptr) return;
    if (IsAnyRecordLockedInTableByOther(table)) {
        GetResponse("Data to move locked by another user." + TableHolderNote(table), MB_OK);
        return;
    }
    const uint32_t size = static_cast<uint32_t>(index->size());
    auto abort = [&](const char* message) {
        GetResponse(message, MB_OK);
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::MoveItemsInTable %s ABORT)\n", name.c_str());
    };
    if (destination > size) return abort("Destination location outside limits of table");
    if (size == 0 || first > size - 1) return abort("Start of move block outside limits of table");
    if (last > size - 1) return abort("End of move block outside limits of table");
    // A block whose start lies after its end is no block: refused rather than moving nothing
    // or walking past the table.
    if (first > last) return abort("Start of move block outside limits of table");
    if (destination >= first && destination <= last)
        return abort("Marked block contains destination. Can not move.");
    if (!LockDatabaseFor("move items", table)) {
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::MoveItemsInTable %s ABORT)\n", name.c_str());
        return;
    }
    // The limits checked above guarantee first <= last, so count is at least 1.
    const uint32_t count = last - first + 1;
    // Moving toward the front: each pass takes the block's next entry and puts it just behind the
    // last one placed. For example, with first 5, last 6 and destination 2, old 5 goes to 2, then
    // old 6 to 3. That gives 0, 1, 5, 6, 2, 3, 4.
    if (destination < first) {
        for (uint32_t n = 0; n < count; ++n) {
            stIndex entry = (*index)[first];
            index->erase(index->begin() + first);
            index->insert(index->begin() + destination, entry);
            ++first;
            ++destination;
        }
    } else {
        // Moving toward the end: removing at first shifts the destination down by one, so each
        // entry goes in at destination - 1, and first keeps naming the block's next entry. For
        // example, first 1, last 2 and destination 5 give 0, 3, 4, 1, 2, 5, 6.
        for (uint32_t n = 0; n < count; ++n) {
            stIndex entry = (*index)[first];
            index->erase(index->begin() + first);
            index->insert(index->begin() + (destination - 1), entry);
        }
    }
    // The new order is written to the file and announced while the lock is still held.
    SaveTableSequence(table, 1, nullptr);
    UnlockDatabaseAfter();
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::MoveItemsInTable %s EXIT)\n", name.c_str());
}

// Keeps the person index in name order. An already ordered table costs one walk with no writes.
// Adjacent people of equal weight count as in order.
void CDatabase::SortRecordsPerson()
{
    std::vector<stIndex>& index = m_aIndex[TABLE_PERSON];
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::SortRecordsPerson, array size %u\n", static_cast<uint32_t>(index.size()));
    auto person = [&](size_t i) -> const CPerson& { return *static_cast<const CPerson*>(index[i].pItem); };
    const stUpperTable upper;
    // The walk touches every person object, scattered over the heap: the names a few entries
    // ahead are fetched meanwhile, so that the walk does not wait on each in turn.
    constexpr size_t kFetchAhead = 16;
    bool inOrder = true;
    for (size_t i = 1; i < index.size() && inOrder; ++i) {
        if (i + kFetchAhead < index.size()) {
            const CPerson& ahead = person(i + kFetchAhead);
            // Fetches the two string objects of a person 16 entries ahead. Short names stored
            // inside them come along; longer ones sit elsewhere.
            __builtin_prefetch(&ahead.m_sLastName);
            __builtin_prefetch(&ahead.m_sFirstName);
        }
        inOrder = ComparePersonKeys(person(i), person(i - 1), upper) >= 0;
    }
    if (inOrder) return;
    std::vector<std::string> keys;
    keys.reserve(index.size());
    // The sort keys are host::LetterKey of last name followed by first name, one per index entry
    // and in the same order.
    for (size_t i = 0; i < index.size(); ++i) keys.push_back(host::LetterKey(person(i).m_sLastName + person(i).m_sFirstName));
    // After an add or an edit one entry is out of place: it moves, and only the entries between
    // its old and new places change their sequence. Anything else is sorted whole.
    size_t descent = 1;
    while (keys[descent].compare(keys[descent - 1]) >= 0) ++descent;
    // Whether the keys are in order with one position left out. The first descent found just above
    // is either one entry too small, or is caused by the one before it being too great.
    auto sortedWithout = [&](size_t skipped) {
        const std::string* previous = nullptr;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i == skipped) continue;
            if (previous != nullptr && keys[i].compare(*previous) < 0) return false;
            previous = &keys[i];
        }
        return true;
    };
    const auto less = [](const std::string& a, const std::string& b) { return a.compare(b) < 0; };
    size_t from = keys.size(), to = keys.size();
    // Example keys b, d, f, c, g: the descent is at 3. Without 3 the keys are in order, and
    // upper_bound over the first three gives 1, so c moves to 1.
    if (sortedWithout(descent)) {
        // Too small for its place: it goes before the first greater key in front of it.
        from = descent;
        to = static_cast<size_t>(std::upper_bound(keys.begin(), keys.begin() + static_cast<long>(descent),
                                                  keys[descent], less) - keys.begin());
    } else if (sortedWithout(descent - 1)) {
        // Too great for its place: it goes behind the last smaller key after it.
        from = descent - 1;
        to = static_cast<size_t>(std::lower_bound(keys.begin() + static_cast<long>(descent), keys.end(),
                                                  keys[descent - 1], less) - keys.begin()) - 1;
    }
    // More than one entry is out of place: the keys are sorted whole, with the index moved
    // alongside.
    if (from == keys.size()) {
        SortStringsWithData(keys, index);
    } else if (to < from) {
        // Moving forward: the entry at from goes to to, and the entries to..from-1 shift back by
        // one.
        std::rotate(index.begin() + static_cast<long>(to), index.begin() + static_cast<long>(from),
                    index.begin() + static_cast<long>(from) + 1);
    } else {
        // Moving back: the entry at from goes to to, and the entries from+1..to shift forward by
        // one. When to equals from, nothing moves.
        std::rotate(index.begin() + static_cast<long>(from), index.begin() + static_cast<long>(from) + 1,
                    index.begin() + static_cast<long>(to) + 1);
    }
    // Only entries whose position changed are rewritten and announced.
    SaveTableSequence(TABLE_PERSON, 1, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Persons and categories

void CDatabase::GetPersonName(std::string& out, uint32_t code, int order, std::string* lastName,
                              std::string* firstName)
{
    // An unknown code gives "Person code N" and leaves both out-parameters unchanged. Order 1
    // gives "Last, First"; any other order gives "First Last".
    const CPerson* p = static_cast<const CPerson*>(GetItem(TABLE_PERSON, code));
    if (p == nullptr) {
        out = Format("Person code %u", code);
        return;
    }
    out = order == 1 ? Format("%s, %s", p->m_sLastName.c_str(), p->m_sFirstName.c_str())
                     : Format("%s %s", p->m_sFirstName.c_str(), p->m_sLastName.c_str());
    if (lastName) *lastName = p->m_sLastName;
    if (firstName) *firstName = p->m_sFirstName;
}

// First person whose check-in text equals text, compared case-blind through Upper. An empty text
// matches the first person whose check-in text is empty.
CPerson* CDatabase::FindPersonByCheckInCode(const std::string& text)
{
    const std::string wanted = Upper(text);
    for (stIndex& e : m_aIndex[TABLE_PERSON]) {
        CPerson* p = static_cast<CPerson*>(e.pItem);
        if (Upper(p->m_sText10) == wanted) return p;
    }
    return nullptr;
}

// A typed text is tried as a check-in code first. Otherwise all digits, at most 9 of them, are
// read as a person code. Nine digits always fit in 32 bits, so strtoul cannot overflow here. Any
// other text finds no one.
CPerson* CDatabase::FindPersonByTypedCode(const std::string& text)
{
    if (CPerson* person = FindPersonByCheckInCode(text)) return person;
    const bool decimal = !text.empty() && text.size() < 10 &&
                         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return decimal ? static_cast<CPerson*>(GetItem(TABLE_PERSON, static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10))))
                   : nullptr;
}

// Writes one category at the end of the category order and returns its code, or LOC_NONE if the
// lock, the key or the write failed. On failure the object is deleted and the lock released.
// Nothing is indexed or announced.
uint32_t CDatabase::MakeDefaultCategory(char type, const std::string& name, char parameter)
{
    // Added as every item is: under the database lock with this copy's tables current, so the
    // sequence follows the categories the other desks made; they are told of it afterwards.
    if (!LockForSave("save data", TABLE_CATEGORY, false)) return LOC_NONE;
    auto* category = new CCategory(type);
    category->m_sName = Capitalize(name);
    // The sequence equals the count taken under the lock, so the new category lands after all
    // those the other desks have made.
    category->m_nSequence = static_cast<int32_t>(m_aIndex[TABLE_CATEGORY].size());
    category->m_Params[0] = static_cast<uint8_t>(parameter);
    uint32_t code = GetNextKey(TABLE_CATEGORY);
    uint32_t loc = RECORD_WRITE_FAILED;
    if (code != LOC_NONE) {
        category->m_nCode = code;
        loc = category->SaveRecord(*this);
    }
    if (loc == RECORD_WRITE_FAILED) {
        delete category;
        ReleaseDatabaseLock();
        return LOC_NONE;
    }
    // The index entry is appended, matching the sequence given above.
    AddIndex(TABLE_CATEGORY, category, code, static_cast<uint32_t>(category->m_nSequence), loc, 0xFFFFFFFE, -1);
    NotifyDataModified(TABLE_CATEGORY, code, loc);
    ReleaseDatabaseLock();
    return code;
}

// Creates the starter categories in table order. Each row gives type letter, name and first
// parameter; names are capitalized by MakeDefaultCategory.
void CDatabase::MakeBasicCategories()
{
    struct Row {
        char type;
        const char* name;
        char parameter;
    };
    static const Row kRows[] = {
        {'B', "Private lesson", 'P'},   {'B', "Group lesson", 'S'},       {'B', "Studio party", 'S'},
        {'B', "Floor use", 'P'},        {'I', "Newspaper ad", 0},         {'I', "Yellow pages", 0},
        {'I', "Telemarketing", 0},      {'I', "Student referral", 0},     {'T', "ADVERTISING", 'P'},
        {'T', "AUTO", 'P'},             {'T', "COMMISSIONS", 'P'},        {'T', "CONTRIBUTIONS", 'P'},
        {'T', "DISBURSEMENT", 'P'},     {'T', "DEPRECIATION", 'P'},       {'T', "ENTERTAINMENT", 'P'},
        {'T', "INSURANCE PREM.", 'P'},  {'T', "INTEREST REC.", 'P'},      {'T', "LEGAL", 'P'},
        {'T', "LOAN INTEREST", 'P'},    {'T', "LOAN PRINCIPLE", 'P'},     {'T', "MAINTENANCE", 'P'},
        {'T', "MEDICAL", 'P'},          {'T', "OTHER, MISC.", 'P'},       {'T', "LOAN PAYMENT", 'P'},
        {'T', "PROPERTY DEP", 'P'},     {'T', "PUBS., DUES", 'P'},        {'T', "RENT INCOME", 'R'},
        {'T', "RENT OUTGO", 'P'},       {'T', "REPAIRS", 'P'},            {'T', "SUPPLIES", 'P'},
        {'T', "TAXES", 'P'},            {'T', "TRAVEL", 'P'},             {'T', "UTILITIES", 'P'},
        {'T', "WAGE, FEES INCOME", 'P'}, {'T', "WAGES PAID", 'P'},
    };
    // One hold of the database lock for the whole set: another desk's categories do not come
    // between them.
    if (!LockForSave("save data", TABLE_CATEGORY, false)) return;
    // A write that failed has told the user why; the rest would only fail after it.
    for (const Row& row : kRows)
        if (MakeDefaultCategory(row.type, row.name, row.parameter) == LOC_NONE) break;
    // Matches the LockForSave above, which returns early if it fails.
    ReleaseDatabaseLock();
}

// Returns 1 if a category of type 'A' has the name, compared case-blind, else 0.
int CDatabase::FindAccountCategoryByName(const std::string& name)
{
    const std::string wanted = Upper(name);
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType == 'A' && Upper(c->m_sName) == wanted) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Whole database

void CDatabase::InitializeDatabaseFile()
{
    // Writes the setup records of a new file: studio identity, configuration, parameters, formats,
    // then every page layout.
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDatabase::InitializeDatabaseFile()\n");
    // A new file is a studio of its own, met on the port its desks use now.
    const CStudioIdentity studio = CStudioIdentity::Made(LanPortOf(GetFileName()));
    // The identity goes into the parameter bytes before the records are written, so the saved
    // parameters carry it.
    studio.PutIntoParameters(m_Parameters.bytes.data());
    SetStudioIdentity(studio);
    SaveConfigurationTable();
    SaveVarRecord();
    SaveFormatRecordTable();
    for (const stPageLayout& layout : m_aPageLayouts) SavePageLayoutTable(layout);
}

// Drops the layouts in memory, restores the defaults, and writes each one to the file.
void CDatabase::ResetPageLayouts()
{
    ClearPageLayouts();
    SetDefaultPageLayouts();
    for (const stPageLayout& layout : m_aPageLayouts) SavePageLayoutTable(layout);
}

// Empties memory only: formats, layouts and every indexed table from category to schedule. The
// record objects are retired, not freed, until the next idle pass.
void CDatabase::ClearDatabase()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDatabase::ClearDatabase()\n");
    CDialogWaitBox* box = ShowWaitBox("Closing database.", false, 10);
    if (box) box->SetStepText("Clearing format data");
    ClearFormat();
    if (box) box->SetStepText("Clearing page layout data");
    ClearPageLayouts();
    for (uint8_t t = TABLE_CATEGORY; t <= TABLE_SCHEDULE; ++t) {
        if (box) box->SetStepText(Format("Clearing %s", GetTableNameText(t).c_str()));
        ClearTable(t);
    }
    CloseWaitBox(box);
}

// Does nothing if no file is open. Memory is cleared before the file is closed.
void CDatabase::CloseDatabaseFile()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDatabase::CloseDatabaseFile()\n");
    if (!IsOpen()) return;
    ClearDatabase();
    CloseDB();
}

// Writes a one-line description of a record into out and also returns it, with prefix in front.
// Tables not listed leave out empty.
std::string CDatabase::DescribeRecord(std::string& out, uint8_t table, const void* record,
                                      const std::string& prefix)
{
    out.clear();
    const char* p = prefix.c_str();
    switch (table) {
    case TABLE_CATEGORY:
        out = Format("%s Category record %s.", p, static_cast<const CCategory*>(record)->m_sName.c_str());
        break;
    case TABLE_PERSON: {
        const CPerson* person = static_cast<const CPerson*>(record);
        out = Format("%s Person record %s, %s.", p, person->m_sLastName.c_str(), person->m_sFirstName.c_str());
        break;
    }
    case TABLE_PRICELIST:
        out = Format("%s PriceListItem record %s.", p, static_cast<const CPriceListItem*>(record)->m_sName.c_str());
        break;
    case TABLE_PACKAGE:
        out = Format("%s PackageRecord record %s.", p, static_cast<const CPackageRecord*>(record)->m_sName.c_str());
        break;
    case TABLE_PURCHASE:
        out = Format("%s Purchase record %s.", p,
                     static_cast<const CPurchaseRecord*>(record)->m_sDescription.c_str());
        break;
    case TABLE_PAYMENT:
        out = Format("%s Payment record %s.", p, static_cast<const CPaymentRecord*>(record)->m_sText.c_str());
        break;
    case TABLE_SCHEDULE:
        out = Format("%s Schedule record %s.", p, static_cast<const CScheduleRecord*>(record)->m_sText.c_str());
        break;
    default:
        break;
    }
    return out;
}

// A table number above 255 gives no note, instead of being cut to a different table by the cast.
// For example, 0x106 would otherwise read as table 6.
std::string CDatabase::LockedRecordNote(uint32_t table, uint32_t key)
{
    const void* record = table <= 0xFF ? GetItem(static_cast<uint8_t>(table), key) : nullptr;
    std::string note;
    if (record != nullptr) DescribeRecord(note, static_cast<uint8_t>(table), record, "\nIt is the");
    return note;
}

// ---------------------------------------------------------------------------------------------
// Combo-box fillers

void CDatabase::FillPersonTypeCombo(ui::ComboBox* combo, char personType, uint32_t selectedCode)
{
    // Fills a combo with people, optionally of one type, each carrying its code as item data. A
    // leading "<None>" line carries -1 and is preselected when selectedCode is LOC_NONE. If
    // several lines carry selectedCode, the last one found is selected.
    if (combo == nullptr) return;
    combo->ResetContent();
    int at = combo->AddString("<None>");
    combo->SetItemData(at, -1);
    int select = selectedCode == LOC_NONE ? at : -1;
    for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
        const CPerson* p = static_cast<const CPerson*>(e.pItem);
        // A personType of 0 lists every person.
        if (personType != 0 && p->m_cType != personType) continue;
        at = combo->AddString(Format("%s, %s", p->m_sLastName.c_str(), p->m_sFirstName.c_str()));
        combo->SetItemData(at, static_cast<intptr_t>(p->m_nCode));
    }
    // By item data once all are in: a sorted combo moves lines as later ones arrive.
    for (int i = 0; i < combo->GetCount(); ++i)
        if (static_cast<uint32_t>(combo->GetItemData(i)) == selectedCode) select = i;
    combo->SetCurSel(select);
}

void CDatabase::FillTransactionTypeCombo(ui::ComboBox* combo, int selectedIndex)
{
    // Lists every transaction type with its list position as item data, then selects selectedIndex
    // by combo position.
    if (combo == nullptr) return;
    combo->ResetContent();
    for (size_t i = 0; i < m_aTransactionTypes.size(); ++i) {
        int at = combo->AddString(m_aTransactionTypes[i]);
        combo->SetItemData(at, static_cast<intptr_t>(i));
    }
    combo->SetCurSel(selectedIndex);
}

void CDatabase::FillEmployeeAndDepartmentCombos(uint32_t personCode, ui::ComboBox* employeeCombo,
                                                ui::ComboBox* categoryCombo)
{
    // An unknown person leaves both combos as they are. Each combo is filled only when the person
    // has the matching code: employees of type 'E' and department categories of type 'D'.
    const CPerson* p = static_cast<const CPerson*>(GetItem(TABLE_PERSON, personCode));
    if (p == nullptr) return;
    if (p->m_nCode28 != NO_CODE) FillPersonTypeCombo(employeeCombo, 'E', p->m_nCode28);
    if (p->m_nCode29 != NO_CODE) FillCategoryComboBox(categoryCombo, 'D', p->m_nCode29, 1, 0, NO_CODE);
}
