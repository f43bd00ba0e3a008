#pragma once
// A clerk's random day on a few purchases of one student, from a seed: payments added, marked
// paid and set back, refunded, discounted by amount and by percentage, paid with the student's
// credits, edited and deleted the way the payment and schedule views do it, equalized, and the
// purchase sheet's payment page used as a clerk uses it (Apply credit, a discount of the price
// list, Split, Mark paid of part, Delete, then OK), moved or cancelled from a schedule cell;
// purchases cancelled, reinstated and deleted (a new one, at times priced 0.00, sold in place);
// a parent paying some payments and then deleted; payment records received and refunded; a
// customer's payment through its dialog while another desk takes receipt numbers; the day ends
// with the student purged or deleted. Between the steps two teachers mark lessons of two other
// students' packages used (group lessons without class dates and private lessons) or give them
// back, and the lessons each teacher taught are the model's count. One purchase comes from an
// older file with a negative
// payment due; another desk may change the payments between steps. The day keeps its own
// model of the money in cents (what was sold, received, refunded, discounted and credited, and
// what each credit record holds) and its own reading of the rules; after every step the store has
// refused exactly the steps the rules refuse, and what is owed, the sign-in's balance due, the
// totals box, the open balance, the credits (records plus entries), the statement and the
// balance-due report equal the model's. DQ_MONEY_DAY_SEEDS sets how many seeds run
// (scripts/stress.sh runs many), DQ_MONEY_DAY_SEED runs one again; a failure names its seed and
// the steps that led to it.

#include <gtest/gtest.h>

#include "database/Database.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/DialogTestSupport.h"
#include "tests/support/ScriptedUi.h"


#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "database/CreditLedger.h"
#include "dialogs/DialogGetPurgeDates.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/PaymentRecordDialog.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "records/MoneyRules.h"
#include "records/PurchaseMoney.h"
#include "reports/Reports.h"
#include "tests/reports/ReportFrameCapture.h"
#include "widgets/CommandGuards.h"

namespace {

struct stModelEntry {
    char kind;
    long long cents;   // a percentage discount: the percentage in hundredths
    bool percent = false;
    uint32_t credit = NO_CODE;  // a credit entry: the credit record it came from
    DATE date = 0.0;
    int id = 0;  // each entry's own description, so that the lists tell entries apart
    bool givenBack = false;  // a credit entry whose amount a cancel gave back to the credits
    uint32_t payer = NO_CODE;  // who paid it, when another than the student
};

struct stModel {
    uint32_t code = NO_CODE;
    long long price = 0;
    bool cancelled = false;
    std::vector<stModelEntry> entries;

    // What a discount takes off: its amount, or its percentage of the price rounded to cents.
    long long Off(const stModelEntry& e) const
    {
        if (!e.percent) return e.cents;
        const long long tenThousandths = price * e.cents;
        return tenThousandths >= 0 ? (tenThousandths + 5000) / 10000 : -((-tenThousandths + 5000) / 10000);
    }
    long long Sum(char kind) const
    {
        long long s = 0;
        for (const auto& e : entries) {
            if (kind == 'd' && e.kind == 'd') s += Off(e);
            else if (e.kind == kind || (kind == 'D' && (e.kind == 'U' || e.kind == 'S'))) s += e.cents;
        }
        return s;
    }
    // A refund is not owed again; only what it paid back of money received beyond the price
    // after discounts and credits brings the balance back up (to 0 at most).
    long long Owed() const
    {
        const long long unpaid = price - Sum('d') - Sum('c') - Sum('R');
        return unpaid + std::min(Sum('F'), std::max(-unpaid, 0LL));
    }
    // What the student owes on it: a cancelled purchase owes nothing of its price, and what was
    // received on it less what was paid back is the student's.
    long long StudentOwes() const { return cancelled ? Sum('F') - Sum('R') : Owed(); }
    // The credit entries still applied (none given back by a cancel).
    long long AppliedCredits() const
    {
        long long s = 0;
        for (const auto& e : entries)
            if (e.kind == 'c' && !e.givenBack) s += e.cents;
        return s;
    }
    // How far each rule is broken, by the rule's name; `before` the version stored.
    std::map<std::string, long long> Breaches(const stModel* before) const
    {
        std::map<std::string, long long> b;
        auto add = [&b](const char* rule, long long extent) {
            if (extent > 0) b[rule] = extent;
        };
        long long negative = 0, percent = 0;
        for (const auto& e : entries) {
            negative += std::max(-e.cents, 0LL);
            if (e.kind == 'd' && e.percent) percent += std::max(e.cents - 10000, 0LL);
        }
        add("negative", negative);
        add("percent", percent);
        // Credits past the price, with discounts or alone, are one rule.
        add("past price", Sum('d') + Sum('c') - price);
        if (Sum('d') > (before ? before->Sum('d') : 0)) add("discount past unpaid", -Owed());
        if (Sum('c') > (before ? before->Sum('c') : 0)) add("credit past unpaid", -Owed());
        add("refunds past received", Sum('F') - Sum('R'));
        return b;
    }
    // Whether this version may replace `stored`: no rule broken further than it was.
    bool MayReplace(const stModel& stored) const
    {
        const auto was = stored.Breaches(nullptr);
        for (const auto& [rule, extent] : Breaches(&stored)) {
            const auto it = was.find(rule);
            if (it == was.end() || extent > it->second) return false;
        }
        return true;
    }
    int Unscheduled() const
    {
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const stModelEntry& e) { return e.kind == 'U'; }));
    }
};

constexpr int kDayPaymentList = 1114;
constexpr int kDayPromptText = 1254;
constexpr int kDayOk = 1000;
constexpr int kDayAddToDatabase = 1406;
constexpr int kDayLastName = 1023;
constexpr int kDayFirstName = 1024;

// Picks line `at` of the menu dialog shown; the line's id (a record code).
uint32_t PickMenuAt(ui::Dialog& d, int at)
{
    ui::ListBox* list = static_cast<CDialogMenu&>(d).GetShownList();
    if (list == nullptr || at >= list->GetCount()) {
        ADD_FAILURE() << "no menu line " << at;
        ui::test::Click(d, ui::IDCANCEL);
        return NO_CODE;
    }
    const auto id = static_cast<uint32_t>(list->GetItemData(at));
    ui::test::SelectItem(d, list->GetDlgCtrlID(), at);
    ui::test::Click(d, ui::IDOK);
    return id;
}

int SeedCount()
{
    const char* text = std::getenv("DQ_MONEY_DAY_SEEDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}

std::string Money(long long cents)
{
    return Format("%.2f", static_cast<double>(cents) / 100.0);
}

double Dollars(long long cents)
{
    return static_cast<double>(cents) / 100.0;
}

class CMoneyDay {
public:
    CMoneyDay() = default;
    explicit CMoneyDay(CDatabase& db) : db_(&db) {}
    // The copy the steps work through.
    void Attach(CDatabase& db) { db_ = &db; }
    // A step of another desk on the student's money between the clerk's steps: what it did in
    // `what`; false when it did nothing.
    using OtherDesk = std::function<bool(CMoneyDay& day, std::string& what)>;

    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    uint32_t student_ = NO_CODE;
    uint32_t payer_ = NO_CODE;  // a parent who pays some of the student's payments
    // Beside another desk: that desk takes the next receipt number now; the number (0: none).
    std::function<uint32_t()> otherTakesReceipt_;
    std::set<uint32_t> receipts_;  // every receipt number given, at either desk
    // The student's payment records received outside any purchase: what each took and what was
    // refunded of it, at either desk.
    struct stPaid {
        long long cents;
        long long refunded = 0;
    };
    std::map<uint32_t, stPaid> paid_;
    // A refund of `cents` of payment record `code`, as the model reads the rule: within what is
    // left of the payment.
    bool MayRefund(uint32_t code, long long cents) const
    {
        const auto it = paid_.find(code);
        return it != paid_.end() && cents > 0 && it->second.refunded + cents <= it->second.cents;
    }
    std::map<uint32_t, long long> credits_;  // the student's credit records
    std::vector<stModel> models_;

    // The lesson packages' lessons as the model has them: where each token is, its kind ('s' a
    // group lesson, 'p' a private one), and when used, by whom and when.
    struct stLesson {
        uint32_t purchase;
        size_t item, token;
        char kind;
        uint32_t teacher = NO_CODE;  // NO_CODE: not used
        DATE date = 0.0;
    };
    std::vector<stLesson> lessons_;
    uint32_t teachers_[2] = {NO_CODE, NO_CODE};

private:
    static ui::test::Hooks& Hooks() { return ui::test::GetHooks(); }
    static void Script(std::function<void(ui::Dialog&)> script) { Hooks().dialogScripts.push_back(std::move(script)); }
    static const std::vector<std::string>& Boxes() { return Hooks().messageBoxTexts; }
    static bool HasFailure() { return ::testing::Test::HasFailure(); }
    const CPaymentRecord* Payment(uint32_t code) const
    {
        return static_cast<const CPaymentRecord*>(db_->GetItem(TABLE_PAYMENT, code));
    }
    // Stored as it is, with no rule asked (the purchase of an older file), or through the
    // program's road (for other copies to read): the code.
    template <class T>
    uint32_t Store(CDatabase& db, uint8_t table, std::unique_ptr<T> item)
    {
        if (road_) {
            EXPECT_EQ(db.AddTableItem(table, LOC_NONE, item.get(), 0, 0, nullptr), 1);
            return item->m_nCode;
        }
        uint32_t code = 0;
        const uint32_t loc = db.SaveItem(table, item.get(), &code);
        EXPECT_NE(loc, LOC_NONE);
        T* raw = item.release();
        db.AddItemToIndex(table, raw, loc, 0xFFFFFFFE);
        return raw->m_nCode;
    }
    uint32_t AddPayer(CDatabase& db)
    {
        auto parent = std::make_unique<CPerson>('C');
        parent->m_sLastName = "Lee";
        parent->m_sFirstName = Format("Parent %d", ++lastId_);
        parent->m_cField33 = '0';
        parent->m_nField34 = 1;  // never purged
        return Store(db, TABLE_PERSON, std::move(parent));
    }
    uint32_t AddCredit(CDatabase& db, long long cents)
    {
        auto c = std::make_unique<CPaymentRecord>();
        c->m_cType = 'c';
        c->m_nPerson = student_;
        c->m_sText = "Gift";
        c->m_dAmount = Dollars(cents);
        const uint32_t code = Store(db, TABLE_PAYMENT, std::move(c));
        credits_[code] = cents;
        return code;
    }

    CDatabase* db_ = nullptr;
    std::mt19937 random_;
    // The lessons' own, so that the money steps of a seed stay what they were.
    std::mt19937 lessonRandom_;
    int PickLesson(int n) { return static_cast<int>(lessonRandom_() % static_cast<unsigned>(n)); }
    bool road_ = false;
    int lastId_ = 0;

    // Beside another desk a step may meet a lock that desk holds a moment (its refresh after this
    // desk's store takes the database lock): the clerk is told, nothing is stored, and the clerk
    // tries again once that desk lets go.
    static constexpr int kTriesWhileHeld = 50;
    bool besideAnotherDesk_ = false;
    bool heldElsewhere_ = false;
    // Answers a box that refuses for another desk's lock (and notes it); false for any other box.
    bool NoteHeldElsewhere(const std::string& text)
    {
        if (!besideAnotherDesk_ || text.find("locked by another user") == std::string::npos) return false;
        heldElsewhere_ = true;
        Hooks().messageBoxAnswers.push_front(IDOK);
        return true;
    }
    void WaitTillLetGo(uint32_t purchase)
    {
        auto held = [&] {
            if (db_->IsDatabaseLocked(2) != 0) return true;
            if (purchase != NO_CODE && db_->GetItem(TABLE_PURCHASE, purchase) != nullptr &&
                db_->TestRecordLockByKey(TABLE_PURCHASE, purchase, 2) != 0)
                return true;
            for (const auto& [code, cents] : credits_)
                if (db_->GetItem(TABLE_PAYMENT, code) != nullptr && db_->TestRecordLockByKey(TABLE_PAYMENT, code, 2) != 0)
                    return true;
            return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (held() && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ui::Application::PumpMessages();
    }

public:
    static bool IsCreditOf(const stIndex& e, uint32_t person)
    {
        const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
        return p->m_cType == 'c' && p->m_nPerson == person;
    }
    std::unique_ptr<CSchedulePayment> MakeEntry(const stModelEntry& e) const
    {
        auto pay = std::make_unique<CSchedulePayment>();
        pay->m_cKind = e.kind;
        pay->m_dAmount = Dollars(e.cents);
        pay->m_nReference = e.kind == 'd' ? (e.percent ? 0 : 1) : e.kind == 'c' ? e.credit : NO_CODE;
        pay->m_dDate = e.date;
        pay->m_sDescription = Format("Lessons %d", e.id);
        if (e.payer != NO_CODE) pay->m_nPayer = e.payer;
        return pay;
    }
    // The entry at `at` as the lists show it, to find it again in the stored purchase.
    CSchedulePayment Shown(const stModel& m, size_t at) const
    {
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
        CSchedulePayment shown;
        if (p != nullptr && at < p->m_Payments.size()) shown.CopyFrom(*p->m_Payments[at]);
        return shown;
    }

    // The price list's discounts: a percentage in hundredths, or an amount in cents.
    struct stDiscountItem {
        long long cents;
        bool percent;
    };
    std::map<uint32_t, stDiscountItem> discounts_;

    // The stored entries of purchase `code`, as the model writes them.
    std::vector<stModelEntry> StoredEntries(uint32_t code) const
    {
        std::vector<stModelEntry> entries;
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
        for (size_t i = 0; p != nullptr && i < p->m_Payments.size(); ++i) {
            const CSchedulePayment& pay = *p->m_Payments[i];
            stModelEntry e{pay.m_cKind, CPurchaseMoney::ToCents(pay.m_dAmount)};
            e.percent = pay.m_cKind == 'd' && pay.m_nReference == 0;
            if (pay.m_cKind == 'c') e.credit = pay.m_nReference;
            e.givenBack = p->IsCreditGivenBack(pay);
            if (pay.m_nPayer != student_ && pay.m_nPayer != 0) e.payer = pay.m_nPayer;
            e.date = pay.m_dDate;
            entries.push_back(e);
        }
        return entries;
    }
    // The stored entries of purchase `code` in full, for a failure's message.
    std::string DescribeStored(uint32_t code) const
    {
        std::string text;
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
        for (size_t i = 0; p != nullptr && i < p->m_Payments.size(); ++i) {
            const CSchedulePayment& e = *p->m_Payments[i];
            text += Format("\n  %c %s ref %u \"%s\" stamps %u/%.6f %u/%.6f", e.m_cKind, Money(CPurchaseMoney::ToCents(e.m_dAmount)).c_str(),
                           e.m_nReference, e.m_sDescription.c_str(), e.m_cStamp1User, e.m_dStamp1Date, e.m_cStamp2User,
                           e.m_dStamp2Date);
        }
        return text;
    }
    static std::string Describe(const std::vector<stModelEntry>& entries)
    {
        std::string text;
        for (const auto& e : entries) text += Format(" %c%s", e.kind, Money(e.cents).c_str());
        return text;
    }
    static bool IsDue(const stModelEntry& e) { return e.kind == 'U' || e.kind == 'S'; }
    // What the payments due ask for, leaving out any below 0.
    static long long DueAbove0(const std::vector<stModelEntry>& entries)
    {
        long long s = 0;
        for (const auto& e : entries)
            if (IsDue(e)) s += std::max(e.cents, 0LL);
        return s;
    }
    static std::multiset<std::tuple<char, long long, bool, uint32_t, bool, uint32_t>> Entries(const std::vector<stModelEntry>& entries)
    {
        std::multiset<std::tuple<char, long long, bool, uint32_t, bool, uint32_t>> s;
        for (const auto& e : entries) s.emplace(e.kind, e.cents, e.percent, e.credit, e.givenBack, e.payer);
        return s;
    }
    // The entries that are not payments due: kind, amount, percentage or not, credit.
    static std::multiset<std::tuple<char, long long, bool, uint32_t>> Settled(const std::vector<stModelEntry>& entries)
    {
        std::multiset<std::tuple<char, long long, bool, uint32_t>> s;
        for (const auto& e : entries)
            if (!IsDue(e)) s.emplace(e.kind, e.cents, e.percent, e.credit);
        return s;
    }

    // One step on the purchase sheet's payment page as a clerk does it (Apply credit, a discount
    // from the price list, Split, Mark paid of part of a payment due, Delete), then OK; a store
    // the rules refuse leaves the sheet open with the reason, and the clerk cancels. `m` and
    // `credits` follow what was stored; `what` says what was done.
    void PageStep(int op, stModel& m, std::map<uint32_t, long long>& credits, const std::function<int(int)>& pick,
                  std::string& what)
    {
        for (int tries = 0; !PageStepOnce(op, m, credits, pick, what); ++tries) {
            if (tries == kTriesWhileHeld) {
                ADD_FAILURE() << what << ": the other desk never let go";
                return;
            }
            WaitTillLetGo(m.code);
        }
    }
    // The same, once: false when the clerk met another desk's lock and cancelled (nothing stored).
    bool PageStepOnce(int op, stModel& m, std::map<uint32_t, long long>& credits, const std::function<int(int)>& pick,
                      std::string& what)
    {
        heldElsewhere_ = false;
        what.clear();
        // A purchase with no entries left gets a payment due of its price as the sheet opens.
        stModel shown = m;
        if (shown.entries.empty()) shown.entries.push_back({'U', m.price});
        stModel next = shown;
        std::map<uint32_t, long long> nextCredits = credits;
        long long dueAbove0 = DueAbove0(shown.entries);  // after the step
        std::string pageRefusal;  // what the page says instead of doing the step
        bool changed = shown.entries.size() != m.entries.size();
        bool refusedAtOk = false;
        Hooks().messageBoxTexts.clear();
        // Questions are answered Yes (a delete of money received), every notice OK.
        std::string told;  // every box of the step
        Hooks().onMessageBox = [this, &told](const std::string& text) {
            told += "\n  box: " + text;
            if (!NoteHeldElsewhere(text) && Hooks().messageBoxAnswers.empty())
                Hooks().messageBoxAnswers.push_back(!text.empty() && text.back() == '?' ? IDYES : IDOK);
        };
        bool sheetShown = false;
        Script([&](ui::Dialog& d) {
            sheetShown = true;
            auto& sheet = static_cast<CPropertySheetPurchase&>(d);
            ASSERT_TRUE(sheet.SetActivePage(1)) << "the first page is not left:" << told;
            CPagePaymentSchedule& page = sheet.m_PagePayments;
            ui::ListBox* list = page.List(kDayPaymentList);
            ASSERT_NE(list, nullptr);
            const CPurchaseRecord& work = *page.m_pPurchase;
            // A random row of the list showing an entry that `fits`; -1 when none. `place` is the
            // entry's place in the purchase (the model's entries are in the same order).
            auto pickRow = [&](const std::function<bool(const stModelEntry&)>& fits, size_t& place) {
                std::vector<int> rows;
                for (int i = 0; i < list->GetCount(); ++i) {
                    const auto at = static_cast<size_t>(page.m_aRows[static_cast<size_t>(list->GetItemData(i))].index1);
                    if (at < shown.entries.size() && fits(shown.entries[at])) rows.push_back(i);
                }
                if (rows.empty()) return -1;
                const int row = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
                place = static_cast<size_t>(page.m_aRows[static_cast<size_t>(list->GetItemData(row))].index1);
                ui::test::SelectItem(page, kDayPaymentList, row);
                return row;
            };
            size_t at = 0;
            switch (op) {
            case 0: {  // Apply credit
                const long long owed = shown.Owed();
                if (owed <= 0) pageRefusal = "No payments due to apply credit.";
                else if (credits.empty()) pageRefusal = "No credits due for this person.";
                uint32_t chosen = NO_CODE;
                if (pageRefusal.empty())
                    Script([&](ui::Dialog& menu) { chosen = PickMenuAt(menu, pick(static_cast<int>(credits.size()))); });
                ui::test::Click(page, 1081);
                what = "page: apply credit, " + (pageRefusal.empty() ? "none taken" : pageRefusal);
                if (!pageRefusal.empty() || !credits.count(chosen)) break;
                const long long taken = std::min(credits[chosen], owed);
                next.entries.push_back({'c', taken, false, chosen});
                nextCredits[chosen] -= taken;
                if (nextCredits[chosen] == 0) nextCredits.erase(chosen);
                dueAbove0 -= std::min(taken, dueAbove0);
                what = Format("page: credit %s from %u", Money(taken).c_str(), chosen);
                changed = true;
                break;
            }
            case 1: {  // a discount of the price list
                size_t due = 0;
                for (const auto& p : work.m_Payments)
                    if (p->m_cKind == 'U' || p->m_cKind == 'S') ++due;
                stModelEntry e{'d', 0};
                Script([&](ui::Dialog& menu) {
                    const uint32_t item = PickMenuAt(menu, pick(static_cast<int>(discounts_.size())));
                    if (!discounts_.count(item)) return;
                    e.cents = discounts_[item].cents;
                    e.percent = discounts_[item].percent;
                    const long long unpaid = std::max(shown.Owed(), 0LL);
                    if (e.percent && e.cents > 10000) pageRefusal = "A percentage discount must lie between 0 and 100.";
                    else if (shown.Off(e) > unpaid)
                        pageRefusal = Format("The discount (%s) exceeds what is still unpaid (%s).", Money(shown.Off(e)).c_str(),
                                             Money(unpaid).c_str());
                    else if (due > 1)
                        Script([&](ui::Dialog& reduce) { PickMenuAt(reduce, pick(static_cast<int>(due))); });
                });
                ui::test::Click(page, 1080);
                what = e.percent ? Format("page: discount %lld %%", e.cents / 100) : "page: discount " + Money(e.cents);
                if (!pageRefusal.empty()) break;
                next.entries.push_back(e);
                dueAbove0 -= std::min(shown.Off(e), dueAbove0);
                changed = true;
                break;
            }
            case 2: {  // Split a payment due
                if (pickRow([](const stModelEntry& e) { return e.kind == 'U'; }, at) < 0) break;
                const int parts = 2 + pick(3);
                Script([parts](ui::Dialog& prompt) {
                    ui::test::SetText(prompt, kDayPromptText, std::to_string(parts));
                    ui::test::Click(prompt, ui::IDOK);
                });
                ui::test::Click(page, 1128);
                what = Format("page: split %zu in %d", at, parts);
                changed = true;
                break;
            }
            case 3: {  // Mark paid of part of a payment due
                if (pickRow([](const stModelEntry& e) { return e.kind == 'U' && e.cents > 0; }, at) < 0) break;
                const long long paid = 1 + pick(static_cast<int>(shown.entries[at].cents));
                Script([paid](ui::Dialog& payment) {
                    ui::test::SetText(payment, CPaymentRecordDialog::kIdAmount, Money(paid));
                    ui::test::Click(payment, 1000);
                });
                ui::test::Click(page, 1341);
                next.entries.push_back({'R', paid});
                dueAbove0 -= paid;
                what = Format("page: mark paid %s of %zu", Money(paid).c_str(), at);
                changed = true;
                break;
            }
            default: {  // Delete
                if (pickRow([](const stModelEntry&) { return true; }, at) < 0) break;
                const stModelEntry gone = shown.entries[at];
                next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(at));
                what = Format("page: delete %zu", at);
                if (gone.kind == 'U' && shown.Unscheduled() < 2) pageRefusal = "Can not delete all payments for a purchase.";
                else if (!next.MayReplace(shown)) pageRefusal = "?";  // the rule's own words
                ui::test::Click(page, 1014);
                if (!pageRefusal.empty()) {
                    next = shown;
                    break;
                }
                if (gone.kind == 'c') {
                    if (credits.count(gone.credit)) nextCredits[gone.credit] += gone.cents;
                    else nextCredits[NO_CODE] += gone.cents;
                }
                if (IsDue(gone)) dueAbove0 -= std::max(gone.cents, 0LL);
                changed = true;
                break;
            }
            }
            if (heldElsewhere_) {
                ui::test::Click(d, ui::IDCANCEL);
                return;
            }
            if (!pageRefusal.empty()) {
                EXPECT_FALSE(Boxes().empty()) << what << ": the page says why";
                if (pageRefusal != "?" && !Boxes().empty()) {
                    EXPECT_NE(std::find(Boxes().begin(), Boxes().end(), pageRefusal), Boxes().end()) << pageRefusal;
                }
            }
            Hooks().messageBoxTexts.clear();
            ui::test::Click(d, ui::IDOK);
            if (!d.HasEnded() && heldElsewhere_) {
                ui::test::Click(d, ui::IDCANCEL);
                return;
            }
            EXPECT_FALSE(heldElsewhere_) << what << ": a lock refused part of a stored sheet";
            heldElsewhere_ = false;
            if (!d.HasEnded()) {
                refusedAtOk = true;
                EXPECT_FALSE(Boxes().empty()) << what << ": the sheet says why it stays open";
                ui::test::Click(d, ui::IDCANCEL);
                EXPECT_TRUE(d.HasEnded());
            }
        });
        db_->EditTableItem(TABLE_PURCHASE, m.code, nullptr);
        Hooks().onMessageBox = nullptr;
        Hooks().messageBoxAnswers.clear();
        if (!sheetShown) Hooks().dialogScripts.clear();
        if (what.empty()) what = "page: nothing to do";
        if (heldElsewhere_) {
            what += " (another desk's lock: tried again)";
            return false;
        }
        if (!sheetShown) {
            ADD_FAILURE() << "the sheet did not open:" << told;
            return true;
        }
        const bool allowed = changed && next.MayReplace(m);
        EXPECT_EQ(refusedAtOk, changed && !allowed) << what;
        if (!allowed || refusedAtOk) return true;
        // What was stored: the entries that are not due as the model has them, the payments
        // due asking for what is left.
        const std::vector<stModelEntry> stored = StoredEntries(m.code);
        EXPECT_EQ(Settled(stored), Settled(next.entries)) << what << told;
        EXPECT_EQ(DueAbove0(stored), dueAbove0) << what << ": the payments due";
        next.entries = stored;
        m = next;
        credits = nextCredits;
        return true;
    }

    // The student's statement and lines of the balance-due report: what each purchase owes and
    // the total, as the model has them.
    void CheckReports(uint32_t student, const std::vector<stModel>& models)
    {
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        long long total = 0;
        std::multiset<std::string> owing;
        for (const stModel& each : models) {
            total += each.StudentOwes();
            if (each.StudentOwes() != 0) owing.insert(Format("%8.2f", Dollars(each.StudentOwes())));
        }
        CReportFrameCapture capture;
        capture.Install();
        EXPECT_EQ(CPurchaseMoney::ToCents(CReports(db_).BalanceSheetReport(student, 1)), total) << "the statement";
        const std::vector<std::string> statement = capture.Lines();
        capture.Close();
        // Its last line's balance is what is owed; with nothing to list (every purchase cancelled
        // with no money on it) it has its heading alone.
        const bool headingAlone = !statement.empty() && statement.back().rfind("33 - ", 0) == 0;
        EXPECT_TRUE(!statement.empty() && (headingAlone ? total == 0 : statement.back().substr(statement.back().rfind('\t') + 1) == Money(total)))
            << "the statement's last line: " << (statement.empty() ? std::string() : statement.back());
        capture.Install();
        CReports(db_).BalanceDueReport();
        const std::vector<std::string> due = capture.Lines();
        capture.Close();
        const auto* person = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, student));
        ASSERT_NE(person, nullptr);
        const auto name = std::find(due.begin(), due.end(), "12 - " + person->m_sLastName + ", " + person->m_sFirstName);
        if (total == 0) {
            EXPECT_EQ(name, due.end()) << "a student who owes nothing is not listed";
            return;
        }
        ASSERT_NE(name, due.end()) << "the balance-due report lists the student";
        const auto end = std::find_if(name, due.end(), [](const std::string& l) { return l.rfind("12 - Total", 0) == 0; });
        ASSERT_NE(end, due.end());
        EXPECT_EQ(*end, Format("12 - Total\t\t%8.2f", Dollars(total)));
        std::multiset<std::string> listed;
        for (auto l = name + 1; l != end; ++l) {
            const std::string contract = "12 - \tContract: Lessons\t";
            if (l->rfind(contract, 0) == 0) listed.insert(l->substr(contract.size(), l->find('\t', contract.size()) - contract.size()));
        }
        EXPECT_EQ(listed, owing) << "what each purchase owes";
    }

    // After a step: every figure of what `m` owes and of the student's credits is the model's.
    bool CheckFigures(uint32_t student, const stModel& m, const std::vector<stModel>& models,
                      std::map<uint32_t, long long>& credits)
    {
        // Credits that came back as new records (`NO_CODE` holds what came back): together
        // what came back, each with its code as the file gave it.
        if (credits.count(NO_CODE)) {
            const long long back = credits[NO_CODE];
            credits.erase(NO_CODE);
            std::map<uint32_t, long long> made;
            long long sum = 0;
            for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
                if (IsCreditOf(e, student) && !credits.count(e.nCode)) {
                    made[e.nCode] = CPurchaseMoney::ToCents(static_cast<const CPaymentRecord*>(e.pItem)->m_dAmount);
                    sum += made[e.nCode];
                }
            EXPECT_EQ(sum, back) << "the credit came back";
            credits.insert(made.begin(), made.end());
        }
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
        if (p == nullptr) {
            ADD_FAILURE() << "purchase " << m.code << " is gone";
            return false;
        }
        EXPECT_EQ(p->m_nStatus == CPurchaseRecord::STATUS_CANCELLED, m.cancelled) << "purchase " << m.code << " cancelled";
        if (m.cancelled) return CheckStudentFigures(student, models, credits);
        // Every figure of what is owed is the model's.
        const long long owed = m.Owed();
        EXPECT_EQ(CPurchaseMoney::ToCents(p->GetBalance()), owed);
        const auto lines = CPurchaseMoney::TotalsLines(p->GetTotal(1), CPurchaseMoney::Sums(*p));
        EXPECT_EQ(lines[1], "Credits: " + Money(m.Sum('c')));
        EXPECT_EQ(lines[2], "Discounts: " + Money(m.Sum('d')));
        EXPECT_EQ(lines[5], "Payments due: " + Money(std::max(owed, 0LL)));
        const std::string balance = owed > 0   ? "Purchase total exceeds payment total: " + Money(owed)
                                    : owed < 0 ? "Payment total exceeds purchase total: " + Money(owed)
                                               : std::string("Payment total equals purchase total");
        EXPECT_EQ(lines[6], balance);
        EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetOpenRest(*p)), std::max(owed - m.Sum('D'), 0LL))
            << "model " << Describe(m.entries) << "\nstored " << Describe(StoredEntries(m.code));
        return CheckStudentFigures(student, models, credits);
    }

    // The student's figures: the balance due, the credits and the reports.
    bool CheckStudentFigures(uint32_t student, const std::vector<stModel>& models, const std::map<uint32_t, long long>& credits)
    {
        // The sign-in's balance due: what the student owes on every purchase.
        long long owedInAll = 0;
        for (const stModel& each : models) owedInAll += each.StudentOwes();
        EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetPersonBalance(student)), owedInAll) << "the balance due";
        // The credits: each record as the model has it, and none lost or made on the way.
        for (const auto& [code, cents] : credits) {
            const CPaymentRecord* record = Payment(code);
            EXPECT_TRUE(record != nullptr && CPurchaseMoney::ToCents(record->m_dAmount) == cents)
                << "credit " << code << " holds " << Money(cents) << ", the file "
                << (record ? Money(CPurchaseMoney::ToCents(record->m_dAmount)) : std::string("has none"));
        }
        size_t records = 0;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
            if (IsCreditOf(e, student)) ++records;
        EXPECT_EQ(records, credits.size());
        CheckPaymentRecords();
        CheckReports(student, models);
        return !HasFailure();
    }

    // The day's student of `seed`, a credit, discounts on the price list and three purchases,
    // stored through `db` (a copy that may be working alone); the model of each. `road`: every
    // record through the program's road, so no purchase of an older file.
    void Prepare(CDatabase& db, unsigned seed, bool road = false)
    {
        road_ = road;
        random_.seed(seed);
        auto pick = [this](int n) { return Pick(n); };
        auto student = std::make_unique<CPerson>('C');
        student->m_sLastName = "Lee";
        student->m_sFirstName = Format("Day %u", seed);
        student->m_cField33 = '0';  // no contact wanted
        student_ = Store(db, TABLE_PERSON, std::move(student));
        payer_ = AddPayer(db);
        credits_.clear();
        AddCredit(db, 2000 + pick(20000));
        // The price list's discounts (the earlier days' stay): percentages (one past 100) and
        // amounts.
        for (int i = 0; i < 4; ++i) {
            const bool percent = i % 2 == 0;
            const long long cents = percent ? (1 + pick(i == 0 ? 120 : 40)) * 100 : 100 + pick(15000);
            auto item = std::make_unique<CPriceListItem>();
            item->m_sName = Format("Off %u %d", seed, i);
            item->m_dPrice = Dollars(cents);
            item->m_cKind = 'D';
            item->m_nBasicType = percent ? 0 : 1;
            discounts_[Store(db, TABLE_PRICELIST, std::move(item))] = {cents, percent};
        }
        models_.assign(3, stModel());
        for (size_t i = 0; i < models_.size(); ++i) models_[i] = NewPurchase(db, 5000 + pick(20000), i == 0 && !road);
        PrepareLessons(db, seed);
    }

    // Two teachers, and two students each with a package of five group lessons (no class) and
    // one of three private lessons, none used; the money is settled.
    void PrepareLessons(CDatabase& db, unsigned seed)
    {
        lessonRandom_.seed(seed ^ 0x9e3779b9u);
        lessons_.clear();
        auto person = [&](char kind, const std::string& last, const std::string& first) {
            auto p = std::make_unique<CPerson>(kind);
            p->m_sLastName = last;
            p->m_sFirstName = first;
            p->m_cField33 = '0';
            p->m_nField34 = 1;  // never purged
            return Store(db, TABLE_PERSON, std::move(p));
        };
        teachers_[0] = person('E', "Teacher", Format("Ann %u", seed));
        teachers_[1] = person('E', "Teacher", Format("Ben %u", seed));
        for (int s = 0; s < 2; ++s) {
            auto p = std::make_unique<CPurchaseRecord>();
            p->m_nPerson = person('C', "Dancer", Format("%u %d", seed, s));
            p->m_cPricing = 'P';
            p->m_sDescription = "Package";
            for (const auto& [kind, count] : {std::pair<char, int>{'s', 5}, {'p', 3}}) {
                auto item = std::make_unique<CPurchaseItem>();
                item->m_sName = kind == 's' ? "Group lessons" : "Private lessons";
                item->m_cKind = kind;
                item->m_nCount = count;
                item->m_nLessonValue = 45;
                for (int t = 0; t < count; ++t) {
                    auto token = std::make_unique<CScheduleToken>();
                    token->m_cKind = kind;
                    token->m_cState = 'N';
                    token->m_nLessonValue = 45;
                    item->m_Tokens.push_back(std::move(token));
                }
                p->m_Items.push_back(std::move(item));
            }
            const uint32_t code = Store(db, TABLE_PURCHASE, std::move(p));
            for (size_t i = 0; i < 2; ++i)
                for (size_t t = 0; t < (i == 0 ? 5u : 3u); ++t) lessons_.push_back({code, i, t, i == 0 ? 's' : 'p'});
        }
    }

    // A lesson of a package marked used by one of the teachers at one of a few moments (so that
    // students meet at a group lesson), or a used one given back. False when a box or the store
    // refused it.
    bool LessonStep(std::string& what)
    {
        stLesson& l = lessons_[static_cast<size_t>(PickLesson(static_cast<int>(lessons_.size())))];
        auto* p = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, l.purchase));
        if (p == nullptr) {
            ADD_FAILURE() << "package " << l.purchase << " is gone";
            return false;
        }
        const bool use = l.teacher == NO_CODE;
        const uint32_t teacher = teachers_[PickLesson(2)];
        const DATE date = 46000.0 + PickLesson(3) + (19 + PickLesson(2)) / 24.0;
        what = use ? Format("lesson %c %zu of %u used by %u at %.4f", l.kind, l.token, l.purchase, teacher, date)
                   : Format("lesson %c %zu of %u given back", l.kind, l.token, l.purchase);
        std::string told;
        Hooks().onMessageBox = [this, &told](const std::string& text) {
            told += "\n  box: " + text;
            if (!NoteHeldElsewhere(text) && Hooks().messageBoxAnswers.empty()) Hooks().messageBoxAnswers.push_back(IDOK);
        };
        int stored = 0;
        for (int tries = 0; tries <= kTriesWhileHeld; ++tries) {
            heldElsewhere_ = false;
            told.clear();
            p = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, l.purchase));
            const stShownToken shown = CDatabase::ShowToken(*p, l.item, l.token);
            stored = use ? db_->UseToken(p, shown, NO_CODE, teacher, date, 1) : db_->MarkTokenUnused(p, shown, 1);
            if (stored == 1 || !heldElsewhere_) break;
            WaitTillLetGo(l.purchase);
        }
        Hooks().onMessageBox = nullptr;
        Hooks().messageBoxAnswers.clear();
        if (stored != 1 || !told.empty()) {
            ADD_FAILURE() << what << ": not stored" << told;
            return false;
        }
        l.teacher = use ? teacher : NO_CODE;
        l.date = use ? date : 0.0;
        return true;
    }

    // The lessons each teacher taught, as the teacher grid and the lessons taught count them, are
    // the model's: a private lesson each, a group lesson once per teacher and moment whoever came.
    bool CheckTaught()
    {
        std::map<uint32_t, int> expected, counted;
        std::set<std::pair<uint32_t, DATE>> groups;
        for (const stLesson& l : lessons_)
            if (l.teacher != NO_CODE && (l.kind == 'p' || groups.emplace(l.teacher, l.date).second)) ++expected[l.teacher];
        for (const CDatabase::stTaughtLesson& t : db_->CollectTaughtLessons(45000.0, 47000.0))
            if (t.cActivity == 'U' && (t.nTeacher == teachers_[0] || t.nTeacher == teachers_[1])) ++counted[t.nTeacher];
        EXPECT_EQ(counted, expected) << "lessons taught per teacher";
        return !HasFailure();
    }

    // A new purchase of the student's at `price`, a payment due of its price; `old`: from an
    // older file, with 100.00 received and a payment due of -5.00.
    stModel NewPurchase(CDatabase& db, long long price, bool old)
    {
        stModel m;
        m.price = price;
        {
            auto p = std::make_unique<CPurchaseRecord>();
            p->m_nPerson = student_;
            p->m_cPricing = 'P';
            p->m_dPrice = Dollars(m.price);
            p->m_sDescription = "Lessons";
            auto lesson = std::make_unique<CPurchaseItem>();
            lesson->m_sName = "Lesson";
            lesson->m_cKind = 'N';
            lesson->m_dAmount = Dollars(m.price);
            p->m_Items.push_back(std::move(lesson));
            if (old) m.entries = {{'R', 10000, false, NO_CODE, 46000.0}, {'U', -500}};
            else m.entries = {{'U', m.price}};
            for (auto& e : m.entries) {
                e.id = ++lastId_;
                p->m_Payments.push_back(MakeEntry(e));
            }
            m.code = Store(db, TABLE_PURCHASE, std::move(p));
        }
        return m;
    }

    enum eRoad { kChange, kEdit, kDelete, kCredit, kEqualize, kSchedule, kPage };
    // Stores the step from `m` to `next` (entry `at` edited or deleted, or the last one added)
    // by `road`: 1 when stored.
    int StoreStep(eRoad road, const stModel& m, const stModel& next, size_t at, DATE when)
    {
        int stored = 0;
        if (road == kSchedule) {
            // As a schedule cell moves the entry it shows to `when`, or cancels it (0: due again).
            stShownEntry shown;
            shown.entry.type = 'p';
            shown.table = TABLE_PURCHASE;
            shown.code = m.code;
            shown.inside = true;
            shown.payment.CopyFrom(Shown(m, at));
            stored = db_->RescheduleEntry(shown, when) == 1 ? 1 : 0;
        } else if (road == kEdit) {
            const stModelEntry e = next.entries[at];
            stored = db_->ChangeShownPayment(m.code, Shown(m, at), [&](CPurchaseRecord& p, size_t i) {
                CSchedulePayment& pay = *p.m_Payments[i];
                pay.m_dAmount = Dollars(e.cents);
                pay.m_cKind = e.kind;
                pay.m_dDate = e.date;
                return true;
            });
        } else if (road == kDelete) {
            stored = db_->DeleteScheduledPayment(m.code, Shown(m, at)) == 1 ? 1 : 0;
        } else if (road == kCredit) {
            CCreditLedger ledger(*db_);
            double taken = 0.0;
            std::string text;
            const stModelEntry& e = next.entries.back();
            if (!ledger.Take(e.credit, Dollars(e.cents), taken, text)) {
                EXPECT_TRUE(heldElsewhere_) << "the credit is taken";
                return 0;
            }
            EXPECT_EQ(CPurchaseMoney::ToCents(taken), e.cents);
            stored = db_->ChangeItem(TABLE_PURCHASE, m.code, [&](void* item) {
                static_cast<CPurchaseRecord*>(item)->m_Payments.push_back(MakeEntry(e));
                return true;
            });
            if (stored == 1) ledger.Commit();
            else ledger.Release();
        } else {
            stored = db_->ChangeItem(TABLE_PURCHASE, m.code, [&](void* item) {
                auto& p = *static_cast<CPurchaseRecord*>(item);
                if (road == kEqualize) return CPurchaseMoney::Equalize(p, nullptr);
                p.m_Payments.push_back(MakeEntry(next.entries.back()));
                return true;
            });
        }
        return stored;
    }

    // Every question of a step answered Yes (the backup offer No), every notice OK; what was
    // asked and told goes to `told`.
    void AnswerEverything(std::string& told)
    {
        Hooks().messageBoxTexts.clear();
        Hooks().messageBoxAnswers.clear();
        Hooks().onMessageBox = [this, &told](const std::string& text) {
            told += "\n  box: " + text;
            if (NoteHeldElsewhere(text)) return;
            Hooks().messageBoxAnswers.push_front(text.find("backup first") != std::string::npos ? IDNO
                                                 : text.find('?') != std::string::npos        ? IDYES
                                                                                              : IDOK);
        };
    }
    // Credit entry `e` of a purchase that no longer carries it goes back to its credit, or comes
    // back as a new credit when that one is gone.
    static void GiveBack(std::map<uint32_t, long long>& credits, const stModelEntry& e)
    {
        credits[credits.count(e.credit) && e.credit != NO_CODE ? e.credit : NO_CODE] += e.cents;
    }

    // The purchase cancelled (as the clerk does it, answering the question) or reinstated when
    // `cancel`, else deleted and a new one sold in its place (priced 0.00 one time in three).
    // False when another desk's lock stopped it (nothing stored).
    bool WholeStepOnce(bool cancel, stModel& m, std::string& what)
    {
        heldElsewhere_ = false;
        std::map<uint32_t, long long> nextCredits = credits_;
        stModel next = m;
        std::string told;
        AnswerEverything(told);
        const std::string before = DescribeStored(m.code);
        int result = 0;
        long long retaken = -1;  // an uncancel: the credit it takes again
        if (cancel && !m.cancelled) {
            what = "cancel";
            for (auto& e : next.entries) {
                if (e.kind == 'U' || e.kind == 'S') e.kind = 'C';
                if (e.kind == 'c' && !e.givenBack) {
                    GiveBack(nextCredits, e);
                    e.givenBack = true;
                }
            }
            next.cancelled = true;
            auto* p = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
            result = db_->AskAndCancelPurchase(p);
            const long long applied = m.AppliedCredits();
            const std::string named = Format("\n%s of credit applied to it goes back to the credits.", Money(applied).c_str());
            if (!heldElsewhere_) {
                EXPECT_EQ(told.find(named) != std::string::npos, applied > 0) << "the question names the credit" << told;
            }
        } else if (cancel) {
            what = "uncancel";
            // What the cancel gave back is taken again, from each entry's own credit first, then
            // from the student's other credits, as far as they hold: in all the least of what was
            // applied and what the credits hold (which credit gives what is the file's order);
            // the rest stays owed and the clerk is told.
            long long applied = 0, held = 0;
            std::vector<stModelEntry> kept;
            for (const auto& e : next.entries) {
                if (e.givenBack) {
                    applied += e.cents;
                    continue;
                }
                kept.push_back(e);
                if (kept.back().kind == 'C') kept.back().kind = 'U';
            }
            for (const auto& [credit, cents] : credits_) held += cents;
            retaken = std::min(applied, held);
            // What no credit holds any more is owed again, as one payment due.
            if (retaken < applied) kept.push_back({'U', applied - retaken});
            next.entries = kept;
            next.cancelled = false;
            auto* p = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
            result = db_->ReinstatePurchase(p);
            const std::string short_ = Format("Of %s of credit applied to the purchase only %s could be taken again; the rest is owed.",
                                              Money(applied).c_str(), Money(retaken).c_str());
            if (!heldElsewhere_) {
                EXPECT_EQ(told.find(short_) != std::string::npos, retaken < applied) << "the clerk is told what is owed" << told;
            }
        } else {
            what = "delete the purchase";
            for (const auto& e : m.entries)
                if (e.kind == 'c' && !e.givenBack) GiveBack(nextCredits, e);
            result = db_->DeleteTableItem(TABLE_PURCHASE, m.code, 1);
        }
        Hooks().onMessageBox = nullptr;
        Hooks().messageBoxAnswers.clear();
        if (heldElsewhere_ && result != 1) {
            what += " (another desk's lock: tried again)";
            return false;
        }
        EXPECT_EQ(result, 1) << what << told << "\nthe purchase:" << before;
        if (result != 1) return true;
        credits_ = nextCredits;
        if (!cancel) {
            EXPECT_EQ(db_->GetItem(TABLE_PURCHASE, m.code), nullptr) << "the purchase is gone";
            const bool was = road_;
            road_ = true;
            m = NewPurchase(*db_, Pick(3) == 0 ? 0 : 5000 + Pick(20000), false);
            road_ = was;
            what += Format(", purchase %u sold for %s", m.code, Money(m.price).c_str());
            return true;
        }
        std::vector<stModelEntry> written = StoredEntries(m.code);
        if (retaken >= 0) {
            // The credit entries taken again: each credit gave what its record lost, together
            // what the model takes; the other entries as the model has them.
            std::map<uint32_t, long long> given;
            long long sum = 0;
            std::vector<stModelEntry> others;
            for (const auto& e : written) {
                if (e.kind != 'c') others.push_back(e);
                else {
                    given[e.credit] += e.cents;
                    sum += e.cents;
                }
            }
            EXPECT_EQ(sum, retaken) << what << told;
            EXPECT_EQ(Entries(others), Entries(next.entries)) << what << told;
            for (const auto& [credit, cents] : given) {
                EXPECT_TRUE(credits_.count(credit)) << what << ": taken from credit " << credit << ", not the student's";
            }
            std::map<uint32_t, long long> left;
            for (const auto& [credit, cents] : credits_) {
                const CPaymentRecord* record = Payment(credit);
                const long long now = record ? CPurchaseMoney::ToCents(record->m_dAmount) : 0;
                EXPECT_EQ(cents - now, given[credit]) << what << ": credit " << credit;
                if (now > 0) left[credit] = now;
            }
            credits_ = left;
            next.entries = written;
        }
        EXPECT_EQ(Entries(written), Entries(next.entries)) << what << told;
        next.entries = written;
        m = next;
        return true;
    }
    void WholeStep(bool cancel, stModel& m, std::string& what)
    {
        for (int tries = 0; !WholeStepOnce(cancel, m, what); ++tries) {
            if (tries == kTriesWhileHeld) {
                ADD_FAILURE() << what << ": the other desk never let go";
                return;
            }
            WaitTillLetGo(m.code);
        }
    }

    // The parent who paid some payments is deleted (every question Yes): no entry names the
    // parent afterwards; another parent pays from now on.
    void PayerGoes(std::string& what)
    {
        what = Format("the payer %u deleted", payer_);
        for (int tries = 0;; ++tries) {
            heldElsewhere_ = false;
            std::string told;
            AnswerEverything(told);
            const int result = db_->DeleteTableItem(TABLE_PERSON, payer_, 1);
            Hooks().onMessageBox = nullptr;
            Hooks().messageBoxAnswers.clear();
            if (result == 1) break;
            if (!heldElsewhere_ || tries == kTriesWhileHeld) {
                ADD_FAILURE() << what << told;
                return;
            }
            WaitTillLetGo(NO_CODE);
        }
        for (stModel& each : models_) {
            for (auto& e : each.entries)
                if (e.payer == payer_) e.payer = NO_CODE;
            EXPECT_EQ(Entries(StoredEntries(each.code)), Entries(each.entries)) << what << ": purchase " << each.code;
        }
        const bool was = road_;
        road_ = true;
        payer_ = AddPayer(*db_);
        road_ = was;
    }

    // A payment record for a customer not in the file yet, through its dialog as the clerk does
    // it: the first OK is refused (no such person), "Add to database" stores the customer, beside
    // another desk that desk may take the number shown meanwhile, and the second OK stores the
    // payment. No receipt number is given twice, at either desk.
    void ReceiptStep(std::string& what)
    {
        CPaymentRecord payment;
        payment.m_cType = 'R';
        payment.m_cReceived = 'R';
        payment.m_nPerson = 999999;
        payment.m_sText = "Shoes";
        payment.m_dAmount = Dollars(100 + Pick(5000));
        const bool otherTakes = otherTakesReceipt_ && Pick(2) == 0;
        uint32_t taken = 0;
        std::string told;
        Hooks().messageBoxTexts.clear();
        Hooks().messageBoxAnswers.clear();
        Hooks().onMessageBox = [this, &told](const std::string& text) {
            told += "\n  box: " + text;
            if (!NoteHeldElsewhere(text) && Hooks().messageBoxAnswers.empty()) Hooks().messageBoxAnswers.push_back(IDOK);
        };
        Script([&](ui::Dialog& d) {
            ui::test::Click(d, kDayOk);
            if (d.HasEnded()) {
                ADD_FAILURE() << "stored for a payer that does not exist";
                return;
            }
            ui::test::Click(d, kDayAddToDatabase);
            if (otherTakes) taken = otherTakesReceipt_();
            for (int tries = 0; !d.HasEnded() && tries <= kTriesWhileHeld; ++tries) {
                if (tries > 0) WaitTillLetGo(NO_CODE);
                heldElsewhere_ = false;
                ui::test::Click(d, kDayOk);
                if (!d.HasEnded() && !heldElsewhere_) break;
            }
            if (!d.HasEnded()) {
                ADD_FAILURE() << "the payment is not stored:" << told;
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        Script([this](ui::Dialog& d) {  // the new customer's short form
            ui::test::SetText(d, kDayLastName, "Lee");
            ui::test::SetText(d, kDayFirstName, Format("Customer %d", ++lastId_));
            d.HandleDialogKey(ui::VK_RETURN);
        });
        const int result = db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 1, LOC_NONE, nullptr);
        Hooks().onMessageBox = nullptr;
        Hooks().messageBoxAnswers.clear();
        what = Format("a customer's payment, receipt %u", payment.m_nReference);
        if (taken != 0) {
            what += Format(" (the other desk took %u meanwhile)", taken);
            EXPECT_FALSE(receipts_.count(taken)) << "receipt number " << taken << " given twice";
            receipts_.insert(taken);
        }
        EXPECT_EQ(result, 1) << what << told;
        if (result != 1) return;
        EXPECT_FALSE(receipts_.count(payment.m_nReference)) << "receipt number " << payment.m_nReference << " given twice" << told;
        receipts_.insert(payment.m_nReference);
    }

    // A payment record of the student's received at once, or a refund of one (as much as is
    // left of it, or more): stored by the road a payment dialog's OK takes; a refund past what is
    // left is refused with the reason.
    void PaymentRecordStep(std::string& what)
    {
        CPaymentRecord record;
        record.m_nPerson = student_;
        record.m_dDate = 46000.0 + Pick(100);
        uint32_t refunded = NO_CODE;
        long long cents = 0;
        if (paid_.empty() || Pick(3) == 0) {
            cents = 100 + Pick(20000);
            record.m_cType = 'R';
            record.m_cReceived = 'R';
            record.m_sText = "Shoes";
            what = "a payment record of " + Money(cents);
        } else {
            auto it = paid_.begin();
            std::advance(it, Pick(static_cast<int>(paid_.size())));
            refunded = it->first;
            const long long left = it->second.cents - it->second.refunded;
            cents = Pick(4) == 0 ? left + 1 + Pick(1000) : 1 + Pick(static_cast<int>(std::max(left, 1LL)));
            record.m_cType = 'q';
            record.m_nField12 = refunded;
            record.m_sText = "Refund";
            what = Format("a refund of %s of payment record %u", Money(cents).c_str(), refunded);
        }
        record.m_dAmount = Dollars(cents);
        const bool allowed = refunded == NO_CODE || MayRefund(refunded, cents);
        int result = 0;
        for (int tries = 0;; ++tries) {
            heldElsewhere_ = false;
            std::string told;
            AnswerEverything(told);
            Hooks().messageBoxTexts.clear();
            result = db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &record, 0, 0, nullptr);
            Hooks().onMessageBox = nullptr;
            Hooks().messageBoxAnswers.clear();
            if (result == 1 || !heldElsewhere_ || tries == kTriesWhileHeld) {
                EXPECT_EQ(result == 1, allowed) << what << told;
                if (!allowed) {
                    EXPECT_NE(told.find(CMoneyRules::kRefundBeyondReceived), std::string::npos) << what << ": the clerk is told why" << told;
                }
                break;
            }
            WaitTillLetGo(NO_CODE);
        }
        if (result != 1) return;
        if (refunded == NO_CODE) paid_[record.m_nCode] = {cents};
        else paid_[refunded].refunded += cents;
    }
    // The student's payment records as the model has them: each still there, with its refunds.
    void CheckPaymentRecords() const
    {
        std::map<uint32_t, long long> refunds;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
            if (p->m_cType == 'q' && p->m_nPerson == student_) refunds[p->m_nField12] += CPurchaseMoney::ToCents(p->m_dAmount);
        }
        for (const auto& [code, each] : paid_) {
            const CPaymentRecord* record = Payment(code);
            EXPECT_TRUE(record != nullptr && CPurchaseMoney::ToCents(record->m_dAmount) == each.cents) << "payment record " << code;
            EXPECT_EQ(refunds[code], each.refunded) << "the refunds of payment record " << code;
        }
    }

    // The day's steps on `db_` after Prepare; `other` (if any) takes some turns. False (after
    // the failure) when a step broke a rule or a figure.
    bool Run(unsigned seed, const OtherDesk& other = {})
    {
        auto pick = [this](int n) { return Pick(n); };
        const uint32_t student = student_;
        auto& credits = credits_;
        auto& models = models_;
        auto addCredit = [&](long long cents) { AddCredit(*db_, cents); };
        besideAnotherDesk_ = static_cast<bool>(other);
        std::ostringstream steps;
        for (int step = 0; step < 300; ++step) {
            if (PickLesson(4) == 0) {
                std::string what;
                steps << "  " << step << ": ";
                {
                    SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                    if (LessonStep(what)) CheckTaught();
                }
                steps << what << "\n";
                if (HasFailure()) {
                    ADD_FAILURE() << Format("seed %u, steps:\n", seed) + steps.str();
                    return false;
                }
            }
            if (other && pick(5) == 0) {
                std::string what;
                if (!other(*this, what)) continue;
                steps << "  " << step << ": the other desk: " << what << "\n";
                SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                for (const stModel& each : models)
                    if (!CheckFigures(student, each, models, credits)) return false;
                continue;
            }
            stModel& m = models[static_cast<size_t>(pick(static_cast<int>(models.size())))];
            stModel next = m;
            std::map<uint32_t, long long> nextCredits = credits;
            const int op = pick(23);
            // A cancelled purchase is only reinstated or deleted.
            if (m.cancelled && op != 11 && op != 12 && op != 19) continue;
            DATE when = 0.0;  // where a schedule cell moves an entry; 0: cancelled there
            const long long amount = pick(10) == 0 ? -(1 + pick(500)) : 1 + pick(8000);
            const DATE date = 46000.0 + pick(100);
            const size_t n = next.entries.size();
            const size_t at = n ? static_cast<size_t>(pick(static_cast<int>(n))) : 0;
            // How the step is stored: a change of the purchase (as a sheet's OK stores it), a
            // view's edit or delete of one entry, or a credit taken through the ledger.
            eRoad road = kChange;
            bool refusedAnyway = false;  // refused whatever the money rules say
            std::string what;
            switch (op) {
            case 0: next.entries.push_back({'U', amount}); what = "add due " + Money(amount); break;
            case 1: next.entries.push_back({'R', amount, false, NO_CODE, date}); what = "receive " + Money(amount); break;
            case 18:
                next.entries.push_back({'R', amount, false, NO_CODE, date});
                next.entries.back().payer = payer_;
                what = "receive " + Money(amount) + Format(" paid by %u", payer_);
                break;
            case 21:
            case 22: {
                steps << "  " << step << ": ";
                {
                    SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                    if (op == 21) ReceiptStep(what);
                    else PaymentRecordStep(what);
                }
                steps << what << "\n";
                if (op == 22 && !HasFailure()) {
                    SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                    CheckStudentFigures(student, models, credits);
                }
                if (HasFailure()) {
                    ADD_FAILURE() << Format("seed %u, steps:\n", seed) + steps.str();
                    return false;
                }
                continue;
            }
            case 20: {
                if (n == 0) continue;
                road = kSchedule;
                // The schedule moves or cancels only a payment due or received; cancelled, it is
                // due again.
                const char kind = next.entries[at].kind;
                refusedAnyway = kind != 'U' && kind != 'S' && kind != 'R';
                when = pick(2) == 0 ? 0.0 : date;
                if (!refusedAnyway && when == 0.0) next.entries[at].kind = 'U';
                if (!refusedAnyway && when != 0.0) next.entries[at].date = when;
                what = when == 0.0 ? Format("schedule: cancel %zu", at) : Format("schedule: move %zu", at);
                break;
            }
            case 19: {
                steps << "  " << step << ": ";
                {
                    SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                    PayerGoes(what);
                }
                steps << what << "\n";
                SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                for (const stModel& each : models)
                    if (!CheckFigures(student, each, models, credits)) return false;
                continue;
            }
            case 2: next.entries.push_back({'F', amount, false, NO_CODE, date}); what = "refund " + Money(amount); break;
            case 3: next.entries.push_back({'d', amount, false, NO_CODE, date}); what = "discount " + Money(amount); break;
            case 4: {
                const long long percent = (1 + pick(120)) * 100;
                next.entries.push_back({'d', percent, true, NO_CODE, date});
                what = Format("discount %lld %%", percent / 100);
                break;
            }
            case 5: {
                // A credit record of the student's, as much of it as wanted.
                if (credits.empty()) continue;
                auto it = credits.begin();
                std::advance(it, pick(static_cast<int>(credits.size())));
                const long long taken = std::min(std::max(amount, 0LL), it->second);
                if (taken <= 0) continue;
                next.entries.push_back({'c', taken, false, it->first, date});
                nextCredits[it->first] -= taken;
                if (nextCredits[it->first] == 0) nextCredits.erase(it->first);
                road = kCredit;
                what = Format("credit %s from %u", Money(taken).c_str(), it->first);
                break;
            }
            case 6:
                if (n == 0) continue;
                road = kEdit;
                // A credit or discount is never edited, whatever the amount; an edit that changes
                // nothing stores nothing new.
                refusedAnyway = (next.entries[at].kind == 'c' || next.entries[at].kind == 'd') && next.entries[at].cents != amount;
                next.entries[at].cents = amount;
                what = Format("edit %zu to ", at) + Money(amount);
                break;
            case 7:
                if (n == 0) continue;
                road = kDelete;
                refusedAnyway = next.entries[at].kind == 'U' && next.Unscheduled() < 2;
                if (next.entries[at].kind == 'c') {
                    // The credit goes back to its record, or comes back as a new one.
                    const uint32_t from = next.entries[at].credit;
                    if (credits.count(from)) nextCredits[from] += next.entries[at].cents;
                    else nextCredits[NO_CODE] += next.entries[at].cents;
                }
                next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(at));
                what = Format("delete %zu", at);
                break;
            case 8:
                if (n == 0 || (next.entries[at].kind != 'U' && next.entries[at].kind != 'R')) continue;
                road = kEdit;
                // Marked paid, or set back to due.
                next.entries[at].kind = next.entries[at].kind == 'R' ? 'U' : 'R';
                next.entries[at].date = next.entries[at].kind == 'R' ? date : 0.0;
                what = Format("toggle paid %zu", at);
                break;
            case 9:
                road = kEqualize;
                what = "equalize";
                break;
            case 10:
                addCredit(100 + pick(10000));
                continue;
            case 11:
            case 12: {
                steps << "  " << step << ": purchase " << m.code << " ";
                {
                    SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                    WholeStep(op == 11, m, what);
                }
                steps << what << "\n";
                SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                for (const stModel& each : models)
                    if (!CheckFigures(student, each, models, credits)) return false;
                continue;
            }
            default:
                road = kPage;
                break;
            }
            if (road == kPage) {
                steps << "  " << step << ": purchase " << m.code << " page step " << op - 13;
                {
                    SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                    PageStep(op - 13, m, credits, pick, what);
                }
                steps << ": " << what << "\n";
                SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
                if (!CheckFigures(student, m, models, credits)) return false;
                continue;
            }
            if (next.entries.size() > n) next.entries.back().id = ++lastId_;
            steps << "  " << step << ": purchase " << m.code << " " << what << "\n";
            SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
            if (road == kEqualize && m.Unscheduled() < 2) continue;
            const bool allowed = !refusedAnyway && (road == kEqualize || next.MayReplace(m));
            int stored = 0;
            Hooks().onMessageBox = [this](const std::string& text) { NoteHeldElsewhere(text); };
            for (int tries = 0;; ++tries) {
                heldElsewhere_ = false;
                Hooks().messageBoxTexts.clear();
                Hooks().messageBoxAnswers.clear();
                // A view asks before it deletes money received or paid back.
                if (road == kDelete && (m.entries[at].kind == 'R' || m.entries[at].kind == 'F')) dqtest::QueueAnswers({IDYES});
                // A schedule cell asks before money received becomes due again.
                if (road == kSchedule && when == 0.0 && m.entries[at].kind == 'R') dqtest::QueueAnswers({IDYES});
                if (!allowed) dqtest::QueueAnswers({IDOK});
                stored = StoreStep(road, m, next, at, when);
                if (!heldElsewhere_ || stored == 1) break;
                if (tries == kTriesWhileHeld) {
                    ADD_FAILURE() << what << ": the other desk never let go";
                    break;
                }
                WaitTillLetGo(m.code);
            }
            EXPECT_FALSE(heldElsewhere_) << what << ": a lock refused part of a stored step";
            Hooks().onMessageBox = nullptr;
            EXPECT_EQ(stored, allowed ? 1 : 0) << what;
            if (!allowed) {
                EXPECT_FALSE(Boxes().empty()) << "the clerk is told why";
            }
            const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
            if (p == nullptr) return false;
            if (road == kEqualize && stored == 1) {
                // What is owed is spread over the payments due, none below 0.
                long long due = 0;
                for (size_t i = 0; i < next.entries.size(); ++i) {
                    if (next.entries[i].kind != 'U') continue;
                    next.entries[i].cents = CPurchaseMoney::ToCents(p->m_Payments[i]->m_dAmount);
                    EXPECT_GE(next.entries[i].cents, 0);
                    due += next.entries[i].cents;
                }
                EXPECT_EQ(due, std::max(next.Owed(), 0LL));
            }
            if (stored == 1) {
                // The entries as the model has them; the model then follows the file's order (a
                // view changes the first of entries it cannot tell apart).
                const std::vector<stModelEntry> written = StoredEntries(m.code);
                EXPECT_EQ(Entries(written), Entries(next.entries)) << what;
                next.entries = written;
                m = next;
                credits = nextCredits;
            }
            if (!CheckFigures(student, m, models, credits)) return false;
        }
        // The day ends with the student gone: purged (alone on the file) or deleted.
        const bool purge = !other && seed % 2 == 1;
        steps << "  the student " << (purge ? "purged" : "deleted") << "\n";
        SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
        for (int tries = 0; !RemoveStudentOnce(purge); ++tries) {
            if (tries == kTriesWhileHeld) {
                ADD_FAILURE() << "the other desk never let go";
                return false;
            }
            WaitTillLetGo(NO_CODE);
        }
        return !HasFailure();
    }

    // The student purged or deleted, every question answered Yes: nothing names the student
    // afterwards (no purchase, no payment record, no credit given back to the one who went).
    // False when another desk's lock stopped it.
    bool RemoveStudentOnce(bool purge)
    {
        heldElsewhere_ = false;
        std::string told;
        AnswerEverything(told);
        if (purge) {
            Script([](ui::Dialog& d) {
                auto& prompt = static_cast<CDialogGetPurgeDates&>(d);
                prompt.m_NoActivities.SetValue(MakeDate(2030, 6, 1, 0, 0));
                prompt.m_WithActivities.SetValue(MakeDate(2030, 6, 1, 0, 0));
                ui::test::Click(d, kDayOk);
            });
            db_->PurgePersons('P');
        } else {
            db_->DeleteTableItem(TABLE_PERSON, student_, 1);
        }
        Hooks().onMessageBox = nullptr;
        Hooks().messageBoxAnswers.clear();
        if (heldElsewhere_ && db_->GetItem(TABLE_PERSON, student_) != nullptr) return false;
        EXPECT_EQ(db_->GetItem(TABLE_PERSON, student_), nullptr) << "the student is gone" << told;
        for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE)) {
            EXPECT_FALSE(static_cast<const CPurchaseRecord*>(e.pItem)->IsStudentOf(student_))
                << "purchase " << e.nCode << " names the student";
        }
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
            EXPECT_NE(p->m_nPerson, student_) << "payment record " << e.nCode << " (" << p->m_cType << " "
                                              << Money(CPurchaseMoney::ToCents(p->m_dAmount)) << ") names the student" << told;
        }
        return true;
    }
};

}  // namespace
