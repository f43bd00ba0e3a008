// The IIF exports of persons and transactions, through their commands with the file and date
// dialogs and the boxes scripted, compared byte for byte with the files they must write.

#include "tests/studio/StudioFixture.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/Dialog.h"
#include "widgets/DialogSetDateTime.h"

namespace {

std::string Tabs(int n) { return std::string(static_cast<size_t>(n), '\t'); }

// The first header line of every transaction file.
const std::string kTransactionHeader =
    "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\tPAID\tPAYMETH\r\n";

class ExchangeExportTest : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        ui::test::GetHooks().scriptFileDialogs = true;
        path_ = folder_ + "/out.iif";
        // The records are stored long before the exports (at 10:00 on 4 March 2026, see Export).
        FixClock(2025, 12, 1, 0, 0);
    }
    void TearDown() override
    {
        host::ClearInjectedFileErrors();
        StudioTest::TearDown();
    }
    // Answers the date dialog with `date` (0.0 cancels) and keeps the date it proposed.
    void AnswerDate(DATE date)
    {
        ui::test::GetHooks().dialogScripts.push_back([this, date](ui::Dialog& d) {
            proposed_ = d.GetDlgItemText(2042);
            if (date == 0.0) {
                ui::test::Click(d, ui::IDCANCEL);
                return;
            }
            static_cast<CDialogSetDateTime&>(d).m_DateEdit.SetValue(date);
            ui::test::Click(d, 1000);
        });
    }
    std::vector<std::string> Export(const std::function<void()>& command, DATE date,
                                    std::initializer_list<int> answers)
    {
        ui::test::Hooks& h = ui::test::GetHooks();
        h.fileDialogAnswers.push_back(path_);
        AnswerDate(date);
        // The clerk agrees to replace the export made before.
        const bool replacing = std::filesystem::exists(path_);
        if (replacing) h.messageBoxAnswers.push_back(IDYES);
        for (int a : answers) h.messageBoxAnswers.push_back(a);
        h.messageBoxTexts.clear();
        if (!keepClock_) FixClock(2026, 3, 4, 10, 0);
        command();
        std::vector<std::string> texts = h.messageBoxTexts;
        if (replacing && !texts.empty() && texts.front() == "File " + path_ + " exists. Overwrite it?")
            texts.erase(texts.begin());
        return texts;
    }
    std::string Read() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    uint32_t AddPersonAt(char type, const std::string& first, const std::string& last, DATE updated,
                         const std::function<void(CPerson&)>& fill = {})
    {
        CPerson p(type);
        p.m_sFirstName = first;
        p.m_sLastName = last;
        p.m_dStamp2Date = updated;
        if (fill) fill(p);
        return Save(TABLE_PERSON, p);
    }
    uint32_t AddAccount(const std::string& name, uint8_t type, uint32_t transaction, uint32_t distribution,
                        std::array<int, 5> flags)
    {
        CCategory c('A');
        c.m_sName = name;
        SetCategoryAccountParams(c, type, transaction, distribution, flags);
        return Save(TABLE_CATEGORY, c);
    }
    // A payment of account `category`: its type, state, payer text, method, ID and memo.
    void AddPayment(char type, char received, DATE date, double amount, uint32_t category, uint32_t person,
                    const std::string& name, char method, const std::string& id, const std::string& memo)
    {
        CPaymentRecord p;
        p.m_cType = type;
        p.m_cReceived = received;
        p.m_dDate = date;
        p.m_dAmount = amount;
        p.m_nField15 = category;
        p.m_nPerson = person;
        p.m_sName = name;
        p.m_cMethod = method;
        p.m_sMethodText = id;
        p.m_sText = memo;
        Save(TABLE_PAYMENT, p);
    }
    // A received ('R') payment of that type, without name, ID or memo.
    void AddPaidPayment(char type, DATE date, double amount, uint32_t category, uint32_t person, char method)
    {
        AddPayment(type, 'R', date, amount, category, person, "", method, "", "");
    }
    // The transaction lines (TRNS) of the file written, without the end of each line.
    std::vector<std::string> TransactionLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Read());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("TRNS\t", 0) == 0) lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }
    // The amounts of Carl Student's transaction lines in the file written, in file order.
    std::string CarlsAmounts() const
    {
        std::string shown;
        for (const std::string& line : TransactionLines()) {
            const std::string tail = line.substr(line.find("Carl Student\t") + 13);
            shown += (shown.empty() ? "" : " ") + tail.substr(0, tail.find('\t'));
        }
        return shown;
    }
    std::string path_;
    std::string proposed_;
    bool keepClock_ = false;  // Export runs at the clock the test set
};

TEST_F(ExchangeExportTest, StudentsChangedSinceTheStartGoToACustomerFile)
{
    AddPersonAt('C', "Ann", "Alpha", D(2026, 3, 2), [](CPerson& p) {
        p.m_sAddress1 = "1 Elm";
        p.m_sCity = "Town";
        p.m_sState = "TX";
        p.m_sZip = "75001";
        p.m_sPhone1 = "555-1";
        p.m_sEmail = "a@x";
        p.m_Notes = {"a", "b\tc"};
    });
    AddPersonAt('C', "Bob", "Beta", D(2026, 3, 1), [](CPerson& p) {
        p.m_sState = "TX";
        p.m_sZip = "1";
    });
    AddPersonAt('C', "Old", "Timer", D(2026, 2, 28, 23, 59));
    AddPersonAt('E', "Eve", "Emp", D(2026, 3, 2));
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('C'); }, D(2026, 3, 1, 0, 0), {IDNO}),
              std::vector<std::string>{"2 persons exported.\nWould you like to view IIF file?"});
    EXPECT_EQ(Read(),
              "!CUST\tNAME\tBADDR1\tBADDR2\tBADDR3\tBADDR4\tBADDR5\tPHONE1\tPHONE2\tFAXNUM\tEMAIL\tNOTEPAD\tFIRSTNAME\t"
              "MIDINIT\tLASTNAME\r\n"
              "CUST\tAnn Alpha\t1 Elm\t\tTown, TX 75001\t\t\t555-1\t\t\ta@x\ta;b c;\tAnn\t\tAlpha\r\n"
              "CUST\tBob Beta\t\t\t\t\t\t\t\t\t\t\tBob\t\tBeta\r\n");
    // The next export proposes the moment of this one; Cancel there changes nothing.
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('C'); }, 0.0, {}), std::vector<std::string>{});
    EXPECT_EQ(proposed_, "03/04/2026-10:00AM");
    Reopen();
    EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime2), D(2026, 3, 4, 10, 0));
    EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime1), 0.0) << "the employees' time is its own";
}

// OK with no starting date exports every person of the type, and says how many.
TEST_F(ExchangeExportTest, NoStartingDateExportsEveryone)
{
    AddPersonAt('C', "Ann", "Alpha", D(2026, 3, 2));
    AddPersonAt('C', "Old", "Timer", D(2019, 2, 28));
    AddPersonAt('E', "Eve", "Emp", D(2026, 3, 2));
    Reopen();
    ui::test::Hooks& h = ui::test::GetHooks();
    h.fileDialogAnswers.push_back(path_);
    h.dialogScripts.push_back([](ui::Dialog& d) {
        static_cast<CDialogSetDateTime&>(d).m_DateEdit.SetValue(0.0);
        ui::test::Click(d, 1000);
    });
    h.messageBoxAnswers.push_back(IDNO);
    h.messageBoxTexts.clear();
    db_->ExportPersonsIIF('C');
    EXPECT_EQ(h.messageBoxTexts, std::vector<std::string>{"2 persons exported.\nWould you like to view IIF file?"});
    EXPECT_NE(Read().find("CUST\tOld Timer"), std::string::npos);
    EXPECT_EQ(Read().find("Eve"), std::string::npos);
}

TEST_F(ExchangeExportTest, EmployeesGoToAnEmployeeFileWithInitials)
{
    AddPersonAt('E', "Eve", "Emp", D(2026, 3, 2), [](CPerson& p) {
        p.m_sAddress1 = "2 Oak";
        p.m_sCity = "Town";
        p.m_sState = "TX";
        p.m_sZip = "75001";
        p.m_sText9 = "123-45-6789";
    });
    AddPersonAt('E', "", "Solo", D(2026, 3, 2));
    Reopen();
    bool viewed = false;
    db_->m_fnShowSpreadsheet = [&](const std::string& file) { viewed = file == path_; };
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('E'); }, D(2026, 3, 1, 0, 0), {IDYES}),
              std::vector<std::string>{"2 persons exported.\nWould you like to view IIF file?"});
    EXPECT_TRUE(viewed);
    EXPECT_EQ(Read(),
              "!EMP\tNAME\tINIT\tADDR1\tADDR2\tADDR3\tADDR4\tADDR5\tCITY\tSTATE\tZIP\tSSNO\tPHONE1\tPHONE2\tFAXNUM\t"
              "EMAIL\tNOTEPAD\tFIRSTNAME\tMIDINIT\tLASTNAME\r\n"
              "EMP\tEve Emp\tEE\tEve Emp\t2 Oak\t\t\t\tTown\tTX\t75001\t123-45-6789\t\t\t\t\t\tEve\t\tEmp\r\n"
              "EMP\t Solo\tS\t Solo\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tSolo\r\n");
    // Nobody changed since: the header alone, and the user is told.
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('E'); }, D(2026, 3, 5, 0, 0), {IDOK}),
              std::vector<std::string>{"No persons exported."});
    EXPECT_EQ(Read().find("EMP\tEve"), std::string::npos);
}

TEST_F(ExchangeExportTest, PaidPaymentsBecomeTransactionsWithSplitsAndNameLists)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t tuition = AddAccount("Tuition", 0, NO_CODE, NO_CODE, {});
    const uint32_t deposits = AddAccount("Deposits", 11, checking, tuition, {0, 1, 0, 0, 0});
    const uint32_t sales = AddAccount("Cash sales", 6, checking, NO_CODE, {0, 0, 1, 0, 1});
    const uint32_t none = AddAccount("No type", 0, checking, NO_CODE, {});
    const uint32_t beyond = AddAccount("Beyond", 18, checking, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    const uint32_t dana = AddPerson('C', "Dana", "Payer");
    AddPayment('R', 'R', D(2026, 3, 1), 50.0, deposits, carl, "", 'C', "1001", "Lessons");
    AddPayment('P', 'R', D(2026, 3, 2, 9, 0), 20.0, sales, NO_CODE, "Floor Wax Co", 'A', "", "Wax");
    AddPayment('c', 'R', D(2026, 3, 2), 5.0, sales, carl, "", 'A', "", "Credit");
    AddPayment('R', 'N', D(2026, 3, 2), 7.0, sales, carl, "", 'A', "", "Still due");
    AddPayment('R', 'R', D(2026, 2, 28, 23, 0), 9.0, sales, carl, "", 'A', "", "Before");
    AddPayment('R', 'R', D(2026, 3, 2), 11.0, none, carl, "", 'A', "", "No type");
    AddPayment('R', 'R', D(2026, 3, 2), 12.0, beyond, carl, "", 'A', "", "Beyond the list");
    AddPayment('q', 'R', D(2026, 3, 2, 12, 0), 12.5, sales, NO_CODE, "Refunded Rita", 'X', "", "Refund");
    CPurchaseRecord purchase;
    purchase.m_nPerson = carl;
    purchase.m_nPayer = dana;
    purchase.m_sDescription = "Bronze";
    auto scheduled = [&](char kind, DATE date, double amount) {
        auto p = std::make_unique<CSchedulePayment>();
        p->m_cKind = kind;
        p->m_cMethod = 'A';
        p->m_dDate = date;
        p->m_dAmount = amount;
        p->m_nCategory = sales;
        p->m_sDescription = "Bronze";
        purchase.m_Payments.push_back(std::move(p));
    };
    scheduled('R', D(2026, 3, 1), 30.0);
    scheduled('R', D(2026, 3, 3, 10, 0), 75.0);
    scheduled('S', D(2026, 3, 3, 11, 0), 80.0);
    Save(TABLE_PURCHASE, purchase);
    Reopen();
    // From 00:00 of the day typed: the purchase's payment at 00:00 of that day is taken too. The
    // two paid payments whose accounts name no transaction type are named.
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 15, 0), {IDNO}),
              std::vector<std::string>{"5 transactions exported.\n2 paid payments since the starting date have no "
                                       "account set up for export: give their account category a transaction type "
                                       "and accounts (QuickBooks Import Parameters).\nWould you like to view IIF "
                                       "file?"});
    const std::string end = "ENDTRNS" + Tabs(10) + "\r\n";
    EXPECT_EQ(Read(),
              kTransactionHeader +
              "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\t\t\r\n"
              "!ENDTRNS" + Tabs(10) + "\r\n"
              "!CUST\tNAME" + Tabs(9) + "\r\n"
              "CUST\tCarl Student" + Tabs(9) + "\r\n"
              "CUST\tPayer, Dana" + Tabs(9) + "\r\n"
              "CUST\tRefunded Rita" + Tabs(9) + "\r\n"
              "!VEND\tNAME" + Tabs(9) + "\r\n"
              "VEND\tFloor Wax Co" + Tabs(9) + "\r\n"
              "TRNS\tDEPOSIT\t03/01/26\tChecking\tCarl Student\t50.00\t1001\tLessons\tN\tY\tCheck\r\n"
              "SPL\tDEPOSIT\t03/01/26\tTuition\tCarl Student\t-50.00\t1001\tLessons\tN\t\t\r\n" + end +
              "TRNS\tCASH SALE\t03/01/26\tChecking\tPayer, Dana\t30.00\t\tBronze\tY\tY\tCash\r\n" + end +
              "TRNS\tCASH SALE\t03/02/26\tChecking\tFloor Wax Co\t20.00\t\tWax\tY\tY\tCash\r\n" + end +
              "TRNS\tCASH SALE\t03/02/26\tChecking\tRefunded Rita\t-12.50\t\tRefund\tY\tY\t\r\n" + end +
              "TRNS\tCASH SALE\t03/03/26\tChecking\tPayer, Dana\t75.00\t\tBronze\tY\tY\tCash\r\n" + end);
    Reopen();
    // The date of the last payment exported, as the file gives it.
    EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime3), D(2026, 3, 3, 10, 0));

    // From the day after it (proposed) only payments dated since: nothing here, so no file is
    // written.
    std::remove(path_.c_str());
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 4), {IDOK}),
              std::vector<std::string>{"No transactions exported."});
    EXPECT_EQ(proposed_, "03/04/2026-00:00AM");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// A studio's first export proposes the day of its earliest paid payment; when no payment has an
// account set up for export, the message says so.
TEST_F(ExchangeExportTest, TheFirstExportStartsAtTheEarliestPaymentAndSaysWhyNothingWasExported)
{
    const uint32_t none = AddAccount("No type", 0, NO_CODE, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    AddPayment('R', 'R', D(2026, 2, 20, 15, 0), 50.0, none, carl, "", 'C', "", "Lessons");
    AddPayment('R', 'N', D(2026, 1, 5), 7.0, none, carl, "", 'A', "", "Still due");
    AddPayment('R', 'R', D(2026, 3, 2), 11.0, NO_CODE, carl, "", 'A', "", "No account");
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 2, 20), {IDOK}),
              std::vector<std::string>{"No transactions exported.\n2 paid payments since the starting date have no "
                                       "account set up for export: give their account category a transaction type "
                                       "and accounts (QuickBooks Import Parameters)."});
    EXPECT_EQ(proposed_, "02/20/2026-00:00AM");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ExchangeExportTest, PayersAreNamedPerAccountOrderAndListedOncePerList)
{
    // Two accounts taken in turn, one naming payers last name first; one payer both paying and
    // paid; two persons of one name; a payment whose person is gone.
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {0, 0, 0, 0, 1});
    const uint32_t shop = AddAccount("Shop", 6, checking, NO_CODE, {0, 0, 1, 0, 0});
    const uint32_t ann = AddPerson('C', "Ann", "Lee");
    const uint32_t otherAnn = AddPerson('C', "Ann", "Lee");
    const uint32_t bob = AddPerson('C', "Bob", "Ray");
    auto pay = [&](char type, DATE date, double amount, uint32_t category, uint32_t person) {
        AddPaidPayment(type, date, amount, category, person, 'C');
    };
    pay('R', D(2026, 3, 1, 9, 0), 10.0, fees, ann);
    pay('P', D(2026, 3, 1, 9, 0), 20.0, shop, ann);
    pay('R', D(2026, 3, 2, 9, 0), 30.0, shop, otherAnn);
    pay('R', D(2026, 3, 2, 9, 0), 40.0, fees, otherAnn);
    pay('R', D(2026, 3, 3, 9, 0), 50.0, shop, 9999);
    pay('P', D(2026, 3, 3, 9, 0), 60.0, fees, bob);
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 0, 0), {IDNO}),
              std::vector<std::string>{"6 transactions exported.\nWould you like to view IIF file?"});
    const std::string end = "ENDTRNS" + Tabs(10) + "\r\n";
    EXPECT_EQ(Read(),
              kTransactionHeader +
              "!ENDTRNS" + Tabs(10) + "\r\n"
              "!CUST\tNAME" + Tabs(9) + "\r\n"
              "CUST\tLee, Ann" + Tabs(9) + "\r\n"
              "CUST\tAnn Lee" + Tabs(9) + "\r\n"
              "CUST\tPerson code 9999" + Tabs(9) + "\r\n"
              "!VEND\tNAME" + Tabs(9) + "\r\n"
              "VEND\tAnn Lee" + Tabs(9) + "\r\n"
              "VEND\tRay, Bob" + Tabs(9) + "\r\n"
              "TRNS\tDEPOSIT\t03/01/26\tChecking\tLee, Ann\t10.00\t\t\tN\tY\tCheck\r\n" + end +
              "TRNS\tCASH SALE\t03/01/26\tChecking\tAnn Lee\t20.00\t\t\tY\tY\tCheck\r\n" + end +
              "TRNS\tCASH SALE\t03/02/26\tChecking\tAnn Lee\t30.00\t\t\tY\tY\tCheck\r\n" + end +
              "TRNS\tDEPOSIT\t03/02/26\tChecking\tLee, Ann\t40.00\t\t\tN\tY\tCheck\r\n" + end +
              "TRNS\tCASH SALE\t03/03/26\tChecking\tPerson code 9999\t50.00\t\t\tY\tY\tCheck\r\n" + end +
              "TRNS\tDEPOSIT\t03/03/26\tChecking\tRay, Bob\t60.00\t\t\tN\tY\tCheck\r\n" + end);
}

TEST_F(ExchangeExportTest, WithoutDistributionAccountsThereIsNoSplitHeader)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t sales = AddAccount("Cash sales", 6, checking, NO_CODE, {1, 0, 0, 0, 0});
    CPaymentRecord p;
    p.m_cType = 'R';
    p.m_dDate = D(2026, 3, 2);
    p.m_dAmount = 12.5;
    p.m_nField15 = sales;
    p.m_sName = "Walk In";
    p.m_cMethod = 'R';
    Save(TABLE_PAYMENT, p);
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 0, 0), {IDNO}).size(), 1u);
    EXPECT_EQ(Read(),
              kTransactionHeader +
              "!ENDTRNS" + Tabs(10) + "\r\n"
              "!CUST\tNAME" + Tabs(9) + "\r\n"
              "CUST\tWalk In" + Tabs(9) + "\r\n"
              "TRNS\tCASH SALE\t03/02/26\tChecking\tWalk In\t-12.50\t\t\tN\tY\tCredit card\r\n"
              "ENDTRNS" + Tabs(10) + "\r\n");
}

TEST_F(ExchangeExportTest, EqualAmountsInARunAreWrittenPerAccountAndSign)
{
    // Lines of one day that follow each other with one amount: each account writes it with its
    // own sign; a zero is 0.00 whatever its sign.
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t plain = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t negated = AddAccount("Refunds", 11, checking, NO_CODE, {1, 0, 0, 0, 0});
    const uint32_t ann = AddPerson('C', "Ann", "Lee");
    const DATE day = D(2026, 3, 3, 10, 0);
    AddPaidPayment('R', day, 12.5, plain, ann, 'C');
    AddPaidPayment('R', day, 12.5, negated, ann, 'C');
    AddPaidPayment('R', day, 12.5, plain, ann, 'C');
    AddPaidPayment('R', day, 0.0, plain, ann, 'C');
    AddPaidPayment('R', day, -0.0, plain, ann, 'C');
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 0, 0), {IDNO}).size(), 1u);
    const std::string end = "ENDTRNS" + Tabs(10) + "\r\n";
    auto trns = [&](const std::string& amount) {
        return "TRNS\tDEPOSIT\t03/03/26\tChecking\tAnn Lee\t" + amount + "\t\t\tN\tY\tCheck\r\n" + end;
    };
    EXPECT_EQ(Read(), kTransactionHeader + "!ENDTRNS" + Tabs(10) + "\r\n" + "!CUST\tNAME" + Tabs(9) + "\r\n" +
                          "CUST\tAnn Lee" + Tabs(9) + "\r\n" + trns("12.50") + trns("-12.50") + trns("12.50") +
                          trns("0.00") + trns("0.00"));
}

TEST_F(ExchangeExportTest, LinesOfOneDayFollowTheirOwnMethodAccountAndTexts)
{
    // Lines of one day and amount that follow each other: each ends by its own payment method,
    // lines with and without a split alternate, and breaks in names and texts become blanks.
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t tuition = AddAccount("Tuition", 0, NO_CODE, NO_CODE, {});
    const uint32_t split = AddAccount("Deposits", 11, checking, tuition, {0, 1, 0, 1, 0});
    const uint32_t plain = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t ann = AddPerson('C', "Ann", "Lee");
    const DATE day = D(2026, 3, 3, 10, 0);
    AddPayment('R', 'R', day, 10.0, split, ann, "", 'C', "", "");
    AddPayment('R', 'R', day, 10.0, split, ann, "", 'A', "12\r\n34", "a\tmemo");
    AddPayment('R', 'R', day, 10.0, plain, ann, "", 'A', "", "");
    AddPayment('R', 'R', day, 10.0, split, ann, "", 'A', "", "");
    AddPayment('R', 'R', day, 10.0, plain, NO_CODE, "Walk\tIn", 'R', "", "");
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 0, 0), {IDNO}).size(), 1u);
    const std::string end = "ENDTRNS" + Tabs(10) + "\r\n";
    auto trns = [](const std::string& name, const std::string& texts, const std::string& method) {
        return "TRNS\tDEPOSIT\t03/03/26\tChecking\t" + name + "\t10.00\t" + texts + "\tN\tY\t" + method + "\r\n";
    };
    auto spl = [](const std::string& texts) {
        return "SPL\tDEPOSIT\t03/03/26\tTuition\tAnn Lee\t-10.00\t" + texts + "\tY\t\t\r\n";
    };
    EXPECT_EQ(Read(), kTransactionHeader +
                          "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\t\t\r\n"
                          "!ENDTRNS" + Tabs(10) + "\r\n"
                          "!CUST\tNAME" + Tabs(9) + "\r\n"
                          "CUST\tAnn Lee" + Tabs(9) + "\r\n"
                          "CUST\tWalk In" + Tabs(9) + "\r\n" +
                          trns("Ann Lee", "\t", "Check") + spl("\t") + end +
                          trns("Ann Lee", "12  34\ta memo", "Cash") + spl("12  34\ta memo") + end +
                          trns("Ann Lee", "\t", "Cash") + end +
                          trns("Ann Lee", "\t", "Cash") + spl("\t") + end +
                          trns("Walk In", "\t", "Credit card") + end);
}

TEST_F(ExchangeExportTest, OneMomentKeepsPaymentsFirstThenPurchasesInOrderAndAPayerlessPurchaseIsNamedByItsCode)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t ann = AddPerson('C', "Ann", "Lee");
    const uint32_t bob = AddPerson('C', "Bob", "Ray");
    const DATE moment = D(2026, 3, 3, 10, 0);
    auto purchase = [&](uint32_t person, std::initializer_list<double> amounts) {
        CPurchaseRecord p;
        p.m_nPerson = person;
        for (double amount : amounts) {
            auto sp = std::make_unique<CSchedulePayment>();
            sp->m_cKind = 'R';
            sp->m_dDate = moment;
            sp->m_dAmount = amount;
            sp->m_nCategory = fees;
            p.m_Payments.push_back(std::move(sp));
        }
        Save(TABLE_PURCHASE, p);
    };
    // Saved in this order: scheduled payments of Bob's purchase, then a purchase of no one.
    purchase(bob, {3.0, 4.0});
    purchase(NO_CODE, {5.0});
    AddPaidPayment('R', moment, 1.0, fees, ann, 'X');
    AddPaidPayment('R', moment, 2.0, fees, bob, 'X');
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 0, 0), {IDNO}),
              std::vector<std::string>{"5 transactions exported.\nWould you like to view IIF file?"});
    const std::string end = "ENDTRNS" + Tabs(10) + "\r\n";
    auto trns = [&](const std::string& name, const std::string& amount) {
        return "TRNS\tDEPOSIT\t03/03/26\tChecking\t" + name + "\t" + amount + "\t\t\tN\tY\t\r\n" + end;
    };
    EXPECT_EQ(Read(),
              kTransactionHeader +
              "!ENDTRNS" + Tabs(10) + "\r\n"
              "!CUST\tNAME" + Tabs(9) + "\r\n"
              "CUST\tAnn Lee" + Tabs(9) + "\r\n"
              "CUST\tBob Ray" + Tabs(9) + "\r\n"
              "CUST\tPerson code 4294967295" + Tabs(9) + "\r\n" +
              trns("Ann Lee", "1.00") + trns("Bob Ray", "2.00") + trns("Bob Ray", "3.00") + trns("Bob Ray", "4.00") +
              trns("Person code 4294967295", "5.00"));
}

// The name lists follow the transactions' date order, not the order the records are read in: a
// payer first met on a later date, a scheduled payment read last but dated first, and of one
// moment the payment read first.
TEST_F(ExchangeExportTest, NamesAreListedInTheOrderOfTheirFirstTransactionByDate)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t amy = AddPerson('C', "Amy", "Ash");
    const uint32_t zoe = AddPerson('C', "Zoe", "Zed");
    AddPaidPayment('R', D(2026, 3, 3, 10, 0), 1.0, fees, zoe, 'X');
    AddPaidPayment('R', D(2026, 3, 2, 10, 0), 2.0, fees, amy, 'X');
    AddPayment('R', 'R', D(2026, 3, 1, 12, 0), 3.0, fees, NO_CODE, "Walk-in", 'X', "", "");
    AddPaidPayment('R', D(2026, 3, 1, 12, 0), 4.0, fees, amy, 'X');
    CPurchaseRecord purchase;
    purchase.m_nPerson = zoe;
    auto sp = std::make_unique<CSchedulePayment>();
    sp->m_cKind = 'R';
    sp->m_dDate = D(2026, 3, 1, 9, 0);
    sp->m_dAmount = 5.0;
    sp->m_nCategory = fees;
    purchase.m_Payments.push_back(std::move(sp));
    Save(TABLE_PURCHASE, purchase);
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1, 0, 0), {IDNO}),
              std::vector<std::string>{"5 transactions exported.\nWould you like to view IIF file?"});
    const std::string end = "ENDTRNS" + Tabs(10) + "\r\n";
    auto trns = [&](const std::string& day, const std::string& name, const std::string& amount) {
        return "TRNS\tDEPOSIT\t03/0" + day + "/26\tChecking\t" + name + "\t" + amount + "\t\t\tN\tY\t\r\n" + end;
    };
    EXPECT_EQ(Read(),
              kTransactionHeader +
              "!ENDTRNS" + Tabs(10) + "\r\n"
              "!CUST\tNAME" + Tabs(9) + "\r\n"
              "CUST\tZoe Zed" + Tabs(9) + "\r\n"
              "CUST\tWalk-in" + Tabs(9) + "\r\n"
              "CUST\tAmy Ash" + Tabs(9) + "\r\n" +
              trns("1", "Zoe Zed", "5.00") + trns("1", "Walk-in", "3.00") + trns("1", "Amy Ash", "4.00") +
              trns("2", "Amy Ash", "2.00") + trns("3", "Zoe Zed", "1.00"));
}

TEST_F(ExchangeExportTest, AFailedWriteKeepsTheOldFileAndTheOldTime)
{
    AddPersonAt('C', "Ann", "Alpha", D(2026, 3, 2));
    Reopen();
    std::ofstream(path_, std::ios::binary) << "old\r\n";
    // The file fails as it is put in place, after the export's moment was stored: the moment
    // goes back.
    host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Rename);
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('C'); }, D(2026, 3, 1, 0, 0), {IDOK}),
              std::vector<std::string>{"Error in writing file " + path_});
    EXPECT_EQ(Read(), "old\r\n");
    Reopen();
    EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime2), 0.0);
}

// A desk whose clock is two minutes slow, open on the same file, changes students after an
// export; no notice passes between the two here, the file's change journal tells what changed.
// A change stamped as the person sheet stamps it is stamped at the export's moment and goes out
// in the next export; a change that leaves the stamp as it was keeps it and does not.
TEST_F(ExchangeExportTest, AStudentChangedAtASlowDeskAfterAnExportGoesOutInTheNext)
{
    const uint32_t ann = AddPersonAt('C', "Ann", "Alpha", D(2026, 3, 2));
    const uint32_t bob = AddPersonAt('C', "Bob", "Beta", D(2026, 3, 2));
    Reopen();
    CDatabase slow;
    slow.m_bNetworkDisabled = true;
    ASSERT_TRUE(slow.OpenDatabaseFile(root_));
    keepClock_ = true;
    FixClock(2026, 3, 10, 10, 0);
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('C'); }, D(2026, 3, 1), {IDNO}),
              std::vector<std::string>{"2 persons exported.\nWould you like to view IIF file?"});
    FixClock(2026, 3, 10, 9, 58);
    auto change = [&](uint32_t code, const std::string& first, bool stamped) {
        return slow.ChangeItem(TABLE_PERSON, code, [&](void* item) {
            auto& p = *static_cast<CPerson*>(item);
            p.m_sFirstName = first;
            if (stamped) p.m_dStamp2Date = GetNow();
            return true;
        });
    };
    ASSERT_EQ(change(ann, "Anna", true), 1);
    ASSERT_EQ(change(bob, "Bobby", false), 1);
    slow.CloseDatabase();

    FixClock(2026, 3, 10, 10, 5);
    EXPECT_EQ(Export([&] { db_->ExportPersonsIIF('C'); }, D(2026, 3, 10, 10, 0), {IDNO}),
              std::vector<std::string>{"1 persons exported.\nWould you like to view IIF file?"});
    EXPECT_EQ(proposed_, "03/10/2026-10:00AM");
    EXPECT_NE(Read().find("CUST\tAnna Alpha"), std::string::npos);
    EXPECT_EQ(Read().find("Bobby"), std::string::npos);
    EXPECT_EQ(static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, ann))->m_dStamp2Date, D(2026, 3, 10, 10, 0));
    EXPECT_EQ(static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, bob))->m_dStamp2Date, D(2026, 3, 2));
}

// A studio's first export proposes 00:00 of the day of its earliest paid payment and takes every
// payment of that day, the purchases' payments dated at 00:00 too. While nothing goes out (no
// account set up for export yet) the time of the last export stays, and the same start is proposed.
TEST_F(ExchangeExportTest, TheFirstExportOfAStudioLosesNoDay)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 0, checking, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    AddPaidPayment('R', D(2026, 2, 20, 15, 0), 50.0, fees, carl, 'C');
    CPurchaseRecord purchase;
    purchase.m_nPerson = carl;
    auto paid = Scheduled('R', D(2026, 2, 20), 30.0);
    paid->m_nCategory = fees;
    purchase.m_Payments.push_back(std::move(paid));
    Save(TABLE_PURCHASE, purchase);
    Reopen();
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 2, 20), {IDOK}),
                  std::vector<std::string>{"No transactions exported.\n2 paid payments since the starting date have "
                                           "no account set up for export: give their account category a transaction "
                                           "type and accounts (QuickBooks Import Parameters)."});
        EXPECT_EQ(proposed_, "02/20/2026-00:00AM");
        EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime3), 0.0);
    }
    // The account set up: the proposal kept takes both.
    auto* category = static_cast<CCategory*>(db_->GetItem(TABLE_CATEGORY, fees));
    SetCategoryAccountParams(*category, 11, checking, NO_CODE, {});
    ui::test::GetHooks().dialogScripts.push_back([this](ui::Dialog& d) {
        proposed_ = d.GetDlgItemText(2042);
        ui::test::Click(d, 1000);
    });
    ui::test::GetHooks().fileDialogAnswers.push_back(path_);
    ui::test::GetHooks().messageBoxAnswers.push_back(IDNO);
    FixClock(2026, 3, 4, 10, 0);
    db_->ExportTransactionsIIF();
    EXPECT_EQ(proposed_, "02/20/2026-00:00AM");
    EXPECT_EQ(TransactionLines(),
              (std::vector<std::string>{"TRNS\tDEPOSIT\t02/20/26\tChecking\tCarl Student\t30.00\t\t\tN\tY\t",
                                        "TRNS\tDEPOSIT\t02/20/26\tChecking\tCarl Student\t50.00\t\t\tN\tY\tCheck"}));
    EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime3), D(2026, 2, 20, 15, 0));
}

// Two exports of one month and a later one, each with the start proposed (the day of the
// earliest paid payment not gone out yet, else the day after the last payment exported): each
// payment goes out once. The desks' clocks play no part: a desk whose clock is two minutes slow
// stores a payment after the export, dated by its clock, and the next export takes it.
TEST_F(ExchangeExportTest, ExportsOfAMonthAndALaterOneTakeEachPaymentOnce)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    AddPaidPayment('R', D(2026, 3, 2, 9, 0), 10.0, fees, carl, 'C');
    AddPaidPayment('R', D(2026, 3, 3, 9, 0), 20.0, fees, carl, 'C');
    AddPayment('R', 'S', D(2026, 3, 20, 9, 0), 30.0, fees, carl, "", 'C', "", "");  // paid on its day
    AddPayment('R', 'S', D(2026, 3, 25, 9, 0), 40.0, fees, carl, "", 'C', "", "");  // paid in April
    Reopen();
    auto markPaid = [&](double amount) {
        uint32_t due = NO_CODE;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
            if (static_cast<const CPaymentRecord*>(e.pItem)->m_dAmount == amount) due = e.nCode;
        return db_->ChangeItem(TABLE_PAYMENT, due, [](void* item) {
            static_cast<CPaymentRecord*>(item)->m_cReceived = 'R';
            return true;
        });
    };
    keepClock_ = true;
    // The first export of March, on 10 March: what is dated up to then.
    FixClock(2026, 3, 10, 10, 0);
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDNO}).size(), 1u);
    EXPECT_EQ(CarlsAmounts(), "10.00 20.00");
    // A desk whose clock is two minutes slow takes a payment after the export.
    CDatabase slow;
    slow.m_bNetworkDisabled = true;
    ASSERT_TRUE(slow.OpenDatabaseFile(root_));
    FixClock(2026, 3, 10, 9, 58);
    CPaymentRecord late;
    late.m_cType = 'R';
    late.m_dDate = GetNow();
    late.m_dAmount = 50.0;
    late.m_nField15 = fees;
    late.m_nPerson = carl;
    late.m_cMethod = 'A';
    ASSERT_EQ(slow.AddTableItem(TABLE_PAYMENT, LOC_NONE, &late, 0, LOC_NONE, nullptr), 1);
    slow.CloseDatabase();
    FixClock(2026, 3, 20, 10, 0);
    ASSERT_EQ(markPaid(30.0), 1);

    // The second export of March, at the month's end: from the day of the slow desk's payment.
    FixClock(2026, 3, 31, 10, 0);
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 10), {IDNO}).size(), 1u);
    EXPECT_EQ(proposed_, "03/10/2026-00:00AM");
    EXPECT_EQ(CarlsAmounts(), "50.00 30.00");

    // April's: the payment of 25 March paid since, and nothing of March again.
    FixClock(2026, 4, 2, 9, 0);
    ASSERT_EQ(markPaid(40.0), 1);
    FixClock(2026, 4, 10, 10, 0);
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 25), {IDNO}).size(), 1u);
    EXPECT_EQ(proposed_, "03/25/2026-00:00AM");
    EXPECT_EQ(CarlsAmounts(), "40.00");
    std::remove(path_.c_str());
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 26), {IDOK}),
              std::vector<std::string>{"No transactions exported."});
    EXPECT_EQ(proposed_, "03/26/2026-00:00AM");
}

// What went out is known per payment. A lunchtime export of 10 March; then a payment recorded
// that afternoon, a cheque by post recorded that afternoon on a purchase, dated 5 March, and a
// payment of the next day. The next export takes each of the three once, from the start proposed
// (the cheque's day) or from an earlier one, where the clerk is told of the one payment that went
// out and leaves it out; the one after it takes nothing.
class RecordedAfterAnExport : public ExchangeExportTest {
protected:
    void ExportTheNextDay(DATE start, std::initializer_list<int> answers, const std::vector<std::string>& told)
    {
        const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
        const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {});
        const uint32_t carl = AddPerson('C', "Carl", "Student");
        CPurchaseRecord purchase;
        purchase.m_nPerson = carl;
        auto cheque = Scheduled('S', D(2026, 3, 5), 30.0);
        cheque->m_nCategory = fees;
        cheque->m_cMethod = 'C';
        purchase.m_Payments.push_back(std::move(cheque));
        const uint32_t code = Save(TABLE_PURCHASE, purchase);
        keepClock_ = true;
        FixClock(2026, 3, 10, 9, 0);
        AddPaidPayment('R', D(2026, 3, 10, 9, 0), 10.0, fees, carl, 'C');
        Reopen();
        FixClock(2026, 3, 10, 12, 0);
        EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 10), {IDNO}).size(), 1u);
        EXPECT_EQ(CarlsAmounts(), "10.00");

        FixClock(2026, 3, 10, 15, 0);
        AddPaidPayment('R', D(2026, 3, 10, 15, 0), 20.0, fees, carl, 'C');
        Reopen();
        FixClock(2026, 3, 10, 16, 0);
        ASSERT_EQ(db_->ChangeItem(TABLE_PURCHASE, code, [](void* item) {
            static_cast<CPurchaseRecord*>(item)->m_Payments[0]->m_cKind = 'R';
            return true;
        }), 1);
        FixClock(2026, 3, 11, 10, 0);
        AddPaidPayment('R', D(2026, 3, 11, 10, 0), 40.0, fees, carl, 'C');
        Reopen();

        FixClock(2026, 3, 11, 18, 0);
        EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, start, answers), told);
        EXPECT_EQ(proposed_, "03/05/2026-00:00AM");
        EXPECT_EQ(CarlsAmounts(), "30.00 20.00 40.00");

        FixClock(2026, 3, 12, 9, 0);
        std::remove(path_.c_str());
        EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 12), {IDOK}),
                  std::vector<std::string>{"No transactions exported."});
        EXPECT_EQ(proposed_, "03/12/2026-00:00AM");
    }
    const std::string exported_ = "3 transactions exported.\nWould you like to view IIF file?";
};

TEST_F(RecordedAfterAnExport, GoesOutOnceFromTheStartProposed)
{
    ExportTheNextDay(D(2026, 3, 5), {IDNO}, {exported_});
}

TEST_F(RecordedAfterAnExport, GoesOutOnceFromAnEarlierStart)
{
    ExportTheNextDay(D(2026, 3, 1), {IDNO, IDNO},
                     {"1 paid payment since the starting date was already exported, the last time on 03/10/2026 "
                      "12:00PM.\nExport it again? (No leaves it out.)",
                      exported_});
}

// A file an earlier version exported from keeps only the day of the last payment exported: the
// payments dated up to it went out then. The start proposed is the day after; an earlier start
// asks about them first.
TEST_F(ExchangeExportTest, AnEarlierVersionsExportIsKnownByTheDayItKept)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    AddPaidPayment('R', D(2026, 3, 2, 9, 0), 10.0, fees, carl, 'C');
    AddPaidPayment('R', D(2026, 3, 3, 9, 0), 20.0, fees, carl, 'C');
    Reopen();
    ASSERT_TRUE(db_->MoveExportTimeForward(param::kLastExportTime3, D(2026, 3, 2, 9, 0)));
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDNO, IDNO}),
              (std::vector<std::string>{"1 paid payment since the starting date was already exported, the last time "
                                        "on 03/02/2026 09:00AM.\nExport it again? (No leaves it out.)",
                                        "1 transactions exported.\nWould you like to view IIF file?"}));
    EXPECT_EQ(proposed_, "03/03/2026-00:00AM");
    EXPECT_EQ(CarlsAmounts(), "20.00");
}

// A refund on a purchase is money out of the bank whatever account its entry names: its
// transaction line is negative, its split positive.
TEST_F(ExchangeExportTest, ARefundOnAPurchaseLeavesTheBank)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t tuition = AddAccount("Tuition", 0, NO_CODE, NO_CODE, {});
    const uint32_t deposits = AddAccount("Deposits", 11, checking, tuition, {0, 1, 0, 0, 0});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    CPurchaseRecord purchase;
    purchase.m_nPerson = carl;
    for (const auto& [kind, date, amount] : {std::tuple{'R', D(2026, 3, 2), 100.0}, std::tuple{'F', D(2026, 3, 3), 20.0}}) {
        auto p = Scheduled(kind, date, amount);
        p->m_nCategory = deposits;
        purchase.m_Payments.push_back(std::move(p));
    }
    Save(TABLE_PURCHASE, purchase);
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDNO}).size(), 1u);
    std::vector<std::string> lines;
    std::istringstream in(Read());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("TRNS\t", 0) == 0 || line.rfind("SPL\t", 0) == 0) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 6; ++i) std::getline(fields, field, '\t');
            lines.push_back(line.substr(0, line.find('\t')) + " " + field);
        }
    EXPECT_EQ(lines, (std::vector<std::string>{"TRNS 100.00", "SPL -100.00", "TRNS -20.00", "SPL 20.00"}));
}

// A second export whose start is typed before the one proposed: asked first how many paid
// payments since it went out before; No leaves them out, Yes takes them again, Cancel writes
// nothing. A paid payment without an account is named beside those exported.
TEST_F(ExchangeExportTest, AStartBeforeTheLastExportAsksBeforeTakingPaymentsAgain)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t fees = AddAccount("Fees", 11, checking, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    AddPaidPayment('R', D(2026, 3, 2, 9, 0), 10.0, fees, carl, 'C');
    AddPaidPayment('R', D(2026, 3, 3, 9, 0), 20.0, fees, carl, 'C');
    AddPaidPayment('R', D(2026, 3, 5, 9, 0), 30.0, fees, carl, 'C');
    AddPaidPayment('R', D(2026, 3, 5, 9, 30), 40.0, NO_CODE, carl, 'C');  // no account: "<None>"
    Reopen();
    keepClock_ = true;
    FixClock(2026, 3, 4, 10, 0);
    const std::string noAccount = "1 paid payment since the starting date has no account set up for export: give its "
                                  "account category a transaction type and accounts (QuickBooks Import Parameters).";
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDNO}),
              std::vector<std::string>{"3 transactions exported.\n" + noAccount + "\nWould you like to view IIF file?"});
    EXPECT_EQ(CarlsAmounts(), "10.00 20.00 30.00");

    const std::string again = "3 paid payments since the starting date were already exported, the last time on "
                              "03/04/2026 10:00AM.\nExport them again? (No leaves them out.)";
    // Cancel: nothing written, the last payment exported stays.
    FixClock(2026, 3, 6, 10, 0);
    std::remove(path_.c_str());
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDCANCEL}), std::vector<std::string>{again});
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(db_->m_Parameters.GetDouble(param::kLastExportTime3), D(2026, 3, 5, 9, 0));
    // No: only what is dated since.
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDNO, IDOK}),
              (std::vector<std::string>{again, "No transactions exported."}));
    // Yes: all of them again.
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDYES, IDNO}),
              (std::vector<std::string>{again, "3 transactions exported.\n" + noAccount +
                                                   "\nWould you like to view IIF file?"}));
    EXPECT_EQ(CarlsAmounts(), "10.00 20.00 30.00");
    // The start proposed asks nothing.
    std::remove(path_.c_str());
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 6), {IDOK}),
              std::vector<std::string>{"No transactions exported."});
    EXPECT_EQ(proposed_, "03/06/2026-00:00AM");
}

// Every setting of the account dialog's check boxes: each transaction's lines add up to zero,
// a payment's transaction line signed by the transaction account's deduction box, a refund's on
// a purchase always negative.
TEST_F(ExchangeExportTest, EachTransactionsLinesAddUpToZeroWhateverTheAccountSettings)
{
    const uint32_t checking = AddAccount("Checking", 0, NO_CODE, NO_CODE, {});
    const uint32_t tuition = AddAccount("Tuition", 0, NO_CODE, NO_CODE, {});
    const uint32_t carl = AddPerson('C', "Carl", "Student");
    CPurchaseRecord purchase;
    purchase.m_nPerson = carl;
    std::vector<std::array<int, 5>> settings;
    for (int bits = 0; bits < 32; ++bits) {
        std::array<int, 5> flags{};
        for (size_t f = 0; f < flags.size(); ++f) flags[f] = (bits >> f) & 1;
        settings.push_back(flags);
        const uint32_t account = AddAccount(Format("Account %i", bits), 11, checking, tuition, flags);
        // The amount names the setting: 100 + its number (a payment), 200 + it (a refund).
        AddPaidPayment('R', D(2026, 3, 2, 9, 0), 100.0 + bits, account, carl, 'C');
        auto refund = Scheduled('F', D(2026, 3, 3, 9, 0), 200.0 + bits);
        refund->m_nCategory = account;
        purchase.m_Payments.push_back(std::move(refund));
    }
    Save(TABLE_PURCHASE, purchase);
    Reopen();
    EXPECT_EQ(Export([&] { db_->ExportTransactionsIIF(); }, D(2026, 3, 1), {IDNO}),
              std::vector<std::string>{"64 transactions exported.\nWould you like to view IIF file?"});
    // Each transaction: its TRNS line's amount, and the sum of all its lines.
    std::istringstream in(Read());
    int transactions = 0;
    double sum = 0.0, first = 0.0;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line.substr(0, line.find('\r')));
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.empty()) continue;
        if (f[0] == "TRNS" || f[0] == "SPL") {
            ASSERT_GE(f.size(), 6u) << line;
            const double amount = std::stod(f[5]);
            if (f[0] == "TRNS") first = amount;
            sum += amount;
        } else if (f[0] == "ENDTRNS") {
            ++transactions;
            const int setting = static_cast<int>(std::fabs(first)) % 100;
            ASSERT_LT(setting, 32);
            EXPECT_EQ(Format("%.2f", sum), "0.00") << "setting " << setting << ", amount " << first;
            // A payment's sign is the setting's; a refund is money out of the bank whatever it.
            const bool refund = std::fabs(first) >= 200.0;
            EXPECT_EQ(first < 0.0, refund || settings[static_cast<size_t>(setting)][0] == 1) << "setting " << setting;
            sum = 0.0;
        }
    }
    EXPECT_EQ(transactions, 64);
}

}  // namespace
