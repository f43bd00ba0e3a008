// Windows that hold records while another desk changes or deletes them. This test's copy opens a
// dialog (or holds a record as a list view does); while it is open the other copy (tests/driver)
// uses a lesson of the purchase, or deletes the purchase; its notice lands here, and then the
// dialog's button is pressed. Each action either works on the record as it now stands or stops
// with a message, and only the purchase it was about changes in the file. The suite is also built
// with AddressSanitizer (scripts/test.sh), where a freed or shifted record would be reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/DialogScheduleCell.h"
#include "dialogs/PageSchedulePerson.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/PropertySheetPurchase.h"
#include "dialogs/DialogMenu.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertyPage.h"
#include "records/PriceListItem.h"
#include "records/ScheduleRecord.h"
#include "records/TextArray2D.h"
#include "reports/Reports.h"
#include "tests/support/BesideCopyTest.h"
#include "tests/support/TestFiles.h"
#include "widgets/ExternalPrograms.h"

namespace {

using Words = std::vector<std::string>;

// What the other desk does to the record the row is about: a purchase is changed by a use of
// its first lesson; a schedule event, or an occurrence of a weekly series, is moved two hours.
enum class Other { Changes, Deletes };
enum class About { Purchase, Event, Occurrence };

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
    About about = About::Purchase;
};

const char* const kDeleted = "This item was deleted by another user. Nothing was done.";
const char* const kChanged = "This item was changed by another user. Nothing was done; please look at it again.";
const char* const kSheetTotal = "Warning: total of payments (100.00) does not equal amount of purchase (0.00).";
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
constexpr int kAddPrivate = 1075;

void PrintTo(const stHolderCase& c, std::ostream* os) { *os << c.holder; }

std::string CaseName(const ::testing::TestParamInfo<stHolderCase>& info)
{
    std::string name = info.param.holder;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + (info.param.other == Other::Changes ? "_Changed" : "_Deleted");
}

class RecordHoldersTest : public BesideCopyTest, public ::testing::WithParamInterface<stHolderCase> {
protected:
    RecordHoldersTest() : BesideCopyTest("H") {}

    // A student with three private lessons (a teacher set, so a use asks for none) and two
    // payments due, a second purchase of his that nothing here changes, and his schedule: an
    // event the day after tomorrow at 3pm and a weekly series at 6pm whose second occurrence
    // falls on the same day.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        purchase_ = AddLessons(db, student_, "Private lessons", 2);
        bystander_ = AddLessons(db, student_, "Shoes", 0);
        event_ = AddEvent(db, 'O', GetToday(0) + 2 + 15.0 / 24);
        series_ = AddEvent(db, 'W', GetToday(0) - 5 + 18.0 / 24);
        // Two free coaching lessons, for a purchase sheet to add.
        CPriceListItem coaching;
        coaching.m_cKind = 'p';
        coaching.m_sName = "Coaching";
        coaching.m_nNumber = 2;
        EXPECT_EQ(db.AddTableItem(TABLE_PRICELIST, LOC_NONE, &coaching, 0, 0, nullptr), 1);
    }
    uint32_t AddEvent(CDatabase& db, char repeat, DATE first)
    {
        CScheduleRecord event;
        event.m_nStudent = student_;
        event.m_sText = repeat == 'O' ? "Showcase" : "Practice";
        event.m_cRepeat = repeat;
        event.m_dFirstDate = first;
        event.m_dLastDate = repeat == 'O' ? first : first + 35;
        EXPECT_EQ(db.AddTableItem(TABLE_SCHEDULE, LOC_NONE, &event, 0, 0, nullptr), 1);
        return event.m_nCode;
    }
    // The schedule entries a row is about: the event itself (occurrence -1) or the series'
    // second occurrence; their dates as the fixture made them.
    struct stEventShown {
        uint32_t code;
        int32_t occurrence;
        DATE date;
    };
    stEventShown Shown(About about) const
    {
        const DATE day = GetToday(0) + 2;
        return about == About::Event ? stEventShown{event_, -1, day + 15.0 / 24}
                                     : stEventShown{series_, 1, day + 18.0 / 24};
    }

    // The other desk's change of the purchase, landed here. A window that follows the notices
    // (the sign-in, the person sheet) would show it at once; the change is made just before the
    // button is pressed, its notice not read yet (a question holds the refresh, or the notice is
    // still on its way), so that the action meets it under the lock.
    void OtherDeskActs()
    {
        const std::string holder = GetParam().holder;
        if (!held_ && (holder.rfind("sign-in ", 0) == 0 || holder.rfind("person sheet ", 0) == 0)) {
            db_->DisableRefreshOn("RecordHoldersTest");
            held_ = true;
        }
        // It works from what the file holds, this desk's saves included.
        WaitUntilOtherHolds();
        const About about = GetParam().about;
        const stEventShown shown = Shown(about);
        if (GetParam().other == Other::Changes) {
            const std::string change =
                about == About::Purchase
                    ? "usetoken " + std::to_string(purchase_) + " 0 0"
                    : "moveevent " + std::to_string(shown.code) + " " + std::to_string(shown.occurrence) + " 2";
            ASSERT_EQ(Land(change), Words{"1"});
        } else {
            const uint8_t table = about == About::Purchase ? TABLE_PURCHASE : TABLE_SCHEDULE;
            const uint32_t code = about == About::Purchase ? purchase_ : shown.code;
            ASSERT_EQ(Run("answer 6"), Words{});
            ASSERT_EQ(Land("delete " + std::to_string(table) + " " + std::to_string(code)), Words{"1"});
        }
    }
    // This copy's token states of a purchase, as the other copy's "tokens" gives its own.
    Words MemoryTokens(uint32_t purchase) const
    {
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase));
        if (p == nullptr) return {"-"};
        Words states;
        for (const auto& item : p->m_Items) {
            states.emplace_back();
            for (const auto& t : item->m_Tokens) states.back() += t->m_cState;
        }
        return states;
    }
    // Until the other copy holds both purchases as this copy does. This desk's saves reach it by
    // notice, in their own time, and its reads of the file go where those notices told it: a
    // record this desk moved (a split grows it) is read at its old place until then.
    void WaitUntilOtherHolds()
    {
        for (const uint32_t purchase : {purchase_, bystander_})
            RunUntil("tokens " + std::to_string(purchase), MemoryTokens(purchase));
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
        if (held_) db_->DisableRefreshOff("RecordHoldersTest");
        held_ = false;
        Hooks().messageBoxAnswers.clear();
        RefreshNow();
        WaitUntilOtherHolds();
        std::string states = FileTokens(purchase_);
        std::sort(states.begin(), states.end());
        EXPECT_EQ(states, GetParam().tokens);
        const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        EXPECT_EQ(stored ? std::to_string(stored->m_Payments.size()) : "-", GetParam().payments);
        const bool deleted = GetParam().other == Other::Deletes;
        if (std::string(GetParam().tokens) == "-") {
            EXPECT_EQ(db_->GetItem(TABLE_PURCHASE, purchase_), nullptr);
        }
        EXPECT_EQ(Hooks().messageBoxTexts, GetParam().messages);
        EXPECT_EQ(FileTokens(bystander_), GetParam().bystander);
        EXPECT_EQ(Run("person " + std::to_string(student_)), (Words{"Quill", "Zelda"}));
        // The schedule: the row's event as the other desk left it, the other one untouched.
        for (const About about : {About::Event, About::Occurrence}) {
            const stEventShown shown = Shown(about);
            std::string expected = FormatDateTime(shown.date, "%Y%m%d%H%M");
            if (about == GetParam().about)
                expected = deleted ? "-" : FormatDateTime(shown.date + 2.0 / 24, "%Y%m%d%H%M");
            EXPECT_EQ(Run("fileevent " + std::to_string(shown.code) + " " + std::to_string(shown.occurrence)),
                      Words{expected});
            EXPECT_EQ(db_->GetItem(TABLE_SCHEDULE, shown.code) == nullptr, expected == "-");
        }
    }
    // The schedule cell dialog on the student's week: on the cell of the row's schedule entry,
    // or on the first cell when the row is about a purchase.
    void OnWeekCell(const std::function<void(ui::Dialog&)>& script)
    {
        CTextArray2D cells;
        std::vector<DATE> days, times;
        std::vector<stDataToken> entries;
        const DATE start = GetToday(0);
        db_->MakeScheduleGrid(static_cast<int32_t>(student_), start, start + 7, cells, days, times, entries,
                              0xC0C0C0, 0xDCDCDC, 0);
        CDialogScheduleCell dialog(db_.get(), entries, cells, days, times);
        if (GetParam().about != About::Purchase) {
            const stEventShown shown = Shown(GetParam().about);
            const auto entry = std::find_if(entries.begin(), entries.end(), [&](const stDataToken& e) {
                return e.record == db_->GetItem(TABLE_SCHEDULE, shown.code) && e.date == shown.date;
            });
            ASSERT_NE(entry, entries.end());
            dialog.m_nRow = entry->row;
            dialog.m_nColumn = entry->column;
        }
        dialog.m_nPerson = static_cast<int32_t>(student_);
        dialog.m_dStart = start;
        dialog.m_dEnd = start + 7;
        Script(script);
        AllowMessages();
        dialog.DoModal();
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

    bool held_ = false;
    uint32_t student_ = 0;
    uint32_t purchase_ = 0;
    uint32_t bystander_ = 0;
    uint32_t event_ = 0;
    uint32_t series_ = 0;
};

TEST_P(RecordHoldersTest, ActsOnTheRecordAsItNowStandsOrRefuses)
{
    const std::string holder = GetParam().holder;
    const bool deleted = GetParam().other == Other::Deletes;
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
        ASSERT_EQ(db_->ScheduleTokens(purchase, {{CDatabase::ShowToken(*purchase, 0, 0), GetToday(0) + 11.0 / 24}}, 1), 1);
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
        OnWeekCell([&](ui::Dialog& d) {
            ui::test::SelectItem(d, kCellUnscheduled, 0);
            ui::test::Click(d, kCellScheduleHere);
            ASSERT_EQ(d.List(kCellList)->GetCount(), 1);
            ui::test::SelectItem(d, kCellList, 0);
            OtherDeskActs();
            ui::test::Click(d, kCellCancel);
            ui::test::Click(d, ui::IDOK);
        });
    } else if (holder.rfind("schedule cell Delete ", 0) == 0) {
        // The event's (or occurrence's) cell: it is the cell's one entry.
        OnWeekCell([&](ui::Dialog& d) {
            ASSERT_EQ(d.List(kCellList)->GetCount(), 1);
            ui::test::SelectItem(d, kCellList, 0);
            OtherDeskActs();
            ui::test::Click(d, kCellCancel);
            ui::test::Click(d, ui::IDOK);
        });
    } else if (holder == "purchase sheet Add item") {
        // The open sheet holds the purchase's record: the other desk's use, or its delete, is
        // refused there and changes nothing; the coaching lessons added here are saved with OK.
        Script([&](ui::Dialog& d) {
            auto& sheet = static_cast<CPropertySheetPurchase&>(d);
            const std::string purchase = std::to_string(purchase_);
            ASSERT_EQ(Run("answer 6"), Words{});
            if (deleted) {
                EXPECT_EQ(Run("delete " + std::to_string(TABLE_PURCHASE) + " " + purchase), Words{"2"});
                EXPECT_TRUE(other_->SawLine("BOX Purchase table locked by another user")) << other_->Transcript();
            } else {
                EXPECT_EQ(Run("usetoken " + purchase + " 0 0"), Words{"0"});
                EXPECT_TRUE(other_->SawLine("BOX This data item is locked by another user.")) << other_->Transcript();
            }
            ASSERT_TRUE(sheet.SetActivePage(0));
            Script([](ui::Dialog& menu) {
                ui::ListBox* list = static_cast<CDialogMenu&>(menu).GetShownList();
                ASSERT_NE(list, nullptr);
                list->SetCurSel(0);
                ui::test::Click(menu, ui::IDOK);
            });
            ui::test::Click(sheet.m_PageEdit, kAddPrivate);
            ui::test::Click(d, ui::IDOK);
        });
        AllowMessages();
        EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, purchase_, nullptr), 1);
        WaitUntilOtherHolds();
        EXPECT_EQ(Run("filetokens " + std::to_string(purchase_)), (Words{"NNN", "NN"}));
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
        // The other copy tells the status once it has read this copy's notice.
        WaitUntilOtherHolds();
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
    if (holder == "person sheet weekly scheduling" && !deleted) {
        // No date is written twice: the two lessons still unused take the first Monday (within
        // the coming week) and the next; the other purchase takes three later Mondays.
        auto fileDates = [&](uint32_t purchase) {
            std::vector<DATE> dates;
            for (const std::string& word : Run("filedates " + std::to_string(purchase))) dates.push_back(std::stod(word));
            std::sort(dates.begin(), dates.end());
            return dates;
        };
        const std::vector<DATE> mine = fileDates(purchase_);
        std::vector<DATE> all = fileDates(bystander_);
        ASSERT_EQ(mine.size(), 2u);
        ASSERT_EQ(all.size(), 3u);
        EXPECT_LT(mine[0], GetToday(0) + 7);
        EXPECT_NEAR(mine[1] - mine[0], 7.0, 0.01);
        all.insert(all.end(), mine.begin(), mine.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    }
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
        {"sign-in Mark as used", Other::Changes, "NUU", {}, "2"},
        {"sign-in Mark as used", Other::Deletes, "-", {kDeleted}, "-"},
        {"person sheet Mark used", Other::Changes, "NUU", {}, "2"},
        {"person sheet Mark used", Other::Deletes, "-", {kDeleted}, "-"},
        {"person sheet Cancel lesson", Other::Changes, "NUc", {}, "2"},
        {"person sheet Cancel lesson", Other::Deletes, "-", {kDeleted}, "-"},
        {"sign-in Mark paid", Other::Changes, "NNU", {}, "2"},
        {"sign-in Mark paid", Other::Deletes, "-", {kDeleted}, "-"},
        // Every lesson still unused is booked, the other purchase's too, each on a date of its
        // own; the one used meanwhile stays used.
        {"person sheet weekly scheduling", Other::Changes, "SSU", {}, "2", "SSS"},
        {"person sheet weekly scheduling", Other::Deletes, "-", {kDeleted}, "-", "SSS"},
        // The lesson offered was used meanwhile: it is not used twice.
        {"self check-in", Other::Changes, "NNU", {kChanged}, "2"},
        {"self check-in", Other::Deletes, "-", {kDeleted}, "-"},
        {"record payment", Other::Changes, "NNU", {}, "2"},
        {"record payment", Other::Deletes, "-", {kDeleted}, "-"},
        // The payments are unchanged by the other desk's save: the invoice lists them.
        {"invoice", Other::Changes, "NNU", {}, "2"},
        // The purchase deleted meanwhile: nothing is printed and no number taken.
        {"invoice", Other::Deletes, "-", {kChanged}, "-"},
        // Unused lessons alike are one as another: the split goes to one of them.
        {"person sheet Split", Other::Changes, "NNNU", {}, "2"},
        {"person sheet Split", Other::Deletes, "-", {kDeleted}, "-"},
        {"person sheet payment Mark paid", Other::Changes, "NNU", {}, "2"},
        {"person sheet payment Mark paid", Other::Deletes, "-", {kDeleted}, "-"},
        // The lesson taken out was used meanwhile: the use stays.
        {"schedule cell Cancel", Other::Changes, "NNU", {kChanged}, "2"},
        {"schedule cell Cancel", Other::Deletes, "-", {kDeleted}, "-"},
        // The event moved meanwhile is no longer the one the cell showed: it stays where the
        // other desk put it. Deleted meanwhile, nothing else is deleted in its place.
        {"schedule cell Delete event", Other::Changes, "NNN", {kChanged}, "2", "NNN", About::Event},
        {"schedule cell Delete event", Other::Deletes, "NNN", {kDeleted}, "2", "NNN", About::Event},
        {"schedule cell Delete occurrence", Other::Changes, "NNN", {kChanged}, "2", "NNN", About::Occurrence},
        {"schedule cell Delete occurrence", Other::Deletes, "NNN", {kDeleted}, "2", "NNN", About::Occurrence},
        {"person sheet payment Delete", Other::Changes, "NNU",
         {"Warning: total of payments (50.00) does not equal amount of purchase (0.00)."}, "1"},
        {"person sheet payment Delete", Other::Deletes, "-", {kDeleted}, "-"},
        // The sheet's own check of the free lessons' total as it closes.
        {"purchase sheet Add item", Other::Changes, "NNN", {kSheetTotal}, "2"},
        {"purchase sheet Add item", Other::Deletes, "NNN", {kSheetTotal}, "2"},
        {"purchase list Cancel", Other::Changes, "Ucc", {}, "2"},
        {"purchase list Cancel", Other::Deletes, "-", {kDeleted}, "-"},
        {"purchase list Uncancel", Other::Changes, "NNU", {}, "2"},
        {"purchase list Uncancel", Other::Deletes, "-", {kDeleted}, "-"},
        {"purchase list Edit then Cancel", Other::Changes, "NNU", {}, "2"},
        {"purchase list Edit then Cancel", Other::Deletes, "-", {"Item 1 from Purchase table not found."}, "-"},
    }),
    CaseName);

}  // namespace
