// Every road that removes a person or a purchase gives back what the purchase took: the purge as
// the Delete, a cancelled purchase its credits, a deleted payer's entries. Figures worked by hand.

#include "tests/dialogs/MoneyFixture.h"

#include "database/CreditLedger.h"
#include "dialogs/DialogGetPurgeDates.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "records/PurchaseMoney.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int kApplyCredit = 1458;
constexpr int kOk = 1000;

class GiveBacksTest : public MoneyTest {
protected:
    struct stEntry {
        char kind;
        double amount;
        uint32_t payer;
        uint32_t reference = NO_CODE;  // the credit a 'c' entry came from
    };
    // A stored purchase of `price` for `person` with the entries given.
    CPurchaseRecord* AddPurchase(uint32_t person, double price, const std::vector<stEntry>& entries,
                                 uint32_t payer = NO_CODE)
    {
        auto p = std::make_unique<CPurchaseRecord>();
        p->m_nPerson = person;
        p->m_nPayer = payer;
        p->m_cPricing = 'P';
        p->m_dPrice = price;
        p->m_dDate = MakeDate(2025, 1, 5, 0, 0);
        p->m_sDescription = "Lessons";
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Lesson";
        item->m_cKind = 'N';
        item->m_dAmount = price;
        p->m_Items.push_back(std::move(item));
        for (const stEntry& e : entries) {
            auto pay = std::make_unique<CSchedulePayment>();
            pay->m_cKind = e.kind;
            pay->m_dAmount = e.amount;
            pay->m_dDate = e.kind == 'c' ? 0.0 : MakeDate(2025, 1, 5, 0, 0);
            pay->m_nPayer = e.payer;
            pay->m_nReference = e.reference;
            pay->m_sDescription = e.kind == 'c' ? "Gift" : "Lessons";
            p->m_Payments.push_back(std::move(pay));
        }
        return Add(TABLE_PURCHASE, std::move(p));
    }
    const CPurchaseRecord* Purchase(uint32_t code) const
    {
        return static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
    }
    // Every question answered Yes (the backup offer and a reload's offer of its report No), every
    // message OK.
    static void YesToEverything()
    {
        ui::test::GetHooks().onMessageBox = [](const std::string& text) {
            const int answer = text.find("backup first") != std::string::npos ||
                                       text.find("see full report") != std::string::npos
                                   ? IDNO
                               : text.find('?') != std::string::npos       ? IDYES
                                                                            : IDOK;
            ui::test::GetHooks().messageBoxAnswers.push_front(answer);
        };
    }
    // The credit records of the payment table: (person, amount in cents), in table order.
    std::vector<std::pair<uint32_t, long long>> Credits() const
    {
        std::vector<std::pair<uint32_t, long long>> found;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* r = static_cast<const CPaymentRecord*>(e.pItem);
            if (r->m_cType == 'c') found.emplace_back(r->m_nPerson, CPurchaseMoney::ToCents(r->m_dAmount));
        }
        return found;
    }
};

// Ann's purchase of 100.00 paid with 70.00 cash and a 30.00 credit used up; her second purchase
// of 50.00 paid by Bob with 20.00 of Bob's credit, also used up. Ann goes, by the list's Delete
// or by the purge: nothing names her afterwards, and Bob has his 20.00 back as a new credit.
TEST_F(GiveBacksTest, ThePurgeDeletesAsTheDeleteDoes)
{
    for (const char* road : {"delete", "purge"}) {
        SCOPED_TRACE(road);
        CPerson* annRecord = AddStudent("Ames", road);
        const uint32_t ann = annRecord->m_nCode;
        CPerson* bobRecord = AddStudent("Bell", road);
        bobRecord->m_nField34 = 1;  // never purged
        ASSERT_NE(db_->SaveItem(TABLE_PERSON, bobRecord, nullptr), LOC_NONE);
        const uint32_t bob = bobRecord->m_nCode;
        const uint32_t annCredit = AddCredit(ann, "Gift", 30.0)->m_nCode;
        const uint32_t bobCredit = AddCredit(bob, "Gift", 20.0)->m_nCode;
        AddPurchase(ann, 100.0, {{'R', 70.0, ann}, {'c', 30.0, ann, annCredit}});
        AddPurchase(ann, 50.0, {{'R', 30.0, bob}, {'c', 20.0, bob, bobCredit}}, bob);
        // Applied in full: both credit records were used up.
        ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, annCredit, 0), 1);
        ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, bobCredit, 0), 1);
        Reopen();
        const auto before = Credits();

        YesToEverything();
        if (std::string(road) == "delete") {
            EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, ann, 1), 1);
        } else {
            ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
                auto& prompt = static_cast<CDialogGetPurgeDates&>(d);
                prompt.m_NoActivities.SetValue(MakeDate(2030, 6, 1, 0, 0));
                prompt.m_WithActivities.SetValue(MakeDate(2030, 6, 1, 0, 0));
                ui::test::Click(d, 1000);
            });
            db_->PurgePersons('P');
        }
        ui::test::GetHooks().onMessageBox = nullptr;
        Reopen();
        EXPECT_EQ(db_->GetItem(TABLE_PERSON, ann), nullptr);
        for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE))
            EXPECT_FALSE(static_cast<const CPurchaseRecord*>(e.pItem)->IsStudentOf(ann));
        auto expected = before;
        expected.emplace_back(bob, 2000);
        EXPECT_EQ(Credits(), expected) << "only Bob's 20.00 comes back, as a new credit of his";
        // Clean up for the next road: Bob and his credits go.
        YesToEverything();
        EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, bob, 0), 1);
        ui::test::GetHooks().onMessageBox = nullptr;
        std::vector<uint32_t> left;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) left.push_back(e.nCode);
        for (uint32_t c : left) db_->DeleteTableItem(TABLE_PAYMENT, c, 0);
    }
}

// 100.00 paid with cash, a 30.00 credit and maybe a 10.00 discount. Cancelled, the credit goes
// back (and the question says so), the cash stays the student's; reinstated, the credit is taken
// again; cancelled and then deleted, it comes back once.
TEST_F(GiveBacksTest, CancelGivesTheCreditBackAndUncancelTakesItAgain)
{
    struct stCase {
        const char* name;
        double leftOnCredit;  // what the credit record holds after it paid 30.00; 0: used up, gone
        double discount;
    };
    const stCase cases[] = {{"credit kept", 10.0, 0.0}, {"credit used up, a discount", 0.0, 10.0}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t ann = AddStudent("Ames", c.name)->m_nCode;
        const uint32_t credit = AddCredit(ann, "Gift", c.leftOnCredit > 0 ? c.leftOnCredit : 1.0)->m_nCode;
        const double cash = 70.0 - c.discount;
        std::vector<stEntry> entries = {{'R', cash, ann}, {'c', 30.0, ann, credit}};
        if (c.discount > 0) entries.push_back({'d', c.discount, ann, NO_CODE});
        const uint32_t code = AddPurchase(ann, 100.0, entries)->m_nCode;
        if (c.leftOnCredit == 0.0) {
            ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, credit, 0), 1);
        }
        auto creditCents = [&] {
            long long sum = 0;
            for (const auto& [person, cents] : Credits())
                if (person == ann) sum += cents;
            return sum;
        };
        auto balance = [&] { return CPurchaseMoney::ToCents(db_->GetPersonBalance(ann)); };
        const long long left = CPurchaseMoney::ToCents(c.leftOnCredit);
        Reopen();
        ASSERT_EQ(balance(), 0);

        Answer({IDYES});
        CPurchaseRecord shown;
        shown.CopyFrom(*Purchase(code));
        EXPECT_EQ(db_->AskAndCancelPurchase(&shown), 1);
        EXPECT_NE(Boxes().back().find("\n30.00 of credit applied to it goes back to the credits."), std::string::npos)
            << Boxes().back();
        Reopen();
        EXPECT_EQ(creditCents(), left + 3000) << "the credit is back";
        EXPECT_EQ(balance(), -CPurchaseMoney::ToCents(cash)) << "the cash received stays the student's";

        shown.CopyFrom(*Purchase(code));
        EXPECT_EQ(db_->ReinstatePurchase(&shown), 1);
        Reopen();
        EXPECT_EQ(creditCents(), left) << "taken again";
        EXPECT_EQ(balance(), 0);
        EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*Purchase(code)).dCredits), 3000);

        // Cancelled again, then deleted: the credit comes back once.
        Answer({IDYES});
        shown.CopyFrom(*Purchase(code));
        EXPECT_EQ(db_->AskAndCancelPurchase(&shown), 1);
        Answer({IDYES});
        EXPECT_EQ(db_->DeleteTableItem(TABLE_PURCHASE, code, 1), 1);
        Reopen();
        EXPECT_EQ(creditCents(), left + 3000);
        EXPECT_EQ(balance(), 0);
    }
}

// A credit spent elsewhere while the purchase was cancelled: the uncancel takes what is left and
// says what stays owed.
TEST_F(GiveBacksTest, UncancelTakesWhatIsLeftOfTheCredit)
{
    const uint32_t ann = AddStudent("Ames", "Ann")->m_nCode;
    const uint32_t credit = AddCredit(ann, "Gift", 5.0)->m_nCode;
    const uint32_t code = AddPurchase(ann, 100.0, {{'R', 70.0, ann}, {'c', 30.0, ann, credit}})->m_nCode;
    Reopen();
    CPurchaseRecord shown;
    shown.CopyFrom(*Purchase(code));
    ASSERT_EQ(db_->CancelPurchase(&shown), 1);
    ASSERT_DOUBLE_EQ(Payment(credit)->m_dAmount, 35.0);
    // 25.00 of it spent meanwhile.
    CPaymentRecord spent;
    spent.CopyFrom(*Payment(credit));
    spent.m_dAmount = 10.0;
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PAYMENT, credit, &spent), 1);
    Answer({IDOK});
    shown.CopyFrom(*Purchase(code));
    EXPECT_EQ(db_->ReinstatePurchase(&shown), 1);
    EXPECT_EQ(Boxes().back(), "Of 30.00 of credit applied to the purchase only 10.00 could be taken again; the rest is owed.");
    Reopen();
    EXPECT_EQ(Payment(credit), nullptr) << "used up";
    EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*Purchase(code)).dCredits), 1000);
    EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetPersonBalance(ann)), 2000);
}

// Ann's purchase took 59.88 from a credit used up since and 6.25 from one that still holds 59.88,
// both at one OK. Cancelled, that one holds 66.13 and the 59.88 comes back as a new credit.
// Reinstated, the first entry takes 59.88 from it and the second the 6.25 left, to the cent:
// nothing is refused and nothing is owed but the payment due.
TEST_F(GiveBacksTest, UncancelTakesEntriesFromOneCreditToTheCent)
{
    const uint32_t ann = AddStudent("Ames", "Ann")->m_nCode;
    const uint32_t gone = AddCredit(ann, "Gift", 1.0)->m_nCode;
    const uint32_t kept = AddCredit(ann, "Gift", 59.88)->m_nCode;
    CPurchaseRecord* p = AddPurchase(ann, 200.0, {{'U', 133.87, ann}, {'c', 59.88, ann, gone}, {'c', 6.25, ann, kept}});
    for (auto& e : p->m_Payments) {
        e->m_cStamp1User = 1;
        e->m_dStamp1Date = MakeDate(2025, 1, 5, 10, 0);
    }
    ASSERT_NE(db_->SaveItem(TABLE_PURCHASE, p, nullptr), LOC_NONE);
    const uint32_t code = p->m_nCode;
    ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, gone, 0), 1);
    Reopen();
    CPurchaseRecord shown;
    shown.CopyFrom(*Purchase(code));
    ASSERT_EQ(db_->CancelPurchase(&shown), 1);
    ASSERT_EQ(CPurchaseMoney::ToCents(Payment(kept)->m_dAmount), 6613);
    Reopen();
    shown.CopyFrom(*Purchase(code));
    EXPECT_EQ(db_->ReinstatePurchase(&shown), 1);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? std::string() : Boxes().front());
    Reopen();
    EXPECT_EQ(Purchase(code)->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
    EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*Purchase(code)).dCredits), 6613);
    EXPECT_EQ(Payment(kept), nullptr) << "used up";
    EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetPersonBalance(ann)), 13387);
    long long credits = 0;
    for (const auto& [person, cents] : Credits())
        if (person == ann) credits += cents;
    EXPECT_EQ(credits, 5988) << "the 59.88 given back as a new credit stays";
}

// Cid paid 50.00 of Ann's purchase; Cid is deleted: no entry names him, and the reference test
// finds nothing.
TEST_F(GiveBacksTest, DeletingThePayerOfAnEntryClearsIt)
{
    const uint32_t ann = AddStudent("Ames", "Ann")->m_nCode;
    const uint32_t cid = AddStudent("Cole", "Cid")->m_nCode;
    const uint32_t code = AddPurchase(ann, 100.0, {{'R', 50.0, cid}, {'U', 50.0, ann}})->m_nCode;
    Reopen();
    YesToEverything();
    EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, cid, 1), 1);
    ui::test::GetHooks().onMessageBox = nullptr;
    Reopen();
    ASSERT_NE(Purchase(code), nullptr);
    EXPECT_FALSE(Purchase(code)->HasEntryPaidBy(cid));
    EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*Purchase(code)).dReceived), 5000) << "the money stays";
    std::vector<std::string> report;
    EXPECT_EQ(db_->TestTableReferences(report, 0, 0), 1);
    EXPECT_EQ(report.back(), "No problems found.");
}

// A quick sale of 15.00 paid with Ann's 25.00 credit, each write of it failing in turn (a full
// disk): the credit and the sale are stored together or neither is, and a failure is told; the
// clerk's second OK, with room on the disk again, stores both.
TEST_F(GiveBacksTest, AQuickSaleAndTheCreditItTakesAreStoredTogether)
{
    CPriceListItem* lesson = AddItem("Private lesson", 15.0);
    const uint32_t lessonCode = lesson->m_nCode;
    for (int skip = 0; skip < 48; ++skip) {
        SCOPED_TRACE(skip);
        const uint32_t ann = AddStudent("Ames", Format("Ann %d", skip))->m_nCode;
        const uint32_t credit = AddCredit(ann, "Gift", 25.0)->m_nCode;
        bool endedAtFirst = false;
        std::vector<std::string> told;
        Script([&](ui::Dialog& d) {
            ui::test::Click(d, kApplyCredit);
            YesToEverything();
            Hooks().messageBoxTexts.clear();
            host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write, skip);
            ui::test::Click(d, kOk);
            host::ClearInjectedFileErrors();
            endedAtFirst = d.HasEnded();
            told = Boxes();
            if (!d.HasEnded()) ui::test::Click(d, kOk);
            if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
        });
        Script([](ui::Dialog& d) {
            ui::ListBox* list = d.List(1237);
            ASSERT_NE(list, nullptr);
            ui::test::SelectItem(d, 1237, 0);
            ui::test::Click(d, ui::IDOK);
        });
        const auto* item = static_cast<const CPriceListItem*>(db_->GetItem(TABLE_PRICELIST, lessonCode));
        db_->SellItemNow(ann, NO_CODE, NO_CODE, item, 1, 0.0);
        ui::test::GetHooks().onMessageBox = nullptr;
        if (!endedAtFirst) {
            EXPECT_FALSE(told.empty()) << "a failure is told";
        }
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "in memory" : "as stored");
            long long taken = -1;
            for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE)) {
                const auto* p = static_cast<const CPurchaseRecord*>(e.pItem);
                if (p->m_nPerson == ann) taken = CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*p).dCredits);
            }
            const CPaymentRecord* left = Payment(credit);
            const long long held = left ? CPurchaseMoney::ToCents(left->m_dAmount) : 0;
            EXPECT_TRUE((taken == 1500 && held == 1000) || (taken == -1 && held == 2500))
                << "credit taken " << taken << ", left on the credit " << held;
            if (pass == 0) Reopen();
        }
    }
}

// A road that changes a purchase with a credit entry, every write of it failing in turn (a full
// disk; the undo entries the change writes before its records and the commit after them too): Ann's credit records and the credit entries her purchases still apply sum to 40.00 as
// before (her 30.00 entry and the 10.00 left on the credit), in memory and in the file, whether
// the change was stored or not. Cancel gives the 30.00 back, reinstate takes it again, Delete of
// the entry (payment view, person sheet) or of the purchase gives it back.
TEST_F(GiveBacksTest, CreditsAndEntriesSumAsBeforeWhenAWriteFails)
{
    enum class eRoad { Cancel, CancelUsedUp, Reinstate, DeleteInView, DeleteOnPersonSheet, DeletePurchase };
    struct stCase {
        const char* name;
        eRoad road;
    };
    const stCase cases[] = {
        {"cancel", eRoad::Cancel},
        {"cancel, the credit used up since", eRoad::CancelUsedUp},
        {"reinstate", eRoad::Reinstate},
        {"delete in the payment view", eRoad::DeleteInView},
        {"delete on the person sheet", eRoad::DeleteOnPersonSheet},
        {"delete of the purchase", eRoad::DeletePurchase},
    };
    for (const stCase& c : cases) {
        for (int skip = 0; skip < 40; ++skip) {
            SCOPED_TRACE(Format("%s, write %d fails", c.name, skip));
            CPerson* annRecord = AddStudent("Ames", Format("%s %d", c.name, skip));
            annRecord->m_cField33 = '0';  // no contact: the data page asks for no address
            ASSERT_NE(db_->SaveItem(TABLE_PERSON, annRecord, nullptr), LOC_NONE);
            const uint32_t ann = annRecord->m_nCode;
            const bool usedUp = c.road == eRoad::CancelUsedUp;
            const uint32_t credit = AddCredit(ann, "Gift", usedUp ? 1.0 : 10.0)->m_nCode;
            const uint32_t code =
                AddPurchase(ann, 100.0, {{'R', 50.0, ann}, {'c', 30.0, ann, credit}, {'U', 20.0, ann}})->m_nCode;
            if (usedUp) {
                ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, credit, 0), 1);
            }
            const long long total = usedUp ? 3000 : 4000;
            CPurchaseRecord shown;
            if (c.road == eRoad::Reinstate) {
                shown.CopyFrom(*Purchase(code));
                ASSERT_EQ(db_->CancelPurchase(&shown), 1);
            }
            auto sum = [&] {
                long long cents = 0;
                for (const auto& [person, amount] : Credits())
                    if (person == ann) cents += amount;
                if (const CPurchaseRecord* p = Purchase(code))
                    for (const auto& e : p->m_Payments)
                        if (e->m_cKind == 'c' && !p->IsCreditGivenBack(*e)) cents += CPurchaseMoney::ToCents(e->m_dAmount);
                return cents;
            };
            ASSERT_EQ(sum(), total);
            const auto* stored = Purchase(code);
            CSchedulePayment entry;
            for (const auto& e : stored->m_Payments)
                if (e->m_cKind == 'c') entry.CopyFrom(*e);
            YesToEverything();
            auto failing = [skip] { host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write, skip); };
            if (c.road != eRoad::DeleteOnPersonSheet) failing();
            switch (c.road) {
            case eRoad::Cancel:
            case eRoad::CancelUsedUp:
                shown.CopyFrom(*stored);
                db_->CancelPurchase(&shown);
                break;
            case eRoad::Reinstate:
                shown.CopyFrom(*stored);
                db_->ReinstatePurchase(&shown);
                break;
            case eRoad::DeleteInView: db_->DeleteScheduledPayment(code, entry); break;
            case eRoad::DeletePurchase: db_->DeleteTableItem(TABLE_PURCHASE, code, 0); break;
            case eRoad::DeleteOnPersonSheet:
                Script([&](ui::Dialog& d) {
                    auto& sheet = static_cast<CPropertySheetPerson&>(d);
                    ASSERT_TRUE(sheet.SetActivePage(4));
                    ui::ListBox* list = sheet.m_PagePayments.List(1114);
                    ASSERT_NE(list, nullptr);
                    int row = -1;
                    for (int i = 0; i < list->GetCount(); ++i)
                        if (list->GetText(i).rfind("Credit $30.00", 0) == 0) row = i;
                    ASSERT_GE(row, 0);
                    ui::test::SelectItem(sheet.m_PagePayments, 1114, row);
                    failing();
                    ui::test::Click(sheet.m_PagePayments, 1014);
                    host::ClearInjectedFileErrors();
                    ui::test::Click(d, ui::IDCANCEL);
                });
                db_->EditTableItem(TABLE_PERSON, ann, nullptr);
                break;
            }
            host::ClearInjectedFileErrors();
            ui::test::GetHooks().onMessageBox = nullptr;
            EXPECT_EQ(sum(), total) << "in memory";
            Reopen();
            EXPECT_EQ(sum(), total) << "in the file";
        }
    }
}

// Convert stores the new purchase, the credit its sheet applies and the old purchase's close as
// one change. Ann's 100.00: 50.00 received, 30.00 from her credit, 20.00 due; the 10.00 left on
// the credit is applied in the new purchase's sheet. From the sheet's OK on, each write fails in
// turn (a full disk); a sheet left open is cancelled. In memory and in the file one purchase of
// Ann's is in force, at 100.00 with 50.00 received: the old one, or the new one with the old one
// closed into it; her credit and the credit entries of the purchase in force sum to 40.00. The
// first row cancels the sheet with nothing failing: nothing is stored.
TEST_F(GiveBacksTest, AConvertIsStoredWholeOrNotAtAll)
{
    for (int skip = -1; skip < 48; ++skip) {
        SCOPED_TRACE(skip < 0 ? std::string("cancelled") : Format("write %d fails", skip));
        const uint32_t ann = AddStudent("Ames", Format("Ann %d", skip))->m_nCode;
        const uint32_t credit = AddCredit(ann, "Gift", 10.0)->m_nCode;
        const uint32_t code =
            AddPurchase(ann, 100.0, {{'R', 50.0, ann}, {'c', 30.0, ann, credit}, {'U', 20.0, ann}})->m_nCode;
        bool endedAtOk = false;
        YesToEverything();
        Script([&](ui::Dialog& d) {
            auto& sheet = static_cast<CPropertySheetPurchase&>(d);
            ASSERT_TRUE(sheet.SetActivePage(1));
            ui::test::Click(sheet.m_PagePayments, 1081);
            if (skip >= 0) {
                // Left to fail after the sheet too, while the convert goes on.
                host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write, skip);
                ui::test::Click(d, ui::IDOK);
                endedAtOk = d.HasEnded();
            }
            if (!d.HasEnded()) {
                host::ClearInjectedFileErrors();
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        // "Select credit": her credit.
        Script([](ui::Dialog& menu) {
            ui::ListBox* list = static_cast<CDialogMenu&>(menu).GetShownList();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetCount(), 1);
            ui::test::SelectItem(menu, list->GetDlgCtrlID(), 0);
            ui::test::Click(menu, ui::IDOK);
        });
        const int result = db_->ConvertPurchase(code);
        host::ClearInjectedFileErrors();
        ui::test::GetHooks().onMessageBox = nullptr;
        EXPECT_EQ(result == 1, endedAtOk);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "in memory" : "as stored");
            int inForce = 0;
            long long price = 0, received = 0, credits = 0;
            for (const auto& [person, cents] : Credits())
                if (person == ann) credits += cents;
            for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE)) {
                const auto* p = static_cast<const CPurchaseRecord*>(e.pItem);
                if (p->m_nPerson != ann || p->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
                ++inForce;
                const CPurchaseMoney::stSums sums = CPurchaseMoney::Sums(*p);
                price += CPurchaseMoney::ToCents(p->m_dPrice);
                received += CPurchaseMoney::ToCents(sums.dReceived);
                credits += CPurchaseMoney::ToCents(sums.dCredits);
            }
            EXPECT_EQ(inForce, 1);
            EXPECT_EQ(price, 10000);
            EXPECT_EQ(received, 5000);
            EXPECT_EQ(credits, 4000);
            const CPurchaseRecord* old = Purchase(code);
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(old->m_nStatus != CPurchaseRecord::STATUS_ACTIVE, endedAtOk) << "status " << old->m_nStatus;
            if (old->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) {
                const CPurchaseRecord* now = Purchase(static_cast<uint32_t>(old->m_nStatus));
                ASSERT_NE(now, nullptr) << "closed into no purchase";
                EXPECT_EQ(now->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
            }
            if (pass == 0) Reopen();
        }
    }
}

// 100.00: 40.00 received, 30.00 from a credit, 30.00 due. Cancelled, the credit holds its 30.00
// again; spent elsewhere meanwhile (all of it, or all but 10.00), the reinstate takes what is
// left and what is owed is listed as payments due, to the cent.
TEST_F(GiveBacksTest, UncancelListsWhatStaysOwedAsDue)
{
    struct stCase {
        const char* name;
        double leftOnCredit;  // after the spending elsewhere; 0: used up, gone
        long long owed;       // in cents, after the reinstate
    };
    const stCase cases[] = {{"credit spent", 0.0, 6000}, {"10.00 left", 10.0, 5000}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t ann = AddStudent("Ames", c.name)->m_nCode;
        const uint32_t credit = AddCredit(ann, "Gift", 1.0)->m_nCode;
        const uint32_t code = AddPurchase(ann, 100.0, {{'R', 40.0, ann}, {'c', 30.0, ann, credit}, {'U', 30.0, ann}})->m_nCode;
        ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, credit, 0), 1);
        CPurchaseRecord shown;
        shown.CopyFrom(*Purchase(code));
        ASSERT_EQ(db_->CancelPurchase(&shown), 1);
        // The 30.00 came back as a new credit of Ann's; spent elsewhere.
        uint32_t back = NO_CODE;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* r = static_cast<const CPaymentRecord*>(e.pItem);
            if (r->m_cType == 'c' && r->m_nPerson == ann) back = r->m_nCode;
        }
        ASSERT_NE(back, NO_CODE);
        if (c.leftOnCredit > 0) {
            CPaymentRecord spent;
            spent.CopyFrom(*Payment(back));
            spent.m_dAmount = c.leftOnCredit;
            ASSERT_EQ(db_->SaveModifiedItem(TABLE_PAYMENT, back, &spent), 1);
        } else {
            ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, back, 0), 1);
        }
        Answer({IDOK});
        shown.CopyFrom(*Purchase(code));
        EXPECT_EQ(db_->ReinstatePurchase(&shown), 1);
        Reopen();
        const CPurchaseRecord& p = *Purchase(code);
        EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::Owed(p)), c.owed);
        EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::Sums(p).dDue), c.owed) << "the payments due list what is owed";
        EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetPersonBalance(ann)), c.owed);
    }
}

}  // namespace
