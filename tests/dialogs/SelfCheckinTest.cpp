// The self check-in selection: the rows offered today, the limits of limited-quantity items,
// which purchase a use is charged to, the sales of classes and walk-in items, and the name tag.

#include "tests/dialogs/CheckInFixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/DataPaths.h"
#include "database/StudioFileDoor.h"
#include "dialogs/DialogSelfCheckinSelect.h"
#include "tests/support/TestFiles.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/PrinterDC.h"

namespace {

// Control ids of the selection dialog as these tests drive it: the list of offered rows, the
// name-tag preview window, the print button and the sign-in button.
constexpr int kSelfCheckinList = 1397;
constexpr int kPreview = 1399;
constexpr int kPrint = 1400;
constexpr int kSignIn = 1000;

// Used only inside scripts run on the selection dialog, to reach its own members such as
// m_aSelected, m_bShown and the charging helpers.
CDialogSelfCheckinSelect& Select(ui::Dialog& d) { return static_cast<CDialogSelfCheckinSelect&>(d); }

class SelfCheckinTest : public CheckInTest {
protected:
    // Runs the selection for the student with `script`; the number of rows it offered.
    int Run(const std::function<void(ui::Dialog&)>& script, CDialogSelfCheckinSelect* keep = nullptr)
    {
        // Without `keep` the dialog lives only for this call; a test that must look at the dialog
        // after it closes, such as whether printing ended it, passes its own.
        CDialogSelfCheckinSelect own(db_.get());
        CDialogSelfCheckinSelect& dialog = keep ? *keep : own;
        dialog.m_pStudent = student_;
        // GetActivityTokens builds the rows and returns their count; with none, no script is
        // queued and the dialog is never shown, so a script's expectations do not run at all.
        const int offered = dialog.GetActivityTokens();
        if (offered > 0) {
            Script(script);
            dialog.DoModal();
        }
        return offered;
    }
    // Counts the uses, the tokens in state 'U', of the purchase's first item.
    static uint32_t Used(const CPurchaseRecord& p) { return p.m_Items[0]->CountTokens('U'); }
};

TEST_F(SelfCheckinTest, OffersTodaysClassesLessonsAndValidPasses)
{
    const uint32_t latin = AddType("Latin")->m_nCode;
    const uint32_t ballroom = AddType("Ballroom")->m_nCode;
    // Two times today and one tomorrow; only today's two are expected as rows.
    CPriceListItem* salsa = AddClass("Salsa", latin, {Today(10), Today(18), Today(10) + 1});
    AddClass("Tango", ballroom, {Today(12)});
    // The pass has no dates of its own; its row below appears at 12:00, the time of the
    // ballroom-type Tango, under the purchase's name.
    CPriceListItem* pass = AddClass("Ballroom pass", ballroom, {});
    AddLimited(*salsa, 'N', 4, 0, DaysAgo(10));
    AddLimited(*pass, 'T', 30, 0, DaysAgo(5), "Ballroom month");
    // The same kind of pass bought 40 days ago gives no row, nor does the salsa card with 2 of its
    // 2 uses taken, and Tango gets no row of its own.
    AddLimited(*pass, 'T', 30, 0, DaysAgo(40), "Ballroom last winter");
    AddLimited(*salsa, 'N', 2, 2, DaysAgo(10), "Salsa used up");
    AddLessons("SN", {Today(11)});

    EXPECT_EQ(Run([&](ui::Dialog& d) {
                  EXPECT_EQ(d.GetWindowText(), "Check-in for Zelda Quill");
                  // Rows read "time, name" in time order; a card added without a name shows the
                  // class's name, a named one shows its own.
                  EXPECT_EQ(Lines(d, kSelfCheckinList), (std::vector<std::string>{"10:00AM, Salsa", "11:00AM, Private lesson",
                                                                       "12:00PM, Ballroom month", "06:00PM, Salsa"}));
                  ui::test::Click(d, ui::IDCANCEL);
              }),
              4);
}

TEST_F(SelfCheckinTest, ASecondCheckInTheSameDayOffersThatClassNoMore)
{
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(10), Today(18)});
    CPriceListItem* waltz = AddClass("Waltz", NO_CODE, {Today(19)});
    // The last argument dates the card's one use at 08:00 today, so salsa was already checked into
    // today and neither of its times is offered, while the unused waltz card is.
    AddLimited(*salsa, 'N', 10, 1, DaysAgo(10), "", Today(8));
    AddLimited(*waltz, 'N', 10, 0, DaysAgo(10), "Waltz card");
    EXPECT_EQ(Run([&](ui::Dialog& d) {
                  EXPECT_EQ(Lines(d, kSelfCheckinList), std::vector<std::string>{"07:00PM, Waltz card"});
                  ui::test::Click(d, ui::IDCANCEL);
              }),
              1);
}

TEST_F(SelfCheckinTest, TheItemWithFewestUsesLeftIsChargedFirst)
{
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(10)});
    const uint32_t four = AddLimited(*salsa, 'N', 4, 0, DaysAgo(10))->m_nCode;
    const uint32_t one = AddLimited(*salsa, 'N', 1, 0, DaysAgo(10))->m_nCode;
    // Each held card gives its own row for the same 10:00 class, hence two rows.
    EXPECT_EQ(Run([&](ui::Dialog& d) {
                  ASSERT_EQ(Lines(d, kSelfCheckinList).size(), 2u);
                  // The uses left are summed over both cards: 4 + 1 = 5.
                  EXPECT_EQ(Select(d).NumberRemainingOfFixedNumberItems(salsa->m_nCode), 5u);
                  // Returns 1, and the use recorded below lands on the one-use card, not the
                  // four-use card.
                  EXPECT_EQ(Select(d).SelectFixedNumberItemToCharge(salsa->m_nCode), 1);
                  ui::test::ToggleItem(d, kSelfCheckinList, 0);
                  ui::test::Click(d, kSignIn);
              }),
              2);
    EXPECT_EQ(Used(Purchase(one)), 1u);
    EXPECT_EQ(Used(Purchase(four)), 0u);
    // The use is appended as the card's last token, dated at the class's time and tied to the
    // class's price-list code.
    const CScheduleToken& use = *Purchase(one).m_Items[0]->m_Tokens.back();
    EXPECT_EQ(use.m_cState, 'U');
    EXPECT_EQ(use.m_dDate, Today(10));
    EXPECT_EQ(use.m_nActivity, salsa->m_nCode);
    // The file holds what memory shows, and the class is not offered again today.
    Reopen();
    EXPECT_EQ(Used(Purchase(one)), 1u);
    CDialogSelfCheckinSelect again(db_.get());
    again.m_pStudent = static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_->m_nCode));
    // After the reopen the class still counts as checked into today, so no rows are offered.
    EXPECT_EQ(again.GetActivityTokens(), 0);
}

TEST_F(SelfCheckinTest, BothRowsOfTwoPurchasesChargeEachOnce)
{
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(10)});
    const uint32_t four = AddLimited(*salsa, 'N', 4, 0, DaysAgo(10))->m_nCode;
    const uint32_t one = AddLimited(*salsa, 'N', 1, 0, DaysAgo(10))->m_nCode;
    // Both rows are for the one 10:00 class, one per card.
    Run([&](ui::Dialog& d) {
        ui::test::ToggleItem(d, kSelfCheckinList, 0);
        ui::test::ToggleItem(d, kSelfCheckinList, 1);
        ui::test::Click(d, kSignIn);
    });
    // Counted again after the first charge: the used-up item is not charged past its uses.
    EXPECT_EQ(Used(Purchase(one)), 1u);
    EXPECT_EQ(Used(Purchase(four)), 1u);
}

TEST_F(SelfCheckinTest, SelectingPastTheLimitIsRefused)
{
    // Three times today against a card with only 2 uses.
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(10), Today(14), Today(18)});
    const uint32_t card = AddLimited(*salsa, 'N', 2, 0, DaysAgo(10))->m_nCode;
    // The one OK answers the limit message raised when the third row is toggled.
    Answer({ui::IDOK});
    Run([&](ui::Dialog& d) {
        for (int line = 0; line < 3; ++line) ui::test::ToggleItem(d, kSelfCheckinList, line);
        EXPECT_EQ(d.List(kSelfCheckinList)->GetSelCount(), 2);
        // m_aSelected holds the name-tag lines, "time name" without the list's comma, for the two
        // rows kept.
        EXPECT_EQ(Select(d).m_aSelected, (std::vector<std::string>{"10:00AM Salsa", "02:00PM Salsa"}));
        ui::test::Click(d, kSignIn);
    });
    // Only the limit message was shown; signing in then charged the two kept rows, using up the
    // card.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "You have selected 3 items, which exceeds\nthe maximum number of 2 for this type of "
                          "item.\nPlease ask receptionist for assistance.");
    EXPECT_EQ(Used(Purchase(card)), 2u);
}

TEST_F(SelfCheckinTest, NothingSelectedStaysOpen)
{
    AddClass("Salsa", NO_CODE, {Today(10)});
    // The card is added to the first price-list entry, taken here as the Salsa class, as
    // AddClass's pointer is not kept.
    AddLimited(*static_cast<CPriceListItem*>(db_->GetItemList(TABLE_PRICELIST)->at(0).pItem), 'N', 2, 0, DaysAgo(1));
    Answer({ui::IDOK});
    Run([&](ui::Dialog& d) {
        // Signing in with no row selected shows a message and leaves the dialog open; Cancel then
        // closes it.
        ui::test::Click(d, kSignIn);
        EXPECT_FALSE(d.HasEnded());
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No activities selected."});
}

TEST_F(SelfCheckinTest, ClassesAndWalkInItemsAreBoughtWithThePaymentDue)
{
    CPriceListItem* social = AddItem("Social dance", 15.0, 's');
    CPriceListItem* walkIn = AddItem("Practice hour", 10.0, 'N');
    // With m_cSelfSignIn set, the walk-in item is offered as a row of its own, with no class time
    // or held purchase behind it.
    walkIn->m_cSelfSignIn = 1;
    // A weekly event open to self check-in, running two weeks either side of today at 19:00 and
    // tied to the social item's price: its row shows the event's text, while the sale names the
    // price-list item.
    auto event = std::make_unique<CScheduleRecord>();
    event->m_sText = "Friday social";
    event->m_nStudent = student_->m_nCode;
    event->m_cSelfCheckIn = 1;
    event->m_nPriceListCode = social->m_nCode;
    event->m_cRepeat = 'W';
    event->m_dFirstDate = Today(19) - 14;
    event->m_dLastDate = Today(19) + 14;
    Add(TABLE_SCHEDULE, std::move(event));
    const size_t before = db_->GetItemList(TABLE_PURCHASE)->size();
    // Late in the day: the walk-in item, with no time of its own, is at the sign-in's time.
    FixClock(2026, 3, 10, 23, 13);

    // Answers the two buy questions, then the payment-due summary.
    Answer({ui::IDYES, ui::IDYES, ui::IDOK});
    // Queued for the dialog RunSelfCheckIn opens itself, not through Run.
    Script([&](ui::Dialog& d) {
        // The walk-in row is at 11:13PM, the fixed clock's time.
        EXPECT_EQ(Lines(d, kSelfCheckinList), (std::vector<std::string>{"07:00PM, Friday social", "11:13PM, Practice hour"}));
        ui::test::ToggleItem(d, kSelfCheckinList, 0);
        ui::test::ToggleItem(d, kSelfCheckinList, 1);
        // The name tag's lines.
        EXPECT_EQ(Select(d).m_aSelected, (std::vector<std::string>{"07:00PM Friday Social", "11:13PM Practice Hour"}));
        ui::test::Click(d, kSignIn);
    });
    // Returns 1 when the selection was shown; NothingToOfferShowsNoDialog sees 0 when nothing is
    // offered.
    EXPECT_EQ(db_->RunSelfCheckIn(student_), 1);
    // Each sale shows its price and is agreed before it is made.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Signing in to Social dance buys it for $15.00.\nBuy it?",
                                                 "Signing in to Practice hour buys it for $10.00.\nBuy it?",
                                                 "Payment of 15.00 due for\nSocial dance.\nPayment of 10.00 due "
                                                 "for\nPractice hour.\n"}));
    // Each sale adds one purchase for the student, with one unpaid payment ('U') and its first
    // token already used.
    const std::vector<stIndex>& purchases = *db_->GetItemList(TABLE_PURCHASE);
    ASSERT_EQ(purchases.size(), before + 2);
    for (size_t i = before; i < purchases.size(); ++i) {
        const auto& p = *static_cast<const CPurchaseRecord*>(purchases[i].pItem);
        EXPECT_EQ(p.m_nPerson, student_->m_nCode);
        ASSERT_EQ(p.m_Payments.size(), 1u);
        EXPECT_EQ(p.m_Payments[0]->m_cKind, 'U');
        EXPECT_EQ(p.m_Items[0]->m_Tokens[0]->m_cState, 'U');
    }
    // The balance is the two unpaid prices, 15 + 10 = 25.
    EXPECT_NEAR(db_->GetPersonBalance(student_->m_nCode), 25.0, 0.001);
}

// Before the studio's day starts (08:00) a row with no time of its own is still at the sign-in's
// time: on the list, on the name tag, on the purchase it sells and on the use of a held card.
TEST_F(SelfCheckinTest, AnEarlySignInIsAtItsOwnTime)
{
    CPriceListItem* walkIn = AddItem("Practice hour", 10.0, 'N');
    walkIn->m_cSelfSignIn = 1;
    CPriceListItem* card = AddItem("Morning card", 50.0, 'N');
    card->m_cSelfSignIn = 1;
    // A held five-use card for the second item, so its row is charged to that card and only the
    // practice hour is sold.
    const uint32_t held = AddLimited(*card, 'N', 5, 0, DaysAgo(3), "Morning card")->m_nCode;
    const size_t before = db_->GetItemList(TABLE_PURCHASE)->size();
    FixClock(2026, 3, 10, 6, 40);

    // Answers the one sale question, for the practice hour.
    Answer({ui::IDYES});
    EXPECT_EQ(Run([&](ui::Dialog& d) {
                  EXPECT_EQ(Lines(d, kSelfCheckinList),
                            (std::vector<std::string>{"06:40AM, Practice hour", "06:40AM, Morning card"}));
                  ui::test::ToggleItem(d, kSelfCheckinList, 0);
                  ui::test::ToggleItem(d, kSelfCheckinList, 1);
                  EXPECT_EQ(Select(d).m_aSelected,
                            (std::vector<std::string>{"06:40AM Practice Hour", "06:40AM Morning Card"}));
                  ui::test::Click(d, kSignIn);
              }),
              2);
    // One new purchase, dated at 06:40 and not at the studio's 08:00 start.
    const std::vector<stIndex>& purchases = *db_->GetItemList(TABLE_PURCHASE);
    ASSERT_EQ(purchases.size(), before + 1);
    const auto& sold = *static_cast<const CPurchaseRecord*>(purchases.back().pItem);
    EXPECT_EQ(FormatDateTime(sold.m_dDate, "%m/%d/%Y %I:%M%p"), "03/10/2026 06:40AM");
    // The card was added with no uses, so the one used token is the new one, also dated 06:40.
    for (const auto& token : Purchase(held).m_Items[0]->m_Tokens)
        if (token->m_cState == 'U') {
            EXPECT_EQ(FormatDateTime(token->m_dDate, "%m/%d/%Y %I:%M%p"), "03/10/2026 06:40AM");
        }
    EXPECT_EQ(Used(Purchase(held)), 1u);
}

TEST_F(SelfCheckinTest, HeldLessonsOfASelfSignInItemAreUsedBeforeAnySale)
{
    struct stCase {
        const char* name;
        char kind;          // the package's kind of item
        std::string held;   // its tokens' states ("" for no package held)
        std::vector<std::string> lines;
        std::vector<int> answers;  // to the sale's question
        size_t newPurchases;
        uint32_t usedAfter;
    };
    // In the first two cases uses are left, so one is taken with no question and nothing is sold;
    // in the last two all ten are used, so the sale is asked: Yes adds one purchase, No adds none,
    // and either way the held package stays at 10 used.
    const stCase cases[] = {
        {"nine private lessons left", 'p', "UNNNNNNNNN", {"09:00AM, 10 Private lessons"}, {}, 0, 2},
        {"nine uses of a card left", 'N', "UN", {"09:00AM, 10 Private lessons"}, {}, 0, 2},
        {"all used: bought, after the question", 'p', "UUUUUUUUUU", {"09:00AM, 10 Private lessons"},
         {ui::IDYES, ui::IDOK}, 1, 10},
        {"all used, the sale declined", 'p', "UUUUUUUUUU", {"09:00AM, 10 Private lessons"}, {ui::IDNO, ui::IDOK}, 0, 10},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPriceListItem* lessons = AddItem("10 Private lessons", 500.0, 'p');
        lessons->m_cSelfSignIn = 1;
        auto held = NewPurchase("10 Private lessons");
        auto item = std::make_unique<CPurchaseItem>();
        item->m_nPriceListCode = lessons->m_nCode;
        item->m_sName = "10 Private lessons";
        item->m_cKind = c.kind;
        item->m_nCount = 10;
        // Used tokens are dated three days ago; unused ones carry 0.0 and no activity.
        for (char state : c.held) item->m_Tokens.push_back(Token(c.kind, state, state == 'U' ? DaysAgo(3) : 0.0, NO_CODE));
        held->m_Items.push_back(std::move(item));
        const uint32_t heldCode = Add(TABLE_PURCHASE, std::move(held))->m_nCode;
        const size_t before = db_->GetItemList(TABLE_PURCHASE)->size();
        // Each case starts with no recorded boxes and only its own answers.
        ui::test::GetHooks().messageBoxTexts.clear();
        ui::test::GetHooks().messageBoxAnswers.assign(c.answers.begin(), c.answers.end());
        const int offered = Run([&](ui::Dialog& d) {
            EXPECT_EQ(Lines(d, kSelfCheckinList), c.lines);
            ui::test::ToggleItem(d, kSelfCheckinList, 0);
            ui::test::Click(d, kSignIn);
            // Closes the dialog when signing in left it open, so the next case's Run starts
            // afresh.
            if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
        });
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), before + c.newPurchases);
        EXPECT_EQ(Purchase(heldCode).m_Items[0]->CountTokens('U'), c.usedAfter);
        if (c.answers.empty()) {
            EXPECT_TRUE(Boxes().empty()) << "nothing to buy, nothing asked";
        } else {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes()[0], "Signing in to 10 Private lessons buys it for $500.00.\nBuy it?");
            // At a kiosk Return alone never buys: No is the default.
            EXPECT_EQ(Hooks().messageBoxes[0].style, static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2));
        }
        // The next case starts without this package and item.
        lessons->m_cSelfSignIn = 0;
        for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE))
            static_cast<CPurchaseRecord*>(e.pItem)->m_nStatus = CPurchaseRecord::STATUS_CANCELLED;
    }
}

TEST_F(SelfCheckinTest, NothingToOfferShowsNoDialog)
{
    // With nothing offered RunSelfCheckIn returns 0 and runs no dialog.
    EXPECT_EQ(db_->RunSelfCheckIn(student_), 0);
    EXPECT_TRUE(Hooks().dialogsRun.empty());
}

TEST_F(SelfCheckinTest, NameTagPreviewFollowsTheSelectionAndPrints)
{
    CPriceListItem* salsa = AddClass("salsa night", NO_CODE, {Today(10), Today(18)});
    AddLimited(*salsa, 'N', 5, 0, DaysAgo(1));
    struct Case {
        uint8_t firstOnly;
        const char* name;
    } cases[] = {{0, "Zelda Quill"}, {1, "Zelda"}};
    // The face of format 36 is what the printed name's font is checked against below.
    ASSERT_NE(db_->GetFormat(36), nullptr);
    for (const Case& c : cases) {
        // 0 puts the full name on the tag, 1 the first name only, as the cases' expected names
        // show.
        db_->m_Parameters.SetByte(param::kNameTagFirstOnly, c.firstOnly);
        // Taken in each case, since the clock moves a day between cases.
        const std::string day = FormatDateTime(GetNow(), "%m/%d/%Y");
        ui::PageModel printed;
        ui::test::SetPrintRecorder(&printed);
        // Nothing is asked in front of the student: no print setup, no file.
        ui::test::SetPrintSetupHook([](const ui::PrintSetup&) {
            ADD_FAILURE() << "print setup shown at the kiosk";
            return std::optional<ui::PrintSetup>();
        });
        Hooks().scriptFileDialogs = true;
        // Passed to Run so that, after printing, the test can see that the dialog ended.
        CDialogSelfCheckinSelect dialog(db_.get());
        Run(
            [&](ui::Dialog& d) {
                ui::Window& preview = *d.GetDlgItem(kPreview);
                // The first paint posts the message that draws the first preview; later paints do not.
                EXPECT_EQ(Select(d).m_bShown, 0);
                ui::RecordedPage page = ui::test::RecordPaint(preview);
                ui::Application::PumpMessages();
                EXPECT_EQ(Select(d).m_bShown, 1);
                page = ui::test::RecordPaint(preview);
                // With nothing selected the tag holds only the name and the date.
                EXPECT_EQ(page.TextLines(), (std::vector<std::string>{c.name, day}));
                ui::test::ToggleItem(d, kSelfCheckinList, 1);
                page = ui::test::RecordPaint(preview);
                // Toggling the 06:00PM row adds its line, the class name in title case, between
                // name and date.
                EXPECT_EQ(page.TextLines(), (std::vector<std::string>{c.name, "06:00PM Salsa Night", day}));
                ui::test::Click(d, kPrint);
            },
            &dialog);
        ui::test::SetPrintSetupHook(nullptr);
        ui::test::SetPrintRecorder(nullptr);
        // One page under the job name "Label print job", on the printer that an empty name
        // resolves to.
        EXPECT_EQ(printed.document, "Label print job");
        EXPECT_EQ(printed.printer, ui::PrinterDC::ResolvePrinterName(""));
        ASSERT_EQ(printed.pages.size(), 1u);
        EXPECT_EQ(printed.pages[0].TextLines(),
                  (std::vector<std::string>{c.name, "06:00PM Salsa Night", day}));
        // The name is drawn at (3, 0) in format 36's face.
        const ui::RecordedText* name = printed.pages[0].Find(c.name);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->x, 3);
        EXPECT_EQ(name->y, 0);
        EXPECT_EQ(name->font.face, db_->GetFormat(36)->GetFace());
        // Printing signed in as well.
        EXPECT_TRUE(dialog.HasEnded());
        FixClock(2026, 3, 11, 9, 0);  // the next day, so that the class is offered again
        // The class gets the new day's times, since the old ones now lie in the past.
        salsa->m_Dates = {MakeDate(2026, 3, 11, 10, 0), MakeDate(2026, 3, 11, 18, 0)};
    }
}

// On the label printer the clerk set up; when that is "PDF file", the tag is the program's own
// file in its folder, replaced by the next tag with no question; a name there that is a studio
// file is refused, and the student still signed in.
TEST_F(SelfCheckinTest, ANameTagOnPdfFileGoesToTheProgramsOwnFileWithNothingAsked)
{
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(18)});
    const uint32_t pass = AddLimited(*salsa, 'N', 5, 0, DaysAgo(1))->m_nCode;
    // Points ProgramFolder at the test folder so the tag file is made there; it is set back at the
    // end.
    const std::string savedFolder = ProgramFolder;
    ProgramFolder = folder_;
    CStudioFileDoor::InstallWindowDoors();
    // The tag printer is set to the PDF printer, as a clerk's setup would set it.
    CDialogSelfCheckinSelect::NameTagPrinter() = [] { return std::string(ui::PrinterDC::kPdfPrinter); };
    Hooks().scriptFileDialogs = true;
    ui::test::SetPrintSetupHook([](const ui::PrintSetup&) {
        ADD_FAILURE() << "print setup shown at the kiosk";
        return std::optional<ui::PrintSetup>();
    });
    const std::string pdf = folder_ + "/" + CDialogSelfCheckinSelect::kNameTagFile;
    // A tag from before already sits there; the new print must replace it with no box shown.
    std::ofstream(pdf, std::ios::binary) << "the last tag";
    auto signIn = [&] {
        Run([&](ui::Dialog& d) {
            ui::test::ToggleItem(d, kSelfCheckinList, 0);
            ui::test::Click(d, kPrint);
        });
    };
    signIn();
    EXPECT_TRUE(Hooks().messageBoxTexts.empty());
    // pdftotext extracts the tag's text so that its name, class line and date can be checked.
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt'").c_str()), 0);
    std::ifstream in(pdf + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Zelda Quill"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("06:00PM Salsa"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("03/10/2026"), std::string::npos) << text.str();
    EXPECT_EQ(Used(Purchase(pass)), 1u);

    // The name taken by a link to the studio's database: refused, the database unchanged.
    std::filesystem::remove(pdf);
    // The tag file's name now links to the studio's database file.
    std::filesystem::create_symlink(DbPath(), pdf);
    // The database's inode before the sign-in, to show afterwards that the file was not replaced.
    struct stat before {};
    ASSERT_EQ(::stat(DbPath().c_str(), &before), 0);
    // The next day, with a class time on it, so Salsa is offered again.
    FixClock(2026, 3, 11, 9, 0);
    salsa->m_Dates = {MakeDate(2026, 3, 11, 18, 0)};
    // Two OKs for the two boxes: the refusal naming the file, then the failed tag.
    Hooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    signIn();
    // The sign-in saved into the database; nothing else was written there.
    EXPECT_NE(dqtest::ReadBytes(DbPath()).rfind("%PDF", 0), 0u);
    struct stat after {};
    ASSERT_EQ(::stat(DbPath().c_str(), &after), 0);
    // The same inode: the database is still the same file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 2u);
    EXPECT_NE(Hooks().messageBoxTexts[0].find(" is a database or registration file of this program."),
              std::string::npos);
    EXPECT_EQ(Hooks().messageBoxTexts[1], "The name tag could not be printed.\nPlease ask receptionist for assistance.");
    EXPECT_EQ(Used(Purchase(pass)), 2u) << "signed in all the same";

    // Sets back every hook and global this test changed, so later tests see the defaults.
    ui::test::SetPrintSetupHook(nullptr);
    CDialogSelfCheckinSelect::NameTagPrinter() = nullptr;
    ui::PrinterDC::SetPrintFileDoor({});
    ui::HtmlView::SetFileGate(nullptr);
    ProgramFolder = savedFolder;
}

TEST_F(SelfCheckinTest, AMissingTagFontGivesTheDefaultPrintFormat)
{
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(10)});
    AddLimited(*salsa, 'N', 5, 0, DaysAgo(1));
    // ClearFormat removes the stored print formats, so the tag has no font of its own.
    db_->ClearFormat();
    Run([&](ui::Dialog& d) {
        const ui::RecordedPage page = ui::test::RecordPaint(*d.GetDlgItem(kPreview));
        const ui::RecordedText* name = page.Find("Zelda Quill");
        ASSERT_NE(name, nullptr);
        // The preview falls back to Times New Roman.
        EXPECT_EQ(name->font.face, "Times New Roman");
        ui::test::Click(d, ui::IDCANCEL);
    });
}

}  // namespace
