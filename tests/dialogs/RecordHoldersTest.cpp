// Windows that hold records while another desk changes or deletes them. This test's copy opens a
// dialog (or holds a record as a list view does); while it is open the other copy (tests/driver)
// uses a lesson of the purchase, or deletes the purchase; its notice lands here, and then the
// dialog's button is pressed. Each action either works on the record as it now stands or stops
// with a message, and only the purchase it was about changes in the file. The suite is also built
// with AddressSanitizer (scripts/test.sh), where a freed or shifted record would be reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/DialogScheduleCell.h"
#include "dialogs/PageSchedulePerson.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/DialogMenu.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertyPage.h"
#include "records/TextArray2D.h"
#include "reports/Reports.h"
#include "tests/support/BesideCopyTest.h"
#include "tests/support/TestFiles.h"
#include "widgets/ExternalPrograms.h"

namespace {

using Words = std::vector<std::string>;

enum class Other { UsesALesson, DeletesThePurchase };

struct stHolderCase {
    const char* holder;
    Other other;
    // The purchase's token states in the file afterwards, sorted ("-": gone).
    const char* tokens;
    // What this desk was told.
    std::vector<std::string> messages;
    // How many scheduled payments the purchase has afterwards, as this desk re-read it ("-": gone).
    const char* payments;
    // The token states of the student's other purchase afterwards.
    const char* bystander = "NNN";
};

const char* const kDeleted = "This item was deleted by another user. Nothing was done.";
const char* const kChanged = "This item was changed by another user. Nothing was done; please look at it again.";
constexpr int kPaymentList = 1114;
constexpr int kDeletePayment = 1014;
constexpr int kMarkPaid = 1341;
constexpr int kSignInPayments = 1185;
constexpr int kCellList = 1210;
constexpr int kCellUnscheduled = 1338;
constexpr int kCellCancel = 1014;
constexpr int kCellScheduleHere = 1117;
constexpr int kPaid = 1129;
constexpr int kMenuAll = 1268;
constexpr int kChoiceList = 1394;
constexpr int kChoiceOk = 1000;

std::string CaseName(const ::testing::TestParamInfo<stHolderCase>& info)
{
    std::string name = info.param.holder;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + (info.param.other == Other::UsesALesson ? "_Changed" : "_Deleted");
}

class RecordHoldersTest : public BesideCopyTest, public ::testing::WithParamInterface<stHolderCase> {
protected:
    RecordHoldersTest() : BesideCopyTest("H") {}

    // A student with three private lessons (a teacher set, so a use asks for none) and two
    // payments due, and a second purchase of his that nothing here changes.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        purchase_ = AddLessons(db, student_, "Private lessons", 2);
        bystander_ = AddLessons(db, student_, "Shoes", 0);
    }

    // The other desk's change of the purchase, landed here.
    void OtherDeskActs()
    {
        // It works from what the file holds, this desk's saves included: their notices arrive
        // there in their own time.
        const std::string purchase = std::to_string(purchase_);
        for (int tries = 0; tries < 300 && Run("tokens " + purchase) != Run("filetokens " + purchase); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (GetParam().other == Other::UsesALesson) {
            ASSERT_EQ(Land("usetoken " + std::to_string(purchase_) + " 0 0"), Words{"1"});
        } else {
            ASSERT_EQ(Run("answer 6"), Words{});
            ASSERT_EQ(Land("delete " + std::to_string(TABLE_PURCHASE) + " " + std::to_string(purchase_)),
                      Words{"1"});
        }
    }
    // The token states of a purchase as the file holds them ("-" when it is gone).
    std::string FileTokens(uint32_t purchase)
    {
        const Words states = Run("filetokens " + std::to_string(purchase));
        return states.empty() ? "" : states[0];
    }
    // The other desk's answers are given; this desk's messages are taken as they come and
    // kept in Hooks().messageBoxTexts.
    void AllowMessages() { dqtest::QueueAnswers({ui::IDOK, ui::IDOK, ui::IDOK, ui::IDOK}); }
    // What the file holds afterwards: the purchase's tokens as the case gives them; deleted
    // there, the purchase stays gone after a refusal with a message. The other purchase and the
    // student are untouched.
    void ExpectFile()
    {
        Hooks().messageBoxAnswers.clear();
        RefreshNow();
        std::string states = FileTokens(purchase_);
        std::sort(states.begin(), states.end());
        EXPECT_EQ(states, GetParam().tokens);
        const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        EXPECT_EQ(stored ? std::to_string(stored->m_Payments.size()) : "-", GetParam().payments);
        if (GetParam().other == Other::DeletesThePurchase) {
            EXPECT_EQ(db_->GetItem(TABLE_PURCHASE, purchase_), nullptr);
        }
        EXPECT_EQ(Hooks().messageBoxTexts, GetParam().messages);
        EXPECT_EQ(FileTokens(bystander_), GetParam().bystander);
        EXPECT_EQ(Run("person " + std::to_string(student_)), (Words{"Quill", "Zelda"}));
    }
    // The payment dialog a Mark paid opens, answered OK with a description.
    static void PaymentDialogOk()
    {
        Script([](ui::Dialog& payment) {
            ui::test::SetText(payment, 1077, "Deposit");
            ui::test::Click(payment, 1000);
        });
    }
    // The weekly scheduling dialog a person sheet opens, answered with Mondays at 10am.
    static void WeeklyDialogOk()
    {
        Script([](ui::Dialog& weekly) {
            ui::test::SetText(weekly, 1190, "10:00am");
            ui::test::Click(weekly, 1000);
        });
    }
    // A choice of one line answered with its line that starts with `prefix`.
    static void ChooseLine(ui::Dialog& choice, const std::string& prefix)
    {
        ui::ListBox* list = choice.List(kChoiceList);
        ASSERT_NE(list, nullptr);
        int line = 0;
        while (line < list->GetCount() && list->GetText(line).rfind(prefix, 0) != 0) ++line;
        ASSERT_LT(line, list->GetCount()) << prefix;
        ui::test::SelectItem(choice, kChoiceList, line);
        ui::test::Click(choice, kChoiceOk);
    }
    // Runs a row action on the first row of a page of the person sheet (3 the purchased
    // activities, 4 the payment schedule); `nested` answers the dialog the action opens.
    void OnPersonSheetPage(int pageIndex, int list, int button, void (*nested)() = nullptr)
    {
        Script([=, this](ui::Dialog& d) {
            auto& sheet = static_cast<CPropertySheetPerson&>(d);
            ASSERT_TRUE(sheet.SetActivePage(pageIndex));
            ui::PropertyPage& page = *sheet.GetPage(pageIndex);
            ui::test::SelectItem(page, list, 0);
            OtherDeskActs();
            if (nested) nested();
            ui::test::Click(page, button);
            ui::test::Click(d, ui::IDCANCEL);
        });
        AllowMessages();
        db_->EditTableItem(TABLE_PERSON, student_, nullptr);
    }

    uint32_t student_ = 0;
    uint32_t purchase_ = 0;
    uint32_t bystander_ = 0;
};

TEST_P(RecordHoldersTest, ActsOnTheRecordAsItNowStandsOrRefuses)
{
    const std::string holder = GetParam().holder;
    const bool deleted = GetParam().other == Other::DeletesThePurchase;
    if (holder == "sign-in Mark as used") {
        Script([&](ui::Dialog& d) {
            ui::test::SelectItem(d, 1181, 0);
            OtherDeskActs();
            ui::test::Click(d, 1189);
            ui::test::Click(d, 1000);
        });
        AllowMessages();
        db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    } else if (holder == "sign-in Mark paid") {
        Script([&](ui::Dialog& d) {
            ui::test::SelectItem(d, kSignInPayments, 0);
            OtherDeskActs();
            PaymentDialogOk();
            ui::test::Click(d, kMarkPaid);
            ui::test::Click(d, 1000);
        });
        AllowMessages();
        db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    } else if (holder == "person sheet Mark used") {
        OnPersonSheetPage(3, CPageSchedulePerson::kIdList, CPageSchedulePerson::kIdMarkUsed);
    } else if (holder == "person sheet Cancel lesson") {
        OnPersonSheetPage(3, CPageSchedulePerson::kIdList, CPageSchedulePerson::kIdCancel);
    } else if (holder == "person sheet weekly scheduling") {
        OnPersonSheetPage(3, CPageSchedulePerson::kIdList, CPageSchedulePerson::kIdWeekly, WeeklyDialogOk);
    } else if (holder == "self check-in") {
        // The first lesson is booked for today, where the check-in offers it.
        auto* purchase = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        ASSERT_EQ(db_->ScheduleTokens(purchase, {{0, 0, GetToday(0) + 11.0 / 24}}, 1), 1);
        Script([&](ui::Dialog& d) {
            ui::test::SelectItem(d, 1397, 0);
            OtherDeskActs();
            ui::test::Click(d, 1000);
        });
        AllowMessages();
        db_->RunSelfCheckIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    } else if (holder == "record payment") {
        // Priced, so the purchase has a balance open and the menu offers it.
        ASSERT_EQ(db_->ChangeItem(TABLE_PURCHASE, purchase_,
                                  [](void* copy) {
                                      auto& p = *static_cast<CPurchaseRecord*>(copy);
                                      p.m_cPricing = 'P';
                                      p.m_dPrice = 100.0;
                                      return true;
                                  }),
                  1);
        Script([](ui::Dialog& d) { ChooseLine(d, "By "); });
        Script([&](ui::Dialog& d) {
            OtherDeskActs();
            if (!deleted) {
                Script([](ui::Dialog& payment) {
                    ui::test::Click(payment, kPaid);
                    ui::test::SetText(payment, 1077, "Deposit");
                    ui::test::Click(payment, 1000);
                });
            }
            ChooseLine(d, "Payment");
        });
        AllowMessages();
        db_->RecordPayment();
    } else if (holder == "invoice") {
        // Both payments due are chosen; while the template is chosen the other desk takes the
        // next invoice/receipt number and changes the purchase.
        std::filesystem::copy_file(std::filesystem::path(DQ_FIXTURES_DIR) / "templates" / "invoice.rtf",
                                   std::filesystem::path(folder_) / "invoice.rtf");
        std::vector<std::string> shown;
        SetRichTextViewerOpener([&](const std::string& document, const ui::DCRect&) { shown.push_back(document); });
        Words taken;
        Script([](ui::Dialog& d) {
            ui::test::Click(d, kMenuAll);
            ui::test::Click(d, ui::IDOK);
        });
        Script([&](ui::Dialog& d) {
            taken = Run("receipts 1");
            OtherDeskActs();
            ui::ListBox* list = static_cast<CDialogMenu&>(d).GetShownList();
            ASSERT_NE(list, nullptr);
            list->SetCurSel(0);
            ui::test::Click(d, ui::IDOK);
        });
        AllowMessages();
        CReports(db_.get()).InvoiceReport(student_);
        SetRichTextViewerOpener(nullptr);
        ASSERT_EQ(taken.size(), 1u);
        const uint32_t other = static_cast<uint32_t>(std::stoul(taken[0]));
        if (deleted) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(db_->GetLastReceiptNumber(), other);
        } else {
            // The next number after the other desk's, for both payments as they now stand.
            EXPECT_EQ(shown, Words{"PRNTFILE.rtf"});
            const std::string invoice = dqtest::ReadBytes(folder_ + "/PRNTFILE.rtf");
            EXPECT_NE(invoice.find("Invoice " + std::to_string(other + 1) + " of"), std::string::npos) << invoice;
            EXPECT_NE(invoice.find("Balance: $100.00"), std::string::npos) << invoice;
        }
    } else if (holder == "person sheet Split") {
        OnPersonSheetPage(3, CPageSchedulePerson::kIdList, CPageSchedulePerson::kIdSplit);
    } else if (holder == "person sheet payment Mark paid") {
        OnPersonSheetPage(4, kPaymentList, kMarkPaid, PaymentDialogOk);
    } else if (holder == "person sheet payment Delete") {
        OnPersonSheetPage(4, kPaymentList, kDeletePayment);
    } else if (holder == "schedule cell Cancel") {
        // The student's week: a lesson given the first cell, then taken out of it again while
        // the other desk changes the purchase under the dialog's entry list.
        CTextArray2D cells;
        std::vector<DATE> days, times;
        std::vector<stDataToken> entries;
        const DATE start = GetToday(0);
        db_->MakeScheduleGrid(static_cast<int32_t>(student_), start, start + 7, cells, days, times, entries,
                              0xC0C0C0, 0xDCDCDC, 0);
        CDialogScheduleCell dialog(db_.get(), entries, cells, days, times);
        dialog.m_nRow = 0;
        dialog.m_nColumn = 0;
        dialog.m_nPerson = static_cast<int32_t>(student_);
        dialog.m_dStart = start;
        dialog.m_dEnd = start + 7;
        Script([&](ui::Dialog& d) {
            ui::test::SelectItem(d, kCellUnscheduled, 0);
            ui::test::Click(d, kCellScheduleHere);
            ASSERT_EQ(d.List(kCellList)->GetCount(), 1);
            ui::test::SelectItem(d, kCellList, 0);
            OtherDeskActs();
            ui::test::Click(d, kCellCancel);
            ui::test::Click(d, ui::IDOK);
        });
        AllowMessages();
        dialog.DoModal();
    } else if (holder == "purchase list Cancel" || holder == "purchase list Uncancel") {
        // A list view keeps the highlighted purchase's object while the command runs.
        auto* held = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        if (holder == "purchase list Uncancel") {
            ASSERT_EQ(db_->CancelPurchase(held), 1);
        }
        OtherDeskActs();
        AllowMessages();
        const int result =
            holder == "purchase list Cancel" ? db_->CancelPurchase(held) : db_->ReinstatePurchase(held);
        EXPECT_EQ(result, deleted ? 0 : 1);
        const Words status = Run("status " + std::to_string(purchase_));
        if (deleted) {
            EXPECT_EQ(status, Words{"-"});
        } else {
            EXPECT_EQ(status, Words{holder == "purchase list Cancel" ? "-2" : "-1"});
            // The other desk's use is kept.
            EXPECT_EQ(held->m_Items[0]->m_Tokens[0]->m_cState, 'U');
        }
    } else if (holder == "purchase list Edit then Cancel") {
        const auto* held = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        OtherDeskActs();
        if (!deleted) {
            Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
        }
        AllowMessages();
        db_->EditTableItem(TABLE_PURCHASE, purchase_, nullptr);
        // The row's object still reads, and shows what the file holds.
        EXPECT_EQ(held->m_sDescription, "Private lessons");
        if (!deleted) {
            EXPECT_EQ(held, db_->GetItem(TABLE_PURCHASE, purchase_));
            EXPECT_EQ(held->m_Items[0]->m_Tokens[0]->m_cState, 'U');
        }
    } else {
        FAIL() << "unknown holder " << holder;
    }
    ExpectFile();
    if ((holder.find("Mark paid") != std::string::npos || holder == "record payment") && !deleted) {
        // One payment is received, and the file holds it so.
        const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(std::count_if(stored->m_Payments.begin(), stored->m_Payments.end(),
                                [](const auto& p) { return p->m_cKind == 'R'; }),
                  1);
        ASSERT_EQ(Run("reload"), Words{"1"});
        EXPECT_EQ(Run("received " + std::to_string(purchase_)), Words{"1"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, RecordHoldersTest,
    ::testing::ValuesIn(std::vector<stHolderCase>{
        {"sign-in Mark as used", Other::UsesALesson, "NUU", {}, "2"},
        {"sign-in Mark as used", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"person sheet Mark used", Other::UsesALesson, "NUU", {}, "2"},
        {"person sheet Mark used", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"person sheet Cancel lesson", Other::UsesALesson, "NUc", {}, "2"},
        {"person sheet Cancel lesson", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"sign-in Mark paid", Other::UsesALesson, "NNU", {}, "2"},
        {"sign-in Mark paid", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        // Unused lessons alike are one as another: the split goes to one of them.
        // Every unused lesson of the student is booked, the other purchase's too; the one used
        // meanwhile stays used.
        {"person sheet weekly scheduling", Other::UsesALesson, "SSU", {}, "2", "SSS"},
        {"person sheet weekly scheduling", Other::DeletesThePurchase, "-", {kDeleted}, "-", "SSS"},
        // The lesson offered was used meanwhile: it is not used twice.
        {"self check-in", Other::UsesALesson, "NNU", {kChanged}, "2"},
        {"self check-in", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"record payment", Other::UsesALesson, "NNU", {}, "2"},
        {"record payment", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        // The payments are unchanged by the other desk's save: the invoice lists them.
        {"invoice", Other::UsesALesson, "NNU", {}, "2"},
        // The purchase deleted meanwhile: nothing is printed and no number taken.
        {"invoice", Other::DeletesThePurchase, "-", {kChanged}, "-"},
        {"person sheet Split", Other::UsesALesson, "NNNU", {}, "2"},
        {"person sheet Split", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"person sheet payment Mark paid", Other::UsesALesson, "NNU", {}, "2"},
        {"person sheet payment Mark paid", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        // The lesson taken out was used meanwhile: the use stays.
        {"schedule cell Cancel", Other::UsesALesson, "NNU", {kChanged}, "2"},
        {"schedule cell Cancel", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"person sheet payment Delete", Other::UsesALesson, "NNU",
         {"Warning: total of payments (50.00) does not equal amount of purchase (0.00)."}, "1"},
        {"person sheet payment Delete", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"purchase list Cancel", Other::UsesALesson, "Ucc", {}, "2"},
        {"purchase list Cancel", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"purchase list Uncancel", Other::UsesALesson, "NNU", {}, "2"},
        {"purchase list Uncancel", Other::DeletesThePurchase, "-", {kDeleted}, "-"},
        {"purchase list Edit then Cancel", Other::UsesALesson, "NNU", {}, "2"},
        {"purchase list Edit then Cancel", Other::DeletesThePurchase, "-", {"Item 1 from Purchase table not found."}, "-"},
    }),
    CaseName);

}  // namespace
