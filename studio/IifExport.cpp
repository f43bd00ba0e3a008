// The IIF exports: students or employees changed since a time, and the paid payments since a day
// as accounting transactions.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "platform/host/Format.h"
#include "studio/IifWriter.h"
#include "studio/PersonLookup.h"
#include "studio/RefreshHoldScope.h"
#include "widgets/ControlHelpers.h"
#include "widgets/WindowList.h"
#include "widgets/HelpTopicScope.h"

namespace {

// The start-date box of an export: its help is the export's topic.
bool AskExportStart(DATE& start, const std::string& caption)
{
    constexpr uint32_t kExportStartHelpContext = 0x21004;
    CHelpTopicScope topic(kExportStartHelpContext);
    return AskDateTime(start, caption);
}

constexpr int kLastTransactionType = 17;

constexpr size_t kTransactionFields = 11;

// The payment methods a transaction names, and one for any other letter.
constexpr std::array<char, 4> kPaymentMethods{'C', 'R', 'A', 0};

size_t PaymentMethodSlot(char method)
{
    switch (method) {
    case 'C': return 0;
    case 'R': return 1;
    case 'A': return 2;
    default: return 3;
    }
}

std::string_view PaymentMethodName(char method)
{
    constexpr std::array<std::string_view, 4> kNames{"Check", "Credit card", "Cash", ""};
    return kNames[PaymentMethodSlot(method)];
}

std::string_view YesNo(int flag) { return flag == 1 ? "Y" : "N"; }

// What an account gives each line of its transactions.
struct stExportAccount {
    bool bExported = false;  // a transaction type from 1 to kLastTransactionType
    bool bSplit = false;     // a distribution account: the file has the split header
    std::array<int, 5> flags{};
    std::string sTypeName, sAccount, sSplitAccount;
    // The ends of its lines: a transaction's by payment method, a split's.
    std::array<CIifWriter::CFieldRun, kPaymentMethods.size()> transactionTails;
    CIifWriter::CFieldRun splitTail;
    std::string sSplitEnd;  // the end of a split's line and the end line
};

// A payer's name in one name order for one of the two lists, and whether it stands there yet.
// The names' texts stand one after another in one string: the lines of a day read them in turn.
struct stExportName {
    uint32_t offset = 0;
    uint32_t size = 0;
    bool bVendor = false;
    uint32_t firstAt = 0;   // the gathering place of its first line in date order
    uint64_t firstKey = 0;  // and that line's date key
};

// Where a name is first used in the transactions' date order: the date key and gathering place
// of its earliest line (of one date, the one gathered first). The places sort as the lines do.
struct stExportFirstUse {
    uint64_t key = 0;
    uint32_t at = 0;
    uint32_t name = 0;  // in the export's payer names; kOwnName: the payment's own name at `at`
};

// A transaction to write, as gathered in the order the records stand in memory: what its lines
// need, but for the record's texts, which are read only when there are any.
struct stExportLine {
    const void* record = nullptr;  // a payment record, or a scheduled payment
    double amount = 0.0;
    uint32_t account = 0;          // in the export's accounts
    uint32_t name = 0;             // in the export's payer names; kOwnName: the payment's own name
    char method = 0;
    bool bPayment = false;
    bool bTexts = false;           // a document number or memo
    bool bVendor = false;          // a payment's own name: a vendor's
};

// A transaction's place: its date and where it stands. The transactions stay in the order they
// were gathered and only their places are put in date order: the sort moves and reads the keys
// one after another, and the transactions it would move need twice their memory.
struct stExportPlace {
    uint64_t key = 0;  // DateKey of its date
    uint32_t at = 0;
};

constexpr uint32_t kOwnName = 0xFFFFFFFF;
constexpr uint32_t kNoPlace = 0xFFFFFFFF;  // a name not yet used
constexpr uint64_t kKeySign = uint64_t{1} << 63;

// A number that orders as the dates do, so that the sort compares integers: -0 stands as 0, and a
// date that is no number (a damaged record) after all others.
uint64_t DateKey(DATE date)
{
    if (std::isnan(date)) return ~uint64_t{0};
    if (date == 0.0) date = 0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &date, sizeof bits);
    return (bits & kKeySign) != 0 ? ~bits : bits | kKeySign;
}

// The date of a key.
DATE KeyDate(uint64_t key)
{
    const uint64_t bits = (key & kKeySign) != 0 ? key & ~kKeySign : ~key;
    DATE date = 0.0;
    std::memcpy(&date, &bits, sizeof date);
    return date;
}

std::string FirstLetter(const std::string& text) { return text.substr(0, 1); }

// The line of the export's message that names the paid payments left out for want of an account
// set up for export.
std::string WithoutAccountText(int count)
{
    if (count == 1)
        return "1 paid payment since the starting date has no account set up for export: give its account "
               "category a transaction type and accounts (QuickBooks Import Parameters).";
    return Format("%i paid payments since the starting date have no account set up for export: give their account "
                  "category a transaction type and accounts (QuickBooks Import Parameters).",
                  count);
}

// The question before taking again the paid payments that went out in an earlier export.
std::string ExportedBeforeText(int count, DATE lastExport)
{
    const std::string when = FormatDateTime(lastExport, "%m/%d/%Y %I:%M%p");
    if (count == 1)
        return Format("1 paid payment since the starting date was already exported, the last time on %s.\n"
                      "Export it again? (No leaves it out.)",
                      when.c_str());
    return Format("%i paid payments since the starting date were already exported, the last time on %s.\n"
                  "Export them again? (No leaves them out.)",
                  count, when.c_str());
}

std::string NotesText(const CPerson& person)
{
    std::string text;
    for (const std::string& note : person.m_Notes) text += note + ";";
    return text;
}

}  // namespace

std::string CDatabase::GetTransactionTypeName(std::string& out, int index) const
{
    out = index >= 0 && static_cast<size_t>(index) < m_aTransactionTypes.size() ? m_aTransactionTypes[index]
                                                                                 : std::string();
    return out;
}

void CDatabase::ExportPersonsIIF(char type)
{
    if (!IsOpen()) return;
    std::string path, title;
    if (!BrowseForFile("IIF files", "*.iif", path, title, 0) || path.empty()) return;
    if (!CStudioFileDoor::MayWriteOutput(OutputRoad::IifPersons, path)) return;
    const uint32_t timeField = PersonExportTimeField(type);
    // The start proposed is the last export's moment: what other desks saved up to now is read
    // first. No date exports every person of the type.
    if (!RefreshBeforeCommand()) {
        if (!m_sSaveRefusal.empty()) GetResponse(m_sSaveRefusal, MB_OK);
        return;
    }
    DATE start = m_Parameters.GetDouble(timeField);
    if (!AskExportStart(start, "Specify starting date/time")) return;
    CRefreshHoldScope hold(this);
    CDialogWaitBox* box = ShowWaitBox("Exporting database", false, 0);
    CIifWriter writer;
    if (type == 'E')
        writer.AddLine({"!EMP", "NAME", "INIT", "ADDR1", "ADDR2", "ADDR3", "ADDR4", "ADDR5", "CITY", "STATE", "ZIP",
                        "SSNO", "PHONE1", "PHONE2", "FAXNUM", "EMAIL", "NOTEPAD", "FIRSTNAME", "MIDINIT",
                        "LASTNAME"});
    else
        writer.AddLine({"!CUST", "NAME", "BADDR1", "BADDR2", "BADDR3", "BADDR4", "BADDR5", "PHONE1", "PHONE2",
                        "FAXNUM", "EMAIL", "NOTEPAD", "FIRSTNAME", "MIDINIT", "LASTNAME"});
    // The persons are read and the export's moment stored under one hold of the database lock:
    // every change saved before is read here, and every one saved after is stamped no earlier
    // than this moment (the save road sees to it), whatever the clock of the desk that saves it.
    if (!LockForSave("exporting persons", 0, false)) {
        CloseWaitBox(box);
        return;
    }
    ReadVarRecord();
    const DATE before = m_Parameters.GetDouble(timeField);
    const DATE moment = std::max(GetNow(), before);
    int count = 0;
    for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
        const CPerson& p = *static_cast<const CPerson*>(e.pItem);
        if (p.m_cType != type || p.m_dStamp2Date < start) continue;
        const std::string name = Format("%s %s", p.m_sFirstName.c_str(), p.m_sLastName.c_str());
        if (type == 'E') {
            writer.AddLine({"EMP", name, FirstLetter(p.m_sFirstName) + FirstLetter(p.m_sLastName), name,
                            p.m_sAddress1, p.m_sAddress2, "", "", p.m_sCity, p.m_sState, p.m_sZip, p.m_sText9,
                            p.m_sPhone1, p.m_sPhone2, p.m_sFax, p.m_sEmail, NotesText(p), p.m_sFirstName, "",
                            p.m_sLastName});
        } else {
            const std::string cityLine = p.m_sCity.empty() ? std::string()
                                                           : Format("%s, %s %s", p.m_sCity.c_str(),
                                                                    p.m_sState.c_str(), p.m_sZip.c_str());
            writer.AddLine({"CUST", name, p.m_sAddress1, p.m_sAddress2, cityLine, "", "", p.m_sPhone1, p.m_sPhone2,
                            p.m_sFax, p.m_sEmail, NotesText(p), p.m_sFirstName, "", p.m_sLastName});
        }
        ++count;
    }
    const bool stored = MoveExportTimeForward(timeField, moment);
    ReleaseDatabaseLock();
    const int written = writer.WriteFile(path);
    CloseWaitBox(box);
    if (written == 0) {
        // Nothing went out: the next export starts where this one did.
        if (stored && !PutBackExportTime(timeField, moment, before))
            GetResponse(Format(kExportStartNotPutBack, FormatDateTime(before, "%m/%d/%Y %I:%M%p").c_str()), MB_OK);
        return;
    }
    if (!stored) GetResponse(kExportEndNotStored, MB_OK);
    if (count == 0) {
        GetResponse("No persons exported.", MB_OK);
        return;
    }
    if (GetResponse(Format("%i persons exported.\nWould you like to view IIF file?", count), MB_YESNO) == IDYES &&
        m_fnShowSpreadsheet)
        m_fnShowSpreadsheet(path);
}

void CDatabase::ExportTransactionsIIF()
{
    if (!IsOpen()) return;
    std::string path, title;
    if (!BrowseForFile("IIF files", "*.iif", path, title, 0) || path.empty()) return;
    if (!CStudioFileDoor::MayWriteOutput(OutputRoad::IifTransactions, path)) return;
    // Each export takes the paid payments dated from its start on that did not go out yet. What
    // went out is known per payment: the save road stamps a payment when it is recorded as paid,
    // always after the last export's moment, and every export stores its moment. A payment
    // stamped up to that moment was there to go out; one stamped after it, recorded after the
    // export or back-dated, goes out next, whatever its date.
    auto isPaid = [](const stDataToken& token) {
        if (token.type == 'P') {
            const auto* pay = static_cast<const CPaymentRecord*>(token.record);
            return pay->m_cType != 'c' && pay->m_cReceived == 'R';
        }
        const auto* purchase = static_cast<const CPurchaseRecord*>(token.record);
        const char kind = purchase->m_Payments[static_cast<size_t>(token.index1)]->m_cKind;
        return kind == 'R' || kind == 'F';
    };
    // What other desks saved up to now is read first.
    if (!RefreshBeforeCommand()) {
        if (!m_sSaveRefusal.empty()) GetResponse(m_sSaveRefusal, MB_OK);
        return;
    }
    // Whether a paid payment went out in an earlier export: stamped up to the last export's
    // moment, or, where a version that keeps only the day of the last payment exported exported
    // since, dated on or before that day (as that version takes it).
    DATE lastExport = 0.0, exportedUpTo = 0.0;
    auto readMarks = [&] {
        lastExport = m_Parameters.GetDouble(param::kTransactionExportMoment);
        const DATE lastDay = m_Parameters.GetDouble(param::kLastExportTime3);
        const bool olderExport = lastDay != m_Parameters.GetDouble(param::kTransactionExportLastDay);
        exportedUpTo = olderExport && lastDay != 0.0 ? std::floor(lastDay) + 1.0 : 0.0;
    };
    readMarks();
    auto wentOut = [&](const stDataToken& token) {
        return (lastExport != 0.0 && GetTakenTime(token) <= lastExport) || token.date < exportedUpTo;
    };
    // Proposed: the day of the earliest paid payment not gone out yet; with none, the day after
    // the last payment exported.
    DATE proposed = 0.0;
    ForEachPaymentDate(0, [&](const stDataToken& token) {
        if (isPaid(token) && !wentOut(token) && token.date > 0.0 && (proposed == 0.0 || token.date < proposed))
            proposed = token.date;
    });
    if (proposed != 0.0) proposed = std::floor(proposed);
    else if (m_Parameters.GetDouble(param::kLastExportTime3) != 0.0)
        proposed = std::floor(m_Parameters.GetDouble(param::kLastExportTime3)) + 1.0;
    // No date exports every transaction; a date starts at 00:00 of its day.
    DATE start = proposed;
    if (!AskExportStart(start, "Specify starting date")) return;
    if (start != 0.0) SetDateOnly(start);
    CRefreshHoldScope hold(this);

    // Accounts and payers repeat from line to line: each is looked up and named once, and the
    // last one asked for is kept at hand (a person's payments, a purchase's scheduled ones).
    std::vector<stExportAccount> accounts;
    std::unordered_map<uint32_t, uint32_t> accountByCode;
    uint32_t lastCategory = NO_CODE, lastAccount = 0;
    auto accountOf = [&](uint32_t code) -> uint32_t {
        if (code == lastCategory && !accounts.empty()) return lastAccount;
        auto known = accountByCode.find(code);
        if (known == accountByCode.end()) {
            stExportAccount account;
            if (const auto* category = static_cast<const CCategory*>(GetItem(TABLE_CATEGORY, code))) {
                uint8_t typeByte = 0;
                uint32_t transactionAccount = NO_CODE, distributionAccount = NO_CODE;
                GetCategoryAccountParams(*category, typeByte, transactionAccount, distributionAccount,
                                         account.flags);
                const int typeIndex = static_cast<int8_t>(typeByte);
                if (typeIndex > 0 && typeIndex <= kLastTransactionType) {
                    account.bExported = true;
                    GetTransactionTypeName(account.sTypeName, typeIndex);
                    account.sAccount = GetCategoryName(transactionAccount);
                    account.bSplit = distributionAccount != NO_CODE;
                    if (account.bSplit) account.sSplitAccount = GetCategoryName(distributionAccount);
                    for (size_t m = 0; m < kPaymentMethods.size(); ++m)
                        account.transactionTails[m] = CIifWriter::CFieldRun(
                            {YesNo(account.flags[2]), "Y", PaymentMethodName(kPaymentMethods[m])});
                    // Nine fields of eleven.
                    account.splitTail = CIifWriter::CFieldRun({YesNo(account.flags[3])}, 3);
                }
            }
            accounts.push_back(std::move(account));
            known = accountByCode.emplace(code, static_cast<uint32_t>(accounts.size() - 1)).first;
        }
        lastCategory = code;
        lastAccount = known->second;
        return lastAccount;
    };
    std::optional<CPersonLookup> persons;
    std::vector<stExportName> names;
    // The lines named by their own payments: the header lists their names with the payers'.
    std::vector<stExportFirstUse> firstUses;
    std::string nameText;
    std::unordered_map<uint64_t, uint32_t> nameByKey;
    uint64_t lastKey = ~uint64_t{0};
    uint32_t lastName = 0;
    auto payerOf = [&](uint32_t person, int order, bool vendor) -> uint32_t {
        const uint64_t key = static_cast<uint64_t>(person) << 2 | static_cast<uint64_t>(order) << 1 |
                             static_cast<uint64_t>(vendor);
        if (key == lastKey) return lastName;
        auto known = nameByKey.find(key);
        if (known == nameByKey.end()) {
            if (!persons) persons.emplace(m_aIndex[TABLE_PERSON]);
            const size_t offset = nameText.size();
            persons->AppendName(nameText, person, order);
            names.push_back(stExportName{static_cast<uint32_t>(offset),
                                         static_cast<uint32_t>(nameText.size() - offset), vendor, kNoPlace,
                                         ~uint64_t{0}});
            known = nameByKey.emplace(key, static_cast<uint32_t>(names.size() - 1)).first;
        }
        lastKey = key;
        lastName = known->second;
        return lastName;
    };

    auto accountCodeOf = [](const stDataToken& token) {
        if (token.type == 'P') return static_cast<const CPaymentRecord*>(token.record)->m_nField15;
        const auto* purchase = static_cast<const CPurchaseRecord*>(token.record);
        return purchase->m_Payments[static_cast<size_t>(token.index1)]->m_nCategory;
    };
    // A start before the one proposed reaches payments that went out before: they are taken
    // again only when the clerk says so. From the start proposed they are left out unasked.
    bool again = false;
    if (start < proposed) {
        int exportedBefore = 0;
        ForEachPaymentDate(0, [&](const stDataToken& token) {
            if (isPaid(token) && token.date >= start && wentOut(token) && accounts[accountOf(accountCodeOf(token))].bExported)
                ++exportedBefore;
        });
        if (exportedBefore > 0) {
            // Where only an older version exported, the day of its last payment says when.
            const DATE when =
                std::max(lastExport, exportedUpTo != 0.0 ? m_Parameters.GetDouble(param::kLastExportTime3) : 0.0);
            const int answer = GetResponse(ExportedBeforeText(exportedBefore, when), MB_YESNOCANCEL);
            if (answer == IDYES || answer == IDOK) again = true;
            else if (answer != IDNO) return;
        }
    }
    CDialogWaitBox* box = ShowWaitBox("Exporting transaction database", false, 0);

    // The paid payments from the start on whose account names a transaction type. What each line
    // needs is taken while the records are read in the order they stand in memory; only the
    // entries' positions are then put in date order.
    size_t candidates = m_aIndex[TABLE_PAYMENT].size();
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE])
        candidates += static_cast<const CPurchaseRecord*>(e.pItem)->m_Payments.size();
    std::vector<stExportLine> lines;
    std::vector<stExportPlace> order;
    lines.reserve(candidates);
    order.reserve(candidates);
    int withoutAccount = 0;  // paid payments left out for want of an account set up for export
    // The payments are read, and the export's moment stored, under one hold of the database
    // lock: every payment recorded before is read here, and every one recorded after is stamped
    // after this moment (the save road sees to it), whatever the clock of the desk that saves it.
    if (!LockForSave("exporting transactions", 0, false)) {
        CloseWaitBox(box);
        return;
    }
    ReadVarRecord();
    readMarks();
    const DATE lastDay = m_Parameters.GetDouble(param::kLastExportTime3);
    const DATE lastDayLeft = m_Parameters.GetDouble(param::kTransactionExportLastDay);
    auto inExport = [&](const stDataToken& token) { return token.date >= start && (again || !wentOut(token)); };
    DATE latest = lastDay;  // the date of the last payment exported
    DATE moment = std::max(GetNow(), lastExport);
    ForEachPaymentDate(0, [&](const stDataToken& token) {
        if (isPaid(token)) moment = std::max(moment, GetTakenTime(token));
        stExportLine line;
        uint32_t person = NO_CODE;
        bool refund = false;
        if (token.type == 'P') {
            const auto* pay = static_cast<const CPaymentRecord*>(token.record);
            if (!isPaid(token) || !inExport(token)) return;
            line.record = pay;
            line.bPayment = true;
            line.account = accountOf(accountCodeOf(token));
            line.amount = pay->m_dAmount;
            line.method = pay->m_cMethod;
            line.bTexts = !pay->m_sMethodText.empty() || !pay->m_sText.empty();
            line.bVendor = pay->m_cType == 'P';
            refund = pay->m_cType == 'q';
            person = pay->m_nPerson;
            if (person == NO_CODE) line.name = kOwnName;
        } else {
            const auto* purchase = static_cast<const CPurchaseRecord*>(token.record);
            const CSchedulePayment& sp = *purchase->m_Payments[static_cast<size_t>(token.index1)];
            if (!isPaid(token) || !inExport(token)) return;
            line.record = &sp;
            line.account = accountOf(accountCodeOf(token));
            line.amount = sp.m_dAmount;
            refund = sp.m_cKind == 'F';
            line.method = sp.m_cMethod;
            line.bTexts = !sp.m_sMethodText.empty() || !sp.m_sDescription.empty();
            // Named as the payer's code names it, also when there is none.
            person = purchase->GetPayer();
        }
        const stExportAccount& account = accounts[line.account];
        if (!account.bExported) {
            ++withoutAccount;
            return;
        }
        // A refund is money out of the bank: its transaction line is negative, whatever the
        // account of the purchase's entry says.
        if (refund && account.flags[0] != 1) line.amount = -line.amount;
        latest = std::max(latest, token.date);
        const uint64_t key = DateKey(token.date);
        const auto at = static_cast<uint32_t>(lines.size());
        if (line.name == kOwnName) {
            firstUses.push_back(stExportFirstUse{key, at, kOwnName});
        } else {
            line.name = payerOf(person, account.flags[4] == 1 ? 1 : 0, line.bVendor);
            // The places come in gathering order: of one date the first place seen stays.
            stExportName& payer = names[line.name];
            if (key < payer.firstKey || payer.firstAt == kNoPlace) {
                payer.firstKey = key;
                payer.firstAt = at;
            }
        }
        order.push_back(stExportPlace{key, at});
        lines.push_back(line);
    });
    auto nameOf = [&nameText](const stExportName& payer) {
        return std::string_view(nameText).substr(payer.offset, payer.size);
    };
    list_sort::StableRadixSort(order, [](const stExportPlace& place) { return place.key; });

    // The header names every customer and vendor in order of first use and says whether any line
    // splits: all are known before the first transaction is written. A name's first use is known
    // from the gathering; the sets keep a name from being listed twice (another payer's equal name).
    firstUses.reserve(firstUses.size() + names.size());
    for (size_t n = 0; n < names.size(); ++n)
        firstUses.push_back(stExportFirstUse{names[n].firstKey, names[n].firstAt, static_cast<uint32_t>(n)});
    std::sort(firstUses.begin(), firstUses.end(), [](const stExportFirstUse& a, const stExportFirstUse& b) {
        return a.key != b.key ? a.key < b.key : a.at < b.at;
    });
    std::vector<std::string_view> customers, vendors;
    std::unordered_set<std::string_view> customerSet, vendorSet;
    customerSet.reserve(names.size());
    for (const stExportFirstUse& first : firstUses) {
        std::string_view name;
        bool vendor = false;
        if (first.name == kOwnName) {
            const stExportLine& line = lines[first.at];
            name = static_cast<const CPaymentRecord*>(line.record)->m_sName;
            vendor = line.bVendor;
        } else {
            name = nameOf(names[first.name]);
            vendor = names[first.name].bVendor;
        }
        if ((vendor ? vendorSet : customerSet).insert(name).second) (vendor ? vendors : customers).push_back(name);
    }
    bool split = false;
    for (const stExportAccount& account : accounts) split = split || (account.bExported && account.bSplit);
    const int count = static_cast<int>(order.size());
    // Nothing going out leaves the marks as they were: the next export is proposed the same start.
    const bool stored = count > 0 && WriteTransactionExportMarks(moment, latest, latest, [](DATE) { return true; });
    ReleaseDatabaseLock();
    if (count == 0) {
        CloseWaitBox(box);
        if (withoutAccount > 0)
            GetResponse("No transactions exported.\n" + WithoutAccountText(withoutAccount), MB_OK);
        else
            GetResponse("No transactions exported.", MB_OK);
        return;
    }

    // The lines go to the file as they are formatted.
    // A file not written takes back the marks while they are this export's.
    auto putBack = [&] {
        const DATE before = lastExport;
        if (stored && !WriteTransactionExportMarks(before, lastDay, lastDayLeft, [moment](DATE now) { return now == moment; }))
            GetResponse(Format(kExportStartNotPutBack, FormatDateTime(before, "%m/%d/%Y %I:%M%p").c_str()), MB_OK);
    };
    CIifWriter writer;
    if (!writer.Begin(path)) {
        CloseWaitBox(box);
        putBack();
        return;
    }
    writer.AddLine({"!TRNS", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "PAID",
                    "PAYMETH"});
    if (split)
        writer.AddLine({"!SPL", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR"},
                       kTransactionFields);
    writer.AddLine({"!ENDTRNS"}, kTransactionFields);
    if (!customers.empty()) {
        writer.AddLine({"!CUST", "NAME"}, kTransactionFields);
        for (std::string_view customer : customers) writer.AddLine({"CUST", customer}, kTransactionFields);
    }
    if (!vendors.empty()) {
        writer.AddLine({"!VEND", "NAME"}, kTransactionFields);
        for (std::string_view v : vendors) writer.AddLine({"VEND", v}, kTransactionFields);
    }
    // The lines come in date order. A transaction goes out as text made once for runs of
    // transactions with its own fields in between:
    //   head NAME amount DOCNUM \t MEMO middle NAME split-amount DOCNUM \t MEMO split-end
    // The head (kind, type, date and account, and a tab) serves a run of one day and account; the
    // middle ends the transaction's line by its payment method and starts the split's line, or
    // is the end of it all without a split; the amounts come with the tabs around them.
    // A line without document number and memo takes its amount and middle as one text (rest), and
    // its split's amount and end as another: made again when any of their parts changes.
    std::string dateText, head, middle, amount, splitAmount, rest, splitRest;
    bool restMade = false;
    uint64_t headKey = 0;
    uint32_t headAccount = NO_CODE;
    size_t middleMethod = 0;
    // Runs of lines of one amount and account (a lesson's price) share the amounts' texts; the
    // amount is compared bit for bit, as -0 writes otherwise than 0.
    char amountText[kMoneyTextSize];
    uint64_t amountBits = 0;
    uint32_t amountAccount = NO_CODE;
    auto tabbed = [](std::string& out, std::string_view text) {
        out.assign(1, '\t');
        out += text;
        out += '\t';
    };
    const std::string endLine = CIifWriter::CFieldRun({"ENDTRNS"}, kTransactionFields).Text() + "\r\n";
    for (stExportAccount& account : accounts)
        if (!account.sSplitAccount.empty())
            account.sSplitEnd = "\t" + account.splitTail.Text() + "\r\n" + endLine;
    // The lines are read in date order, not where they stand: each is asked for a few ahead.
    constexpr size_t kLinesAhead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + kLinesAhead < order.size()) __builtin_prefetch(&lines[order[i + kLinesAhead].at]);
        const stExportPlace& place = order[i];
        const stExportLine& line = lines[place.at];
        const stExportAccount& account = accounts[line.account];
        std::string_view docNumber, memo, name;
        if (line.bPayment && (line.bTexts || line.name == kOwnName)) {
            const auto& pay = *static_cast<const CPaymentRecord*>(line.record);
            docNumber = pay.m_sMethodText;
            memo = pay.m_sText;
            name = pay.m_sName;
        } else if (line.bTexts) {
            const auto& sp = *static_cast<const CSchedulePayment*>(line.record);
            docNumber = sp.m_sMethodText;
            memo = sp.m_sDescription;
        }
        if (line.name != kOwnName) name = nameOf(names[line.name]);
        const size_t method = PaymentMethodSlot(line.method);
        const bool newHead = head.empty() || place.key != headKey || line.account != headAccount;
        if (newHead) {
            if (head.empty() || place.key != headKey) dateText = FormatDateTime(KeyDate(place.key), "%m/%d/%y");
            head = CIifWriter::CFieldRun({"TRNS", account.sTypeName, dateText, account.sAccount}).Text() + "\t";
            headKey = place.key;
            headAccount = line.account;
            restMade = false;
        }
        if (newHead || method != middleMethod) {
            middle = "\t" + account.transactionTails[method].Text() + "\r\n";
            if (account.sSplitAccount.empty())
                middle += endLine;
            else
                middle += CIifWriter::CFieldRun({"SPL", account.sTypeName, dateText, account.sSplitAccount}).Text() +
                          "\t";
            middleMethod = method;
            restMade = false;
        }
        uint64_t bits = 0;
        std::memcpy(&bits, &line.amount, sizeof bits);
        if (amount.empty() || bits != amountBits || line.account != amountAccount) {
            tabbed(amount, FormatMoney(amountText, line.amount, account.flags[0]));
            // A split line takes the amount off the other account: its transaction line negated,
            // so that the transaction's lines add up to zero whatever the account's settings.
            tabbed(splitAmount, FormatMoney(amountText, line.amount, account.flags[0] == 1 ? 0 : 1));
            amountBits = bits;
            amountAccount = line.account;
            restMade = false;
        }
        if (docNumber.empty() && memo.empty()) {
            if (!restMade) {
                rest.assign(amount).append("\t").append(middle);
                splitRest.assign(splitAmount).append("\t").append(account.sSplitEnd);
                restMade = true;
            }
            if (account.sSplitAccount.empty())
                writer.AddPieces({head, rest}, {name}, 2);
            else
                writer.AddPieces({head, rest, splitRest}, {name, name}, 3);
        } else if (account.sSplitAccount.empty())
            writer.AddPieces({head, amount, "\t", middle}, {name, docNumber, memo}, 2);
        else
            writer.AddPieces({head, amount, "\t", middle, splitAmount, "\t", account.sSplitEnd},
                             {name, docNumber, memo, name, docNumber, memo}, 3);
    }
    const int written = writer.Finish();
    CloseWaitBox(box);
    if (written == 0) {
        putBack();
        return;
    }
    if (!stored) GetResponse(kExportEndNotStored, MB_OK);
    // The paid payments left out are named beside the ones exported.
    const std::string question =
        withoutAccount > 0 ? Format("%i transactions exported.\n%s\nWould you like to view IIF file?", count,
                                    WithoutAccountText(withoutAccount).c_str())
                           : Format("%i transactions exported.\nWould you like to view IIF file?", count);
    if (GetResponse(question, MB_YESNO) == IDYES && m_fnShowSpreadsheet)
        m_fnShowSpreadsheet(path);
}
