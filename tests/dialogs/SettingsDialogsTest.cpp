// The settings dialogs on the studio fixture, through the database's saves and a reopened file:
// software parameters, page layout, text format, studio data and the tax report dates.

#include "tests/studio/StudioFixture.h"

#include "database/SettingsRecords.h"
#include "dialogs/DatabaseDialogs.h"
#include "dialogs/DialogFormat.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogStudioData.h"
#include "dialogs/DialogTaxReportSetup.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Font.h"
#include "platform/ui/ListBox.h"

namespace {

using ui::test::Click;
using ui::test::SetText;

// Fixture over a built studio: each test starts from the database after `Reopen`, with the
// program's dialogs installed. Dialog behaviour is driven by scripts queued in the common-dialog
// hooks, and results are read back after `ReopenAndUse`.
class SettingsDialogsTest : public StudioTest {
protected:
    // Base `SetUp` runs first so `db_` exists for `BuildStudio`. `Use` follows `Reopen` here and
    // in `ReopenAndUse`, so every reopen is followed by installing the dialogs again.
    void SetUp() override
    {
        StudioTest::SetUp();
        BuildStudio();
        Reopen();
        Use();
    }
    void TearDown() override
    {
        // Clearing the hooks before the base teardown drops any queued scripts, message-box
        // answers, recorded texts and colour hook this test left, so the next test starts with
        // empty queues.
        ui::test::ClearCommonDialogHooks();
        StudioTest::TearDown();
    }
    // The program's dialogs on this database, as a level-9 user.
    void Use()
    {
        // The database opens its dialogs through `dialogs_`. That is why a test can set
        // `dialogs_.m_pAppValues` and see `SaveParameterRecord` read and write it.
        db_->SetUi(&dialogs_);
        db_->SetUserAccessLevel(10);
        // A face this screen has, so that the font lists select it.
        const std::vector<std::string> families = ui::GetFontFamilies();
        ASSERT_FALSE(families.empty());
        // The first family is taken; the page-layout and format tests store it as the face and
        // compare what comes back against `face_`.
        face_ = families.front();
    }
    void ReopenAndUse()
    {
        Reopen();
        Use();
    }
    // Scripts form a queue: each dialog that opens takes the next one, so scripts must be pushed
    // in the order the dialogs will open, nested prompts included.
    static void Script(std::function<void(ui::Dialog&)> script)
    {
        ui::test::GetHooks().dialogScripts.push_back(std::move(script));
    }
    // The recorded texts accumulate across dialogs, which is why tests clear them before each case
    // or compare the whole list.
    static std::vector<std::string>& BoxTexts() { return ui::test::GetHooks().messageBoxTexts; }
    // What the test set on a format or layout in memory goes into the file, where the dialogs
    // start from.
    void StoreFormat(uint32_t index) { ASSERT_EQ(db_->WriteFormatRecord(*db_->GetFormat(index)), 1); }
    // `ASSERT_EQ` here ends only this helper, not the calling test.
    void StoreLayout(uint32_t index) { ASSERT_EQ(db_->SavePageLayoutTable(db_->m_aPageLayouts[index]), 1); }
    // Reads the tab-stop list, control 1040, line by line. A missing list yields an empty vector
    // rather than a crash, because the null check is part of the loop condition.
    static std::vector<std::string> TabLines(ui::Dialog& d)
    {
        std::vector<std::string> lines;
        ui::ListBox* list = d.List(1040);
        for (int i = 0; list && i < list->GetCount(); ++i) lines.push_back(list->GetText(i));
        return lines;
    }

    // `db_` keeps a pointer to this member through `SetUi`, so it must live as long as the
    // database is used, which the fixture guarantees.
    CDatabaseDialogs dialogs_;
    std::string face_;
};

// ---- Software parameters ----

TEST_F(SettingsDialogsTest, ParametersRoundTripAndColoursOnlyWithOk)
{
    // The app values shown in 1337 and 1453 come from this struct, and OK writes 1453 back into
    // it: 3 is shown and 7 is read after the save.
    stConfigureAppValues app;
    app.sBackupDrive = "E:";
    app.nTimedBackups = 3;
    dialogs_.m_pAppValues = &app;
    std::vector<ui::COLORREF> colours = {0x112233, 0x445566, 0x778899};
    // Each colour-button click takes the front of `colours` in click order, ignoring the colour
    // passed in. Here 1442 gets 0x112233, 1443 gets 0x445566 and 1432 gets 0x778899, matching the
    // checks below.
    ui::test::SetColourDialogHook([&](ui::COLORREF) -> std::optional<ui::COLORREF> {
        const ui::COLORREF c = colours.front();
        colours.erase(colours.begin());
        return c;
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Specify software parameters");
        EXPECT_EQ(d.GetDlgItemText(1337), "E:");
        EXPECT_EQ(d.GetDlgItemText(1453), "3");
        SetText(d, 1223, "30");
        SetText(d, 1267, "9");
        SetText(d, 1032, "30");
        SetText(d, 1371, "5000");
        SetText(d, 1405, "2.5");
        SetText(d, 1430, "Welcome!");
        SetText(d, 1453, "7");
        Click(d, 1442);  // label colour
        Click(d, 1443);  // cell colour
        Click(d, 1432);  // sign-in background
        Click(d, 1412);  // logo italics off
        Click(d, 1000);
    });
    // 1 means OK was taken and the record was saved.
    EXPECT_EQ(db_->SaveParameterRecord(1), 1);
    EXPECT_EQ(app.nTimedBackups, 7);
    ReopenAndUse();
    const stParameters& p = db_->m_Parameters;
    EXPECT_EQ(p.GetInt(param::kRefreshSeconds), 30);
    EXPECT_EQ(p.GetInt(param::kStartHour), 9);
    EXPECT_EQ(p.GetInt(param::kMinutesPerIncrement), 30);
    EXPECT_EQ(p.GetInt(param::kNextInvoiceNumber), 5000);
    EXPECT_FLOAT_EQ(p.GetFloat(param::kFlashSeconds), 2.5f);
    EXPECT_EQ(p.GetUInt(param::kLabelColour), 0x112233u);
    EXPECT_EQ(p.GetUInt(param::kCellColour), 0x445566u);
    EXPECT_EQ(p.GetUInt(param::kCheckInBackground), 0x778899u);
    // Only the italics byte of the logo look changes, because 1412 toggles it from 1 to 0. The
    // byte after it keeps its stored 1.
    EXPECT_EQ(p.GetByte(param::kLogoTextLook + 2), 0);  // italics
    EXPECT_EQ(p.GetByte(param::kLogoTextLook + 3), 1);  // border untouched
    EXPECT_EQ(db_->GetStudioStrings().sWelcomeLogoText, "Welcome!");

    // Cancel after choosing colours and typing: nothing changes, in memory or in the file.
    colours = {0x010101};
    // Snapshot of the raw bytes, so Cancel is shown to change no field at all, including the
    // colour just chosen and the 50 typed into 1223.
    const stParameters before = db_->m_Parameters;
    Script([](ui::Dialog& d) {
        SetText(d, 1223, "50");
        Click(d, 1442);
        Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(db_->SaveParameterRecord(1), 0);
    EXPECT_EQ(db_->m_Parameters.bytes, before.bytes);
    ReopenAndUse();
    EXPECT_EQ(db_->m_Parameters.bytes, before.bytes);
}

// Black is refused for the schedule colours (reading would reset it) and the colour stays; the
// sign-in colours may be black.
TEST_F(SettingsDialogsTest, BlackIsRefusedAsAScheduleColour)
{
    // Three black answers, one per colour button. Only the two schedule colours raise the message,
    // so two OK answers are queued and the sign-in background takes 0.
    std::vector<ui::COLORREF> colours = {0x000000, 0x000000, 0x000000};
    ui::test::SetColourDialogHook([&](ui::COLORREF) -> std::optional<ui::COLORREF> {
        const ui::COLORREF c = colours.front();
        colours.erase(colours.begin());
        return c;
    });
    Script([](ui::Dialog& d) {
        Click(d, 1442);  // label colour
        Click(d, 1443);  // cell colour
        Click(d, 1432);  // sign-in background
        Click(d, 1000);
    });
    ui::test::Hooks& hooks = ui::test::GetHooks();
    hooks.messageBoxAnswers = {ui::IDOK, ui::IDOK};
    EXPECT_EQ(db_->SaveParameterRecord(1), 1);
    EXPECT_EQ(hooks.messageBoxTexts,
              std::vector<std::string>(2, "Black cannot be used as a schedule color. Please choose another color."));
    ReopenAndUse();
    const stParameters& p = db_->m_Parameters;
    // The refused colours keep their previous values, which in the built studio are the defaults.
    EXPECT_EQ(p.GetUInt(param::kLabelColour), param::kDefaultLabelColour);
    EXPECT_EQ(p.GetUInt(param::kCellColour), param::kDefaultCellColour);
    EXPECT_EQ(p.GetUInt(param::kCheckInBackground), 0u);
}

// Each case types one out-of-range value, for example 101 into the refresh field 1223, whose range
// is 0 to 100. OK must show exactly that one message and leave the dialog open; Cancel then
// returns 0.
TEST_F(SettingsDialogsTest, ParametersRefuseWhatReadingWouldReject)
{
    struct Case {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {1223, "101", "Please enter an integer between 0 and 100."},
        {1248, "11", "Please enter an integer between 0 and 10."},
        {1453, "26", "Please enter an integer between 0 and 25."},
        {1267, "24", "Please enter an integer between 0 and 23."},
        {1270, "60", "Please enter an integer between 0 and 59."},
        {1034, "121", "Please enter an integer between 0 and 120."},
        {1032, "121", "Please enter an integer between 0 and 120."},
        {1371, "0", "Please enter an integer between 1 and 2147483647."},
        {1385, "61", "Please enter an integer between 1 and 60."},
        {1378, "8", "Please enter an integer between 1 and 7."},
        {1268, "16", "Please enter an integer between 1 and 15."},
        {1269, "0", "Please enter an integer between 1 and 15."},
        {1405, "5.5", "Please enter a number between 0 and 5."},
        {1431, "100.5", "Please enter a number between 0 and 100."},
    };
    // After all fourteen refusals the in-memory record is byte-for-byte unchanged.
    const stParameters before = db_->m_Parameters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BoxTexts().clear();
        ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
        // Capturing `c` by reference holds, because the script runs inside `SaveParameterRecord`
        // in this same iteration.
        Script([&](ui::Dialog& d) {
            SetText(d, c.id, c.typed);
            Click(d, 1000);
            EXPECT_FALSE(d.HasEnded());
            Click(d, ui::IDCANCEL);
        });
        EXPECT_EQ(db_->SaveParameterRecord(1), 0);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.message}));
    }
    EXPECT_EQ(db_->m_Parameters.bytes, before.bytes);
}

// The schedule display's settings take their whole ranges, and keep them in the file.
TEST_F(SettingsDialogsTest, ScheduleDisplayTakesItsWholeRanges)
{
    // Boundary values: start hour 0 is the bottom of 0 to 23, increments 120 the top of 0 to 120,
    // and minutes per increment 0 the bottom of 0 to 120. OK must close without any message.
    Script([](ui::Dialog& d) {
        SetText(d, 1267, "0");
        SetText(d, 1034, "120");
        SetText(d, 1032, "0");
        Click(d, 1000);
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(db_->SaveParameterRecord(1), 1);
    EXPECT_TRUE(BoxTexts().empty());
    ReopenAndUse();
    const stParameters& p = db_->m_Parameters;
    EXPECT_EQ(p.GetInt(param::kStartHour), 0);
    EXPECT_EQ(p.GetInt(param::kIncrements), 120);
    EXPECT_EQ(p.GetInt(param::kMinutesPerIncrement), 0);
}

// A limit the form keeps for what is entered does not hold up OK on a value it did not give.
// The dialog starts from the record as the file holds it, not from a value only this desk's
// memory has, and a field the clerk left as shown is not written.
TEST_F(SettingsDialogsTest, DialogStartsFromTheFileAndWritesOnlyWhatChanged)
{
    const stParameters stored = db_->m_Parameters;
    // Memory is made to differ from the file in two fields the clerk never touches. `% 60 + 1`
    // always yields 1 to 60 and differs from the stored value, for example 15 becomes 16 and 60
    // becomes 1.
    db_->m_Parameters.SetInt(param::kRefreshSeconds, stored.GetInt(param::kRefreshSeconds) + 7);
    db_->m_Parameters.SetInt(param::kActivityUnitMinutes, stored.GetInt(param::kActivityUnitMinutes) % 60 + 1);
    Script([&](ui::Dialog& d) {
        // The dialog shows the file's value, not the +7 held only in memory.
        EXPECT_EQ(d.GetDlgItemText(1223), std::to_string(stored.GetInt(param::kRefreshSeconds)));
        SetText(d, 1267, "10");
        Click(d, 1000);
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(db_->SaveParameterRecord(1), 1);
    EXPECT_TRUE(BoxTexts().empty());
    ReopenAndUse();
    // Untouched fields come back as the file had them: neither memory-only change was written,
    // only start hour 10.
    EXPECT_EQ(db_->m_Parameters.GetInt(param::kRefreshSeconds), stored.GetInt(param::kRefreshSeconds));
    EXPECT_EQ(db_->m_Parameters.GetInt(param::kActivityUnitMinutes), stored.GetInt(param::kActivityUnitMinutes));
    EXPECT_EQ(db_->m_Parameters.GetInt(param::kStartHour), 10);
}

// The receipt counter cannot go below the number last given: the clerk is told which.
TEST_F(SettingsDialogsTest, ReceiptNumberCannotBeLowered)
{
    // The counter is put in the file first, so the dialog's lower bound is 5000.
    ASSERT_EQ(db_->SaveParameterInt(param::kNextInvoiceNumber, 5000), 1);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    Script([](ui::Dialog& d) {
        SetText(d, 1371, "4999");
        Click(d, 1000);
        // 4999 is refused, the dialog stays open and focus returns to the receipt field. Then
        // 5000, equal to the bound, is accepted.
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.GetFocusId(), 1371);
        SetText(d, 1371, "5000");
        Click(d, 1000);
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(db_->SaveParameterRecord(1), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "The next invoice/receipt number cannot be lower than 5000, a number already used."}));
    ReopenAndUse();
    EXPECT_EQ(db_->m_Parameters.GetInt(param::kNextInvoiceNumber), 5000);
}

// Format 7 is given a face and size 200 in memory and in the file, so that the reset has something
// to overwrite.
TEST_F(SettingsDialogsTest, ResetFontsFillsTheLiveFormatsAndTheFile)
{
    stFormatRecord* live = db_->GetFormat(7);
    live->SetFace(face_);
    live->nSize = 200;
    ASSERT_EQ(db_->WriteFormatRecord(*live), 1);
    Script([](ui::Dialog& d) {
        SetText(d, 1268, "3");
        Click(d, 1380);
        // Reset fonts (1380) also resets the two size fields in the dialog: the typed 3 in 1268
        // becomes 12, and 1269 becomes 10.
        EXPECT_EQ(d.GetDlgItemText(1268), "12");
        EXPECT_EQ(d.GetDlgItemText(1269), "10");
        Click(d, ui::IDCANCEL);
    });
    // The result is ignored because the dialog is cancelled. The checks below show the reset has
    // already reached memory and the file.
    db_->SaveParameterRecord(1);
    // The views' pointer still holds format 7, now the default one.
    EXPECT_EQ(db_->GetFormat(7), live);
    EXPECT_EQ(live->GetFace(), "Times New Roman");
    EXPECT_EQ(live->nSize, 90);
    // After the reset, the pointer for rich text points at format 1.
    EXPECT_EQ(db_->m_pRtfFormat, db_->GetFormat(1));
    ReopenAndUse();
    EXPECT_EQ(db_->GetFormat(7)->nSize, 90);
}

// ---- Page layout ----

TEST_F(SettingsDialogsTest, PageLayoutStoresMarginsSizeAndFont)
{
    // A stored size of 105 is shown as "10" in 1232 and written back as 100 after OK: whole points
    // in the dialog, tenths in the record.
    stPageLayout& layout = db_->m_aPageLayouts[0];
    layout.nFormatSize = 105;
    layout.SetFormatFace(face_);
    StoreLayout(0);
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Page layout for printer");
        EXPECT_EQ(d.GetDlgItemText(1232), "10");
        SetText(d, 1264, "0.5");
        SetText(d, 1265, "0.75");
        SetText(d, 1266, "1.0");
        // 1261 sets landscape, read back as `nLandscape` 1.
        Click(d, 1261);
        Click(d, 1000);
    });
    db_->SavePageLayoutRecord(0, "Reports");
    ReopenAndUse();
    const stPageLayout& saved = db_->m_aPageLayouts[0];
    EXPECT_FLOAT_EQ(saved.fTopMargin, 0.5f);
    EXPECT_FLOAT_EQ(saved.fBottomMargin, 0.75f);
    EXPECT_FLOAT_EQ(saved.fLeftMargin, 1.0f);
    EXPECT_EQ(saved.nFormatSize, 100);
    EXPECT_EQ(saved.nLandscape, 1);
    EXPECT_EQ(saved.GetFormatFace(), face_);

    // Cancel changes nothing; a margin that is no number keeps the dialog open.
    Script([](ui::Dialog& d) {
        // A margin that is not a number raises "Please enter a number." and keeps the dialog open.
        // Cancel then leaves the margin at 0.5 from the first save.
        SetText(d, 1264, "wide");
        Click(d, 1000);
        EXPECT_FALSE(d.HasEnded());
        Click(d, ui::IDCANCEL);
    });
    // The answer is queued after the script but before the dialog opens, which is all the hooks
    // need.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    db_->m_aPageLayouts[0].SetFormatFace(face_);
    StoreLayout(0);
    db_->SavePageLayoutRecord(0, "Reports");
    EXPECT_EQ(BoxTexts().back(), "Please enter a number.");
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[0].fTopMargin, 0.5f);
}

// ---- Text format ----

TEST_F(SettingsDialogsTest, FormatTabsThroughTheirButtons)
{
    // Tabs are shown with three decimals. A tab added through the prompt keeps its typed text, as
    // "1.5" shows.
    db_->GetFormat(7)->SetFace(face_);
    db_->GetFormat(7)->aTabStops = {0.5, 1.0, 2.0};
    StoreFormat(7);
    // One script for the format dialog; the prompts its buttons open take the scripts after it.
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Format Schedule list");
        EXPECT_EQ(TabLines(d), (std::vector<std::string>{"0.500", "1.000", "2.000"}));
        // With increment 0.75 from the first line, later lines become 0.5+0.75 = 1.25 and 0.5+1.5
        // = 2.0, so the count stays three.
        Click(d, 1253);  // equal spacing, no selection: from the first line
        EXPECT_EQ(TabLines(d), (std::vector<std::string>{"0.500", "1.250", "2.000"}));
        Click(d, 1047);  // Add, typed no number
        EXPECT_EQ(TabLines(d).size(), 3u);
        Click(d, 1047);  // Add 1.5: in order
        EXPECT_EQ(TabLines(d), (std::vector<std::string>{"0.500", "1.250", "1.5", "2.000"}));
        Click(d, 1058);  // Delete without a selection
        ui::test::SelectItem(d, 1040, 0);
        Click(d, 1058);
        EXPECT_EQ(TabLines(d), (std::vector<std::string>{"1.250", "1.5", "2.000"}));
        Click(d, 1000);
    });
    // The increment prompt for 1253 takes this script, the first Add's prompt the next (typed
    // "abc", refused), and the second Add's prompt the last.
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Tab increment (in.)");
        SetText(d, 1254, "0.75");
        Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) {
        SetText(d, 1254, "abc");
        Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Tab [in.]");
        SetText(d, 1254, "1.5");
        Click(d, ui::IDOK);
    });
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    // With 1, 1 the tab controls work. The locked test below passes 0, 0 and finds them disabled.
    EXPECT_EQ(db_->SaveFormatRecord(7, "Schedule list", 1, 1), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please enter a number.", "No item selected"}));
    ReopenAndUse();
    EXPECT_EQ(db_->GetFormat(7)->aTabStops, (std::vector<double>{1.25, 1.5, 2.0}));
}

TEST_F(SettingsDialogsTest, FormatAltTSizeAndSample)
{
    db_->GetFormat(7)->SetFace(face_);
    db_->GetFormat(7)->nSize = 105;
    StoreFormat(7);
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1232), "10");
        // Alt+T opens the String prompt, the next queued script. Its comma list replaces the tabs
        // in the order typed, 3, 1, 2, unsorted, and the file keeps that order.
        ui::test::PressAltKey(d, 'T');
        EXPECT_EQ(TabLines(d), (std::vector<std::string>{"3", "1", "2"}));
        ui::Window* sample = d.GetDlgItem(1229);
        ASSERT_NE(sample, nullptr);
        SetText(d, 1232, "22");
        // The sample (1229) is painted with the face and the size typed into 1232. At "23" the
        // sample string is not drawn at all.
        ui::RecordedPage page = ui::test::RecordPaint(*sample);
        ASSERT_NE(page.Find("AaBbXxZz"), nullptr);
        EXPECT_EQ(page.Find("AaBbXxZz")->font.sizeTenths, 330);
        EXPECT_EQ(page.Find("AaBbXxZz")->font.face, face_);
        SetText(d, 1232, "23");
        EXPECT_EQ(ui::test::RecordPaint(*sample).Find("AaBbXxZz"), nullptr);
        // Painting changes no control.
        EXPECT_EQ(d.GetDlgItemText(1232), "23");
        // Size 0 is refused with "Please enter a positive integer." Then 12 is stored as 120, and
        // 1178 sets bold.
        SetText(d, 1232, "0");
        Click(d, 1000);
        EXPECT_FALSE(d.HasEnded());
        SetText(d, 1232, "12");
        Click(d, 1178);
        Click(d, 1000);
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "String");
        // The prompt starts from the tabs as a comma list, here format 7's stored 1.177 and 2.177.
        EXPECT_EQ(d.GetDlgItemText(1254), "1.177,2.177");
        SetText(d, 1254, "3,1,2");
        Click(d, ui::IDOK);
    });
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    EXPECT_EQ(db_->SaveFormatRecord(7, "Schedule list", 1, 1), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please enter a positive integer."}));
    ReopenAndUse();
    EXPECT_EQ(db_->GetFormat(7)->aTabStops, (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(db_->GetFormat(7)->nSize, 120);
    EXPECT_EQ(db_->GetFormat(7)->cBold, 1);
}

TEST_F(SettingsDialogsTest, FormatWithTabsLockedKeepsThem)
{
    db_->GetFormat(7)->SetFace(face_);
    StoreFormat(7);
    Script([](ui::Dialog& d) {
        // Every tab control is disabled. Alt+T then opens no prompt, since none is queued, and the
        // tabs stay as stored.
        for (int id : {1040, 1076, 1047, 1058, 1053, 1253}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        ui::test::PressAltKey(d, 'T');
        Click(d, 1000);
    });
    EXPECT_EQ(db_->SaveFormatRecord(7, "Schedule list", 0, 0), 1);
    EXPECT_EQ(db_->GetFormat(7)->aTabStops, (std::vector<double>{1.177, 2.177}));
}

// ---- Studio data and tax dates ----

TEST_F(SettingsDialogsTest, StudioDataCopiesBackOnOkOnly)
{
    // Cancel is tried first, then OK, each on a fresh dialog. `button` is captured by reference,
    // which holds while `DoModal` runs inside the iteration.
    for (int button : {static_cast<int>(ui::IDCANCEL), 1000}) {
        CDialogStudioData dialog(db_.get());
        dialog.m_strName = "Starlight";
        dialog.m_strReportEmail = "office@starlight.test";
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Studio data");
            EXPECT_EQ(d.GetDlgItemText(1362), "Starlight");
            EXPECT_EQ(d.GetDlgItemText(1387), "office@starlight.test");
            SetText(d, 1362, "Moonlight");
            SetText(d, 1046, "Canada");
            Click(d, button);
        });
        dialog.DoModal();
        // Members are copied into the controls on open and back only on OK. The email, left as
        // shown, is the same either way; the country starts empty.
        EXPECT_EQ(dialog.m_strName, button == 1000 ? "Moonlight" : "Starlight");
        EXPECT_EQ(dialog.m_strCountry, button == 1000 ? "Canada" : "");
        EXPECT_EQ(dialog.m_strReportEmail, "office@starlight.test");
    }
}

// The studio data and the selection menu show records: the refresh waits while they are open.
TEST_F(SettingsDialogsTest, StudioDataAndSelectionMenuHoldTheRefresh)
{
    const std::vector<std::function<std::unique_ptr<ui::Dialog>(CDatabase*)>> dialogs = {
        [](CDatabase* db) { return std::make_unique<CDialogStudioData>(db); },
        [](CDatabase* db) {
            auto menu = std::make_unique<CDialogMenu>(db, "Select item", 'S', 'N', -1, 0, "");
            menu->AddItem(1, "Waltz");
            return menu;
        },
    };
    for (const auto& make : dialogs) {
        // The count goes up by one while each dialog is open and returns to its value before it
        // once the dialog closes.
        const uint32_t before = db_->m_nDisableRefreshCount;
        std::unique_ptr<ui::Dialog> dialog = make(db_.get());
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(db_->m_nDisableRefreshCount, before + 1) << d.GetWindowText();
            Click(d, ui::IDCANCEL);
        });
        dialog->DoModal();
        EXPECT_EQ(db_->m_nDisableRefreshCount, before);
    }
}

TEST_F(SettingsDialogsTest, TaxDatesRunFromThisNewYearToTheNext)
{
    for (int month : {1, 6, 12}) {
        // 1 January itself is included, as the earliest day of the year.
        FixClock(2026, month, month == 1 ? 1 : 15, 10, 0);
        CDialogTaxReportSetup dialog;
        Script([](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Tax report dates");
            // 1361 sets `m_bShowDetails` to 1.
            Click(d, 1361);
            Click(d, 1000);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
        // Whatever the month, the dates run from 1 January of the clock's year to 1 January of the
        // next.
        EXPECT_EQ(dialog.m_StartDate.GetText(), "01/01/2026");
        EXPECT_EQ(dialog.m_EndDate.GetText(), "01/01/2027");
        EXPECT_EQ(dialog.m_bShowDetails, 1);
    }
}

}  // namespace
