// CReports: contracts, invoices and receipts filled from the studio's rich-text templates into
// "PRNTFILE.rtf", and the choice of the payments an invoice lists.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "common/DataPaths.h"
#include "common/DateTime.h"
#include "common/ListHelpers.h"
#include "common/Money.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogReceivedPayment.h"
#include "dialogs/PagePurchaseEdit.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "records/PurchaseMoney.h"
#include "reports/Reports.h"
#include "reports/ReportsRTF.h"
#include "widgets/ExternalPrograms.h"

namespace {

// The filled document, in the current folder beside the templates.
constexpr const char* kDocumentFile = "PRNTFILE.rtf";

// Replaces every occurrence of the placeholder with the (escaped) text `make` gives; the extra
// lines `more` gives follow the first occurrence, each as a paragraph of its own, so that what
// the template writes after the placeholder (its own paragraph break) comes after them. A line
// without the placeholder costs nothing.
void Fill(std::string& line, const char* placeholder, const std::function<std::string()>& make,
          const std::function<void(std::vector<std::string>&)>& more = nullptr)
{
    // An empty line is never searched; make() runs only when the placeholder is there.
    const size_t at = line.empty() ? std::string::npos : line.find(placeholder);
    if (at == std::string::npos) return;
    const std::string text = EscapeRtfText(make());
    std::string first = text;
    if (more) {
        std::vector<std::string> lines;
        more(lines);
        // When make gives "A B" and more gives "L1" and "L2", the first occurrence becomes "A
        // B\par L1\par L2".
        for (const std::string& extra : lines) first += "\\par " + EscapeRtfText(extra);
    }
    // The tail is cut off before the insertion, so the search for later occurrences never looks
    // inside the inserted text; a value that itself contains the placeholder is not replaced
    // again.
    const std::string tail = line.substr(at + std::strlen(placeholder));
    line = line.substr(0, at) + first;
    std::string rest = tail;
    // Later occurrences in the tail get only the plain text, without the extra lines.
    ReplaceInString(rest, placeholder, text, 1);
    line += rest;
}

// The address lines of a person that follow the name: street lines, city line, further lines.
void AddressLines(const CPerson& person, std::vector<std::string>& lines)
{
    // Empty street lines are left out; the city line is written only when a city is set, even if
    // the state or zip is empty.
    for (const std::string* text : {&person.m_sAddress1, &person.m_sAddress2})
        if (!text->empty()) lines.push_back(*text);
    if (!person.m_sCity.empty())
        lines.push_back(Format("%s, %s %s", person.m_sCity.c_str(), person.m_sState.c_str(), person.m_sZip.c_str()));
    // m_sText16 and m_sText17 follow as further lines when they are not empty.
    for (const std::string* text : {&person.m_sText16, &person.m_sText17})
        if (!text->empty()) lines.push_back(*text);
}

// The studio's address lines that follow its name, as Setup's studio data holds them.
void StudioAddressLines(const stStudioStrings& studio, std::vector<std::string>& lines)
{
    for (const std::string* text : {&studio.sAddress1, &studio.sAddress2})
        if (!text->empty()) lines.push_back(*text);
    if (!studio.sCity.empty())
        lines.push_back(Format("%s, %s %s", studio.sCity.c_str(), studio.sState.c_str(), studio.sZip.c_str()));
    // The phone number ends the studio's lines when it is set.
    if (!studio.sPhone.empty()) lines.push_back(studio.sPhone);
}

std::string TodayText()
{
    // The date is written as the month name, a two-digit day and a four-digit year.
    return FormatDateTime(GetNow(), "%B %d, %Y");
}

std::string NameOf(const CPerson& person)
{
    return Format("%s %s", person.m_sFirstName.c_str(), person.m_sLastName.c_str());
}

// The amount, due date and text of an invoice entry: a payment record ('P') or a scheduled
// payment of a purchase ('p').
struct stInvoiceEntry {
    char cState = 0;
    DATE dDate = 0.0;
    double dAmount = 0.0;
    std::string sText;
};

// Any other token type, and a scheduled-payment index outside the purchase's payment list, give
// the default entry: state 0, amount 0 and empty text.
stInvoiceEntry InvoiceEntry(const stDataToken& entry)
{
    stInvoiceEntry e;
    if (entry.type == 'P') {
        const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
        e = {payment.m_cReceived, payment.m_dDate, payment.m_dAmount, payment.m_sText};
    } else if (entry.type == 'p') {
        const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
        if (entry.index1 < 0 || static_cast<size_t>(entry.index1) >= purchase.m_Payments.size()) return e;
        const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
        e = {payment.m_cKind, payment.m_dDate, payment.m_dAmount, payment.m_sDescription};
    }
    // An unscheduled payment has no due date, whatever date its record reads back with.
    if (e.cState == 'U') e.dDate = 0.0;
    return e;
}

bool operator==(const stInvoiceEntry& a, const stInvoiceEntry& b)
{
    // Every field must match, with exact double equality, so any edit to the amount, date, state
    // or text makes two readings differ.
    return a.cState == b.cState && a.dDate == b.dDate && a.dAmount == b.dAmount && a.sText == b.sText;
}

// The chosen entries as they read now; an entry whose record is gone reads as none.
std::vector<stInvoiceEntry> ChosenEntries(const CDatabase& db, const std::vector<uint32_t>& chosen,
                                          const std::vector<stDataToken>& entries)
{
    // An index outside entries, or a retired record, reads as the default entry. A payment removed
    // since the snapshot therefore compares unequal to its earlier reading.
    std::vector<stInvoiceEntry> read;
    for (uint32_t at : chosen)
        read.push_back(at < entries.size() && !db.IsItemRetired(entries[at].record) ? InvoiceEntry(entries[at])
                                                                                     : stInvoiceEntry{});
    return read;
}

std::string DueText(const stInvoiceEntry& e)
{
    // Any state other than 'U' shows its date as month/day/year.
    return e.cState == 'U' ? std::string("Unscheduled") : FormatDateTime(e.dDate, "%m/%d/%Y");
}

}  // namespace

// Each Fill call costs nothing on a line without its placeholder, so one template line may hold
// any number of placeholders.
void CReports::ReplaceContractPlaceholders(std::string& line, const CPerson& person, const CPurchaseRecord& purchase)
{
    // What is still owed on the contract, not what it cost.
    Fill(line, "<BALANCE>", [&] {
        // The balance goes through ToCents and back, so the printed figure is the whole-cent
        // amount that CPurchaseMoney works with.
        return Format("$%.2f", static_cast<double>(CPurchaseMoney::ToCents(purchase.GetBalance())) / 100.0);
    });
    Fill(line, "<DATE>", TodayText);
    // Without a database, the studio name and its address lines are both left empty.
    Fill(line, "<STUDIO>", [&] { return m_pDB ? m_pDB->GetStudioStrings().sStudioName : std::string(); },
         [&](std::vector<std::string>& lines) {
             if (m_pDB) StudioAddressLines(m_pDB->GetStudioStrings(), lines);
         });
    Fill(line, "<ADDRESS>", [&] { return NameOf(person); },
         [&](std::vector<std::string>& lines) { AddressLines(person, lines); });
    Fill(line, "<CONTENTS>", [&] { return Format("%s, including:", purchase.m_sDescription.c_str()); },
         [&](std::vector<std::string>& lines) {
             // Each item of the purchase becomes a paragraph of its own, indented by a tab.
             for (const auto& item : purchase.m_Items) lines.push_back(Format("\t%s", item->m_sName.c_str()));
         });
}

void CReports::ReplaceInvoicePlaceholders(std::string& line, const CPerson& person, uint32_t number,
                                          const std::vector<uint32_t>& chosen, const std::vector<stDataToken>& entries,
                                          double total)
{
    // total is summed by FillInvoiceTemplate and is not recomputed for each line.
    Fill(line, "<BALANCE>", [&] { return Format("$%.2f", total); });
    Fill(line, "<NUMBER>", [&] { return Format("%u", number); });
    Fill(line, "<DATE>", TodayText);
    Fill(line, "<STUDIO>", [&] { return m_pDB ? m_pDB->GetStudioStrings().sStudioName : std::string(); },
         [&](std::vector<std::string>& lines) {
             if (m_pDB) StudioAddressLines(m_pDB->GetStudioStrings(), lines);
         });
    Fill(line, "<ADDRESS>", [&] { return NameOf(person); },
         [&](std::vector<std::string>& lines) { AddressLines(person, lines); });
    Fill(line, "<CONTENTS>", [] { return std::string("Invoice for payments, including:"); },
         [&](std::vector<std::string>& lines) {
             // The chosen indexes point into entries; an index out of range is skipped, just as it
             // is in the total.
             for (uint32_t at : chosen) {
                 if (at >= entries.size()) continue;
                 const stInvoiceEntry e = InvoiceEntry(entries[at]);
                 lines.push_back(Format("\t%s\t%s\t%s", DueText(e).c_str(), Format("%8.2f", e.dAmount).c_str(),
                                        e.sText.c_str()));
             }
         });
}

void CReports::ReplaceReceiptPlaceholders(std::string& line, const CPerson* person, const std::string& payer,
                                          uint32_t number, const std::vector<std::string>& texts,
                                          const std::vector<double>& amounts, double total)
{
    Fill(line, "<BALANCE>", [&] { return Format("%s\t%s", "Total", FormatMoney(total, 0).c_str()); });
    Fill(line, "<NUMBER>", [&] { return Format("%i", static_cast<int>(number)); });
    Fill(line, "<DATE>", TodayText);
    Fill(line, "<STUDIO>", [&] { return m_pDB ? m_pDB->GetStudioStrings().sStudioName : std::string(); },
         [&](std::vector<std::string>& lines) {
             if (m_pDB) StudioAddressLines(m_pDB->GetStudioStrings(), lines);
         });
    // With no person record, the payer text stands in for the name and no address lines follow.
    Fill(line, "<ADDRESS>", [&] { return person ? NameOf(*person) : payer; },
         [&](std::vector<std::string>& lines) {
             if (person) AddressLines(*person, lines);
         });
    Fill(line, "<CONTENTS>", [] { return Format("%s\t%s", "Item", "Price"); },
         [&](std::vector<std::string>& lines) {
             // A text without a matching amount shows 0.00. Amounts beyond the last text are not
             // listed, but they still count in the total that FillReceiptTemplate sums.
             for (size_t i = 0; i < texts.size(); ++i)
                 lines.push_back(Format("%s\t%s", texts[i].c_str(),
                                        FormatMoney(i < amounts.size() ? amounts[i] : 0.0, 0).c_str()));
         });
}

// The list comes from the *.RTF pattern in the current folder; the file names are compared in
// upper case, so the letter case of the two excluded files does not matter.
std::vector<std::string> CReports::ListTemplateFiles()
{
    std::vector<std::string> names, dates, templates;
    ListFilesWithDates("*.RTF", names, dates, 0);
    // The files the program writes itself are no templates: the document (reading it while
    // writing it would lose it) and the rich-text report file.
    for (const std::string& name : names)
        if (UpperText(name) != UpperText(kDocumentFile) && UpperText(name) != UpperText(kReportRtfFileName))
            templates.push_back(name);
    return templates;
}

std::string CReports::ChooseTemplate(const std::string& title, const std::string& kind)
{
    const std::vector<std::string> templates = ListTemplateFiles();
    if (templates.empty()) {
        GetResponse("No template files found", MB_OK);
        return std::string();
    }
    // The template named for the document comes chosen; a lone template too.
    int preselected = templates.size() == 1 ? 0 : -1;
    for (size_t i = 0; i < templates.size() && preselected < 0; ++i)
        if (FindInString(templates[i], kind, 0) >= 0) preselected = static_cast<int>(i);
    CDialogMenu menu(m_pDB, title, 'S', 'N', preselected, 0, "");
    for (size_t i = 0; i < templates.size(); ++i) menu.AddItem(static_cast<uint32_t>(i), templates[i]);
    const int chosen = menu.DoModal();
    // A cancelled menu or any out-of-range result gives an empty string, which every caller treats
    // as "do nothing".
    if (chosen < 0 || chosen >= static_cast<int>(templates.size())) return std::string();
    return templates[static_cast<size_t>(chosen)];
}

namespace {

// The template's bytes; false after telling the user when it cannot be read or is no rich text
// (whose names would be pasted in as rich-text escapes).
bool ReadTemplate(const std::string& templateFile, std::string& bytes)
{
    // Reads the whole file in binary, appending to `bytes`, which callers pass in empty. A read
    // error found by ferror counts as a failure to open.
    std::FILE* in = OpenTextFile(templateFile, "rb");
    bool read = in != nullptr;
    if (in) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
        read = std::ferror(in) == 0;
        std::fclose(in);
    }
    if (!read) {
        GetResponse(Format("Can't open template file %s", templateFile.c_str()), MB_OK);
        return false;
    }
    // A UTF-8 byte-order mark and leading whitespace are skipped before the check. For example, a
    // mark, then CR LF, then "{\rtf1" passes with start at 5.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // When the file is all whitespace, start is clamped to the size, and the comparison of an
    // empty remainder with "{\rtf" fails, so the file is refused.
    start = std::min(bytes.find_first_not_of(" \t\r\n", start), bytes.size());
    if (bytes.compare(start, 5, "{\\rtf") != 0) {
        GetResponse(Format("%s is not a rich-text template.", templateFile.c_str()), MB_OK);
        return false;
    }
    return true;
}

}  // namespace

// Writes the template to the document file one line at a time, passing each line through `fill` on
// the way. The template is read first, so an unreadable one never touches the document.
bool CReports::FillTemplate(const std::string& templateFile, const std::function<void(std::string&)>& fill)
{
    std::string bytes;
    if (!ReadTemplate(templateFile, bytes)) return false;
    std::FILE* out = OpenOutputFile(kDocumentFile);
    if (!out) return false;
    // Lines of any length, each ending CR LF as it is written; a last line without an end
    // keeps none.
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        // The line handed to `fill` keeps its line end, so extra paragraphs that Fill inserts land
        // before the CR LF.
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos) {
            // Both LF and CR LF templates come out with CR LF endings, because any CR before the
            // LF is dropped and CR LF is added back.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line += "\r\n";
        }
        fill(line);
        std::fwrite(line.data(), 1, line.size(), out);
        // A template that ends in LF stops when start reaches the size; one without a final LF
        // stops here after its last piece.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Write errors are checked once, after all the lines. The result of fclose is checked too,
    // because data still buffered can fail only when the file is closed.
    const bool written = std::ferror(out) == 0;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        GetResponse(Format("Error in writing file %s", kDocumentFile), MB_OK);
        return false;
    }
    return true;
}

bool CReports::FillContractTemplate(const std::string& templateFile, const CPerson& person,
                                    const CPurchaseRecord& purchase)
{
    return FillTemplate(templateFile,
                        [&](std::string& line) { ReplaceContractPlaceholders(line, person, purchase); });
}

bool CReports::FillInvoiceTemplate(const std::string& templateFile, const CPerson& person, uint32_t number,
                                   const std::vector<uint32_t>& chosen, const std::vector<stDataToken>& entries)
{
    // The total uses the same fresh reading of the entries, with out-of-range indexes skipped,
    // that the <CONTENTS> lines use.
    double total = 0.0;
    for (uint32_t at : chosen)
        if (at < entries.size()) total = AddMoney(total, InvoiceEntry(entries[at]).dAmount);
    return FillTemplate(templateFile, [&](std::string& line) {
        ReplaceInvoicePlaceholders(line, person, number, chosen, entries, total);
    });
}

bool CReports::FillReceiptTemplate(const std::string& templateFile, uint32_t person, const std::string& payer,
                                   uint32_t number, const std::vector<std::string>& texts,
                                   const std::vector<double>& amounts)
{
    // NO_CODE, or a code with no person record, leaves the record null, so the receipt is
    // addressed to the payer text.
    const CPerson* record = person != NO_CODE ? static_cast<const CPerson*>(m_pDB->GetItem(TABLE_PERSON, person)) : nullptr;
    double total = 0.0;
    // Every amount is summed, including any that have no matching text.
    for (double amount : amounts) total = AddMoney(total, amount);
    return FillTemplate(templateFile, [&](std::string& line) {
        ReplaceReceiptPlaceholders(line, record, payer, number, texts, amounts, total);
    });
}

void CReports::PrintContract(const CPerson& person, const CPurchaseRecord& purchase)
{
    const std::string file = ChooseTemplate("Select contract template file", "contract");
    if (file.empty()) return;
    if (FillContractTemplate(file, person, purchase)) OpenInWordProcessor(kDocumentFile);
}

// Steps run in this order: the person must exist, a template is chosen and checked, the chosen
// payments are snapshotted, and the data is refreshed and compared. Only then is a receipt number
// confirmed, the data compared again, and the invoice filled. A failure at any step prints
// nothing.
void CReports::PrintInvoice(uint32_t person, const std::vector<uint32_t>& chosen, const std::vector<stDataToken>& entries)
{
    if (!m_pDB) return;
    const CPerson* record = static_cast<const CPerson*>(m_pDB->GetItem(TABLE_PERSON, person));
    if (!record) return;
    const std::string file = ChooseTemplate("Select invoice template file", "invoice");
    if (file.empty()) return;
    // A template that cannot serve is told before a number is taken for it.
    std::string bytes;
    // The template is read here only to check it; FillTemplate reads it again to write the
    // document.
    if (!ReadTemplate(file, bytes)) return;
    // The payments as chosen; the refreshes before and while the number is taken may show that
    // another desk changed or removed one of them, and then nothing is printed.
    const std::vector<stInvoiceEntry> shown = ChosenEntries(*m_pDB, chosen, entries);
    auto stillAsShown = [&] {
        // The person check compares record pointers, so a replaced person record also counts as a
        // change.
        if (ChosenEntries(*m_pDB, chosen, entries) == shown && m_pDB->GetItem(TABLE_PERSON, person) == record)
            return true;
        GetResponse(CDatabase::kChangedElsewhere, MB_OK);
        return false;
    };
    // Read afresh even while a window holds the refresh back: the invoice is of what the file holds.
    if (!m_pDB->RefreshBeforeCommand() || !stillAsShown()) return;
    // The invoice takes the next invoice/receipt number, as a new payment's receipt does.
    const uint32_t offered = m_pDB->GetLastReceiptNumber() + 1;
    bool confirmed = false;
    const uint32_t number = m_pDB->ConfirmReceiptNumber(offered, offered, &confirmed);
    // A number that is not confirmed, or a change found while it was being taken, stops the
    // invoice.
    if (!confirmed || !stillAsShown()) return;
    if (FillInvoiceTemplate(file, *record, number, chosen, entries)) OpenInWordProcessor(kDocumentFile);
}

void CReports::PrintReceipt(uint32_t person, const std::string& payer, const std::vector<std::string>& texts,
                            const std::vector<double>& amounts, uint32_t number)
{
    if (!m_pDB) return;
    const std::string file = ChooseTemplate("Select receipt template file", "receipt");
    if (file.empty()) return;
    if (FillReceiptTemplate(file, person, payer, number, texts, amounts)) OpenInWordProcessor(kDocumentFile);
}

// Offers the person's due entries (state 'U' or 'S') in a multi-select menu. Each menu id is the
// entry's index in `entries`, and PrintInvoice and ChosenEntries resolve the chosen ids through
// that same vector.
void CReports::InvoiceReport(uint32_t person)
{
    if (!m_pDB) return;
    std::vector<stDataToken> entries;
    CDialogMenu menu(m_pDB, "Select one or more payments", 'M', 'N', -1, 0, "");
    {
        // The wait cursor lasts only while the entries are collected and the menu is built, not
        // while the menu is shown.
        host::WaitCursor wait;
        m_pDB->CollectPaymentDates(entries, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            const stDataToken& entry = entries[i];
            if (entry.type == 'P') {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                if (payment.m_cType != 'R' || payment.m_nPerson != person) continue;
            } else if (entry.type == 'p') {
                const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
                if (purchase.GetPayer() != person) continue;
            } else {
                continue;
            }
            const stInvoiceEntry e = InvoiceEntry(entry);
            if (e.cState != 'U' && e.cState != 'S') continue;
            menu.AddItem(static_cast<uint32_t>(i),
                         Format("%s %s %s", DueText(e).c_str(), Format("%8.2f", e.dAmount).c_str(), e.sText.c_str()));
        }
    }
    if (menu.m_aIds.empty()) {
        GetResponse("No payments due.", MB_OK);
        return;
    }
    std::vector<uint32_t> chosen;
    // `chosen` is handed to the menu as its result list and is read once DoModal returns.
    menu.m_pResult = &chosen;
    // A cancelled menu and an empty selection both show "None selected".
    if (menu.DoModal() != ui::IDOK || chosen.empty()) {
        GetResponse("None selected", MB_OK);
        return;
    }
    PrintInvoice(person, chosen, entries);
}

void CReports::InstallDocumentPrinters()
{
    // Each seam, when called, builds a temporary CReports over the database it is given and prints
    // through it.
    CDialogReceivedPayment::ReceiptPrinterSeam() = [](CDatabase& database, uint32_t person, const std::string& payer,
                                                      const std::vector<std::string>& texts,
                                                      const std::vector<double>& amounts, uint32_t number) {
        CReports(&database).PrintReceipt(person, payer, texts, amounts, number);
    };
    CDialogEditScheduledPayment::ReceiptPrinterSeam() = [](CDatabase& database, uint32_t payer, uint32_t number,
                                                           const std::vector<std::string>& texts,
                                                           const std::vector<double>& amounts) {
        // The scheduled-payment seam passes no payer text, so a payer without a person record gets
        // an empty name on the receipt.
        CReports(&database).PrintReceipt(payer, std::string(), texts, amounts, number);
    };
    CPagePurchaseEdit::ContractPrinterSeam() = [](CDatabase& database, const CPerson& person,
                                                  const CPurchaseRecord& purchase) {
        CReports(&database).PrintContract(person, purchase);
    };
}
