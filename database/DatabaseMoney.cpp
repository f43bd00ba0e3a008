// CDatabase: selling on the spot, checking out the shopping cart, recording a payment against an
// open purchase, and opening the editor of a schedule entry.

#include "database/Database.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/CreditLedger.h"
#include "database/MoneyRequests.h"
#include "records/PurchaseMoney.h"
#include "platform/host/Format.h"
#include "widgets/HelpTopicScope.h"

namespace {

constexpr double kLeastAmount = 0.001;
constexpr double kHalfCent = 0.005;

// Choices of the payment selection beside the purchases (as item data; purchases use their code).
constexpr uint32_t kPaymentByStudio = 0xFFFFFFF0;
constexpr uint32_t kCreditByStudio = 0xFFFFFFF1;
constexpr uint32_t kPayAsYouGo = 0xFFFFFFF2;

// A purchase item as the price-list item makes it: code, name, price and the values it carries
// over (basic type, kind, quantity, teacher, lesson value).
std::unique_ptr<CPurchaseItem> MakePurchaseItem(const CPriceListItem& from)
{
    auto item = std::make_unique<CPurchaseItem>();
    item->m_nPriceListCode = from.m_nCode;
    item->m_sName = from.m_sName;
    item->m_dAmount = from.m_dPrice;
    item->m_nType = from.m_nBasicType;
    item->m_cKind = from.m_cKind;
    item->m_nCount = from.m_nNumber;
    item->m_nTeacher = from.m_nTeacher;
    item->m_nLessonValue = from.m_nDuration;
    return item;
}

std::unique_ptr<CScheduleToken> MakeToken(const CPurchaseItem& item, char state, DATE date, uint32_t priceListCode,
                                          uint32_t teacher, uint32_t further, uint8_t user)
{
    auto token = std::make_unique<CScheduleToken>();
    token->m_cKind = item.m_cKind;
    token->m_cState = state;
    token->m_dDate = date;
    token->m_nLessonValue = item.m_nLessonValue;
    token->m_nActivity = priceListCode;
    token->m_nField8 = teacher;
    token->m_nField9 = further;
    token->m_cStampUser = user;
    token->m_dStampDate = GetNow();
    return token;
}

}  // namespace

bool CDatabase::IsRepeatSale(const CPurchaseRecord& earlier, const CPurchaseRecord& sale) const
{
    if (earlier.m_nStatus != sale.m_nStatus || earlier.m_nPerson != sale.m_nPerson ||
        earlier.m_dPrice != sale.m_dPrice || earlier.m_cPricing != sale.m_cPricing ||
        earlier.m_sDescription != sale.m_sDescription)
        return false;
    if (earlier.m_Items.size() != 1 || sale.m_Items.size() != 1) return false;
    const CPurchaseItem& a = *earlier.m_Items[0];
    const CPurchaseItem& b = *sale.m_Items[0];
    if (a.m_nPriceListCode != b.m_nPriceListCode || a.m_Tokens.size() != 1 || b.m_Tokens.size() != 1) return false;
    const CScheduleToken& ta = *a.m_Tokens[0];
    const CScheduleToken& tb = *b.m_Tokens[0];
    return ta.m_cKind == tb.m_cKind && IsSameDay(ta.m_dDate, tb.m_dDate) && ta.m_nField8 == tb.m_nField8 &&
           ta.m_nField9 == tb.m_nField9;
}

std::vector<const CPurchaseRecord*> CDatabase::FindRepeatSales(const CPurchaseRecord& sale)
{
    std::vector<const CPurchaseRecord*> repeats;
    for (size_t at : FindPurchasesOf(sale.m_nPerson)) {
        const auto* earlier = static_cast<const CPurchaseRecord*>(m_aIndex[TABLE_PURCHASE][at].pItem);
        if (IsRepeatSale(*earlier, sale)) repeats.push_back(earlier);
    }
    return repeats;
}

int CDatabase::SellItemNow(uint32_t priceListCode, uint32_t person, DATE when)
{
    if (m_fnSellItemNow) return m_fnSellItemNow(priceListCode, person, when);
    const CPriceListItem* item = static_cast<const CPriceListItem*>(GetItem(TABLE_PRICELIST, priceListCode));
    if (item == nullptr) return 2;
    return SellItemNow(person, item->m_nTeacher, NO_CODE, item, 1, when) == 1 ? 1 : 2;
}

int CDatabase::SellItemNow(uint32_t person, uint32_t teacher, uint32_t further, const CPriceListItem* item,
                           int askPayment, DATE date)
{
    if (item == nullptr) return 0;
    if (date == 0.0) date = GetNow();
    CPurchaseRecord purchase;
    purchase.m_nStatus = CPurchaseRecord::STATUS_ACTIVE;
    purchase.m_nPerson = person;
    purchase.m_dPrice = item->m_dPrice;
    purchase.m_cPricing = 'T';
    purchase.m_sDescription = item->m_sName;
    auto purchaseItem = MakePurchaseItem(*item);
    purchaseItem->m_Tokens.push_back(MakeToken(*purchaseItem, 'U', date, item->m_nCode, teacher, further,
                                                          GetCurrentUserCode()));
    purchase.m_Items.push_back(std::move(purchaseItem));

    auto payment = std::make_unique<CSchedulePayment>();
    payment->m_cKind = 'R';
    payment->m_cMethod = 'A';
    payment->m_nPayer = person;
    payment->m_sDescription = purchase.m_sDescription;
    payment->m_dAmount = purchase.m_dPrice;
    payment->m_dDate = date;
    payment->m_nCategory = GetDefaultAccount(param::kAccountPayments);

    for (const CPurchaseRecord* earlier : FindRepeatSales(purchase)) {
        if (GetResponse(Format("This person has already purchased\n%s\non this date.\nIs this a different purchase?",
                               earlier->m_sDescription.c_str()),
                        MB_YESNO) != IDYES)
            return 0;
    }

    CCreditLedger ledger(*this);
    // The sale with the payment (and the credit entries) as the dialog gave them. As the cart: sold
    // at the price the clerk was shown, whatever another desk set since; an item another desk
    // deleted meanwhile is not sold, and the clerk is told. 1 when stored; else the credits stay
    // held for the payment dialog's next OK.
    auto store = [&](const stPaymentEditRequest* request) {
        CPurchaseRecord sale;
        sale.CopyFrom(purchase);
        auto add = [&sale](const CSchedulePayment& entry) {
            sale.m_Payments.push_back(std::make_unique<CSchedulePayment>());
            sale.m_Payments.back()->CopyFrom(entry);
        };
        if (request == nullptr) add(*payment);
        else if (std::fabs(payment->m_dAmount) > kLeastAmount || request->creditApplied) add(*payment);
        if (request != nullptr)
            for (const auto& credit : request->newCredits)
                if (credit && std::fabs(credit->m_dAmount) > kLeastAmount) add(*credit);
        if (!LockForSave("save new data", 0, false)) return 0;
        // The student and the item as the file holds them now: either deleted meanwhile, nothing is
        // stored and the clerk is told (after the lock, which no other desk then waits on).
        const std::string refused = StoreRefusal(TABLE_PURCHASE, &sale);
        if (!refused.empty()) {
            ReleaseDatabaseLock();
            GetResponse(refused, MB_OK);
            return 0;
        }
        // The credits and the sale are one: the credits are written first, the sale only once
        // they are, and the credits are put back when the sale is not; in the file one change.
        CDbEngine::ChangeScope change(*this);
        if (!ledger.Write()) {
            FinishMoneyChange(change);
            ReleaseDatabaseLock();
            return 0;
        }
        int stored = AddTableItem(TABLE_PURCHASE, LOC_NONE, &sale, 0, 0, nullptr);
        if (stored != 1) ledger.WriteBack();
        // Finished under the same lock (a used-up credit deleted).
        else ledger.Commit();
        if (!FinishMoneyChange(change)) stored = 0;
        ReleaseDatabaseLock();
        return stored == 1 ? 1 : 0;
    };
    if (askPayment != 1) {
        payment->m_cKind = 'U';
        if (store(nullptr) == 1) return 1;
        ledger.Release();
        return 0;
    }
    // Stored at the payment dialog's OK: refused or not written, the dialog stays open.
    stPaymentEditRequest request;
    request.isNew = true;
    request.payment = payment.get();
    request.purchase = &purchase;
    request.creditAllowed = 1;
    request.ledger = &ledger;
    const int stored = RunStoringDialog(
        payment.get(), [&]() { return store(&request); },
        [&]() { return Ui().EditScheduledPayment(*this, request) == IDOK ? 1 : 2; });
    if (stored == 1) return 1;
    // Nothing was stored: the credits stay as they were.
    ledger.Release();
    return 0;
}

int CDatabase::CheckoutShoppingCart()
{
    // The cart's receipt offer ends with this sale, stored or not.
    const stReceiptOffersEnd settle{*this};
    stShoppingCart cart;
    if (!Ui().RunShoppingCart(*this, cart) || cart.aItems.empty()) return 2;
    CPurchaseRecord purchase;
    purchase.m_nStatus = CPurchaseRecord::STATUS_ACTIVE;
    purchase.m_nPerson = cart.nPerson;
    purchase.m_dPrice = cart.dTotal;
    purchase.m_cPricing = 'T';
    purchase.m_sDescription = "Shopping cart";
    // The price list as the file holds it: an item another desk deleted while the cart was open
    // is not sold, and the clerk, who charged the cart's total, is told before anything is stored.
    if (!LockForSave("save new data", 0, false)) return 2;
    for (size_t i = 0; i < cart.aItems.size(); ++i) {
        if (GetItem(TABLE_PRICELIST, cart.aItems[i]) != nullptr) continue;
        ReleaseDatabaseLock();
        const std::string name = i < cart.aNames.size() ? cart.aNames[i] : Format("Item %u", cart.aItems[i]);
        GetResponse(Format("%s was deleted by another user. Nothing was recorded.", name.c_str()), MB_OK);
        return 2;
    }
    for (size_t i = 0; i < cart.aItems.size(); ++i) {
        const CPriceListItem* from = static_cast<const CPriceListItem*>(GetItem(TABLE_PRICELIST, cart.aItems[i]));
        auto item = MakePurchaseItem(*from);
        // Sold at the price the cart showed and charged, whatever another desk set since.
        if (i < cart.aPrices.size()) item->m_dAmount = cart.aPrices[i];
        const uint32_t teacher = item->m_nTeacher != NO_CODE ? item->m_nTeacher : from->m_nTeacher;
        if (from->IsKindPS()) {
            for (int32_t i = 0; i < item->m_nCount; ++i) {
                const bool dated = static_cast<size_t>(i) < from->m_Dates.size();
                item->m_Tokens.push_back(MakeToken(*item, dated ? 'S' : 'N', dated ? from->m_Dates[static_cast<size_t>(i)] : 0.0,
                                                   from->m_nCode, teacher, NO_CODE, GetCurrentUserCode()));
            }
        } else if (from->m_cKind == 'T' || from->m_cKind == 'N') {
            item->m_Tokens.push_back(MakeToken(*item, 'N', 0.0, NO_CODE, item->m_nTeacher, NO_CODE, GetCurrentUserCode()));
        }
        purchase.m_Items.push_back(std::move(item));
    }
    auto payment = std::make_unique<CSchedulePayment>();
    // A sale the cart left unpaid is due ('U' or 'S') rather than received.
    payment->m_cKind = cart.cType == 'R' && (cart.cStatus == 'U' || cart.cStatus == 'S') ? cart.cStatus : cart.cType;
    payment->m_cMethod = cart.cMethod;
    payment->m_sMethodText = cart.sMethodText;
    payment->m_nCategory = cart.nAccount;
    payment->m_nPayer = cart.nPerson;
    payment->m_sDescription = purchase.m_sDescription;
    payment->m_dAmount = purchase.m_dPrice;
    if (cart.dDate != 0.0) payment->m_dDate = cart.dDate;
    payment->m_nReference = cart.nReceipt;
    purchase.m_Payments.push_back(std::move(payment));
    // The cart's student as the file holds it now: deleted at another desk, nothing is stored.
    const std::string refused = StoreRefusal(TABLE_PURCHASE, &purchase);
    if (!refused.empty()) {
        ReleaseDatabaseLock();
        GetResponse(refused, MB_OK);
        return 2;
    }
    const int result = AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr);
    ReleaseDatabaseLock();
    return result;
}

int CDatabase::AddOrSelectStudent()
{
    std::string first, last;
    const int32_t chosen = Ui().AddOrSelectPerson(*this, first, last);
    if (chosen == -1) return 2;
    if (chosen == -2) {
        CPerson person('C');
        WriteMemoryTraceAlloc(&person, "pPerson in CDialogAddPerson::OnMyOk");
        person.m_sFirstName = first;
        person.m_sLastName = last;
        const stDataToken source = MakeDataToken('R', 0.0, &person);
        const int result = AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, LOC_NONE, &source);
        WriteMemoryTraceFree(&person);
        return result;
    }
    return EditTableItem(TABLE_PERSON, static_cast<uint32_t>(chosen), nullptr);
}

int CDatabase::AddPurchaseForStudent()
{
    const int32_t chosen = SelectPerson('C', 0, 0, 1);
    if (chosen == -1) return 2;
    if (chosen == -2) return AddOrSelectStudent();
    CPerson* student = static_cast<CPerson*>(GetItem(TABLE_PERSON, static_cast<uint32_t>(chosen)));
    if (student == nullptr) return 2;
    const stDataToken source = MakeDataToken('R', 0.0, student, static_cast<int32_t>(student->m_nCode));
    return AddTableItem(TABLE_PURCHASE, LOC_NONE, nullptr, 1, LOC_NONE, &source);
}

void CDatabase::RecordPayment()
{
    std::vector<std::pair<uint32_t, std::string>> items = {
        {kPaymentByStudio, "<Payment by studio>"},
        {kCreditByStudio, "<Credit by studio>"},
        {kPayAsYouGo, "<Payment (non-contract/pay-as-you-go)>"},
    };
    for (const stIndex& e : *GetItemList(TABLE_PURCHASE)) {
        const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(e.pItem);
        if (p->m_nStatus != CPurchaseRecord::STATUS_ACTIVE || p->GetBalance() <= kHalfCent) continue;
        std::string name;
        GetPersonName(name, p->m_nPerson, 0);
        items.emplace_back(p->m_nCode, Format("By %s for %s", name.c_str(), p->m_sDescription.c_str()));
    }
    // The shared selection list opens the topic of recording a payment (F12).
    constexpr uint32_t kRecordPaymentHelpContext = 0x21002;
    uint32_t choice = NO_CODE;
    {
        CHelpTopicScope topic(kRecordPaymentHelpContext);
        choice = static_cast<uint32_t>(Ui().SelectOne("Select item", items));
    }
    if (choice == NO_CODE) return;
    char kind = 0;
    if (choice == kPaymentByStudio) kind = 'P';
    else if (choice == kCreditByStudio) kind = 'c';
    else if (choice == kPayAsYouGo) kind = 'R';
    if (kind != 0) {
        const stDataToken request = MakeDataToken(kind, 0.0, nullptr);
        AddTableItem(TABLE_PAYMENT, LOC_NONE, nullptr, 1, 0, &request);
        return;
    }
    const CPurchaseRecord* purchase = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, choice));
    if (purchase == nullptr) return;
    // The open payments by date; one not yet scheduled counts as undated.
    std::vector<std::pair<DATE, uint32_t>> open;
    for (size_t i = 0; i < purchase->m_Payments.size(); ++i) {
        const CSchedulePayment& p = *purchase->m_Payments[i];
        if (p.m_cKind == 'U' || p.m_cKind == 'S') open.emplace_back(p.m_cKind == 'U' ? 0.0 : p.m_dDate, static_cast<uint32_t>(i));
    }
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each line keeps a copy of its payment as shown: the choice names it, not its place.
    std::vector<std::pair<uint32_t, std::string>> lines;
    std::vector<CSchedulePayment> shownPayments(open.size());
    for (size_t line = 0; line < open.size(); ++line) {
        const auto& [date, i] = open[line];
        shownPayments[line].CopyFrom(*purchase->m_Payments[i]);
        CSchedulePayment shown;
        shown.CopyFrom(shownPayments[line]);
        shown.m_dDate = date;
        lines.emplace_back(static_cast<uint32_t>(line), shown.GetText(purchase->m_sDescription));
    }
    // With no payment due, the open balance is offered as a new payment (the payment list shows
    // any open rest beside the payments due).
    const double rest = open.empty() ? GetOpenRest(*purchase) : 0.0;
    if (rest > kHalfCent)
        lines.emplace_back(static_cast<uint32_t>(OPEN_REST_PAYMENT),
                           Format("Open balance $%.2f for %s", rest, purchase->m_sDescription.c_str()));
    if (lines.empty()) {
        GetResponse("This purchase has no payment due.", MB_OK);
        return;
    }
    int32_t index = static_cast<int32_t>(lines.front().first);
    if (lines.size() > 1) {
        index = Ui().SelectOne("Select payment", lines);
        if (index == -1) return;
    }
    if (index == OPEN_REST_PAYMENT) {
        PayOpenRest(choice);
        return;
    }
    // Edited on the purchase as the file holds it, under its record lock: the payment chosen is
    // found again there, or the clerk is told that another desk changed it.
    CSchedulePayment chosen;
    chosen.CopyFrom(shownPayments[static_cast<size_t>(index)]);
    const uint32_t code = choice;
    LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
    purchase = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
    if (purchase == nullptr || FindShownPayment(*purchase, chosen) < 0) {
        GetResponse(purchase == nullptr ? kDeletedElsewhere : kChangedElsewhere, MB_OK);
        return;
    }
    const stDataToken request = MakeDataToken('p', 0.0, &chosen);
    EditTableItem(TABLE_PURCHASE, code, &request);
}

double CDatabase::GetOpenRest(const CPurchaseRecord& purchase) const
{
    if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return 0.0;
    const long long rest = CPurchaseMoney::ToCents(purchase.GetBalance()) - CPurchaseMoney::ToCents(CPurchaseMoney::DueTotal(purchase));
    return rest > 0 ? static_cast<double>(rest) / 100.0 : 0.0;
}

void CDatabase::CollectOpenRests(std::vector<stDataToken>& list) const
{
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
        auto* purchase = static_cast<CPurchaseRecord*>(e.pItem);
        if (GetOpenRest(*purchase) > kHalfCent) list.push_back(MakeDataToken('o', 0.0, purchase));
    }
}

int CDatabase::PayOpenRest(uint32_t purchase)
{
    const stDataToken request = MakeDataToken('p', 0.0, nullptr, OPEN_REST_PAYMENT);
    return EditTableItem(TABLE_PURCHASE, purchase, &request);
}

int CDatabase::EditScheduleEntry(const stDataToken* entry)
{
    if (entry == nullptr || entry->record == nullptr) return 2;
    switch (entry->type) {
    case 'S':
    case 's':
        return EditTableItem(TABLE_SCHEDULE, static_cast<const CScheduleRecord*>(entry->record)->m_nCode, nullptr);
    case 'T':
    case 'p':
    case 'D':
    case 'M':
    case 'N': {
        // The lesson, payment or contact record is named by a copy of it as listed now: the
        // editor finds it again in the record as the file holds it.
        const stShownEntry shown = TakeShownEntry(*entry);
        if (!shown.inside) return 2;
        const void* copy = entry->type == 'T'   ? static_cast<const void*>(&shown.lesson)
                           : entry->type == 'p' ? static_cast<const void*>(&shown.payment)
                                                : static_cast<const void*>(&shown.interview);
        stDataToken request = MakeDataToken(entry->type, entry->date, const_cast<void*>(copy), entry->index1);
        return EditTableItem(shown.table, shown.code, &request);
    }
    case '$':
        return EditTableItem(TABLE_PRICELIST, static_cast<const CPriceListItem*>(entry->record)->m_nCode, entry);
    case 'P':
        return EditTableItem(TABLE_PAYMENT, static_cast<const CPaymentRecord*>(entry->record)->m_nCode, nullptr);
    case 'B':
    case 'A': {
        const CPerson* person = static_cast<const CPerson*>(entry->record);
        const uint32_t code = person->m_nCode;
        DATE date = entry->type == 'B' ? person->m_dBirthday : person->m_dAnniversary;
        const char kind = entry->type;
        // Stored at the date dialog's OK: refused or not written, the dialog stays open.
        return RunStoringDialog(
            &date,
            [&]() {
                const int stored = ChangeItem(TABLE_PERSON, code, [&](void* copy) {
                    CPerson* p = static_cast<CPerson*>(copy);
                    if (kind == 'B') p->m_dBirthday = date;
                    else p->m_dAnniversary = date;
                    return true;
                });
                if (stored == 1) return 1;
                return GetItem(TABLE_PERSON, code) != nullptr ? 0 : 2;
            },
            [&]() { return Ui().AskDate(*this, date) ? 1 : 2; });
    }
    default:
        return 2;
    }
}

double CDatabase::GetRefundableAmount(uint32_t payment, uint32_t exceptRefund) const
{
    const auto* refunded = static_cast<const CPaymentRecord*>(GetItem(TABLE_PAYMENT, payment));
    // Only money received can be paid back: a payment still due (or set back to due) has none.
    if (refunded == nullptr || refunded->m_cType != 'R' || refunded->m_cReceived != 'R') return 0.0;
    double left = refunded->m_dAmount;
    for (const stIndex& e : m_aIndex[TABLE_PAYMENT]) {
        const auto* refund = static_cast<const CPaymentRecord*>(e.pItem);
        if (refund->m_cType == 'q' && refund->m_nField12 == payment && refund->m_nCode != exceptRefund)
            left = AddMoney(left, -refund->m_dAmount);
    }
    return left;
}
