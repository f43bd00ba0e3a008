// A record's sheet and the dialogs opened from it: they change the sheet's working copy only, the
// sheet's OK alone stores it, its Cancel leaves the file as it was; a dialog opened alone on a
// stored record stores at its own OK. Counted in the file after a reopen, then one purchase is
// deleted and the tables read again.

#include "tests/dialogs/MoneyFixture.h"

#include <set>

#include "dialogs/DialogMenu.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/ui/ListBox.h"

namespace {

constexpr int kPromptText = 1254;
constexpr int kPaymentList = 1114;
constexpr int kMarkPaid = 1341;
constexpr int kPaymentOk = 1000;
constexpr int kAddPrivateLesson = 1075;
constexpr int kStatusUsed = 1118;
constexpr int kStatusOk = 1000;
constexpr int kPurchaseText = 1077;
constexpr int kPersonEmail = 1045;

// Where the status dialog is opened from.
enum class eOpened { Alone, StoredSheet, NewSheet };

// What the file holds for one student after a reopen.
struct stInFile {
    int purchases = 0;
    int received = 0;  // payments received
    int receipts = 0;  // distinct receipt numbers of the payments received
    int used = 0;      // lessons used
};

class SheetStoresTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        FixClock(2026, 3, 2, 10, 0);
        alice_ = AddStudent("Adams", "Alice")->m_nCode;
        AddItem("Private lesson", 50.0, 'p');
    }
    // A stored 5-lesson purchase of 250.00, its payment due.
    uint32_t AddPackage()
    {
        auto p = std::make_unique<CPurchaseRecord>();
        p->m_nPerson = alice_;
        p->m_cPricing = 'P';
        p->m_dPrice = 250.0;
        p->m_sDescription = "Private lesson";
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Private lesson";
        item->m_cKind = 'p';
        item->m_nCount = 5;
        item->m_dAmount = 250.0;
        item->MakeTokens({}, NO_CODE, NO_CODE, NO_CODE);
        p->m_Items.push_back(std::move(item));
        auto due = std::make_unique<CSchedulePayment>();
        due->m_cKind = 'U';
        due->m_dAmount = 250.0;
        due->m_dDate = MakeDate(2026, 3, 2, 0, 0);
        due->m_nPayer = alice_;
        due->m_sDescription = "Private lesson";
        p->m_Payments.push_back(std::move(due));
        return Add(TABLE_PURCHASE, std::move(p))->m_nCode;
    }
    stInFile InFile() const
    {
        stInFile counted;
        std::set<uint32_t> receipts;
        for (const stIndex& entry : *db_->GetItemList(TABLE_PURCHASE)) {
            const auto* p = static_cast<const CPurchaseRecord*>(entry.pItem);
            if (p == nullptr || p->m_nPerson != alice_) continue;
            ++counted.purchases;
            for (const auto& pay : p->m_Payments)
                if (pay->m_cKind == 'R') {
                    ++counted.received;
                    receipts.insert(pay->m_nReference);
                }
            for (const auto& item : p->m_Items)
                for (const auto& token : item->m_Tokens) counted.used += token->m_cState == 'U' ? 1 : 0;
        }
        counted.receipts = static_cast<int>(receipts.size());
        return counted;
    }
    // "Add private lesson" on a new purchase's contents page: the price list's private lesson, five.
    static void ScriptFiveLessons()
    {
        Script([](ui::Dialog& menu) {
            ui::ListBox* list = static_cast<CDialogMenu&>(menu).GetShownList();
            ASSERT_NE(list, nullptr);
            ui::test::SelectItem(menu, list->GetDlgCtrlID(), 0);
            ui::test::Click(menu, ui::IDOK);
        });
        Script([](ui::Dialog& prompt) {
            ui::test::SetText(prompt, kPromptText, "5");
            ui::test::Click(prompt, ui::IDOK);
        });
    }
    // The status dialog: Used, OK.
    static void ScriptUsed()
    {
        Script([](ui::Dialog& status) {
            EXPECT_EQ(status.GetWindowText(), "Set schedule item status");
            ui::test::Click(status, kStatusUsed);
            ui::test::Click(status, kStatusOk);
        });
    }
    // On an open purchase sheet: Mark paid on the payment due, OK in the payment dialog; then on
    // the activities page the status dialog `oks` times on an unscheduled lesson; then `button`.
    void WorkTheSheet(ui::Dialog& d, int oks, int button)
    {
        auto& sheet = static_cast<CPropertySheetPurchase&>(d);
        ASSERT_TRUE(sheet.SetActivePage(1));
        CPagePaymentSchedule& payments = sheet.m_PagePayments;
        const int due = RowBeginning(payments, kPaymentList, "Payment $250.00 due");
        ASSERT_GE(due, 0);
        ui::test::SelectItem(payments, kPaymentList, due);
        Script([](ui::Dialog& payment) { ui::test::Click(payment, kPaymentOk); });
        ui::test::Click(payments, kMarkPaid);
        ASSERT_TRUE(sheet.SetActivePage(2));
        CPageSchedulePerson& lessons = sheet.m_PageSchedule;
        for (int ok = 0; ok < oks; ++ok) {
            const int row = RowBeginning(lessons, CPageSchedulePerson::kIdList, "Unscheduled");
            ASSERT_GE(row, 0);
            ui::test::SelectItem(lessons, CPageSchedulePerson::kIdList, row);
            ScriptUsed();
            ui::test::Click(lessons, CPageSchedulePerson::kIdScheduleOne);
            // Nothing reaches the file while the sheet is open.
            EXPECT_EQ(InFile().used, 0);
        }
        if (button == ui::IDCANCEL) Answer({IDYES});
        ui::test::Click(d, button);
    }

    // Her purchases deleted one by one, each as the purchase view deletes it.
    void DeleteHers()
    {
        std::vector<uint32_t> codes;
        for (const stIndex& entry : *db_->GetItemList(TABLE_PURCHASE)) {
            const auto* p = static_cast<const CPurchaseRecord*>(entry.pItem);
            if (p != nullptr && p->m_nPerson == alice_) codes.push_back(p->m_nCode);
        }
        for (const uint32_t code : codes) EXPECT_EQ(db_->DeleteTableItem(TABLE_PURCHASE, code, 0), 1) << code;
    }
    struct stCase {
        const char* name;
        eOpened opened;
        int oks;
        int sheetButton;
        stInFile after;
    };
    // The clerk's steps of a case.
    void Work(const stCase& c)
    {
        if (c.opened == eOpened::Alone) {
            const uint32_t code = AddPackage();
            for (int ok = 0; ok < c.oks; ++ok) {
                const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
                ASSERT_NE(stored, nullptr);
                const auto& tokens = stored->m_Items[0]->m_Tokens;
                size_t first = 0;
                while (first < tokens.size() && tokens[first]->m_cState == 'U') ++first;
                ASSERT_LT(first, tokens.size());
                stShownToken shown = CDatabase::ShowToken(*stored, 0, first);
                const stDataToken request = MakeDataToken('T', 0.0, &shown);
                ScriptUsed();
                EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, &request), 1);
                // Stored at the dialog's OK.
                EXPECT_EQ(InFile().used, ok + 1);
            }
        } else if (c.opened == eOpened::StoredSheet) {
            const uint32_t code = AddPackage();
            Script([&](ui::Dialog& d) { WorkTheSheet(d, c.oks, c.sheetButton); });
            db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
        } else {
            Script([&](ui::Dialog& d) {
                ui::test::Click(static_cast<CPropertySheetPurchase&>(d).m_PageEdit, kAddPrivateLesson);
                WorkTheSheet(d, c.oks, c.sheetButton);
            });
            ScriptFiveLessons();
            const stDataToken request = MakeDataToken('R', 0.0, nullptr, static_cast<int32_t>(alice_));
            db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, nullptr, 1, 0, &request);
        }
    }

    uint32_t alice_ = 0;
};

// Worked by hand: one 5-lesson package of 250.00 with its payment due. Alone, each status OK
// stores one used lesson at once (the payment stays due). From a sheet, the sheet's OK stores the
// one purchase with its payment received under one receipt number and every lesson set; its
// Cancel leaves the file as it was (no purchase when the sheet's was new). Her purchases deleted
// in the copy that stored them, the file holds none, and nothing is freed twice.
TEST_F(SheetStoresTest, StatusDialogStoresAloneOnlyAndTheSheetOnceAtItsOk)
{
    const stCase cases[] = {
        {"alone, OK once", eOpened::Alone, 1, 0, {1, 0, 0, 1}},
        {"alone, OK twice", eOpened::Alone, 2, 0, {1, 0, 0, 2}},
        {"stored sheet, OK once, sheet OK", eOpened::StoredSheet, 1, ui::IDOK, {1, 1, 1, 1}},
        {"stored sheet, OK twice, sheet OK", eOpened::StoredSheet, 2, ui::IDOK, {1, 1, 1, 2}},
        {"stored sheet, OK once, sheet Cancel", eOpened::StoredSheet, 1, ui::IDCANCEL, {1, 0, 0, 0}},
        {"stored sheet, OK twice, sheet Cancel", eOpened::StoredSheet, 2, ui::IDCANCEL, {1, 0, 0, 0}},
        {"new sheet, OK once, sheet OK", eOpened::NewSheet, 1, ui::IDOK, {1, 1, 1, 1}},
        {"new sheet, OK twice, sheet OK", eOpened::NewSheet, 2, ui::IDOK, {1, 1, 1, 2}},
        {"new sheet, OK once, sheet Cancel", eOpened::NewSheet, 1, ui::IDCANCEL, {0, 0, 0, 0}},
        {"new sheet, OK twice, sheet Cancel", eOpened::NewSheet, 2, ui::IDCANCEL, {0, 0, 0, 0}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Work(c);
        Reopen();
        const stInFile in = InFile();
        EXPECT_EQ(in.purchases, c.after.purchases);
        EXPECT_EQ(in.received, c.after.received);
        EXPECT_EQ(in.receipts, c.after.receipts);
        EXPECT_EQ(in.used, c.after.used);

        TearDown();
        SetUp();
        Work(c);
        DeleteHers();
        EXPECT_EQ(InFile().purchases, 0);
        Reopen();
        EXPECT_EQ(InFile().purchases, 0);
    }
}

// Whatever a dialog opened from a sheet asks of the store road (as a page's entry dialog does at
// its OK) finds no road to the sheet's record: nothing is stored while the sheet is open; the
// sheet's OK stores the record once, its Cancel leaves the file as it was. For the purchase and
// the person sheet, on a new and on a stored record.
TEST_F(SheetStoresTest, NothingOpenedFromASheetReachesItsRecordsRoad)
{
    struct stCase {
        const char* name;
        uint8_t table;
        bool isNew;
        int button;
        size_t after;  // records of the table in the file afterwards (one stored before)
    };
    const stCase cases[] = {
        {"new purchase, OK", TABLE_PURCHASE, true, ui::IDOK, 2},
        {"new purchase, Cancel", TABLE_PURCHASE, true, ui::IDCANCEL, 1},
        {"stored purchase, OK", TABLE_PURCHASE, false, ui::IDOK, 1},
        {"stored purchase, Cancel", TABLE_PURCHASE, false, ui::IDCANCEL, 1},
        {"new person, OK", TABLE_PERSON, true, ui::IDOK, 2},
        {"new person, Cancel", TABLE_PERSON, true, ui::IDCANCEL, 1},
        {"stored person, OK", TABLE_PERSON, false, ui::IDOK, 1},
        {"stored person, Cancel", TABLE_PERSON, false, ui::IDCANCEL, 1},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const uint32_t stored = c.table == TABLE_PURCHASE ? AddPackage() : alice_;
        const size_t before = db_->GetItemList(c.table)->size();
        Script([&](ui::Dialog& d) {
            void* record = nullptr;
            if (c.table == TABLE_PURCHASE) {
                auto& sheet = static_cast<CPropertySheetPurchase&>(d);
                if (c.isNew) ui::test::Click(sheet.m_PageEdit, kAddPrivateLesson);
                ui::test::SetText(sheet.m_PageEdit, kPurchaseText, "Changed");
                record = sheet.m_pPurchase;
            } else {
                auto& sheet = static_cast<CPropertySheetPerson&>(d);
                ui::test::SetText(sheet.m_PageData, CDialogPersonData::kIdLastName, "Changed");
                ui::test::SetText(sheet.m_PageData, kPersonEmail, "alice@example.com");
                record = sheet.m_pPerson;
            }
            for (int ok = 0; ok < 2; ++ok) {
                EXPECT_EQ(db_->StoreFromDialog(record), -1);
                EXPECT_EQ(db_->GetItemList(c.table)->size(), before);
            }
            // Cancel asks when the sheet's record differs from the file's.
            if (c.button == ui::IDCANCEL) Answer({IDYES});
            ui::test::Click(d, c.button);
            Hooks().messageBoxAnswers.clear();
        });
        if (c.table == TABLE_PURCHASE && c.isNew) ScriptFiveLessons();
        if (c.isNew) {
            const stDataToken request = MakeDataToken('R', 0.0, nullptr, static_cast<int32_t>(alice_));
            char type = 'C';
            const stDataToken person = MakeDataToken('e', 0.0, &type);
            db_->AddTableItem(c.table, LOC_NONE, nullptr, 1, 0, c.table == TABLE_PURCHASE ? &request : &person);
        } else {
            db_->EditTableItem(c.table, stored, nullptr);
        }
        Reopen();
        EXPECT_EQ(db_->GetItemList(c.table)->size(), c.after);
        size_t changed = 0;
        for (const stIndex& entry : *db_->GetItemList(c.table)) {
            if (c.table == TABLE_PURCHASE)
                changed += static_cast<const CPurchaseRecord*>(entry.pItem)->m_sDescription == "Changed" ? 1 : 0;
            else
                changed += static_cast<const CPerson*>(entry.pItem)->m_sLastName == "Changed" ? 1 : 0;
        }
        EXPECT_EQ(changed, c.button == ui::IDOK ? 1u : 0u);
    }
}

}  // namespace
