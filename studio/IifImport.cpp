// The IIF import of students, employees and accounts, the name lookups and address parsing it
// shares with the text imports, and the way every import stores a new record.

#include <algorithm>
#include <set>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/WriteFailureStop.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "studio/IifReader.h"
#include "studio/RefreshHoldScope.h"
#include "widgets/ControlHelpers.h"
#include "widgets/DialogWaitBox.h"
#include "widgets/WindowList.h"

namespace {

// The longest a batch of imported records holds the database lock, in milliseconds.
constexpr uint64_t kImportBatchMilliseconds = 250;

// A record kind of an IIF file: a list header ("!" and a name) or a record name, upper-case
// letters only. Kinds this import does not read (transactions, vendors) are no error.
bool IsIifRecordKind(const std::string& kind)
{
    // A leading "!" is skipped before the letters are checked, so "!TRNS" and "TRNS" both pass,
    // while "!", an empty kind and "Cust" (lower-case letters) fail and are later counted as lines
    // that are no IIF record.
    const size_t from = !kind.empty() && kind[0] == '!' ? 1 : 0;
    if (kind.size() <= from) return false;
    for (size_t i = from; i < kind.size(); ++i)
        if (kind[i] < 'A' || kind[i] > 'Z') return false;
    return true;
}

// Both halves are upper-cased, so the match ignores case; the tab keeps ("AN", "NE") and ("A",
// "NNE") apart as "AN\tNE" and "A\tNNE".
std::string NameKey(const std::string& first, const std::string& last)
{
    return UpperText(first) + '\t' + UpperText(last);
}

// The columns of one IIF record kind: the address columns (each adds a line) and the
// single-valued ones.
struct stIifKind {
    // Matched against the start of each line; a line starting with it is read as the column list,
    // not as data.
    const char* headerKeyword;
    // Each matching column appends its value to the address list in the header's column order, so
    // that order decides which value becomes the first address line.
    std::set<std::string> addressColumns;
    std::set<std::string> valueColumns;
};

const stIifKind kCustomer = {"!CUST",
                             {"BADDR1", "BADDR2", "BADDR3", "BADDR4", "BADDR5"},
                             {"NAME", "PHONE1", "PHONE2", "FAXNUM", "EMAIL", "NOTEPAD", "FIRSTNAME", "MIDINIT",
                              "LASTNAME"}};
const stIifKind kEmployee = {"!EMP",
                             {"ADDR1", "ADDR2", "ADDR3", "ADDR4", "ADDR5"},
                             {"CITY", "STATE", "ZIP", "PHONE1", "PHONE2", "FAXNUM", "EMAIL", "NOTEPAD",
                              "FIRSTNAME", "MIDINIT", "LASTNAME", "SSNO"}};
const stIifKind kAccount = {"!ACCNT", {}, {"NAME"}};

// One data line's fields. Get gives an empty string for a column that is absent, so a missing
// column and an empty field are handled alike.
struct stIifValues {
    std::vector<std::string> addresses;
    std::map<std::string, std::string> values;
    std::string Get(const std::string& column) const
    {
        auto it = values.find(column);
        return it == values.end() ? std::string() : it->second;
    }
};

// The common part of the three handlers. A header line of the kind replaces the column list and
// gives false; a data line gives true with its values read against the current columns.
bool ReadIifLine(const stIifKind& kind, const std::string& separator, const std::string& line,
                 std::vector<std::string>& header, stIifValues& out)
{
    // An empty separator falls back to a tab.
    const char sep = separator.empty() ? '\t' : separator[0];
    if (line.compare(0, std::char_traits<char>::length(kind.headerKeyword), kind.headerKeyword) == 0) {
        CIifReader::SplitFields(line, sep, header);
        // Column 0 holds the kind keyword itself and is left as split; only the column names after
        // it are trimmed.
        for (size_t i = 1; i < header.size(); ++i) header[i] = CIifReader::TrimRight(header[i]);
        return false;
    }
    std::string unquoted = line;
    // Every double quote is removed from the whole line before it is split.
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    std::vector<std::string> fields;
    CIifReader::SplitFields(unquoted, sep, fields);
    for (std::string& field : fields) field = CIifReader::TrimRight(field);
    // Column 0 is skipped, and fields beyond the header or header columns beyond the fields are
    // ignored. A data line seen before any header of its kind still gives true, but its values
    // stay empty.
    for (size_t i = 1; i < header.size() && i < fields.size(); ++i) {
        if (kind.addressColumns.count(header[i]) != 0) out.addresses.push_back(fields[i]);
        else if (kind.valueColumns.count(header[i]) != 0) out.values[header[i]] = fields[i];
    }
    return true;
}

// Only ASCII letters count, so "97000" or "12-34" have none.
bool HasLetter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Storing new records and finding persons by name

void CDatabase::BeginImportBatches()
{
    // With a limit of 1 or less, each record takes and releases the lock alone.
    m_bImportBatches = m_nImportBatchRecords > 1;
}

void CDatabase::EndImportBatches()
{
    // Closes a batch that is still open before the flag goes off, so the last, partly filled batch
    // is written too.
    EndImportBatch();
    m_bImportBatches = false;
}

void CDatabase::EndImportBatch()
{
    // A count of zero means no batch is open. This is what makes a second call, or a call after an
    // import that added nothing, do nothing.
    if (m_nImportBatchCount == 0) return;
    m_nImportBatchCount = 0;
    EndWriteBatch();
    // The batch's blocks reach the file before any other copy hears of them or may write.
    if (IsOpen()) {
        LockAndFlush(GetFile());
        SendWrittenBlockNotices(true);
    }
    ReleaseDatabaseLock();
}

// Takes ownership of item: on every failure it is deleted here, so callers must not touch it after
// NO_CODE.
uint32_t CDatabase::AddImportedItem(uint8_t table, void* item)
{
    // A null item returns before any lock is taken, so the batch count does not move.
    if (item == nullptr) return NO_CODE;
    // A person brought in without an e-mail address is not left on contact mode "Email", which
    // needs one: the clerk could not leave the first page of the person's sheet.
    if (table == TABLE_PERSON) {
        auto* person = static_cast<CPerson*>(item);
        if (person->m_cField33 == '2' && person->m_sEmail.find_first_not_of(' ') == std::string::npos)
            person->m_cField33 = '0';
    }
    // Read once so the lock taken below and the release in finish follow the same mode.
    const bool batched = m_bImportBatches;
    // The lock is taken for every record when not batching, and only for a batch's first record
    // when batching. If it cannot be taken, the record is dropped and the batch count stays as it
    // was.
    if (!batched || m_nImportBatchCount == 0) {
        if (!LockAndRefreshDatabase("save data", table, 0, 0, 0)) {
            DeleteItemPointer(table, item);
            return NO_CODE;
        }
        if (batched) {
            BeginWriteBatch();
            // The batch's time limit is measured from here.
            m_nImportBatchStart = host::Clock::TickCount();
        }
    }
    // A batch ends after its last record's save, whether that succeeded or not.
    auto finish = [&](uint32_t code) {
        // With a limit of 50 records, records 1 to 49 keep the lock and the 50th ends the batch; a
        // batch also ends early on the first record finishing 250 ms or more after the first took
        // the lock. Refused and failed records count too.
        if (!batched) ReleaseDatabaseLock();
        else if (++m_nImportBatchCount >= m_nImportBatchRecords ||
                 host::Clock::TickCount() - m_nImportBatchStart >= kImportBatchMilliseconds)
            EndImportBatch();
        return code;
    };
    // Imported records go through the same gate as typed ones; the import tells the clerk.
    m_sImportRefusal = StoreRefusal(table, item);
    if (!m_sImportRefusal.empty()) {
        DeleteItemPointer(table, item);
        return finish(NO_CODE);
    }
    std::vector<stIndex>& index = m_aIndex[table];
    // The new record takes the next sequence after every existing one; ImportIIF re-sorts persons
    // at the end.
    const uint32_t sequence = static_cast<uint32_t>(index.size());
    // The generic lambda fits the sequence to whatever type the record's own m_nSequence field
    // has.
    VisitTableItem(table, item, [&](auto& r) { r.m_nSequence = static_cast<decltype(r.m_nSequence)>(sequence); });
    uint32_t code = NO_CODE;
    const uint32_t loc = SaveItem(table, item, &code);
    // LOC_NONE means the save failed.
    if (loc == LOC_NONE) {
        DeleteItemPointer(table, item);
        return finish(NO_CODE);
    }
    AddIndex(table, item, code, sequence, loc, 0xFFFFFFFE, -1);
    // Inside a batch the notices of its blocks go out when it ends.
    if (batched) NoteGroupedChange(table, code);
    else NotifyDataModified(table, code, loc);
    return finish(code);
}

void CDatabase::AddImportName(const CPerson& person)
{
    // The whole-name key is added even when both names are empty; the single-word entries skip
    // empty halves.
    m_mapImportNames.emplace(NameKey(person.m_sFirstName, person.m_sLastName), person.m_nCode);
    if (!person.m_sFirstName.empty()) m_mapImportWords.emplace(UpperText(person.m_sFirstName), person.m_nCode);
    if (!person.m_sLastName.empty()) m_mapImportWords.emplace(UpperText(person.m_sLastName), person.m_nCode);
}

void CDatabase::BeginImportNames()
{
    // Rebuilt from scratch from the person index, and the refresh count is remembered so
    // FindOrAddPerson can tell when the table has been reread since.
    m_mapImportNames.clear();
    m_mapImportWords.clear();
    for (const stIndex& e : m_aIndex[TABLE_PERSON]) AddImportName(*static_cast<const CPerson*>(e.pItem));
    m_nImportNamesAt = m_nRefreshCount;
    m_bImportNames = true;
}

void CDatabase::EndImportNames()
{
    // With the flag off, FindOrAddPerson goes back to scanning the person index.
    m_bImportNames = false;
    m_mapImportNames.clear();
    m_mapImportWords.clear();
}

// Returns the code of a person with the same first and last name (case ignored), or -1. Type 0
// only looks; any other type adds a person of that type when none is found.
int32_t CDatabase::FindOrAddPerson(const std::string& firstName, const std::string& lastName, char type)
{
    const std::string key = NameKey(firstName, lastName);
    if (m_bImportNames) {
        // Against the table as it is now: another desk's additions and deletions are read first,
        // and the name list is built again when anything was read.
        if (IsFileReplaced() || !m_aRefreshFlags.empty())
            if (LockAndRefreshDatabase("refresh database", TABLE_PERSON, 0, 0, 0)) ReleaseDatabaseLock();
        if (m_nRefreshCount != m_nImportNamesAt) BeginImportNames();
        auto it = m_mapImportNames.find(key);
        // A code from the name list is checked against the table, so a person deleted since is not
        // returned and the search goes on to adding.
        if (it != m_mapImportNames.end() && GetItem(TABLE_PERSON, it->second) != nullptr)
            return static_cast<int32_t>(it->second);
    } else {
        // Without the name list, the first person in index order with the same key wins.
        for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
            const CPerson* p = static_cast<const CPerson*>(e.pItem);
            if (NameKey(p->m_sFirstName, p->m_sLastName) == key) return static_cast<int32_t>(e.nCode);
        }
    }
    // A look-up only: the import handlers use this to skip names already present.
    if (type == 0) return -1;
    auto* person = new CPerson(type);
    person->m_sFirstName = firstName;
    person->m_sLastName = lastName;
    person->m_cSex = 0;
    person->m_cStatus = 0;
    const uint32_t code = AddImportedItem(TABLE_PERSON, person);
    if (code == NO_CODE) return -1;
    // The new person joins the name list, so a later line with the same name in this import finds
    // it.
    if (m_bImportNames) AddImportName(*person);
    return static_cast<int32_t>(code);
}

// The three steps run in this order: "(555) 123-4567" loses "(", turns ")" into "-" to give "555-
// 123-4567", then loses the space, giving "555-123-4567".
std::string CDatabase::NormalizePhoneNumber(const std::string& phone)
{
    std::string text = phone;
    ReplaceInString(text, "(", "", 1);
    ReplaceInString(text, ")", "-", 1);
    ReplaceInString(text, " ", "", 1);
    return text;
}

void CDatabase::ParseAddressLines(std::vector<std::string>* lines, const std::string& firstName, CPerson* person,
                                  const std::string& city, const std::string& state, const std::string& zip)
{
    // Null arguments leave everything unchanged.
    if (lines == nullptr || person == nullptr) return;
    std::vector<std::string>& list = *lines;
    for (std::string& line : list) line = CIifReader::TrimRight(line);
    // Blank lines, including ones that were only trailing spaces, are dropped before anything is
    // matched.
    list.erase(std::remove(list.begin(), list.end(), std::string()), list.end());
    if (list.empty()) return;
    // The person's own name line goes; quotes go from the others.
    for (size_t i = list.size(); i-- > 0;) {
        std::vector<std::string> words;
        CIifReader::SplitFields(list[i], ' ', words);
        if (!words.empty() && host::EqualsNoCase(words.front(), firstName) &&
            host::EqualsNoCase(words.back(), person->m_sLastName)) {
            list.erase(list.begin() + static_cast<long>(i));
        } else {
            list[i].erase(std::remove(list[i].begin(), list[i].end(), '"'), list[i].end());
        }
    }
    if (list.empty()) return;
    // A last line of at least three words ending in one without letters is "city state zip".
    std::string foundCity, foundState, foundZip;
    {
        std::string last = list.back();
        // Commas are removed and empty pieces dropped: "Spring Falls, OR 97000" gives Spring,
        // Falls, OR, 97000, so the zip is "97000", the state "OR", the city "Spring Falls", and
        // the line leaves the list. "Main St 12" would be read the same way.
        last.erase(std::remove(last.begin(), last.end(), ','), last.end());
        std::vector<std::string> pieces, words;
        CIifReader::SplitFields(last, ' ', pieces);
        for (const std::string& piece : pieces) {
            const std::string word = CIifReader::TrimRight(piece);
            if (!word.empty()) words.push_back(word);
        }
        if (words.size() >= 3 && !HasLetter(words.back())) {
            foundZip = words.back();
            foundState = words[words.size() - 2];
            for (size_t i = 0; i + 2 < words.size(); ++i) foundCity += (i > 0 ? " " : "") + words[i];
            list.pop_back();
        }
    }
    // Values passed in win over parsed ones, but a parsed last line has already been taken off the
    // list.
    if (!city.empty()) foundCity = city;
    if (!state.empty()) foundState = state;
    if (!zip.empty()) foundZip = zip;
    person->m_sCity = foundCity;
    person->m_sState = foundState;
    person->m_sZip = foundZip;
    // The first two remaining lines become the address; any more are added to the notes. The
    // caller's list is left empty.
    if (!list.empty()) person->m_sAddress1 = list[0];
    if (list.size() > 1) person->m_sAddress2 = list[1];
    for (size_t i = 2; i < list.size(); ++i) person->m_Notes.push_back(list[i]);
    list.clear();
}

// ---------------------------------------------------------------------------------------------
// The IIF import

void CDatabase::ImportIIF()
{
    if (!IsOpen()) return;
    std::string path, title;
    if (!BrowseForFile("IIF files", "*.iif", path, title, 1) || path.empty()) return;
    CRefreshHoldScope hold(this);
    CIifReader reader;
    if (!reader.Open(path)) {
        GetResponse(reader.OpenError(path), MB_OK);
        return;
    }
    // Used only for the progress percentage.
    const int lineCount = CIifReader::CountLines(path);
    CDialogWaitBox* box = ShowWaitBox("Importing database", true, 2);
    std::string separator;
    std::vector<std::string> header;
    uint32_t students = 0, employees = 0, accounts = 0;
    int number = 0;  // of the line read, from 1
    bool first = true;
    std::string line;
    std::vector<std::string> fields;
    std::vector<int> garbage;  // lines that are no IIF record at all
    BeginImportNames();
    BeginImportBatches();
    // The first record that cannot be written ends the import, with one message.
    CWriteFailureStop writeStop(*this);
    for (;;) {
        // The percentage is that of the line about to be read: of 200 lines, with 49 read, it is
        // 25. An empty file count shows 100.
        const float percent =
            lineCount > 0 ? static_cast<float>(number + 1) * 100.0f / static_cast<float>(lineCount) : 100.0f;
        // A non-zero answer from the wait box ends the loop, and the import then finishes as if
        // the file had ended.
        if (box && box->SetStepPercent(std::min(percent, 100.0f)) != 0) break;
        if (!reader.ReadRawLine(line)) break;
        ++number;
        line = CIifReader::TrimRight(line);
        if (line.empty()) continue;
        if (first) {
            first = false;
            // The separator is chosen from the first non-empty line alone and used for every later
            // line.
            separator = CIifReader::ChooseSeparator(line, "\t;|", 2);
            // Nothing has been stored yet, so the batches and the name list are closed and the
            // import ends.
            if (separator.empty()) {
                reader.Close();
                CloseWaitBox(box);
                EndImportBatches();
                EndImportNames();
                GetResponse(Format("Improperly formatted records.\nLine %i has fewer than 2 fields separated by a "
                                   "tab, \";\" or \"|\".",
                                   number),
                            MB_OK);
                return;
            }
        }
        CIifReader::SplitFields(line, separator[0], fields);
        const std::string kind = fields.empty() ? std::string() : fields[0];
        // Header and data lines of a kind go to the same handler, and the one header vector serves
        // all three kinds. A "!EMP" header replaces the "!CUST" columns, so data lines are read
        // against the most recent header of their kind.
        if (kind == "!CUST" || kind == "CUST") students += static_cast<uint32_t>(ImportCustomer(separator, line, &header));
        else if (kind == "!EMP" || kind == "EMP") employees += static_cast<uint32_t>(Employee(separator, line, &header));
        else if (kind == "!ACCNT" || kind == "ACCNT") accounts += static_cast<uint32_t>(ImportAccount(separator, line, &header));
        else if (!IsIifRecordKind(kind)) garbage.push_back(number);
        if (writeStop.Stopped()) break;
    }
    reader.Close();
    // Runs whether the loop stopped or not, so the last batch's records reach the file before any
    // message.
    EndImportBatches();
    if (writeStop.Stopped()) {
        CloseWaitBox(box);
        EndImportNames();
        writeStop.Report(Format("The import stopped at line %i: %u students, %u employees and %u accounts were "
                                "added; nothing else was changed.",
                                number, students, employees, accounts));
        return;
    }
    if (box) box->SetStepText("Alphabetizing");
    // Persons are put in order under the lock; if the lock cannot be had, the sort is skipped and
    // the report still follows.
    if (LockAndRefreshDatabase("save sequence data", TABLE_PERSON, 0, 0, 0)) {
        SortRecordsPerson();
        ReleaseDatabaseLock();
    }
    CloseWaitBox(box);
    EndImportNames();
    std::string report = Format("Imported data:\n%u students\n%u employees\n%u accounts", students, employees, accounts);
    // Only lines with no IIF record kind are listed; records skipped as duplicates or without a
    // last name are not.
    if (!garbage.empty()) report += "\nLines skipped (no IIF record): " + CIifReader::ListLineNumbers(garbage);
    GetResponse(report, MB_OK);
}

// Gives 1 only when a new person was stored; header lines, nameless records, names already present
// and failed saves give 0.
int CDatabase::ImportCustomer(const std::string& separator, const std::string& line, std::vector<std::string>* header)
{
    if (header == nullptr) return 0;
    stIifValues v;
    if (!ReadIifLine(kCustomer, separator, line, *header, v)) return 0;
    std::string first = v.Get("FIRSTNAME");
    std::string last = v.Get("LASTNAME");
    const std::string name = v.Get("NAME");
    // Without LASTNAME, NAME is split: "Smith, John" gives last "Smith" and first "John"; "John
    // Paul Smith" gives first "John Paul" and last "Smith". A one-word name leaves the last name
    // empty, so the record is skipped.
    if (last.empty() && !name.empty()) {
        std::vector<std::string> parts;
        if (name.find(',') != std::string::npos) {
            CIifReader::SplitFields(name, ',', parts);
            if (parts.size() >= 2) {
                last = parts[0];
                first = parts[1];
            }
        } else {
            CIifReader::SplitFields(name, ' ', parts);
            if (parts.size() >= 2) {
                last = parts.back();
                for (size_t i = 0; i + 1 < parts.size(); ++i) first += parts[i] + " ";
            }
        }
        first = CIifReader::Trim(first);
        last = CIifReader::Trim(last);
    }
    const std::string middle = v.Get("MIDINIT");
    // The middle initial joins the first name, as in "John Q", and the duplicate check uses that
    // joined form.
    const std::string fullFirst = middle.empty() ? first : first + " " + middle;
    if (last.empty()) return 0;
    // An existing person is neither counted nor updated.
    if (FindOrAddPerson(fullFirst, last, 0) != -1) return 0;
    auto* person = new CPerson('C');
    person->m_sFirstName = fullFirst;
    person->m_sLastName = last;
    person->m_cSex = 0;
    person->m_cStatus = 0;
    person->m_sPhone1 = NormalizePhoneNumber(v.Get("PHONE1"));
    person->m_sPhone2 = NormalizePhoneNumber(v.Get("PHONE2"));
    // The first name without the middle initial is passed, so a name line "John Smith" is
    // recognised and dropped.
    ParseAddressLines(&v.addresses, first, person, "", "", "");
    person->m_sEmail = v.Get("EMAIL");
    person->m_sFax = v.Get("FAXNUM");
    const std::string notes = v.Get("NOTEPAD");
    if (!notes.empty()) person->m_Notes.push_back(notes);
    // On failure the person has already been deleted by AddImportedItem.
    if (AddImportedItem(TABLE_PERSON, person) == NO_CODE) return 0;
    if (m_bImportNames) AddImportName(*person);
    return 1;
}

int CDatabase::Employee(const std::string& separator, const std::string& line, std::vector<std::string>* header)
{
    if (header == nullptr) return 0;
    stIifValues v;
    // Unlike customers, employees have no NAME fallback: a missing LASTNAME skips the record.
    if (!ReadIifLine(kEmployee, separator, line, *header, v)) return 0;
    const std::string first = v.Get("FIRSTNAME");
    const std::string last = v.Get("LASTNAME");
    const std::string middle = v.Get("MIDINIT");
    const std::string fullFirst = middle.empty() ? first : first + " " + middle;
    if (last.empty()) return 0;
    if (FindOrAddPerson(fullFirst, last, 0) != -1) return 0;
    auto* person = new CPerson('E');
    person->m_sFirstName = fullFirst;
    person->m_sLastName = last;
    person->m_cSex = 0;
    person->m_cStatus = 0;
    person->m_sPhone1 = NormalizePhoneNumber(v.Get("PHONE1"));
    person->m_sPhone2 = NormalizePhoneNumber(v.Get("PHONE2"));
    // CITY, STATE and ZIP columns, when filled, win over the city line found among the address
    // lines.
    ParseAddressLines(&v.addresses, first, person, v.Get("CITY"), v.Get("STATE"), v.Get("ZIP"));
    person->m_sEmail = v.Get("EMAIL");
    person->m_sFax = v.Get("FAXNUM");
    person->m_sText9 = v.Get("SSNO");
    const std::string notes = v.Get("NOTEPAD");
    if (!notes.empty()) person->m_Notes.push_back(notes);
    if (AddImportedItem(TABLE_PERSON, person) == NO_CODE) return 0;
    if (m_bImportNames) AddImportName(*person);
    return 1;
}

int CDatabase::ImportAccount(const std::string& separator, const std::string& line, std::vector<std::string>* header)
{
    if (header == nullptr) return 0;
    stIifValues v;
    if (!ReadIifLine(kAccount, separator, line, *header, v)) return 0;
    const std::string name = v.Get("NAME");
    // A non-zero result means an account category of that name exists, and the record is skipped.
    if (name.empty() || FindAccountCategoryByName(name) != 0) return 0;
    auto* category = new CCategory('A');
    category->m_sName = name;
    return AddImportedItem(TABLE_CATEGORY, category) == NO_CODE ? 0 : 1;
}
