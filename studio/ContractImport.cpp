// The contract text import: person records with their contracts, payment schedules and lessons
// already used. A file in the older one-student-per-line format goes to the student import.

#include <algorithm>
#include <cstdlib>

#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/WriteFailureStop.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "studio/IifReader.h"
#include "studio/RefreshHoldScope.h"
#include "widgets/ControlHelpers.h"
#include "widgets/DialogWaitBox.h"
#include "widgets/WindowList.h"

namespace {

// The record's separator character (a tab until one was chosen).
char Separator(const std::string& separator) { return separator.empty() ? '\t' : separator[0]; }

// Compares only the keyword's length from the line's start, so a line shorter than the keyword
// never matches, and "PERSON_RECORD_STARTX" does.
bool StartsWith(const std::string& line, const char* keyword)
{
    return line.compare(0, std::char_traits<char>::length(keyword), keyword) == 0;
}

// A contract's date: month/day/year of a real day (year 100 or later), or, for a text that is no
// such triple at all, now. False for a triple that names no day.
bool ReadContractDate(CDatabase& db, const std::string& text, DATE& date)
{
    // Fields run month/day/year: "3/14/2021" calls MakeDate(2021, 3, 14). Text that does not split
    // into exactly three parts goes to ParseImportDate and always counts as read.
    std::vector<std::string> parts;
    CIifReader::SplitFields(text, '/', parts);
    if (parts.size() != 3) {
        date = db.ParseImportDate(text);
        return true;
    }
    date = MakeDate(std::atoi(parts[2].c_str()), std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), 0, 0);
    return date != 0.0;
}

// What a purchase line's keyword maps to: the category type and name it is filed under, the
// parameter used if that category must be made, and the item kind stored on the item.
struct stItemKind {
    const char* keyword;
    char categoryType;
    const char* categoryName;  // null: the line's item name
    char categoryParameter;
    char itemKind;
};

// A purchase line whose keyword is not listed here is skipped. OTHER_ITEM files under the line's
// own item name and sets item kind 0.
const stItemKind kItemKinds[] = {
    {"PRIVATE_LESSON", 'B', "Private Lesson", 'P', 'p'},
    {"FLOOR_USE", 'B', "Floor Use", 'P', 'p'},
    {"GROUP_LESSON", 'B', "Group Lesson", 'S', 's'},
    {"STUDIO_PARTY", 'B', "Studio Party", 'S', 's'},
    {"OTHER_ITEM", 'm', nullptr, 0, 0},
};

// What the import dialog tells the clerk before a file is chosen.
const char kImportFileContents[] =
    "Choose a text file, saved as UTF-8 or Windows-1252, that holds either\n"
    "- one student a line: first name, last name, date (month/day/year), phone 1, phone 2, address, "
    "city, state, zip, e-mail, referred by (first and last name), status letter and, optionally, TRUE; "
    "the fields separated by tabs, \";\" or \"|\"; or\n"
    "- person records: a line PERSON_RECORD_START, one student line as above, any contract records "
    "(CONTRACT_RECORD_START, a line of contract text, date and price, then purchase, payment and "
    "used-item lists) and a line PERSON_RECORD_END.\n"
    "Blank lines and lines beginning with // are left out.";

}  // namespace

// Linear scan of the category index: the type must match exactly and the name case-insensitively.
// Returns the first match's code, or -1.
int32_t CDatabase::FindCategory(char type, const std::string& name) const
{
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const auto* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType == type && host::EqualsNoCase(c->m_sName, name)) return static_cast<int32_t>(e.nCode);
    }
    return -1;
}

// The key itself when that category exists, otherwise -1, which callers treat as no category.
int32_t CDatabase::GetCategoryLink(uint32_t key) const
{
    return GetItem(TABLE_CATEGORY, key) != nullptr ? static_cast<int32_t>(key) : -1;
}

// Splits on spaces and drops empty pieces; no words gives -1. With several words, the last is the
// last name and the rest, joined by single spaces, the first name: "Mary Ann Smith" gives "Mary
// Ann" and "Smith".
int32_t CDatabase::FindOrAddPersonByName(const std::string& name, char type)
{
    std::vector<std::string> pieces, words;
    CIifReader::SplitFields(name, ' ', pieces);
    for (const std::string& piece : pieces)
        if (!CIifReader::Trim(piece).empty()) words.push_back(CIifReader::Trim(piece));
    if (words.empty()) return -1;
    if (words.size() == 1) {
        const std::string& word = words[0];
        // During an import, a single word is looked up upper-cased in m_mapImportWords, and a hit
        // counts only if that person still exists. Otherwise every person of any type is scanned,
        // and the first whose first or last name equals the word wins.
        if (m_bImportNames) {
            std::string upper = word;
            for (char& c : upper) c = host::UpperCp1252(c);
            auto it = m_mapImportWords.find(upper);
            if (it != m_mapImportWords.end() && GetItem(TABLE_PERSON, it->second) != nullptr)
                return static_cast<int32_t>(it->second);
        } else {
            for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
                const auto* p = static_cast<const CPerson*>(e.pItem);
                if (host::EqualsNoCase(p->m_sFirstName, word) || host::EqualsNoCase(p->m_sLastName, word))
                    return static_cast<int32_t>(e.nCode);
            }
        }
        // No match: the word is taken as a last name with an empty first name.
        return FindOrAddPerson("", word, type);
    }
    std::string first;
    for (size_t i = 0; i + 1 < words.size(); ++i) first += (i > 0 ? " " : "") + words[i];
    return FindOrAddPerson(first, words.back(), type);
}

// Confirms, lets the clerk pick a file, and keeps every non-blank, non-comment line with its file
// line number. It then imports person records or student lines, and reports referrals, failed
// persons and the first error.
void CDatabase::ImportStudentsAndContracts()
{
    if (!IsOpen()) return;
    if (GetResponse(kImportFileContents, MB_OKCANCEL) != IDOK) return;
    std::string path, title;
    if (!BrowseForFile("Text files", "*.txt", path, title, 1) || path.empty()) return;
    CRefreshHoldScope hold(this);
    CIifReader reader;
    if (!reader.Open(path)) {
        GetResponse(reader.OpenError(path), MB_OK);
        return;
    }
    CDialogWaitBox* box = ShowWaitBox("Importing database", true, 3);
    m_aImportLines.clear();
    m_aImportLineNumbers.clear();
    m_aImportSkipped.clear();
    m_nImportAdded = 0;
    m_nImportFound = 0;
    std::string line;
    // The number counts every raw line, skipped ones included, so messages name the line as it
    // stands in the file.
    for (int number = 1; reader.ReadRawLine(line); ++number) {
        line = CIifReader::Trim(line);
        if (line.empty() || StartsWith(line, "//")) continue;
        m_aImportLines.push_back(line);
        m_aImportLineNumbers.push_back(number);
    }
    reader.Close();
    m_mapReferrals.clear();
    m_aImportNoPerson.clear();
    m_sImportError.clear();
    m_nImportErrorLine = -1;
    BeginImportNames();
    // The first record that cannot be written ends the import, with one message.
    CWriteFailureStop writeStop(*this);
    // The format is decided by the first kept line alone.
    const bool records = !m_aImportLines.empty() && StartsWith(m_aImportLines[0], "PERSON_RECORD_START");
    if (records) {
        ImportPersonRecords(box);
        // The persons are alphabetized and their referrals linked as after a student file.
        std::vector<std::string> lines;
        // LinkImportedReferrals runs with m_aImportLines emptied; the lines are put back after it.
        lines.swap(m_aImportLines);
        if (!writeStop.Stopped()) LinkImportedReferrals(box);
        lines.swap(m_aImportLines);
    } else {
        // For a student file the lines stay in m_aImportLines for this call.
        LinkImportedReferrals(box);
    }
    CloseWaitBox(box);
    EndImportNames();
    // After a failed write the referral list is dropped and ReportImportStop gives the only
    // message.
    if (writeStop.Stopped()) {
        m_mapReferrals.clear();
        ReportImportStop(writeStop, records);
        return;
    }
    // Referrals the linking did not store (a student held at another desk, or the linking
    // stopped) stay in the students' notes.
    std::string unlinked;
    // Each referral still in the map names its student in the report.
    for (const auto& [code, text] : m_mapReferrals) {
        std::string name;
        GetPersonName(name, code, 1);
        unlinked += (unlinked.empty() ? "" : "; ") + name;
    }
    m_mapReferrals.clear();
    std::string report;
    if (!unlinked.empty())
        report += "Referrals not linked, kept in the students' notes: " + unlinked + "\n";
    for (int at : m_aImportNoPerson)
        report += Format("No person could be added for the record at line %i; its contracts were not imported.\n", at);
    if (m_nImportErrorLine >= 0)
        report += Format("The import stopped at line %i: %s", m_nImportErrorLine, m_sImportError.c_str());
    // A file of student lines says what it added and which lines it left out.
    if (!records && !m_aImportLines.empty() && !m_sFieldSeparator.empty()) {
        report += Format("%u students added, %u already on file.\n", m_nImportAdded, m_nImportFound);
        if (!m_aImportSkipped.empty())
            report += "Lines not imported (fewer than 12 fields or no last name): " + CIifReader::ListLineNumbers(m_aImportSkipped);
    }
    // The trailing newline is trimmed; nothing is shown when there is nothing to report.
    if (!report.empty()) GetResponse(CIifReader::TrimRight(report), MB_OK);
}

void CDatabase::ReportImportStop(const CWriteFailureStop& stop, bool records)
{
    const std::string at = m_nImportErrorLine >= 0 ? Format(" at line %i", m_nImportErrorLine) : std::string();
    std::string done;
    // Every line was stored; a later step (the referrals) could not write.
    if (m_nImportErrorLine < 0)
        done = Format("%u %s were added; linking them to their referrals stopped, and the referrals not linked stay "
                      "in the students' notes.",
                      m_nImportAdded, records ? "persons" : "students");
    else if (records)
        done = Format("The import stopped%s: %u persons and %u contracts were added; nothing else was changed.",
                      at.c_str(), m_nImportAdded, m_nImportContracts);
    else
        done = Format("The import stopped%s: %u students were added; nothing else was changed.", at.c_str(),
                      m_nImportAdded);
    stop.Report(done);
}

// Walks the lines, skipping any outside a record, and hands each PERSON_RECORD_START to
// ImportPersonRecord. It resumes after the returned end line. The growth of the person index is
// what m_nImportAdded counts, so employees added for teachers count too.
void CDatabase::ImportPersonRecords(CDialogWaitBox* waitBox)
{
    const int count = static_cast<int>(m_aImportLines.size());
    m_nImportContracts = 0;
    for (int i = 0; i < count;) {
        if (waitBox && waitBox->SetStepPercent(static_cast<float>(i + 1) * 100.0f / static_cast<float>(count)) != 0)
            break;
        if (!StartsWith(m_aImportLines[static_cast<size_t>(i)], "PERSON_RECORD_START")) {
            ++i;
            continue;
        }
        const size_t persons = m_aIndex[TABLE_PERSON].size();
        const int end = ImportPersonRecord(i);
        m_nImportAdded += static_cast<uint32_t>(m_aIndex[TABLE_PERSON].size() - persons);
        if (WriteStopped()) {
            // A write stop with no failing line recorded yet is reported at the record's start.
            if (m_nImportErrorLine < 0) m_nImportErrorLine = ImportLineNumber(static_cast<size_t>(i));
            break;
        }
        // 0 means the record failed, so the import ends there.
        if (end == 0) break;
        i = end + 1;
    }
}

// Maps a kept line's index to its file line, falling back to index + 1 beyond the table.
int CDatabase::ImportLineNumber(size_t at) const
{
    return at < m_aImportLineNumbers.size() ? m_aImportLineNumbers[at] : static_cast<int>(at) + 1;
}

// Always returns 0, so callers can return it as their failure result.
int CDatabase::FailImport(int at, const std::string& reason)
{
    // The first failure is the one reported.
    if (m_nImportErrorLine < 0) {
        m_nImportErrorLine = ImportLineNumber(static_cast<size_t>(at));
        m_sImportError = reason;
    }
    return 0;
}

// Returns the index of PERSON_RECORD_END, or 0 on failure. The line after the start is the student
// line. Its separator is detected anew for each record and is the one the contract lines are split
// by.
int CDatabase::ImportPersonRecord(int start)
{
    const int count = static_cast<int>(m_aImportLines.size());
    if (start + 1 >= count) return FailImport(start, "the file ends inside the person record");
    m_sFieldSeparator = DetectFieldDelimiter(m_aImportLines[static_cast<size_t>(start) + 1], 12,
                                             ImportLineNumber(static_cast<size_t>(start) + 1));
    // No separator ends the import here without this method recording a reason.
    if (m_sFieldSeparator.empty()) return 0;
    const int32_t person = ImportStudentTextFile(m_aImportLines[static_cast<size_t>(start) + 1]);
    // A record without a person is noted, and its contracts are still read so that the record's
    // end is found; they are not saved.
    if (person < 0) m_aImportNoPerson.push_back(ImportLineNumber(static_cast<size_t>(start)));
    for (int i = start + 2; i < count;) {
        const std::string& line = m_aImportLines[static_cast<size_t>(i)];
        if (StartsWith(line, "PERSON_RECORD_END")) return i;
        // Inside a person record, lines other than contract starts are passed over.
        if (!StartsWith(line, "CONTRACT_RECORD_START")) {
            ++i;
            continue;
        }
        const int end = ImportContractRecord(i, person);
        if (end == 0) return 0;
        i = end + 1;
    }
    return FailImport(start, "PERSON_RECORD_END is missing");
}

// Reads the header, then purchase, payment and used-item lists in any order and number until
// CONTRACT_RECORD_END, and returns that line's index. Several lists of one kind add to each other.
int CDatabase::ImportContractRecord(int start, int32_t person)
{
    const int count = static_cast<int>(m_aImportLines.size());
    if (start + 1 >= count) return FailImport(start, "the file ends inside the contract record");
    const stContractHeader header = ImportContractHeader(m_aImportLines[static_cast<size_t>(start) + 1]);
    // A header failure is left in m_sImportError without a line; it gets one here.
    if (!m_sImportError.empty()) {
        if (m_nImportErrorLine < 0) m_nImportErrorLine = start + 2;
        return 0;
    }
    std::vector<stImportPurchase> purchases;
    std::vector<stImportPayment> payments;
    std::vector<stImportUse> uses;
    int i = start + 2;
    for (;;) {
        if (i >= count) return FailImport(start, "CONTRACT_RECORD_END is missing");
        const std::string& line = m_aImportLines[static_cast<size_t>(i)];
        if (StartsWith(line, "CONTRACT_RECORD_END")) break;
        int end = 0;
        if (StartsWith(line, "CONTRACT_PURCHASELIST_START")) end = ImportContractPurchaseList(i, purchases);
        else if (StartsWith(line, "CONTRACT_PAYMENTLIST_START")) end = ImportContractPaymentList(i, payments);
        else if (StartsWith(line, "CONTRACT_USEDITEMLIST_START")) end = ImportContractUsedItemList(i, uses);
        else return FailImport(i, Format("unexpected line \"%s\"", line.c_str()));
        if (end == 0) return 0;
        i = end + 1;
    }
    const int endLine = i;
    // Without a person, the parsed contract is dropped and reading goes on after it.
    if (person < 0) return endLine;

    auto* purchase = new CPurchaseRecord();
    purchase->m_nPerson = static_cast<uint32_t>(person);
    purchase->m_cPricing = 'P';
    purchase->m_dPrice = header.dPrice;
    purchase->m_sDescription = header.sText;
    purchase->m_dDate = header.dDate;
    purchase->m_dStartDate = header.dDate;
    purchase->m_nField14 = static_cast<uint32_t>(header.nTeacher);
    purchase->m_nField16 = static_cast<uint32_t>(header.nSupervisor);
    const uint32_t account = static_cast<uint32_t>(GetCategoryLink(m_Parameters.GetUInt(param::kAccountPayments)));
    // Appends one scheduled payment for the person under the payments account; only received ones
    // get method 'A'.
    auto scheduled = [&](char kind, DATE date, double amount) {
        auto payment = std::make_unique<CSchedulePayment>();
        payment->m_cKind = kind;
        payment->m_cMethod = kind == 'R' ? 'A' : 0;
        payment->m_nPayer = static_cast<uint32_t>(person);
        payment->m_sDescription = header.sText;
        payment->m_dAmount = amount;
        payment->m_dDate = date;
        payment->m_nCategory = account;
        purchase->m_Payments.push_back(std::move(payment));
    };
    // Received payments go in first, so GetBalance already counts them.
    for (const stImportPayment& p : payments) scheduled('R', p.dDate, p.dAmount);
    const double balance = purchase->GetBalance();
    // A remainder below half a cent makes no due line; any larger one becomes one undated 'U'
    // payment (shown as "Unscheduled").
    if (balance >= 0.005) scheduled('U', 0.0, balance);
    for (const stImportPurchase& entry : purchases) {
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = entry.sName;
        item->m_nType = static_cast<uint32_t>(entry.nCategory);
        item->m_cKind = entry.cKind;
        item->m_nTeacher = static_cast<uint32_t>(entry.nEmployee);
        // The count is the stated number. Otherwise, for a dated item, it is the days from the
        // contract date to the end date, and otherwise 0.
        item->m_nCount = entry.nCount > 0 ? static_cast<int32_t>(entry.nCount)
                         : entry.dEndDate != 0.0 ? GetDaysBetween(header.dDate, entry.dEndDate)
                                                 : 0;
        auto token = [&](char state, DATE date, int32_t employee) {
            auto t = std::make_unique<CScheduleToken>();
            t->m_cKind = entry.cKind;
            t->m_cState = state;
            t->m_dDate = date;
            t->m_nField8 = static_cast<uint32_t>(employee);
            item->m_Tokens.push_back(std::move(t));
        };
        // Uses attach to every item whose label equals theirs, as used tokens; a use matching no
        // label is dropped.
        for (const stImportUse& use : uses)
            if (use.sLabel == entry.sLabel) token('U', use.dDate, use.nEmployee);
        // Fills up to the count with unused tokens: a count of 10 with 3 uses adds 7. Uses beyond
        // the count stay, and dated items (count 0) get only their uses.
        if (entry.nCount > 0)
            while (item->m_Tokens.size() < entry.nCount) token('N', 0.0, -1);
        purchase->m_Items.push_back(std::move(item));
    }
    // The save's refusal text, when there is one, becomes the reason.
    if (AddImportedItem(TABLE_PURCHASE, purchase) == NO_CODE)
        return FailImport(start, m_sImportRefusal.empty() ? std::string("the contract could not be saved") : m_sImportRefusal);
    ++m_nImportContracts;
    return endLine;
}

// Fields: text, date, price, then an optional teacher and supervisor, each found or added as an
// employee by name.
stContractHeader CDatabase::ImportContractHeader(const std::string& line)
{
    stContractHeader header;
    // The caller knows the line's number; the reason waits for it.
    auto fail = [&](const std::string& reason) {
        // Keeps only the first reason, and none once a line failure is recorded.
        if (m_nImportErrorLine < 0 && m_sImportError.empty()) m_sImportError = reason;
        return header;
    };
    std::vector<std::string> f;
    // With no separator, the fields stay empty and the three-field check fails.
    if (!m_sFieldSeparator.empty()) CIifReader::SplitFields(line, Separator(m_sFieldSeparator), f);
    if (f.size() < 3) return fail("a contract header needs 3 fields");
    header.sText = f[0];
    if (!ReadContractDate(*this, f[1], header.dDate)) return fail(Format("\"%s\" is no date", f[1].c_str()));
    // A price that is no number reads as 0.
    header.dPrice = std::atof(f[2].c_str());
    if (f.size() > 3) header.nTeacher = FindOrAddPersonByName(f[3], 'E');
    if (f.size() > 4) header.nSupervisor = FindOrAddPersonByName(f[4], 'E');
    return header;
}

int CDatabase::ImportContractPurchaseList(int start, std::vector<stImportPurchase>& list)
{
    const int count = static_cast<int>(m_aImportLines.size());
    std::vector<std::string> f;
    for (int i = start + 1; i < count; ++i) {
        const std::string& line = m_aImportLines[static_cast<size_t>(i)];
        if (StartsWith(line, "CONTRACT_PURCHASELIST_END")) return i;
        CIifReader::SplitFields(line, Separator(m_sFieldSeparator), f);
        // The four-field check comes before the keyword test, so even a skipped line must have
        // four fields.
        if (f.size() < 4) return FailImport(i, "a purchase line needs 4 fields");
        const stItemKind* kind = nullptr;
        for (const stItemKind& k : kItemKinds)
            if (f[0] == k.keyword) kind = &k;
        if (kind == nullptr) continue;
        stImportPurchase entry;
        entry.sLabel = f[1];
        entry.sName = f[2];
        // A fixed category name is capitalized; OTHER_ITEM uses the item's own name.
        const std::string categoryName = kind->categoryName ? Capitalize(kind->categoryName) : f[2];
        entry.nCategory = FindCategory(kind->categoryType, categoryName);
        if (entry.nCategory < 0) {
            // A missing category is made; LOC_NONE leaves the entry at -1.
            const uint32_t made = MakeDefaultCategory(kind->categoryType, categoryName, kind->categoryParameter);
            entry.nCategory = made == LOC_NONE ? -1 : static_cast<int32_t>(made);
        }
        entry.cKind = kind->itemKind;
        // A '/' after the first character marks an end date and turns the item into kind 'T':
        // "12/31/2024" is an end date, "10" a count of 10.
        if (f[3].find('/', 1) != std::string::npos) {
            if (!ReadContractDate(*this, f[3], entry.dEndDate))
                return FailImport(i, Format("\"%s\" is no date", f[3].c_str()));
            entry.cKind = 'T';
        } else {
            // A negative or non-numeric count becomes 0.
            entry.nCount = static_cast<uint32_t>(std::max(0, std::atoi(f[3].c_str())));
        }
        entry.nEmployee = f.size() > 4 ? FindOrAddPersonByName(f[4], 'E') : -1;
        list.push_back(entry);
    }
    return FailImport(start, "CONTRACT_PURCHASELIST_END is missing");
}

// Each line holds a date and an amount; the list ends at CONTRACT_PAYMENTLIST_END.
int CDatabase::ImportContractPaymentList(int start, std::vector<stImportPayment>& list)
{
    const int count = static_cast<int>(m_aImportLines.size());
    std::vector<std::string> f;
    for (int i = start + 1; i < count; ++i) {
        const std::string& line = m_aImportLines[static_cast<size_t>(i)];
        if (StartsWith(line, "CONTRACT_PAYMENTLIST_END")) return i;
        CIifReader::SplitFields(line, Separator(m_sFieldSeparator), f);
        if (f.size() < 2) return FailImport(i, "a payment line needs 2 fields");
        stImportPayment entry;
        if (!ReadContractDate(*this, f[0], entry.dDate)) return FailImport(i, Format("\"%s\" is no date", f[0].c_str()));
        entry.dAmount = std::atof(f[1].c_str());
        list.push_back(entry);
    }
    return FailImport(start, "CONTRACT_PAYMENTLIST_END is missing");
}

// Each line holds a label (matched to a purchase line's second field), a date and an optional
// employee.
int CDatabase::ImportContractUsedItemList(int start, std::vector<stImportUse>& list)
{
    const int count = static_cast<int>(m_aImportLines.size());
    std::vector<std::string> f;
    for (int i = start + 1; i < count; ++i) {
        const std::string& line = m_aImportLines[static_cast<size_t>(i)];
        if (StartsWith(line, "CONTRACT_USEDITEMLIST_END")) return i;
        CIifReader::SplitFields(line, Separator(m_sFieldSeparator), f);
        if (f.size() < 2) return FailImport(i, "a used-item line needs 2 fields");
        stImportUse entry;
        entry.sLabel = f[0];
        if (!ReadContractDate(*this, f[1], entry.dDate)) return FailImport(i, Format("\"%s\" is no date", f[1].c_str()));
        // A missing employee field leaves -1, which becomes the token's employee.
        entry.nEmployee = f.size() > 2 ? FindOrAddPersonByName(f[2], 'E') : -1;
        list.push_back(entry);
    }
    return FailImport(start, "CONTRACT_USEDITEMLIST_END is missing");
}
