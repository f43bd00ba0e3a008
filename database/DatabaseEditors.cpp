// CDatabase: the editors of categories, packages, payments, purchases' scheduled payments and new
// persons that EditItemDialog dispatches to; each prepares the item from the request token and
// runs the table's dialog through the database's user interface. The category, package and
// default-account lists, and the shared created/updated line.

#include "database/Database.h"

#include <memory>

#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "database/MoneyRequests.h"
#include "records/PurchaseMoney.h"
#include "platform/host/Format.h"

namespace {

bool IsNewCustomerRequest(const stDataToken* context)
{
    if (context == nullptr) return false;
    if (context->type == 'c') return true;
    return context->type == 'e' && context->record && *static_cast<const char*>(context->record) == 'c';
}

}  // namespace

std::string CDatabase::FormatStampLine(uint8_t createdBy, DATE createdAt, uint8_t updatedBy, DATE updatedAt) const
{
    return Format("Created by %s %s, updated by %s, %s", GetUserName(createdBy).c_str(),
                  FormatDateTime(createdAt, "%m/%d/%Y %H:%M").c_str(), GetUserName(updatedBy).c_str(),
                  FormatDateTime(updatedAt, "%m/%d/%Y %H:%M").c_str());
}

uint32_t CDatabase::GetDefaultAccount(uint32_t setting) const
{
    const uint32_t code = m_Parameters.GetUInt(setting);
    const CCategory* c = static_cast<const CCategory*>(GetItem(TABLE_CATEGORY, code));
    return c != nullptr ? code : NO_CODE;
}

int CDatabase::EditCategory(CCategory* category, int isNew, const stDataToken* context)
{
    if (category == nullptr) return 2;
    if (isNew == 1) category->m_nCode = GetNextKey(TABLE_CATEGORY);
    return Ui().EditItemDialog(*this, TABLE_CATEGORY, category, isNew, context);
}

int CDatabase::EditPackage(CPackageRecord* package, int isNew, const stDataToken* context)
{
    if (package == nullptr) return 2;
    return Ui().EditItemDialog(*this, TABLE_PACKAGE, package, isNew, context);
}

int CDatabase::EditPaymentRecord(CPaymentRecord* payment, int isNew, const stDataToken* context)
{
    if (payment == nullptr) return 2;
    if (isNew == 1) {
        payment->m_nCode = GetNextKey(TABLE_PAYMENT);
        const char kind = context ? context->type : 0;
        const uint32_t person = context ? static_cast<uint32_t>(context->index1) : NO_CODE;
        switch (kind) {
        case 'P':
            payment->m_cType = 'P';
            payment->m_nField15 = GetDefaultAccount(param::kAccountPaymentsByStudio);
            break;
        case 'R':
            payment->m_cType = 'R';
            payment->m_nField15 = GetDefaultAccount(param::kAccountPayments);
            break;
        case 'c':
            payment->m_cType = 'c';
            if (person != NO_CODE) {
                payment->m_nPerson = person;
                // A referral names the person referred; a credit from the payment list names none.
                std::string name;
                if (context->record) name = *static_cast<const std::string*>(context->record);
                else if (context->index2 != -1) GetPersonName(name, static_cast<uint32_t>(context->index2), 0);
                if (!name.empty()) payment->m_sText = Format("Credit for referral of %s", name.c_str());
            }
            payment->m_cReceived = 'U';
            payment->m_dAmount = 0.0;
            payment->m_nField15 = GetDefaultAccount(param::kAccountCredits);
            break;
        case 'C':
            payment->m_cType = 'R';
            payment->m_nPerson = person;
            payment->m_nField15 = GetDefaultAccount(param::kAccountPayments);
            break;
        case 'q':
            payment->m_cType = 'q';
            if (const CPaymentRecord* refunded = static_cast<const CPaymentRecord*>(context->record)) {
                // Starts from the payment refunded: its person, description, method and what of
                // it is not yet refunded.
                const double left = GetRefundableAmount(refunded->m_nCode, NO_CODE);
                if (left < 0.005) {
                    GetResponse("This payment has been refunded in full.", MB_OK);
                    return 2;
                }
                payment->m_nPerson = refunded->m_nPerson;
                payment->m_nField12 = refunded->m_nCode;
                payment->m_sName = refunded->m_sName;
                if (refunded->m_nPerson != NO_CODE) GetPersonName(payment->m_sName, refunded->m_nPerson, 0);
                payment->m_sText = refunded->m_sText;
                payment->m_cMethod = refunded->m_cMethod;
                payment->m_dAmount = left;
            }
            if (context->index2 != -1) payment->m_nReference = static_cast<uint32_t>(context->index2);
            payment->m_cReceived = 'R';
            payment->m_nField15 = GetDefaultAccount(param::kAccountRefunds);
            break;
        default:
            break;
        }
    }
    switch (payment->m_cType) {
    case 'P':
    case 'R':
    case 'c':
    case 'q':
        return Ui().EditItemDialog(*this, TABLE_PAYMENT, payment, isNew, context);
    default:
        return 2;
    }
}

int CDatabase::EditPurchaseRecord(CPurchaseRecord* purchase, int isNew, const stDataToken* context)
{
    if (purchase == nullptr) return 2;
    if (isNew == 1) {
        purchase->m_nCode = GetNextKey(TABLE_PURCHASE);
        if (context && context->type == 'R') purchase->m_nPerson = static_cast<uint32_t>(context->index1);
    }
    if (context && context->type == 'p' && context->index1 == OPEN_REST_PAYMENT) {
        // A new payment of what no payment due covers, kept only when the dialog ends with OK.
        const double rest = GetOpenRest(*purchase);
        if (rest <= 0.0) {
            GetResponse("This purchase has no open balance.", MB_OK);
            return 2;
        }
        auto payment = std::make_unique<CSchedulePayment>();
        payment->m_cKind = 'S';
        payment->m_dDate = GetNow();
        payment->m_dAmount = rest;
        payment->m_nPayer = purchase->GetPayer();
        payment->m_sDescription = purchase->m_sDescription;
        stPaymentEditRequest request;
        request.isNew = true;
        request.payment = payment.get();
        request.purchase = purchase;
        // Added to the purchase, which is stored, at the dialog's OK.
        return RunEntryDialog(
            TABLE_PURCHASE, purchase, payment.get(),
            [&]() {
                auto added = std::make_unique<CSchedulePayment>();
                added->CopyFrom(*payment);
                purchase->m_Payments.push_back(std::move(added));
            },
            [&]() { return Ui().EditScheduledPayment(*this, request); });
    }
    if (context && context->type == 'p') {
        // The scheduled payment the request shows (`record`), found in the purchase as it is now.
        const auto* shown = static_cast<const CSchedulePayment*>(context->record);
        const int at = shown != nullptr ? FindShownPayment(*purchase, *shown) : -1;
        if (at < 0) {
            GetResponse(kChangedElsewhere, MB_OK);
            return 2;
        }
        // Edited on a copy, written into the purchase, which is stored, at the dialog's OK.
        CSchedulePayment due;
        due.CopyFrom(*purchase->m_Payments[static_cast<size_t>(at)]);
        CSchedulePayment edited;
        edited.CopyFrom(due);
        stPaymentEditRequest request;
        request.payment = &edited;
        request.before = &due;
        request.purchase = purchase;
        return RunEntryDialog(
            TABLE_PURCHASE, purchase, &edited,
            [&]() { CPurchaseMoney::StoreReceived(*purchase, static_cast<size_t>(at), due, edited); },
            [&]() { return Ui().EditScheduledPayment(*this, request); });
    }
    if (context && context->type == 'T') {
        // The lesson the request shows (`record`, an stShownToken naming its item).
        const auto* shown = static_cast<const stShownToken*>(context->record);
        size_t item = 0, token = 0;
        if (shown == nullptr || !FindShownToken(*purchase, *shown, item, token)) {
            GetResponse(kChangedElsewhere, MB_OK);
            return 2;
        }
        return EditTokenStatusOf(purchase, ShowToken(*purchase, item, token), 0);
    }
    // The purchase sheet.
    return Ui().EditItemDialog(*this, TABLE_PURCHASE, purchase, isNew, context);
}

int CDatabase::EditTokenStatusOf(CPurchaseRecord* purchase, const stShownToken& shown, int save)
{
    size_t itemIndex = 0, tokenIndex = 0;
    if (purchase == nullptr || !shown.named) return 2;
    if (!FindShownToken(*purchase, shown, itemIndex, tokenIndex)) {
        GetResponse(kChangedElsewhere, MB_OK);
        return 2;
    }
    // The dialog checks conflicts on a copy of the purchase as it stands now: the purchase may be
    // read again while the question or the dialog is open.
    CPurchaseRecord asShown;
    asShown.CopyFrom(*purchase);
    const CPurchaseItem& item = *asShown.m_Items[itemIndex];
    std::string reason;
    if (shown.token.IsKindTN() && asShown.IsItemBlocked(item, &reason) == 1 &&
        GetResponse(Format("%s\nEdit anyway?", reason.c_str()), MB_YESNO) != IDYES)
        return 2;
    CScheduleToken edited;
    edited.CopyFrom(shown.token);
    const stDataToken where =
        MakeDataToken('T', 0.0, &asShown, static_cast<int32_t>(itemIndex), static_cast<int32_t>(tokenIndex));
    if (save == 1) {
        // Stored at the dialog's OK: refused or not written while the purchase still holds the
        // lesson as shown, the dialog stays open.
        const uint32_t code = purchase->m_nCode;
        return RunStoringDialog(
            &edited,
            [&]() {
                if (SetTokenStatus(purchase, shown, edited, 1) == 1) return 1;
                const auto* stored = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
                return stored != nullptr && FindShownToken(*stored, shown, itemIndex, tokenIndex) ? 0 : 2;
            },
            [&]() { return Ui().EditTokenStatus(*this, edited, "Set schedule item status", &where); });
    }
    if (save != 0) {
        const int result = Ui().EditTokenStatus(*this, edited, "Set schedule item status", &where);
        if (result == IDOK) SetTokenStatus(purchase, shown, edited, save);
        return result;
    }
    // Set in the purchase, which is stored, at the dialog's OK.
    return RunEntryDialog(
        TABLE_PURCHASE, purchase, &edited, [&]() { SetTokenStatus(purchase, shown, edited, 0); },
        [&]() { return Ui().EditTokenStatus(*this, edited, "Set schedule item status", &where); });
}

int CDatabase::EditPerson(CPerson* person, int isNew, const stDataToken* context)
{
    if (person == nullptr) return 2;
    // While a new person's dialogs are open, what is stored for it names a code with no record yet.
    const uint32_t outerEntry = m_nPersonInEntry;
    struct EntryEnd {
        CDatabase& db;
        uint32_t outer;
        ~EntryEnd()
        {
            if (db.m_nPersonInEntry != outer) db.ReleasePersonEntry(db.m_nPersonInEntry);
            db.m_nPersonInEntry = outer;
        }
    } entryEnd{*this, outerEntry};
    if (isNew == 1) {
        person->m_nCode = GetNewPersonCode();
        m_nHandedPersonCode = person->m_nCode;
        m_nPersonInEntry = person->m_nCode;
        // Other desks leave what is stored under the code meanwhile alone.
        HoldPersonEntry(person->m_nCode);
        person->m_nSequence = static_cast<int32_t>(GetItemList(TABLE_PERSON)->size());
        if (context && context->type == 'e' && context->record)
            person->m_cType = *static_cast<const char*>(context->record);
        if (context && context->type == 'R' && context->record) {
            const CPerson* from = static_cast<const CPerson*>(context->record);
            person->m_cType = from->m_cType;
            person->m_sLastName = from->m_sLastName;
            person->m_sFirstName = from->m_sFirstName;
        }
    }
    // Employees have their own dialog.
    if (person->m_cType == 'E') {
        const stDataToken employee = MakeDataToken('E', 0.0, nullptr);
        return Ui().EditItemDialog(*this, TABLE_PERSON, person, isNew, &employee);
    }
    // One contact record of the person (the copy the request shows, found in the person as it is
    // now), edited on a copy that is written back on OK.
    if (context && (context->type == 'I' || context->type == 'D' || context->type == 'M' || context->type == 'N')) {
        const auto* shown = static_cast<const CInterview*>(context->record);
        const int at = shown != nullptr ? FindShownInterview(*person, *shown) : -1;
        if (at < 0) {
            GetResponse(kChangedElsewhere, MB_OK);
            return 2;
        }
        CInterview& interview = *person->m_Interviews[static_cast<size_t>(at)];
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::EditPerson interview pointer %u, code %u\n",
                                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&interview)), person->m_nCode);
        CInterview copy;
        copy.CopyFrom(interview);
        const stDataToken contact = MakeDataToken('I', 0.0, &copy, at);
        // Written into the person, which is stored, at the dialog's OK.
        return RunEntryDialog(
            TABLE_PERSON, person, &copy, [&]() { person->m_Interviews[static_cast<size_t>(at)]->CopyFrom(copy); },
            [&]() { return Ui().EditItemDialog(*this, TABLE_PERSON, person, isNew, &contact); });
    }
    if (IsNewCustomerRequest(context)) {
        person->m_cType = 'C';
        const stDataToken quick = MakeDataToken('c', 0.0, nullptr);
        return Ui().EditItemDialog(*this, TABLE_PERSON, person, isNew, &quick);
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::EditPerson pointer %u, code %u\n",
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(person)), person->m_nCode);
    const stDataToken sheet = MakeDataToken('P', 0.0, nullptr);
    const int result = Ui().EditItemDialog(*this, TABLE_PERSON, person, isNew, &sheet);
    // Purchases and payments may have been stored under a new person's code while the sheet was
    // open: the next new person gets the same code.
    if (isNew == 1 && result == 2) RemoveUnsavedPersonRecords(person->m_nCode);
    return result;
}

void CDatabase::ShowCategoryListDialog(char type, char block)
{
    Ui().ShowCategoryList(*this, type, block);
}

void CDatabase::ShowPackageListDialog()
{
    Ui().ShowPackageList(*this);
}

void CDatabase::ShowDefaultAccountsDialog()
{
    Ui().ShowDefaultAccounts(*this);
}
