/*
 * Gives IDatabaseUi its fallback answers and keeps the process-wide interface that databases use
 * when they have none of their own. Every question defaults to Cancel, and every notice defaults
 * to doing nothing. The exceptions are SelectOne, which runs the program's pick-one dialog, and
 * ShowReport, which shows a message box. SelectOneWithLookup lends its lookup to SelectOne through
 * two member pointers for the length of one call. SetDefaultDatabaseUi and GetDefaultDatabaseUi
 * choose between an installed interface and the built-in defaults object.
 */
#include "database/DatabaseUi.h"

#include "common/QuestionBox.h"
#include "database/UserRegData.h"
#include "widgets/ControlHelpers.h"
#include "widgets/DialogSelectOne.h"

namespace {

// The object whose default answers apply whenever no interface has been installed.
IDatabaseUi g_defaults;
// Not owned: whoever installs an interface must keep it alive while databases may use it; null
// means the defaults above.
IDatabaseUi* g_default = nullptr;

}  // namespace

bool IDatabaseUi::AskPassword(const std::string&, std::string&) { return false; }
bool IDatabaseUi::SwitchUser(CDatabase&) { return false; }
void IDatabaseUi::EditUserList(CDatabase&) {}
bool IDatabaseUi::EditUserEntry(CDatabase&, stUserRegData&, int) { return false; }

int32_t IDatabaseUi::SelectOne(const std::string& title,
                               const std::vector<std::pair<uint32_t, std::string>>& items)
{
    // The find box is given the lookup only while SelectOneWithLookup has set both pointers; they
    // are always set and cleared together.
    CDialogSelectOne dialog(title, -1);
    for (const auto& [data, text] : items) dialog.AddItem(data, text);
    if (m_pLookup) dialog.SetLookup(*m_pLookup, *m_pNotFound);
    // Any close other than OK, Escape included, returns -1.
    if (dialog.DoModal() != IDOK) return -1;
    return dialog.GetSelectedData();
}

int32_t IDatabaseUi::SelectOneWithLookup(const std::string& title,
                                         const std::vector<std::pair<uint32_t, std::string>>& items,
                                         const std::function<int64_t(const std::string&)>& lookup,
                                         const std::string& notFound)
{
    // The previous pointers are kept and put back rather than cleared, so a SelectOneWithLookup
    // run inside another one returns the outer lookup to the outer dialog.
    const auto* lookupBefore = m_pLookup;
    const auto* notFoundBefore = m_pNotFound;
    // These point at the caller's arguments, which live only until this call returns; that is why
    // they must be restored before returning.
    m_pLookup = &lookup;
    m_pNotFound = &notFound;
    // This is a virtual call, so an override of SelectOne receives only the title and items and
    // never sees the lookup.
    const int32_t chosen = SelectOne(title, items);
    m_pLookup = lookupBefore;
    m_pNotFound = notFoundBefore;
    return chosen;
}

// 2 is the Cancel answer of the editing dialogs; the other int-returning stubs below answer the
// same way.
int IDatabaseUi::EditItemDialog(CDatabase&, uint8_t, void*, int, const stDataToken*) { return 2; }
int32_t IDatabaseUi::AddOrSelectPerson(CDatabase&, std::string&, std::string&) { return -1; }
int IDatabaseUi::EditScheduledPayment(CDatabase&, stPaymentEditRequest&) { return 2; }
bool IDatabaseUi::RunShoppingCart(CDatabase&, stShoppingCart&) { return false; }
bool IDatabaseUi::AskDate(CDatabase&, DATE&) { return false; }
void IDatabaseUi::ShowCategoryList(CDatabase&, char, char) {}
void IDatabaseUi::ShowPackageList(CDatabase&) {}
void IDatabaseUi::ShowDefaultAccounts(CDatabase&) {}
int IDatabaseUi::EditConfiguration(CDatabase&) { return 2; }
int IDatabaseUi::EditFormat(CDatabase&, stFormatRecord&, const std::string&, int, int) { return 2; }
int IDatabaseUi::EditPageLayout(CDatabase&, stPageLayout&, const std::string&) { return 2; }
int IDatabaseUi::EditStudioData(CDatabase&, stStudioStrings&) { return 2; }
int IDatabaseUi::EditTokenStatus(CDatabase&, CScheduleToken&, const std::string&, const stDataToken*) { return 2; }
void IDatabaseUi::RunSignIn(CDatabase&, CPerson&) {}
int IDatabaseUi::RunSelfCheckIn(CDatabase&, CPerson&, std::string&) { return 0; }
void IDatabaseUi::ShowAutoCheckIn(CDatabase&) {}
void IDatabaseUi::ShowBalanceSheet(CDatabase&, uint32_t) {}
bool IDatabaseUi::GetPurgeDates(CDatabase&, DATE&, DATE&) { return false; }
void IDatabaseUi::BackupDatabase(CDatabase&) {}

void IDatabaseUi::ShowReport(const std::string& title, const std::vector<std::string>& lines)
{
    std::string text;
    // Each line, the last included, ends with a CRLF pair, so {"a","b"} becomes "a\r\nb\r\n"; an
    // empty list shows an empty text.
    for (const std::string& line : lines) text += line + "\r\n";
    ShowMyMessageBox(title, text, 0, 0);
}

void IDatabaseUi::ShowUsers(uint32_t, bool) {}
void IDatabaseUi::TableRefreshed(uint8_t) {}
void IDatabaseUi::ChangedSinceBackup(CDatabase&) {}
// One generation is the least the header allows.
int IDatabaseUi::GetBackupGenerations() { return 1; }

void SetDefaultDatabaseUi(IDatabaseUi* ui) { g_default = ui; }
// Passing null to SetDefaultDatabaseUi returns every later caller to the built-in defaults.
IDatabaseUi& GetDefaultDatabaseUi() { return g_default ? *g_default : g_defaults; }
