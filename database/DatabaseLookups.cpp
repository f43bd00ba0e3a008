// CDatabase: item lookups, new and copied items, categories, persons, small tallies, and the
// seams into the lock manager and the change notices.

#include "database/Database.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/Money.h"
#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "widgets/HelpTopicScope.h"

// ---------------------------------------------------------------------------------------------
// Lookups

std::vector<stIndex>* CDatabase::GetItemList(uint8_t table)
{
    // Gives the table's index vector, or null for a table that is not indexed; every lookup below
    // checks for that null before reading entries.
    return IsIndexedTable(table) ? &m_aIndex[table] : nullptr;
}

const std::vector<stIndex>* CDatabase::GetItemList(uint8_t table) const
{
    return IsIndexedTable(table) ? &m_aIndex[table] : nullptr;
}

// Finds an entry's position in the table's index, or -1 when the table is not indexed, is empty,
// the code is LOC_NONE or no entry has the code.
int CDatabase::FindItemIndex(uint8_t table, uint32_t code) const
{
    const std::vector<stIndex>* list = GetItemList(table);
    if (list == nullptr || list->empty() || code == LOC_NONE) return -1;
    const size_t n = list->size();
    // The code is a hint for where the entry stands: from there down, then on up.
    if (code < n) {
        // Starting at code + 1 and testing i-- > 0 visits code, code-1 … 0 with no unsigned wrap.
        // For example, with 5 entries and code 3, positions 3, 2, 1, 0 are checked, then 4.
        for (size_t i = code + 1; i-- > 0;)
            if ((*list)[i].nCode == code) return static_cast<int>(i);
        for (size_t i = code + 1; i < n; ++i)
            if ((*list)[i].nCode == code) return static_cast<int>(i);
        return -1;
    }
    // A code at or past the list's size cannot hint at a position, so the whole list is scanned
    // from the start.
    for (size_t i = 0; i < n; ++i)
        if ((*list)[i].nCode == code) return static_cast<int>(i);
    return -1;
}

void* CDatabase::GetItem(uint8_t table, uint32_t code) const
{
    int at = FindItemIndex(table, code);
    // The position comes from FindItemIndex on the same list, so it is in range whenever it is not
    // negative.
    return at < 0 ? nullptr : (*GetItemList(table))[at].pItem;
}

uint32_t CDatabase::GetItemCode(uint8_t table, int position) const
{
    const std::vector<stIndex>* list = GetItemList(table);
    // A negative position or one at or past the end gives LOC_NONE rather than reading out of
    // range.
    if (list == nullptr || position < 0 || static_cast<size_t>(position) >= list->size()) return LOC_NONE;
    return (*list)[position].nCode;
}

void* CDatabase::GetNewItemPointer(uint8_t table, const stDataToken* context)
{
    // Only categories and persons take a type from the request; every other table gets the bare
    // object NewLoadedItem makes. The caller owns the result and frees it with DeleteItemPointer.
    switch (table) {
    case TABLE_CATEGORY: {
        auto* c = new CCategory(context ? context->type : 0);
        // A new account names no accounts yet.
        if (c->m_cType == 'A') SetCategoryAccountParams(*c, 0, NO_CODE, NO_CODE, {});
        // The list's block filter is the new category's first parameter byte.
        if (context && context->index1 > 0 && context->index1 < 256) c->m_Params[0] = static_cast<uint8_t>(context->index1);
        TraceNewItem(table, c);
        return c;
    }
    case TABLE_PERSON: {
        char type = 0;
        if (context) {
            // The type comes from the request. 'e' gives the letter its record points to, and 'R'
            // gives the referring person's type. 'c' and the letters 'C' and 'E' give themselves,
            // and any other request gives 0.
            if (context->type == 'e' && context->record) type = *static_cast<const char*>(context->record);
            else if (context->type == 'R' && context->record) type = static_cast<const CPerson*>(context->record)->m_cType;
            else if (context->type == 'c') type = 'c';
            else if (context->type == 'C' || context->type == 'E') type = context->type;
        }
        auto* p = new CPerson(type);
        TraceNewItem(table, p);
        return p;
    }
    default: return NewLoadedItem(table);
    }
}

// Makes an empty object of the table's record class, or null for a table with none;
// DeleteLoadedItem deletes through the same classes.
void* CDatabase::NewLoadedItem(uint8_t table)
{
    switch (table) {
    case TABLE_CATEGORY: return new CCategory(0);
    case TABLE_PERSON: return new CPerson(0);
    case TABLE_PRICELIST: return new CPriceListItem();
    case TABLE_PACKAGE: return new CPackageRecord();
    case TABLE_PURCHASE: return new CPurchaseRecord();
    case TABLE_PAYMENT: return new CPaymentRecord();
    case TABLE_SCHEDULE: return new CScheduleRecord();
    default: return nullptr;
    }
}

void CDatabase::TraceNewItem(uint8_t table, const void* item)
{
    // Only categories and persons are traced, and DeleteItemPointer writes the matching free trace
    // for just those two tables, so allocations and frees pair up.
    if (table == TABLE_CATEGORY) WriteMemoryTraceAlloc(item, "pCategory in CDatabase::GetNewItemPointer");
    else if (table == TABLE_PERSON) WriteMemoryTraceAlloc(item, "pPerson in CDatabase::GetNewItemPointer");
}

void CDatabase::DeleteLoadedItem(uint8_t table, void* item)
{
    if (item == nullptr) return;
    // Each item is deleted through its concrete class so that class's destructor runs; a table not
    // listed deletes nothing.
    switch (table) {
    case TABLE_CATEGORY: delete static_cast<CCategory*>(item); break;
    case TABLE_PERSON: delete static_cast<CPerson*>(item); break;
    case TABLE_PRICELIST: delete static_cast<CPriceListItem*>(item); break;
    case TABLE_PACKAGE: delete static_cast<CPackageRecord*>(item); break;
    case TABLE_PURCHASE: delete static_cast<CPurchaseRecord*>(item); break;
    case TABLE_PAYMENT: delete static_cast<CPaymentRecord*>(item); break;
    case TABLE_SCHEDULE: delete static_cast<CScheduleRecord*>(item); break;
    default: break;
    }
}

void CDatabase::DeleteItemPointer(uint8_t table, void* item)
{
    if (item == nullptr) return;
    // The free trace is written before the delete, while the pointer still names the traced
    // object.
    if (table == TABLE_CATEGORY || table == TABLE_PERSON) WriteMemoryTraceFree(item);
    DeleteLoadedItem(table, item);
}

void CDatabase::CopyItem(uint8_t table, const void* source, void* target, int isNew)
{
    if (source == nullptr || target == nullptr || !IsIndexedTable(table)) return;
    // VisitTableItem hands the lambda the target as its table's concrete class, so CopyFrom and
    // the fields below resolve per table.
    VisitTableItem(table, target, [&](auto& t) {
        using T = std::remove_reference_t<decltype(t)>;
        t.CopyFrom(*static_cast<const T*>(source));
        // A new copy gets a fresh key and a sequence equal to the current count, placing it after
        // every indexed item. With 12 persons indexed, its sequence is 12.
        if (isNew == 1) {
            t.m_nCode = GetNextKey(table);
            t.m_nSequence = static_cast<int32_t>(m_aIndex[table].size());
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Categories

char CDatabase::GetCategoryType(uint32_t code) const
{
    const CCategory* c = static_cast<const CCategory*>(GetItem(TABLE_CATEGORY, code));
    // An unknown code gives 0, which matches no category type letter.
    return c ? c->m_cType : 0;
}

uint32_t CDatabase::CheckCategoryCode(uint32_t code) const
{
    // Gives the code back only while a category holds it, so a stale reference becomes LOC_NONE.
    return GetItem(TABLE_CATEGORY, code) ? code : LOC_NONE;
}

std::string CDatabase::GetCategoryName(uint32_t code) const
{
    // This is the same code PrepareCategoryTotals appends as a row, so that row gets a name
    // without any category record.
    if (code == 0xFFFFFFFE) return "Other";
    const CCategory* c = static_cast<const CCategory*>(GetItem(TABLE_CATEGORY, code));
    return c ? c->m_sName : std::string();
}

bool CDatabase::LookupCategoryName(uint32_t code, std::string& name) const
{
    const CCategory* c = static_cast<const CCategory*>(GetItem(TABLE_CATEGORY, code));
    // Unlike GetCategoryName, a missing category leaves name untouched and reports false, so the
    // caller can tell "no category" from an empty name.
    if (c == nullptr) return false;
    name = c->m_sName;
    return true;
}

std::string CDatabase::GetCategoryTypeName(const CCategory* category) const
{
    // A null category and an unknown letter get distinct texts, so the two cases can be told apart
    // on screen.
    if (category == nullptr) return "No category type";
    switch (category->m_cType) {
    case 'B': return "Basic dance item";
    case 'P': return "Program";
    case 'I': return "Interview source";
    case 'T': return "Tax category";
    case 'A': return "Account category";
    case 'M': return "Mail list category";
    case 'R': return "Ballroom";
    case 'C': return "Contract type";
    case 'D': return "Department";
    case 'm': return "Merchandise";
    case '$': return "Discount";
    case 'q': return "Credit";
    default: return "Unrecognized category";
    }
}

void CDatabase::CollectCategoriesByType(char letter, std::vector<CCategory*>& list) const
{
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        CCategory* c = static_cast<CCategory*>(e.pItem);
        // Letter 0 takes every category. The list is appended to in index order, not cleared.
        if (letter == 0 || c->m_cType == letter) list.push_back(c);
    }
}

void CDatabase::FillCategoryComboBox(ui::ComboBox* combo, char letter, uint32_t selected, int withNone,
                                     int param0, uint32_t excluded)
{
    if (combo == nullptr) return;
    // Discounts are not categories: the combo gets two fixed lines with item data 0 and 1. Amount
    // is selected only when selected is 1; otherwise percent stays selected.
    if (letter == '$') {
        combo->ResetContent();
        int at = combo->AddString("Discount percent");
        combo->SetItemData(at, 0);
        combo->SetCurSel(at);
        at = combo->AddString("Discount amount");
        combo->SetItemData(at, 1);
        if (selected == 1) combo->SetCurSel(at);
        return;
    }
    std::vector<CCategory*> categories;
    CollectCategoriesByType(letter, categories);
    int select = -1;
    // The combo is emptied only here, so without the <None> line new entries are added to what it
    // already holds.
    if (withNone == 1) {
        combo->ResetContent();
        int at = combo->AddString("<None>");
        combo->SetItemData(at, -1);
        if (selected == LOC_NONE) select = at;
    }
    for (const CCategory* c : categories) {
        if (excluded != LOC_NONE && c->m_nCode == excluded) continue;
        // A param0 from 1 to 127 keeps only categories whose first parameter byte equals it, the
        // byte GetNewItemPointer fills from the list's block filter; other values filter nothing.
        if (param0 >= 1 && param0 <= 127 && c->m_Params[0] != param0) continue;
        int at = combo->AddString(c->m_sName);
        combo->SetItemData(at, static_cast<intptr_t>(c->m_nCode));
    }
    // By item data once all are in: a sorted combo moves lines as later ones arrive.
    for (int i = 0; i < combo->GetCount(); ++i)
        if (static_cast<uint32_t>(combo->GetItemData(i)) == selected) select = i;
    // When several lines carry the selected value, the last one scanned wins; with no match, the
    // current selection is left alone.
    if (select >= 0) combo->SetCurSel(select);
}

// ---------------------------------------------------------------------------------------------
// Persons

void CDatabase::CollectPersonsByType(char letter, std::vector<CPerson*>& list, int withInactive) const
{
    for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
        CPerson* p = static_cast<CPerson*>(e.pItem);
        // The type must match exactly. Unless withInactive is 1, only persons with status 'A' are
        // taken. Results are appended, not cleared.
        if (p->m_cType == letter && (withInactive == 1 || p->m_cStatus == 'A')) list.push_back(p);
    }
}

bool CDatabase::IsEmployeeLinked(uint32_t value) const
{
    for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
        const CPerson* p = static_cast<const CPerson*>(e.pItem);
        // True when any active employee's m_nCode28 equals the value; other person types are never
        // matched.
        if (p->m_cType == 'E' && p->m_cStatus == 'A' && p->m_nCode28 == value) return true;
    }
    return false;
}

uint32_t CDatabase::GetPersonTeacher(uint32_t code) const
{
    // These per-person getters give LOC_NONE, or 0 for the character field, when no person has the
    // code.
    const CPerson* p = static_cast<const CPerson*>(GetItem(TABLE_PERSON, code));
    return p ? p->m_nTeacher : LOC_NONE;
}

uint32_t CDatabase::GetPersonField28(uint32_t code) const
{
    const CPerson* p = static_cast<const CPerson*>(GetItem(TABLE_PERSON, code));
    return p ? p->m_nCode28 : LOC_NONE;
}

uint32_t CDatabase::GetPersonField29(uint32_t code) const
{
    const CPerson* p = static_cast<const CPerson*>(GetItem(TABLE_PERSON, code));
    return p ? p->m_nCode29 : LOC_NONE;
}

char CDatabase::GetPersonField5(uint32_t code) const
{
    const CPerson* p = static_cast<const CPerson*>(GetItem(TABLE_PERSON, code));
    return p ? p->m_cSex : 0;
}

int32_t CDatabase::SelectPerson(char letter, char second, int withNone, int withNew)
{
    // An empty person table shows a message and gives -1 without opening the list.
    if (m_aIndex[TABLE_PERSON].empty()) {
        GetResponse("No persons specified", MB_OK);
        return -1;
    }
    const char* title = letter == 'C' ? "Select student" : letter == 'E' ? "Select teacher" : "Select person";
    std::vector<std::pair<uint32_t, std::string>> items;
    // The two fixed choices come first, ahead of every person, so their codes never mix with
    // sorted names.
    if (withNone == 1) items.emplace_back(0xFFFFFFFF, "<none>");
    if (withNew == 1) items.emplace_back(0xFFFFFFFE, "<New>");
    for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
        const CPerson* p = static_cast<const CPerson*>(e.pItem);
        // A letter or second of 0 or below filters nothing; otherwise type and m_cSex must match
        // exactly.
        if (letter > 0 && p->m_cType != letter) continue;
        if (second > 0 && p->m_cSex != second) continue;
        items.emplace_back(p->m_nCode, Format("%s, %s", p->m_sLastName.c_str(), p->m_sFirstName.c_str()));
    }
    // A membership number or person code typed into the find box picks its person, as at the kiosk.
    auto lookup = [this](const std::string& typed) -> int64_t {
        // -1 tells the list that nothing matched the typed text, so the message below is shown.
        const CPerson* p = FindPersonByTypedCode(typed);
        return p ? static_cast<int64_t>(p->m_nCode) : -1;
    };
    // The shared selection list opens the topic of choosing a person.
    constexpr uint32_t kSelectPersonHelpContext = 0x21001;
    // The scope lasts until the return, so the help topic holds for as long as the selection
    // dialog is open.
    CHelpTopicScope topic(kSelectPersonHelpContext);
    return Ui().SelectOneWithLookup(title, items, lookup,
                                    "No name, code or membership number matches \"%s\".");
}

// ---------------------------------------------------------------------------------------------
// Other items

int CDatabase::ReadMailList(CMailList& mailList, uint32_t code)
{
    // Gives 1 only when both the table read and the mail list's own read succeed; either failure
    // gives -1.
    if (ReadRecord(TABLE_MAILLIST, code) == 0) return -1;
    return mailList.ReadRecord(*this) > 0 ? 1 : -1;
}

bool CDatabase::IsSamePurchase(const CPurchaseRecord& a, const CPurchaseRecord& b) const
{
    if (a.m_nStatus != b.m_nStatus || a.m_nPerson != b.m_nPerson || a.m_dDate != b.m_dDate ||
        a.m_nSecondPerson != b.m_nSecondPerson || a.m_sDescription != b.m_sDescription)
        return false;
    // Purchases with other than exactly one item, each holding exactly one token, never count as
    // the same, even when identical.
    if (a.m_Items.size() != 1 || b.m_Items.size() != 1) return false;
    const CPurchaseItem& ia = *a.m_Items[0];
    const CPurchaseItem& ib = *b.m_Items[0];
    if (ia.m_nPriceListCode != ib.m_nPriceListCode) return false;
    if (ia.m_Tokens.size() != 1 || ib.m_Tokens.size() != 1) return false;
    const CScheduleToken& ta = *ia.m_Tokens[0];
    const CScheduleToken& tb = *ib.m_Tokens[0];
    return ta.m_cKind == tb.m_cKind && ta.m_dDate == tb.m_dDate && ta.m_nLessonValue == tb.m_nLessonValue &&
           ta.m_nSplitCount == tb.m_nSplitCount;
}

// ---------------------------------------------------------------------------------------------
// Tallies

void AddToCodeTotal(uint32_t code, uint32_t count, double amount, std::vector<stCodeTotal>& list)
{
    // Only rows already in the list are added to, with the amount summed through AddMoney; a code
    // not prepared beforehand changes nothing.
    for (stCodeTotal& t : list)
        if (t.nCode == code) {
            t.nCount += count;
            t.dAmount = AddMoney(t.dAmount, amount);
            return;
        }
}

void CountByLetter(uint32_t letter, std::vector<stLetterCount>& list)
{
    for (stLetterCount& c : list)
        if ((c.nLetter & 0xFF) == (letter & 0xFF)) {
            ++c.nCount;
            return;
        }
    list.push_back({letter & 0xFF, 1});
}

void CDatabase::PrepareCategoryTotals(int mode, std::vector<stCodeTotal>& list) const
{
    // Cleared first. Modes 1 and 2 take basic and merchandise categories plus two reserved rows,
    // mode 4 takes tax categories plus one reserved row, and mode 5 takes merchandise only; any
    // other mode leaves the list empty.
    list.clear();
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        bool take = ((mode == 1 || mode == 2) && (c->m_cType == 'B' || c->m_cType == 'm')) ||
                    (mode == 4 && c->m_cType == 'T') || (mode == 5 && c->m_cType == 'm');
        if (take) list.push_back({c->m_nCode, 0, 0.0});
    }
    if (mode == 1 || mode == 2) {
        list.push_back({0xFFFFFFFD, 0, 0.0});
        list.push_back({0xFFFFFFFE, 0, 0.0});
    } else if (mode == 4) {
        list.push_back({0xFFFFFFFE, 0, 0.0});
    }
}

void CDatabase::PrepareBasicItemTotals(std::vector<stCodeTotal>& list) const
{
    // Unlike PrepareCategoryTotals, this appends to whatever the list holds.
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType == 'B') list.push_back({c->m_nCode, 0, 0.0});
    }
}

// ---------------------------------------------------------------------------------------------
// The lock manager and the notices, as the tables use them.

// LockDatabaseFor, UnlockDatabaseAfter: DatabaseRoad.cpp (the nesting database lock).

bool CDatabase::IsAnyRecordLockedInTableByOther(uint8_t table)
{
    // A closed database reports no locks instead of asking the lock manager.
    if (!IsOpen()) return false;
    uint32_t loc = LOC_NONE;
    // Only a result of exactly 1 counts as locked; any other result reads as free.
    return IsAnyRecordLockedInTable(2, table, loc) == 1;
}

void CDatabase::NotifyDataModified(uint8_t table, uint32_t key, uint32_t loc)
{
    // Every save and delete of this copy passes here with the index as it now is.
    NoteGroupedChange(table, key);
    // The groupings are updated before the notices go out, so whatever the notices reach finds
    // FindPurchasesOf and FindPaymentsOf already current.
    SendDataModifiedNotices(table, key, loc);
}

CRecordsByPerson* CDatabase::GetPersonGrouping(uint8_t table) const
{
    // Only purchases and payments are grouped by person; other tables give null and
    // NoteGroupedChange skips them.
    if (table == TABLE_PURCHASE) return &m_PurchasesByPerson;
    if (table == TABLE_PAYMENT) return &m_PaymentsByPerson;
    return nullptr;
}

void CDatabase::NoteGroupedChange(uint8_t table, uint32_t code)
{
    CRecordsByPerson* grouping = GetPersonGrouping(table);
    if (grouping == nullptr) return;
    const int at = FindItemIndex(table, code);
    // A code missing from the index means the item is gone and is forgotten; otherwise its current
    // position is noted.
    if (at < 0) grouping->Forget(code);
    else grouping->Note(m_aIndex[table], static_cast<size_t>(at));
}

size_t CDatabase::PurchasePersons(const void* item, CRecordsByPerson::stPersons& persons)
{
    const auto* purchase = static_cast<const CPurchaseRecord*>(item);
    // A purchase is grouped under its person, its second person and its payer, and the count is
    // however many slots stPersons holds.
    persons = {purchase->m_nPerson, purchase->m_nSecondPerson, purchase->m_nPayer};
    return persons.size();
}

size_t CDatabase::PaymentPersons(const void* item, CRecordsByPerson::stPersons& persons)
{
    // A payment fills only the first slot and reports one person.
    persons[0] = static_cast<const CPaymentRecord*>(item)->m_nPerson;
    return 1;
}

std::vector<size_t> CDatabase::FindPurchasesOf(uint32_t person) const
{
    // The result holds positions in the purchase index, valid only until that index changes.
    return m_PurchasesByPerson.Find(m_aIndex[TABLE_PURCHASE], person);
}

std::vector<size_t> CDatabase::FindPaymentsOf(uint32_t person) const
{
    return m_PaymentsByPerson.Find(m_aIndex[TABLE_PAYMENT], person);
}

std::vector<CPurchaseRecord*> CDatabase::GetActivePurchasesOf(uint32_t person) const
{
    std::vector<CPurchaseRecord*> purchases;
    for (size_t at : FindPurchasesOf(person)) {
        auto* purchase = static_cast<CPurchaseRecord*>(m_aIndex[TABLE_PURCHASE][at].pItem);
        // Only purchases with STATUS_ACTIVE are kept, as pointers to the indexed objects, not
        // copies.
        if (purchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE) purchases.push_back(purchase);
    }
    return purchases;
}

CPerson* CDatabase::GetPersonAsShown(uint32_t code)
{
    if (code == NO_CODE) return nullptr;
    // Open sheets' persons are searched newest first and null slots are skipped, so the version a
    // sheet is editing wins over the stored one.
    for (auto at = m_aSheetPersons.rbegin(); at != m_aSheetPersons.rend(); ++at)
        if (*at != nullptr && (*at)->m_nCode == code) return *at;
    return static_cast<CPerson*>(GetItem(TABLE_PERSON, code));
}
