/*
 * Each method of the database's dialog interface opens one modal dialog over DialogParent and
 * copies the caller's values into its members. It then runs the dialog and copies the results
 * back, mostly only on OK. EditItemDialog picks the editor from the table and from a kind letter
 * on the record or the context. Most methods answer 1 for OK and 2 otherwise, while some pass the
 * dialog's own result through. Instance holds the one object, and TableRefreshed passes refreshes
 * on to the open price list and to CRefreshFollow.
 */
#include "dialogs/DatabaseDialogs.h"
#include "dialogs/RefreshFollow.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "database/MoneyRequests.h"
#include "dialogs/DialogAddCategory.h"
#include "dialogs/DialogAddCategoryAccount.h"
#include "dialogs/DialogAddPerson.h"
#include "dialogs/DialogAddUser.h"
#include "dialogs/DialogAutoCheckIn.h"
#include "dialogs/DialogCategoryList.h"
#include "dialogs/DialogConfigure.h"
#include "dialogs/DialogDefaultAccounts.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogFormat.h"
#include "dialogs/DialogGetDate.h"
#include "dialogs/DialogGetPurgeDates.h"
#include "dialogs/DialogAddPerson.h"
#include "dialogs/DialogContact.h"
#include "dialogs/DialogNewCustomer.h"
#include "dialogs/DialogTeacherData.h"
#include "records/MoneyRules.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/DialogPackageEdit.h"
#include "dialogs/DialogPackageList.h"
#include "dialogs/DialogPageLayout.h"
#include "dialogs/DialogPassword.h"
#include "dialogs/DialogPasswordSwitchUser.h"
#include "dialogs/DialogPaymentEdit.h"
#include "dialogs/DialogPricelist.h"
#include "dialogs/DialogPricelistItem.h"
#include "dialogs/DialogPricelistStudioItem.h"
#include "dialogs/DialogReceivedPayment.h"
#include "dialogs/DialogRefund.h"
#include "dialogs/DialogScheduleEdit.h"
#include "dialogs/DialogScheduledPurchase.h"
#include "dialogs/DialogSelfCheckinSelect.h"
#include "dialogs/DialogSetStatus.h"
#include "dialogs/DialogSignIn.h"
#include "dialogs/DialogShoppingCart.h"
#include "dialogs/DialogStudioCredit.h"
#include "dialogs/DialogStudioData.h"
#include "dialogs/DialogUserList.h"
#include "dialogs/PropertySheetPurchase.h"

bool CDatabaseDialogs::AskPassword(const std::string& databaseTitle, std::string& password)
{
    CDialogPassword dialog(DialogParent());
    dialog.m_strUserName = databaseTitle;
    // On Cancel the caller's password is left as it was.
    if (dialog.DoModal() != IDOK) return false;
    password = dialog.m_strPassword;
    return true;
}

bool CDatabaseDialogs::SwitchUser(CDatabase& database)
{
    CDialogPasswordSwitchUser dialog(&database, DialogParent());
    // The modal result is ignored; only whether the dialog actually switched users counts.
    dialog.DoModal();
    return dialog.HasSwitched();
}

void CDatabaseDialogs::EditUserList(CDatabase& database)
{
    CDialogUserList dialog(&database, DialogParent());
    dialog.DoModal();
}

bool CDatabaseDialogs::EditUserEntry(CDatabase& database, stUserRegData& entry, int fixedLevel)
{
    CDialogAddUser dialog(&database, DialogParent());
    // The entry is handed over by pointer, so the dialog works on the caller's own record.
    dialog.m_pEntry = &entry;
    dialog.m_nFixedLevel = fixedLevel;
    return dialog.DoModal() == IDOK;
}

bool CDatabaseDialogs::GetPurgeDates(CDatabase& database, DATE& initialOnly, DATE& others)
{
    CDialogGetPurgeDates dialog(&database, DialogParent());
    // Both dates are written only on OK. `initialOnly` takes the dialog's no-activities date and
    // `others` its with-activities date.
    if (dialog.DoModal() != IDOK) return false;
    initialOnly = dialog.m_dNoActivities;
    others = dialog.m_dWithActivities;
    return true;
}

int CDatabaseDialogs::EditItemDialog(CDatabase& database, uint8_t table, void* item, int isNew,
                                     const stDataToken* context)
{
    switch (table) {
    case TABLE_CATEGORY: {
        CCategory* category = static_cast<CCategory*>(item);
        // Account categories ('A') get the dialog with the QuickBooks import parameters; every
        // other type gets the plain name dialog.
        if (category->m_cType == 'A') {
            CDialogAddCategoryAccount dialog(&database, DialogParent());
            dialog.m_pCategory = category;
            // The category dialogs' result is returned as it is, unlike the later tables that map
            // it to 1 or 2.
            return dialog.DoModal();
        }
        CDialogAddCategory dialog(&database, DialogParent());
        dialog.m_pCategory = category;
        return dialog.DoModal();
    }
    case TABLE_PACKAGE: {
        CDialogPackageEdit dialog(&database, DialogParent());
        dialog.m_pPackage = static_cast<CPackageRecord*>(item);
        return dialog.DoModal();
    }
    case TABLE_PAYMENT: {
        CPaymentRecord* payment = static_cast<CPaymentRecord*>(item);
        // The payment's type letter picks the editor: 'P' payment, 'R' received payment, 'q'
        // refund, 'c' studio credit. Any other letter answers 2.
        switch (payment->m_cType) {
        case 'P': {
            CDialogPaymentEdit dialog(&database, DialogParent());
            dialog.m_pPayment = payment;
            dialog.m_bNewRecord = isNew != 0;
            return dialog.DoModal();
        }
        case 'R': {
            CDialogReceivedPayment dialog(&database, DialogParent());
            dialog.m_pPayment = payment;
            dialog.m_bNewRecord = isNew != 0;
            return dialog.DoModal();
        }
        case 'q': {
            CDialogRefund dialog(&database, DialogParent());
            dialog.m_pPayment = payment;
            dialog.m_bNewRecord = isNew != 0;
            return dialog.DoModal();
        }
        case 'c': {
            // The credit dialog takes its payment through the constructor rather than a member.
            CDialogStudioCredit dialog(&database, payment, DialogParent());
            dialog.m_bNewRecord = isNew != 0;
            return dialog.DoModal();
        }
        default:
            return 2;
        }
    }
    case TABLE_PURCHASE: {
        // A lesson's status ('T') has its own dialog.
        if (context && context->type == 'T') return 2;
        CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(item);
        // The person as a sheet open on it shows it (a new person is not stored yet).
        CPerson* person = database.GetPersonAsShown(purchase->m_nPerson);
        CPropertySheetPurchase sheet("Purchase", DialogParent(), 0, &database, purchase, person);
        sheet.m_bNewRecord = isNew != 0;
        return sheet.DoModal() == IDOK ? 1 : 2;
    }
    case TABLE_PERSON: {
        // The editor the database chose: the short form ('c'), the employee dialog ('E'), one
        // contact record ('I', the record to edit) or the person sheet.
        CPerson* person = static_cast<CPerson*>(item);
        // With no context, the person sheet is the editor.
        const char kind = context ? context->type : 'P';
        if (kind == 'c') {
            CDialogNewCustomer dialog(&database, DialogParent());
            dialog.m_pPerson = person;
            return dialog.DoModal();
        }
        if (kind == 'E') {
            CDialogTeacherData dialog(&database, person, DialogParent());
            return dialog.DoModal() == IDOK ? 1 : 2;
        }
        if (kind == 'I') {
            CDialogContact dialog(&database, DialogParent());
            dialog.m_pInterview = static_cast<CInterview*>(context->record);
            return dialog.DoModal() == IDOK ? 1 : 2;
        }
        // isNew is passed on as 1 or 0 only, so any other nonzero value opens the sheet as for an
        // existing person.
        CPropertySheetPerson sheet("Person data", DialogParent(), 0, &database, person, isNew == 1 ? 1 : 0);
        sheet.m_bNewPerson = isNew == 1;
        return sheet.DoModal() == IDOK ? 1 : 2;
    }
    case TABLE_PRICELIST: {
        auto* entry = static_cast<CPriceListItem*>(item);
        // Studio items ('s') have their own editor; every other kind gets the general price-list
        // item dialog.
        if (entry->m_cKind == 's') {
            CDialogPricelistStudioItem dialog(&database, DialogParent());
            dialog.m_pItem = entry;
            return dialog.DoModal() == IDOK ? 1 : 2;
        }
        CDialogPricelistItem dialog(&database, DialogParent());
        dialog.m_pItem = entry;
        return dialog.DoModal() == IDOK ? 1 : 2;
    }
    case TABLE_SCHEDULE: {
        auto* record = static_cast<CScheduleRecord*>(item);
        // Scheduled purchases ('S') have their own dialog; other schedule kinds use the general
        // schedule editor.
        if (record->m_cKind == 'S') {
            CDialogScheduledPurchase dialog(&database, DialogParent());
            dialog.m_pRecord = record;
            return dialog.DoModal() == IDOK ? 1 : 2;
        }
        CDialogScheduleEdit dialog(&database, DialogParent());
        dialog.m_pRecord = record;
        return dialog.DoModal() == IDOK ? 1 : 2;
    }
    default:
        return 2;
    }
}

int CDatabaseDialogs::EditTokenStatus(CDatabase& database, CScheduleToken& token, const std::string& caption,
                                      const stDataToken* where)
{
    CDialogSetStatus dialog(&database, &token, DialogParent());
    dialog.m_strCaption = caption;
    // Only a 'T' context names the purchase and the two indexes the status belongs to; otherwise
    // the dialog sees the token alone.
    if (where && where->type == 'T')
        dialog.SetPurchase(static_cast<const CPurchaseRecord*>(where->record), where->index1, where->index2);
    return dialog.DoModal();
}

void CDatabaseDialogs::RunSignIn(CDatabase& database, CPerson& student)
{
    CDialogSignIn dialog(&database, DialogParent());
    dialog.m_pStudent = &student;
    dialog.DoModal();
}

int CDatabaseDialogs::RunSelfCheckIn(CDatabase& database, CPerson& student, std::string& notice)
{
    CDialogSelfCheckinSelect dialog(&database, DialogParent());
    dialog.m_pStudent = &student;
    // Asking for the tokens first spares a student with nothing to check in the dialog: 0 is
    // returned and `notice` stays unchanged.
    const int offered = dialog.GetActivityTokens();
    if (offered == 0) return 0;
    dialog.DoModal();
    // The notice is copied however the dialog closed.
    notice = dialog.m_strPaymentNotice;
    return offered;
}

void CDatabaseDialogs::ShowAutoCheckIn(CDatabase& database)
{
    CDialogAutoCheckIn dialog(&database, DialogParent());
    dialog.DoModal();
}

int32_t CDatabaseDialogs::AddOrSelectPerson(CDatabase& database, std::string& first, std::string& last)
{
    CDialogAddPerson dialog(&database, DialogParent());
    // The typed names are copied back whatever the result, and the result is returned as the
    // dialog gives it.
    const int result = dialog.DoModal();
    first = dialog.m_strFirstName;
    last = dialog.m_strLastName;
    return result;
}

int CDatabaseDialogs::EditScheduledPayment(CDatabase& database, stPaymentEditRequest& request)
{
    // A credit or discount entry is deleted and applied again, never edited, from any window.
    if (!request.isNew && request.payment != nullptr &&
        (request.payment->m_cKind == 'c' || request.payment->m_cKind == 'd')) {
        // The refusal answers IDCANCEL, so callers treat it like a cancelled edit.
        GetResponse(CMoneyRules::kEntryNotEditable, MB_OK);
        return IDCANCEL;
    }
    CDialogEditScheduledPayment dialog(&database, DialogParent());
    dialog.m_pPayment = request.payment;
    dialog.m_pBefore = request.before;
    dialog.m_bNewRecord = request.isNew;
    dialog.m_pPurchase = request.purchase;
    dialog.m_pExtraPerson = request.extraPerson;
    dialog.m_nCreditAllowed = request.creditAllowed;
    dialog.m_pLedger = request.ledger;
    // The dialog also gets the whole request, beside the fields already copied out of it.
    dialog.m_pRequest = &request;
    const int result = dialog.DoModal();
    if (result == IDOK) {
        // The new credits and whether credit was applied reach the request only on OK; the credits
        // are moved out of the dialog.
        request.newCredits = std::move(dialog.m_aNewCredits);
        request.creditApplied = dialog.m_bCreditApplied;
    }
    return result;
}

bool CDatabaseDialogs::RunShoppingCart(CDatabase& database, stShoppingCart& cart)
{
    CDialogShoppingCart dialog(&database, DialogParent());
    if (dialog.DoModal() != IDOK) return false;
    cart.nPerson = dialog.m_nPerson;
    cart.aItems = dialog.m_aCodes;
    cart.aNames = dialog.m_aNames;
    cart.aPrices = dialog.m_aPrices;
    cart.dTotal = dialog.m_dTotal;
    // The cart is always recorded as type 'R'; the dialog's own type letter goes to cMethod
    // instead.
    cart.cType = 'R';
    cart.cMethod = dialog.m_cType;
    cart.sMethodText = dialog.m_strID;
    cart.nAccount = dialog.m_nAccount;
    cart.cStatus = dialog.m_cStatus;
    cart.dDate = dialog.m_dDate;
    cart.nReceipt = dialog.ReceiptGiven();
    return true;
}

bool CDatabaseDialogs::AskDate(CDatabase& database, DATE& date)
{
    CDialogGetDate dialog(&database, DialogParent());
    dialog.m_dDate = date;
    // The dialog gets both a copy and the caller's date itself; `date` is set from the copy only
    // on OK.
    dialog.m_pDate = &date;
    if (dialog.DoModal() != IDOK) return false;
    date = dialog.m_dDate;
    return true;
}

void CDatabaseDialogs::ShowCategoryList(CDatabase& database, char type, char block)
{
    CDialogCategoryList dialog(&database, DialogParent());
    dialog.m_cType = type;
    dialog.m_cBlock = block;
    dialog.DoModal();
}

void CDatabaseDialogs::ShowPackageList(CDatabase& database)
{
    CDialogPackageList dialog(&database, DialogParent());
    dialog.DoModal();
}

void CDatabaseDialogs::ShowDefaultAccounts(CDatabase& database)
{
    CDialogDefaultAccounts dialog(&database, DialogParent());
    dialog.DoModal();
}

int CDatabaseDialogs::EditConfiguration(CDatabase& database)
{
    CDialogConfigure dialog(&database, DialogParent());
    dialog.m_pAppValues = m_pAppValues;
    return dialog.DoModal() == IDOK ? 1 : 2;
}

int CDatabaseDialogs::EditFormat(CDatabase& database, stFormatRecord& format, const std::string& title,
                                 int value1, int value2)
{
    CDialogFormat dialog(&database, DialogParent());
    dialog.m_strTitle = title;
    dialog.m_pFormat = &format;
    // value1 and value2 become the flags for whether tabs may be edited and whether their count
    // may change.
    dialog.m_bTabsEditable = value1;
    dialog.m_bTabCountChangeable = value2;
    return dialog.DoModal() == IDOK ? 1 : 2;
}

int CDatabaseDialogs::EditPageLayout(CDatabase& database, stPageLayout& layout, const std::string&)
{
    CDialogPageLayout dialog(&database, DialogParent());
    dialog.m_pLayout = &layout;
    return dialog.DoModal() == IDOK ? 1 : 2;
}

int CDatabaseDialogs::EditStudioData(CDatabase& database, stStudioStrings& strings)
{
    CDialogStudioData dialog(&database, DialogParent());
    // The two arrays pair each dialog field with its studio string by index, so both must keep the
    // same order and 12 entries.
    std::string* fields[12] = {&dialog.m_strName,  &dialog.m_strCode,  &dialog.m_strAddress1,
                               &dialog.m_strAddress2, &dialog.m_strCity, &dialog.m_strState,
                               &dialog.m_strZip,   &dialog.m_strPhone, &dialog.m_strFax,
                               &dialog.m_strEmail, &dialog.m_strCountry, &dialog.m_strReportEmail};
    std::string* values[12] = {&strings.sStudioName, &strings.sStudioCode, &strings.sAddress1,
                               &strings.sAddress2,   &strings.sCity,       &strings.sState,
                               &strings.sZip,        &strings.sPhone,      &strings.sFax,
                               &strings.sStudioEmail, &strings.sCountry,   &strings.sReportEmail};
    for (int i = 0; i < 12; ++i) *fields[i] = *values[i];
    // Cancel leaves every string of `strings` as it was.
    if (dialog.DoModal() != IDOK) return 2;
    for (int i = 0; i < 12; ++i) *values[i] = *fields[i];
    return 1;
}

void CDatabaseDialogs::TableRefreshed(uint8_t table)
{
    // The open price list, if any, is refilled for its own table or for a refresh of all tables.
    // Every refresh also goes on to CRefreshFollow::TellOpen.
    if (table == TABLE_PRICELIST || table == 0xFF)
        if (CDialogPricelist* open = CDialogPricelist::Open()) open->FillList();
    CRefreshFollow::TellOpen(table);
}

CDatabaseDialogs& CDatabaseDialogs::Instance()
{
    // A function-local static, built on the first call and shared after it.
    static CDatabaseDialogs instance;
    return instance;
}
