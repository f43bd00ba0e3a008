// Money recorded from a sheet: what a new person's Cancel deletes and how it is asked, the person a
// purchase sheet opened from a person's sheet is given, a receipt printed for money a Cancel drops,
// and the level that makes money received due again, at every road that stores it. Figures
// worked by hand.

#include "tests/dialogs/MoneyFixture.h"

#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogPersonData.h"
#include "dialogs/DialogPurchaseList.h"
#include "dialogs/DialogReceivedPayment.h"
#include "dialogs/DialogShoppingCart.h"
#include "dialogs/PagePurchaseEdit.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "records/PurchaseMoney.h"
#include "widgets/CommandTable.h"

namespace sheet_money {

constexpr int kPaymentList = 1114;
constexpr int kEditPayment = 1017;
constexpr int kMarkPaid = 1341;
constexpr int kAddPrivateLesson = 1075;
constexpr int kPrintContract = 1168;
constexpr int kStudentName = 1433;
constexpr int kPromptText = 1254;
constexpr const char* kChanged = "You have made changes in data. Are you sure you want to cancel?";

CPropertySheetPerson& PersonSheet(ui::Dialog& d)
{
    return static_cast<CPropertySheetPerson&>(d);
}

class SheetMoneyTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        FixClock(2026, 3, 2, 10, 0);
    }
    void TearDown() override
    {
        CDialogEditScheduledPayment::ReceiptPrinterSeam() = nullptr;
        CDialogReceivedPayment::ReceiptPrinterSeam() = nullptr;
        CPagePurchaseEdit::ContractPrinterSeam() = nullptr;
        MoneyTest::TearDown();
    }
    const CPurchaseRecord* Purchase(uint32_t code) const
    {
        return static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
    }
    // A stored purchase of 100.00 for `person` with the entries given (kind, amount, receipt
    // number or credit), billed to `payer`.
    uint32_t AddPurchase(uint32_t person, std::vector<std::tuple<char, double, uint32_t>> entries,
                         uint32_t payer = NO_CODE)
    {
        auto p = std::make_unique<CPurchaseRecord>();
        p->m_nPerson = person;
        p->m_nPayer = payer;
        p->m_cPricing = 'P';
        p->m_dPrice = 100.0;
        p->m_dDate = MakeDate(2026, 3, 2, 0, 0);
        p->m_sDescription = "Lessons";
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Lesson";
        item->m_cKind = 'N';
        item->m_dAmount = 100.0;
        p->m_Items.push_back(std::move(item));
        DATE stamp = MakeDate(2026, 3, 2, 9, 0);
        for (const auto& [kind, amount, reference] : entries) {
            auto e = std::make_unique<CSchedulePayment>();
            e->m_cKind = kind;
            e->m_dAmount = amount;
            e->m_dDate = kind == 'U' || kind == 'c' ? 0.0 : MakeDate(2026, 3, 2, 0, 0);
            e->m_nPayer = payer != NO_CODE ? payer : person;
            e->m_nReference = reference;
            e->m_sDescription = kind == 'c' ? "Gift" : "Lessons";
            e->m_cStamp1User = 1;
            e->m_dStamp1Date = stamp;
            stamp += 1.0 / 86400.0;
            p->m_Payments.push_back(std::move(e));
        }
        return Add(TABLE_PURCHASE, std::move(p))->m_nCode;
    }
    struct stInFile {
        int purchases = 0;
        long long received = 0;  // cents
        long long credit = 0;    // cents on the credit record
        bool operator==(const stInFile&) const = default;
    };
    // Adds a new person, Jones Bo, through the person sheet the scripts drive; the add's result.
    int AddNewPersonThroughTheSheet()
    {
        CPerson names('C');
        names.m_sLastName = "Jones";
        names.m_sFirstName = "Bo";
        const stDataToken request = MakeDataToken('R', 0.0, &names);
        return db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, LOC_NONE, &request);
    }

    stInFile InFile(uint32_t person, uint32_t credit) const
    {
        stInFile in;
        for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE)) {
            const auto* p = static_cast<const CPurchaseRecord*>(e.pItem);
            if (p->m_nPerson != person) continue;
            ++in.purchases;
            in.received += CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*p).dReceived);
        }
        if (const CPaymentRecord* c = Payment(credit)) in.credit = CPurchaseMoney::ToCents(c->m_dAmount);
        return in;
    }
};

// {new person, stored person} x {nothing stored, unpaid purchase, paid purchase, a credit
// applied} x {Cancel then No, Cancel then Yes}. While the sheet is open a 100.00 purchase is
// stored under its person's code (as the purchase sheet's OK stores it): nothing, 100.00 due,
// 100.00 received under receipt 7, or 30.00 of Bob's credit (50.00, 20.00 left) and 70.00 due.
// A new person's Cancel names what goes; No keeps the sheet, whose OK then keeps everything; Yes
// deletes it and Bob has his 50.00 back. A stored person's Cancel asks as before and deletes
// nothing.
TEST_F(SheetMoneyTest, ANewPersonsCancelNamesTheMoneyItDeletes)
{
    enum class eStored { Nothing, Unpaid, Paid, Credit };
    struct stCase {
        const char* name;
        bool isNew;
        eStored stored;
        int answer;
        const char* question;
        stInFile after;
        bool personStored;
    };
    const std::string head = "Cancel deletes what was stored for this new person:\n1 purchase";
    const std::string tail = "\nAre you sure you want to cancel?";
    const std::string unpaid = head + tail;
    const std::string paid = head + "\n100.00 received, receipt number 7 given" + tail;
    const std::string credit = head + "\n30.00 of credit applied, which goes back to the credits" + tail;
    const stCase cases[] = {
        {"new, nothing, No", true, eStored::Nothing, IDNO, kChanged, {0, 0, 2000}, true},
        {"new, nothing, Yes", true, eStored::Nothing, IDYES, kChanged, {0, 0, 2000}, false},
        {"new, unpaid, No", true, eStored::Unpaid, IDNO, unpaid.c_str(), {1, 0, 2000}, true},
        {"new, unpaid, Yes", true, eStored::Unpaid, IDYES, unpaid.c_str(), {0, 0, 2000}, false},
        {"new, paid, No", true, eStored::Paid, IDNO, paid.c_str(), {1, 10000, 2000}, true},
        {"new, paid, Yes", true, eStored::Paid, IDYES, paid.c_str(), {0, 0, 2000}, false},
        {"new, credit, No", true, eStored::Credit, IDNO, credit.c_str(), {1, 0, 2000}, true},
        {"new, credit, Yes", true, eStored::Credit, IDYES, credit.c_str(), {0, 0, 5000}, false},
        {"stored, nothing, No", false, eStored::Nothing, IDNO, kChanged, {0, 0, 2000}, true},
        {"stored, nothing, Yes", false, eStored::Nothing, IDYES, kChanged, {0, 0, 2000}, true},
        {"stored, unpaid, No", false, eStored::Unpaid, IDNO, kChanged, {1, 0, 2000}, true},
        {"stored, unpaid, Yes", false, eStored::Unpaid, IDYES, kChanged, {1, 0, 2000}, true},
        {"stored, paid, No", false, eStored::Paid, IDNO, kChanged, {1, 10000, 2000}, true},
        {"stored, paid, Yes", false, eStored::Paid, IDYES, kChanged, {1, 10000, 2000}, true},
        {"stored, credit, No", false, eStored::Credit, IDNO, kChanged, {1, 0, 2000}, true},
        {"stored, credit, Yes", false, eStored::Credit, IDYES, kChanged, {1, 0, 2000}, true},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const uint32_t bob = AddStudent("Bell", "Bob")->m_nCode;
        const uint32_t bobsCredit = AddCredit(bob, "Gift", 20.0)->m_nCode;
        const uint32_t ann = c.isNew ? NO_CODE : AddStudent("Ames", "Ann")->m_nCode;
        uint32_t person = NO_CODE;
        Script([&](ui::Dialog& d) {
            CPropertySheetPerson& sheet = PersonSheet(d);
            person = sheet.m_pPerson->m_nCode;
            // A change of the person's own data, taken in as the page is left.
            ui::test::Click(sheet.m_PageData, CDialogPersonData::kIdNoContact);
            ASSERT_TRUE(sheet.SetActivePage(2));
            switch (c.stored) {
            case eStored::Nothing: break;
            case eStored::Unpaid: AddPurchase(person, {{'U', 100.0, NO_CODE}}); break;
            case eStored::Paid: AddPurchase(person, {{'R', 100.0, 7}}); break;
            case eStored::Credit: AddPurchase(person, {{'c', 30.0, bobsCredit}, {'U', 70.0, NO_CODE}}, bob); break;
            }
            Answer({c.answer});
            ui::test::Click(d, ui::IDCANCEL);
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), c.question);
            if (c.answer == IDNO) {
                EXPECT_FALSE(d.HasEnded()) << "No keeps the sheet open";
                ui::test::Click(d, ui::IDOK);
            }
            EXPECT_TRUE(d.HasEnded());
        });
        if (c.isNew) {
            AddNewPersonThroughTheSheet();
        } else {
            db_->EditTableItem(TABLE_PERSON, ann, nullptr);
        }
        Reopen();
        EXPECT_EQ(InFile(person, bobsCredit), c.after);
        EXPECT_EQ(db_->GetItem(TABLE_PERSON, person) != nullptr, c.personStored);
    }
}

// A new person's Cancel, Yes, deletes what was stored for the person as one change: a purchase of
// 100.00 received under receipt 7 and one billed to Bob with 30.00 of his credit (50.00, 20.00
// left). Each write of the removal fails in turn (a full disk): both purchases go and Bob has his
// 50.00 back, or nothing goes and the person is kept for the next try, which removes them.
TEST_F(SheetMoneyTest, ANewPersonsCancelRemovesItsMoneyWholeOrNotAtAll)
{
    const stInFile kept{2, 10000, 2000};
    const stInFile gone{0, 0, 5000};
    for (int skip = 0; skip < 40; ++skip) {
        SCOPED_TRACE(Format("write %d fails", skip));
        TearDown();
        SetUp();
        const uint32_t bob = AddStudent("Bell", "Bob")->m_nCode;
        const uint32_t bobsCredit = AddCredit(bob, "Gift", 20.0)->m_nCode;
        uint32_t person = NO_CODE;
        Script([&](ui::Dialog& d) {
            CPropertySheetPerson& sheet = PersonSheet(d);
            person = sheet.m_pPerson->m_nCode;
            ui::test::Click(sheet.m_PageData, CDialogPersonData::kIdNoContact);
            ASSERT_TRUE(sheet.SetActivePage(2));
            AddPurchase(person, {{'R', 100.0, 7}});
            AddPurchase(person, {{'c', 30.0, bobsCredit}, {'U', 70.0, NO_CODE}}, bob);
            host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write, skip);
            ui::test::Click(d, ui::IDCANCEL);
            EXPECT_TRUE(d.HasEnded());
        });
        // The Cancel's question Yes (a reload's offer of its report No), every failure told OK.
        Hooks().onMessageBox = [](const std::string& text) {
            const int answer = text.find("see full report") != std::string::npos ? IDNO
                               : text.find('?') != std::string::npos            ? IDYES
                                                                                 : IDOK;
            ui::test::GetHooks().messageBoxAnswers.push_front(answer);
        };
        AddNewPersonThroughTheSheet();
        host::ClearInjectedFileErrors();
        Hooks().onMessageBox = nullptr;
        const stInFile now = InFile(person, bobsCredit);
        EXPECT_TRUE(now == kept || now == gone)
            << now.purchases << " purchases, " << now.received << " received, " << now.credit << " on the credit";
        if (now == kept) {
            EXPECT_EQ(db_->m_aUnsavedPersons, std::vector<uint32_t>{person}) << "kept for the next try";
        }
        db_->RemoveKeptUnsavedRecords();
        Reopen();
        EXPECT_EQ(InFile(person, bobsCredit), gone);
        EXPECT_EQ(db_->GetItem(TABLE_PERSON, person), nullptr);
    }
}

// A new person with Tom as the default teacher typed on the sheet: Purchases > Add opens the
// purchase sheet on that person, so it shows her name, her lessons are Tom's and the contract is
// printed for her; the person's and the purchase's OK store both.
TEST_F(SheetMoneyTest, APurchaseOpenedFromANewPersonsSheetHasThatPerson)
{
    const uint32_t tom = AddTeacher("Teach", "Tom")->m_nCode;
    AddItem("Private lesson", 50.0, 'p');
    std::string contractFor;
    CPagePurchaseEdit::ContractPrinterSeam() = [&](CDatabase&, const CPerson& person, const CPurchaseRecord&) {
        contractFor = person.m_sLastName;
    };
    uint32_t person = NO_CODE;
    Script([&](ui::Dialog& d) {
        CPropertySheetPerson& sheet = PersonSheet(d);
        person = sheet.m_pPerson->m_nCode;
        ui::ComboBox* teacher = sheet.m_PageData.Combo(CDialogPersonData::kIdTeacher);
        ASSERT_NE(teacher, nullptr);
        int at = -1;
        for (int i = 0; i < teacher->GetCount(); ++i)
            if (teacher->GetItemData(i) == static_cast<intptr_t>(tom)) at = i;
        ASSERT_GE(at, 0);
        ui::test::SelectItem(sheet.m_PageData, CDialogPersonData::kIdTeacher, at);
        ui::test::Click(sheet.m_PageData, CDialogPersonData::kIdNoContact);
        ASSERT_TRUE(sheet.SetActivePage(2));
        ui::test::Click(sheet.m_PagePurchases, CDialogPurchaseList::kIdAdd);
        ui::test::Click(d, ui::IDOK);
    });
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPurchase&>(d);
        ASSERT_NE(sheet.m_pPerson, nullptr);
        EXPECT_EQ(sheet.m_pPerson->m_nCode, person);
        EXPECT_EQ(sheet.m_PageEdit.GetDlgItemText(kStudentName), "Jones, Bo");
        ui::test::Click(sheet.m_PageEdit, kAddPrivateLesson);
        ui::test::Click(sheet.m_PageEdit, kPrintContract);
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& menu) {
        ui::ListBox* list = static_cast<CDialogMenu&>(menu).GetShownList();
        ASSERT_NE(list, nullptr);
        ui::test::SelectItem(menu, list->GetDlgCtrlID(), 0);
        ui::test::Click(menu, ui::IDOK);
    });
    Script([](ui::Dialog& prompt) {
        ui::test::SetText(prompt, kPromptText, "2");
        ui::test::Click(prompt, ui::IDOK);
    });
    EXPECT_EQ(AddNewPersonThroughTheSheet(), 1);
    EXPECT_EQ(contractFor, "Jones");
    Reopen();
    ASSERT_NE(db_->GetItem(TABLE_PERSON, person), nullptr);
    int lessons = 0;
    for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE)) {
        const auto* p = static_cast<const CPurchaseRecord*>(e.pItem);
        if (p->m_nPerson != person) continue;
        for (const auto& item : p->m_Items) {
            EXPECT_EQ(item->m_nTeacher, tom);
            for (const auto& token : item->m_Tokens) {
                EXPECT_EQ(token->m_nField8, tom);
                ++lessons;
            }
        }
    }
    EXPECT_EQ(lessons, 2);
}

// A receipt printed in the payment dialog of a purchase sheet, then the sheet's Cancel: the
// question names the receipt; No keeps the sheet, whose OK stores the 100.00 under that number;
// Yes drops the payment, and the number stays given (the counter never falls).
TEST_F(SheetMoneyTest, CancelAfterAPrintedReceiptNamesTheReceipt)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        TearDown();
        SetUp();
        const uint32_t ann = AddStudent("Ames", "Ann")->m_nCode;
        const uint32_t code = AddPurchase(ann, {{'U', 100.0, NO_CODE}});
        uint32_t printed = 0;
        CDialogEditScheduledPayment::ReceiptPrinterSeam() = [&](CDatabase&, uint32_t, uint32_t number,
                                                                const std::vector<std::string>&,
                                                                const std::vector<double>&) { printed = number; };
        Script([&](ui::Dialog& d) {
            auto& sheet = static_cast<CPropertySheetPurchase&>(d);
            ASSERT_TRUE(sheet.SetActivePage(1));
            const int due = RowBeginning(sheet.m_PagePayments, kPaymentList, "Payment $100.00 due");
            ASSERT_GE(due, 0);
            ui::test::SelectItem(sheet.m_PagePayments, kPaymentList, due);
            Script([](ui::Dialog& payment) {
                ui::test::Click(payment, CPaymentRecordDialog::kIdPrintReceipt);
                ui::test::Click(payment, CPaymentRecordDialog::kIdOk);
            });
            ui::test::Click(sheet.m_PagePayments, kMarkPaid);
            ASSERT_NE(printed, 0u);
            Answer({answer});
            ui::test::Click(d, ui::IDCANCEL);
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), Format("Receipt number %u was printed, but the money it is for is stored only "
                                             "when you click OK. If you cancel, the file has no payment for that "
                                             "receipt.\nAre you sure you want to cancel?",
                                             printed));
            if (answer == IDNO) {
                EXPECT_FALSE(d.HasEnded());
                ui::test::Click(d, ui::IDOK);
            }
            EXPECT_TRUE(d.HasEnded());
        });
        db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
        Reopen();
        int withNumber = 0;
        for (const auto& e : Purchase(code)->m_Payments) withNumber += e->m_cKind == 'R' && e->m_nReference == printed;
        EXPECT_EQ(withNumber, answer == IDNO ? 1 : 0);
        EXPECT_EQ(db_->GetLastReceiptNumber(), printed) << "the number printed stays given";
    }
}

// A receipt printed in a dialog whose Cancel drops the money: the payment dialog of a purchase
// sheet, and the shopping cart. The Cancel names the receipt; No keeps the dialog, Yes closes it
// and the number stays given.
TEST_F(SheetMoneyTest, ADialogsCancelAfterAPrintedReceiptNamesTheReceipt)
{
    for (const bool cart : {false, true}) {
        SCOPED_TRACE(cart ? "shopping cart" : "payment dialog");
        TearDown();
        SetUp();
        const uint32_t ann = AddStudent("Ames", "Ann")->m_nCode;
        uint32_t printed = 0;
        CDialogEditScheduledPayment::ReceiptPrinterSeam() = [&](CDatabase&, uint32_t, uint32_t number,
                                                                const std::vector<std::string>&,
                                                                const std::vector<double>&) { printed = number; };
        CDialogReceivedPayment::ReceiptPrinterSeam() = [&](CDatabase&, uint32_t, const std::string&,
                                                           const std::vector<std::string>&, const std::vector<double>&,
                                                           uint32_t number) { printed = number; };
        auto printAndCancel = [&](ui::Dialog& d) {
            ui::test::Click(d, CPaymentRecordDialog::kIdPrintReceipt);
            ASSERT_NE(printed, 0u);
            Answer({IDNO});
            ui::test::Click(d, ui::IDCANCEL);
            ASSERT_FALSE(d.HasEnded()) << "No keeps the dialog open";
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), Format("Receipt number %u was printed, but the money it is for is stored only "
                                             "when you click OK. If you cancel, the file has no payment for that "
                                             "receipt.\nAre you sure you want to cancel?",
                                             printed));
            Answer({IDYES});
            ui::test::Click(d, ui::IDCANCEL);
            EXPECT_TRUE(d.HasEnded());
        };
        if (cart) {
            CDialogShoppingCart dialog(db_.get());
            Script([&](ui::Dialog& d) {
                static_cast<CDialogShoppingCart&>(d).m_nPerson = ann;
                ui::test::Click(d, CPaymentRecordDialog::kIdPaid);
                printAndCancel(d);
            });
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        } else {
            const uint32_t code = AddPurchase(ann, {{'U', 100.0, NO_CODE}});
            Script([&](ui::Dialog& d) {
                auto& sheet = static_cast<CPropertySheetPurchase&>(d);
                ASSERT_TRUE(sheet.SetActivePage(1));
                ui::test::SelectItem(sheet.m_PagePayments, kPaymentList,
                                     RowBeginning(sheet.m_PagePayments, kPaymentList, "Payment $100.00 due"));
                Script(printAndCancel);
                ui::test::Click(sheet.m_PagePayments, kMarkPaid);
                ui::test::Click(d, ui::IDCANCEL);
                EXPECT_TRUE(d.HasEnded()) << "the sheet holds nothing new";
            });
            db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
        }
        Reopen();
        EXPECT_EQ(db_->GetLastReceiptNumber(), printed) << "the number printed stays given";
    }
}

// 30.00 received on a 100.00 purchase, made due again: by the purchase sheet's Edit (Unscheduled,
// OK), by a store of the purchase, by a store of a payment record received. Below the level that
// removes money it is refused, where the change is stored, and nothing changes; at that level it
// is stored.
TEST_F(SheetMoneyTest, MoneyReceivedMadeDueNeedsTheLevelThatRemovesMoney)
{
    enum class eRoad { SheetEdit, PurchaseStore, PaymentStore };
    const uint8_t needed = MoneyDeleteLevel();
    struct stCase {
        const char* name;
        eRoad road;
        uint8_t level;
    };
    const stCase cases[] = {
        {"sheet edit, below", eRoad::SheetEdit, static_cast<uint8_t>(needed - 1)},
        {"sheet edit, at the level", eRoad::SheetEdit, needed},
        {"purchase store, below", eRoad::PurchaseStore, static_cast<uint8_t>(needed - 1)},
        {"purchase store, at the level", eRoad::PurchaseStore, needed},
        {"payment store, below", eRoad::PaymentStore, static_cast<uint8_t>(needed - 1)},
        {"payment store, at the level", eRoad::PaymentStore, needed},
    };
    const std::string denied = Format("Access denied to this user.\nThis command needs access level %u; this user "
                                      "has level %u.",
                                      static_cast<unsigned>(needed), static_cast<unsigned>(needed - 1));
    const std::string refused = Format("Money received can be made due again only at access level %u; this user "
                                       "has level %u.\nNothing was saved.",
                                       static_cast<unsigned>(needed), static_cast<unsigned>(needed - 1));
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        db_->SetUserAccessLevel(c.level);
        const bool allowed = c.level >= needed;
        const uint32_t ann = AddStudent("Ames", "Ann")->m_nCode;
        const uint32_t code = AddPurchase(ann, {{'R', 30.0, NO_CODE}, {'U', 70.0, NO_CODE}});
        auto received = [&] {
            if (c.road != eRoad::PaymentStore) return CPurchaseMoney::ToCents(CPurchaseMoney::Sums(*Purchase(code)).dReceived);
            long long cents = 0;
            for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
                const auto* r = static_cast<const CPaymentRecord*>(e.pItem);
                if (r->m_cReceived == 'R') cents += CPurchaseMoney::ToCents(r->m_dAmount);
            }
            return cents;
        };
        switch (c.road) {
        case eRoad::SheetEdit:
            Script([&](ui::Dialog& d) {
                auto& sheet = static_cast<CPropertySheetPurchase&>(d);
                ASSERT_TRUE(sheet.SetActivePage(1));
                const int row = RowBeginning(sheet.m_PagePayments, kPaymentList, "Payment $30.00 received");
                ASSERT_GE(row, 0);
                ui::test::SelectItem(sheet.m_PagePayments, kPaymentList, row);
                Script([](ui::Dialog& payment) {
                    ui::test::Click(payment, CPaymentRecordDialog::kIdUnscheduled);
                    ui::test::Click(payment, CPaymentRecordDialog::kIdOk);
                });
                if (!allowed) Answer({IDOK});
                ui::test::Click(sheet.m_PagePayments, kEditPayment);
                if (!allowed) {
                    ASSERT_FALSE(Boxes().empty());
                    EXPECT_EQ(Boxes().back(), denied);
                }
                ui::test::Click(d, ui::IDOK);
            });
            db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
            break;
        case eRoad::PurchaseStore: {
            CPurchaseRecord copy;
            copy.CopyFrom(*Purchase(code));
            copy.m_Payments[0]->m_cKind = 'U';
            copy.m_Payments[0]->m_dDate = 0.0;
            if (!allowed) Answer({IDOK});
            EXPECT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, code, &copy), allowed ? 1 : 0);
            if (!allowed) {
                EXPECT_EQ(Boxes().back(), refused);
            }
            break;
        }
        case eRoad::PaymentStore: {
            auto r = std::make_unique<CPaymentRecord>();
            r->m_cType = 'R';
            r->m_cReceived = 'R';
            r->m_nPerson = ann;
            r->m_dAmount = 30.0;
            r->m_sText = "Lessons";
            const uint32_t record = Add(TABLE_PAYMENT, std::move(r))->m_nCode;
            CPaymentRecord copy;
            copy.CopyFrom(*Payment(record));
            copy.m_cReceived = 'U';
            if (!allowed) Answer({IDOK});
            EXPECT_EQ(db_->SaveModifiedItem(TABLE_PAYMENT, record, &copy), allowed ? 1 : 0);
            if (!allowed) {
                EXPECT_EQ(Boxes().back(), refused);
            }
            break;
        }
        }
        Reopen();
        EXPECT_EQ(received(), allowed ? 0 : 3000);
    }
}

}  // namespace sheet_money
