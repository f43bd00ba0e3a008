// The settings records of tables 1-4: defaults of a new database, validation of the Parameters
// block, the Configuration lines, font and page-layout tables.

#include "TablesFixture.h"

#include <cmath>

#include "common/QuestionBox.h"

namespace {

// Counts a table's records whose status is used or locked; blocks with any other status do not
// count.
uint32_t CountLive(CDatabase& db, uint8_t table)
{
    uint32_t n = 0;
    for (const stDataHeader& h : db.GetHeaderArray())
        if (h.nTable == table && (h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED)) ++n;
    return n;
}

}  // namespace

TEST_F(TablesTest, NewDatabaseHoldsTheDefaultSettingsRecords)
{
    // The studio name is set before the database is created, so it is written into the
    // configuration record.
    db_->GetStudioStrings().sStudioName = "Starlight Studio";
    CreateDatabase();
    // A copy of the parameters as creation built them, compared byte for byte after reading back.
    const stParameters made = db_->m_Parameters;
    Reopen();
    // Tables 1 and 2 hold one record each, table 3 one record per format and table 4 one per page
    // layout.
    EXPECT_EQ(CountLive(*db_, 1), 1u);
    EXPECT_EQ(CountLive(*db_, 2), 1u);
    EXPECT_EQ(CountLive(*db_, 3), FORMAT_COUNT);
    EXPECT_EQ(CountLive(*db_, 4), PAGE_LAYOUT_COUNT);

    // Clearing the parameters first proves that every value below comes from the file.
    db_->m_Parameters = stParameters{};
    ASSERT_EQ(db_->ReadVarRecord(), 1);
    const stParameters& p = db_->m_Parameters;
    EXPECT_EQ(p.GetFontFace(), "Courier New");
    EXPECT_EQ(p.GetUInt(param::kFontSize), 90u);
    EXPECT_FLOAT_EQ(p.GetFloat(param::kMeasures + 4 * 2), 0.75f);
    EXPECT_EQ(p.GetInt(param::kPackedBackups), 5);
    EXPECT_EQ(p.GetUInt(param::kLabelColour), 0xc0c0c0u);
    EXPECT_EQ(p.GetByte(param::kLogoTextLook), 50);
    EXPECT_EQ(p.GetUInt(param::kMessageTextLook + 8), 0x00ffffu);
    EXPECT_FLOAT_EQ(p.GetFloat(param::kLogoPercent), 80.0f);
    // The fields without a default are what reading accepts, in the copy that made the file too.
    EXPECT_EQ(p.GetInt(param::kNextInvoiceNumber), 1);
    EXPECT_EQ(p.GetInt(param::kStartDayOfWeek), 1);
    EXPECT_EQ(p.GetInt(param::kActivityUnitMinutes), 10);
    EXPECT_EQ(made.bytes, p.bytes);

    EXPECT_EQ(db_->ReadFormatRecordTable(), 1);
    ASSERT_EQ(db_->GetFormatCount(), FORMAT_COUNT);
    EXPECT_EQ(db_->GetFormat(0)->GetFace(), "Courier New");
    EXPECT_EQ(db_->GetFormat(5)->aTabStops, (std::vector<double>{0.781, 1.5, 2.604, 3.469}));
    EXPECT_EQ(db_->GetFormat(14)->aTabStops, (std::vector<double>{2.0, 4.0}));
    // A header format has its body format's columns: headings stand over their columns.
    EXPECT_EQ(db_->GetFormat(13)->aTabStops, (std::vector<double>{1.75, 2.75, 4.0}));
    EXPECT_EQ(db_->GetFormat(35)->aTabStops, db_->GetFormat(34)->aTabStops);
    EXPECT_EQ(db_->GetFormat(36)->nSize, 160);
    EXPECT_EQ(db_->GetFormat(36)->cCentred, 1);
    EXPECT_EQ(db_->GetFormat(35)->cBold, 1);
    EXPECT_EQ(db_->GetFormatNames()[37], "Name tag text");
    // m_pRtfFormat points into the format table at entry 1 rather than at a copy.
    EXPECT_EQ(db_->m_pRtfFormat, db_->GetFormat(1));

    EXPECT_EQ(db_->ReadPageLayoutTable(), 1);
    ASSERT_EQ(db_->m_aPageLayouts.size(), PAGE_LAYOUT_COUNT);
    EXPECT_EQ(db_->m_aPageLayouts[4].nCode, 4);
    EXPECT_EQ(db_->m_aPageLayouts[4].GetFormatFace(), "Courier New");
    EXPECT_EQ(db_->m_aPageLayouts[4].nFormatSize, 100);

    // GetItemLoc(1, 1, 0, 0) finds the configuration record, and the header passes on only that
    // location.
    uint32_t loc = db_->GetItemLoc(1, 1, 0, 0);
    stDataHeader h;
    h.nCurrLoc = loc;
    // Clearing the studio strings first shows that reading the record restores them from its
    // KEY|value lines.
    db_->GetStudioStrings() = stStudioStrings{};
    ASSERT_EQ(db_->ReadConfigurationRecord(h), 1);
    EXPECT_EQ(db_->GetStudioStrings().sStudioName, "Starlight Studio");
    EXPECT_EQ(db_->m_aConfigLines, (std::vector<std::string>{"STUDIO_NAME|Starlight Studio"}));
}

// Holds one validation case: a label for the trace, a change applied on top of the defaults, and a
// check run after a save and a read.
struct SettingCase {
    const char* what;
    std::function<void(stParameters&)> set;
    std::function<void(const stParameters&)> check;
};

TEST_F(TablesTest, ParametersAreClampedOnReading)
{
    // The cases show the rules that reading enforces. Some values fall back to a default (font
    // size outside 50-160, hour 24), while others are clamped (11 backups become 10).
    const SettingCase cases[] = {
        {"font size 49 resets the group",
         [](stParameters& p) {
             // A font size out of range resets the whole font group: face, both flags and the
             // first measure.
             p.SetUInt(param::kFontSize, 49);
             p.SetFontFace("Arial");
             p.SetByte(param::kFontFlag1, 1);
             p.SetByte(param::kFontFlag2, 1);
             p.SetFloat(param::kMeasures, 9.0f);
         },
         [](const stParameters& p) {
             EXPECT_EQ(p.GetUInt(param::kFontSize), 90u);
             EXPECT_EQ(p.GetFontFace(), "Courier New");
             EXPECT_EQ(p.GetByte(param::kFontFlag1), 0);
             EXPECT_EQ(p.GetByte(param::kFontFlag2), 0);
             EXPECT_FLOAT_EQ(p.GetFloat(param::kMeasures), 5.0f);
         }},
        {"font size 161 resets", [](stParameters& p) { p.SetUInt(param::kFontSize, 161); },
         [](const stParameters& p) { EXPECT_EQ(p.GetUInt(param::kFontSize), 90u); }},
        {"font size 50 kept",
         [](stParameters& p) {
             p.SetUInt(param::kFontSize, 50);
             p.SetFontFace("Arial");
         },
         [](const stParameters& p) {
             EXPECT_EQ(p.GetUInt(param::kFontSize), 50u);
             EXPECT_EQ(p.GetFontFace(), "Arial");
         }},
        {"font size 160 kept", [](stParameters& p) { p.SetUInt(param::kFontSize, 160); },
         [](const stParameters& p) { EXPECT_EQ(p.GetUInt(param::kFontSize), 160u); }},
        {"header font 0", [](stParameters& p) { p.SetByte(param::kScheduleHeaderFont, 0); },
         [](const stParameters& p) { EXPECT_EQ(p.GetByte(param::kScheduleHeaderFont), 12); }},
        {"header font 16", [](stParameters& p) { p.SetByte(param::kScheduleHeaderFont, 16); },
         [](const stParameters& p) { EXPECT_EQ(p.GetByte(param::kScheduleHeaderFont), 12); }},
        {"cell font 0", [](stParameters& p) { p.SetByte(param::kScheduleCellFont, 0); },
         [](const stParameters& p) { EXPECT_EQ(p.GetByte(param::kScheduleCellFont), 10); }},
        {"cell font 15 kept", [](stParameters& p) { p.SetByte(param::kScheduleCellFont, 15); },
         [](const stParameters& p) { EXPECT_EQ(p.GetByte(param::kScheduleCellFont), 15); }},
        {"label colour 0 resets both",
         [](stParameters& p) {
             // A label colour of 0 or above 0xffffff resets both the label colour and the cell
             // colour, even though the cell colour is valid.
             p.SetUInt(param::kLabelColour, 0);
             p.SetUInt(param::kCellColour, 0x123456);
         },
         [](const stParameters& p) {
             EXPECT_EQ(p.GetUInt(param::kLabelColour), 0xc0c0c0u);
             EXPECT_EQ(p.GetUInt(param::kCellColour), 0xdcdcdcu);
         }},
        {"label colour 0x1000000 resets both",
         [](stParameters& p) {
             p.SetUInt(param::kLabelColour, 0x1000000);
             p.SetUInt(param::kCellColour, 0x123456);
         },
         [](const stParameters& p) { EXPECT_EQ(p.GetUInt(param::kCellColour), 0xdcdcdcu); }},
        {"valid colours kept",
         [](stParameters& p) {
             p.SetUInt(param::kLabelColour, 0xffffff);
             p.SetUInt(param::kCellColour, 1);
         },
         [](const stParameters& p) {
             EXPECT_EQ(p.GetUInt(param::kLabelColour), 0xffffffu);
             EXPECT_EQ(p.GetUInt(param::kCellColour), 1u);
         }},
        {"packed backups 11 becomes 10", [](stParameters& p) { p.SetInt(param::kPackedBackups, 11); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kPackedBackups), 10); }},
        {"next invoice 0", [](stParameters& p) { p.SetInt(param::kNextInvoiceNumber, 0); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kNextInvoiceNumber), 1); }},
        {"next invoice negative", [](stParameters& p) { p.SetInt(param::kNextInvoiceNumber, -7); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kNextInvoiceNumber), 1); }},
        {"next invoice 5000 kept", [](stParameters& p) { p.SetInt(param::kNextInvoiceNumber, 5000); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kNextInvoiceNumber), 5000); }},
        {"refresh 101", [](stParameters& p) { p.SetInt(param::kRefreshSeconds, 101); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kRefreshSeconds), 1); }},
        {"start hour 24", [](stParameters& p) { p.SetInt(param::kStartHour, 24); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kStartHour), 8); }},
        {"start hour 0 kept", [](stParameters& p) { p.SetInt(param::kStartHour, 0); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kStartHour), 0); }},
        {"increments 120 and minutes 0 kept",
         [](stParameters& p) {
             // Increments and minutes per increment are each checked against their own range, so
             // 120 increments with 0 minutes passes.
             p.SetInt(param::kIncrements, 120);
             p.SetInt(param::kMinutesPerIncrement, 0);
         },
         [](const stParameters& p) {
             EXPECT_EQ(p.GetInt(param::kIncrements), 120);
             EXPECT_EQ(p.GetInt(param::kMinutesPerIncrement), 0);
         }},
        {"start minute 60", [](stParameters& p) { p.SetInt(param::kStartMinute, 60); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kStartMinute), 0); }},
        {"increments -1", [](stParameters& p) { p.SetInt(param::kIncrements, -1); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kIncrements), 14); }},
        {"minutes per increment 121", [](stParameters& p) { p.SetInt(param::kMinutesPerIncrement, 121); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kMinutesPerIncrement), 60); }},
        {"activity unit 0", [](stParameters& p) { p.SetInt(param::kActivityUnitMinutes, 0); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kActivityUnitMinutes), 10); }},
        {"start day 8", [](stParameters& p) { p.SetInt(param::kStartDayOfWeek, 8); },
         [](const stParameters& p) { EXPECT_EQ(p.GetInt(param::kStartDayOfWeek), 1); }},
        {"flash 5.5", [](stParameters& p) { p.SetFloat(param::kFlashSeconds, 5.5f); },
         [](const stParameters& p) { EXPECT_FLOAT_EQ(p.GetFloat(param::kFlashSeconds), 1.5f); }},
        {"flash NaN", [](stParameters& p) { p.SetFloat(param::kFlashSeconds, std::nanf("")); },
         [](const stParameters& p) { EXPECT_FLOAT_EQ(p.GetFloat(param::kFlashSeconds), 1.5f); }},
        {"logo percent 100.5", [](stParameters& p) { p.SetFloat(param::kLogoPercent, 100.5f); },
         [](const stParameters& p) { EXPECT_FLOAT_EQ(p.GetFloat(param::kLogoPercent), 10.0f); }},
        {"unnamed bytes kept",
         [](stParameters& p) {
             // Offsets that no rule covers (0 and 1000) pass through reading unchanged.
             p.SetInt(0, 0x01020304);
             p.SetByte(1000, 0xAB);
         },
         [](const stParameters& p) {
             EXPECT_EQ(p.GetInt(0), 0x01020304);
             EXPECT_EQ(p.GetByte(1000), 0xAB);
         }},
    };
    CreateDatabase();
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Defaults are restored before each case so that no earlier case leaks into the next one.
        db_->SetDefaultSettings();
        c.set(db_->m_Parameters);
        ASSERT_EQ(db_->SaveVarRecord(), 1);
        // Clearing before the read means the check sees only what reading produced.
        db_->m_Parameters = stParameters{};
        ASSERT_EQ(db_->ReadVarRecord(), 1);
        c.check(db_->m_Parameters);
    }
}

TEST_F(TablesTest, ConfigurationLinesSetTheStudioStrings)
{
    // These values are set before applying the lines, to show that keys missing from the lines are
    // emptied.
    db_->GetStudioStrings().sStudioCode = "OLD";
    db_->GetStudioStrings().sFax = "555";
    // Each line is split at its first "|", so "Dance | Co" keeps its inner bar. A line with no bar
    // gives an empty value, and an unknown key is ignored.
    db_->ApplyConfigurationLines({"STUDIO_NAME|Dance | Co", "STUDIO_CITY", "NOT_A_KEY|x", "STUDIO_ZIP|12345",
                                  "WELCOMEMESSAGE|"});
    const stStudioStrings& s = db_->GetStudioStrings();
    EXPECT_EQ(s.sStudioName, "Dance | Co");
    EXPECT_EQ(s.sCity, "");
    EXPECT_EQ(s.sZip, "12345");
    // Keys missing from the lines are cleared.
    EXPECT_EQ(s.sStudioCode, "");
    EXPECT_EQ(s.sFax, "");

    // Round trip through the file, values holding "|" included; empty values are not written.
    CreateDatabase();
    // Only keys with non-empty values are written, so the read-back holds just the name and the
    // zip lines.
    ASSERT_EQ(db_->SaveConfigurationTable(), 1);
    Reopen();
    stDataHeader h;
    h.nCurrLoc = db_->GetItemLoc(1, 1, 0, 0);
    ASSERT_EQ(db_->ReadConfigurationRecord(h), 1);
    EXPECT_EQ(db_->m_aConfigLines, (std::vector<std::string>{"STUDIO_NAME|Dance | Co", "STUDIO_ZIP|12345"}));
    EXPECT_EQ(db_->GetStudioStrings().sStudioName, "Dance | Co");
}

TEST_F(TablesTest, FontTableWithAMissingRecordIsRewritten)
{
    CreateDatabase();
    // Deleting format record key 20 leaves the table one record short of FORMAT_COUNT.
    db_->DeleteRecord(db_->GetItemLoc(3, 20, 0, 0), 1, true);
    Reopen();
    ExpectBoxes({IDOK});
    // Reading notices the changed count, shows a box and saves the default fonts, which puts back
    // every record.
    EXPECT_EQ(db_->ReadFormatRecordTable(), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"In reading font table, number of fonts has changed. Saving default fonts"}));
    EXPECT_EQ(CountLive(*db_, 3), FORMAT_COUNT);
    Reopen();
    EXPECT_EQ(db_->ReadFormatRecordTable(), 1);
    // The second read finds the full table and shows no new box, so the count stays at one.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(TablesTest, StoredFontsAndLayoutsReplaceTheDefaults)
{
    CreateDatabase();
    db_->GetFormat(7)->SetFace("Arial");
    db_->GetFormat(7)->aTabStops = {1.25};
    // The changed format 7 and page layout 3 are written to the file, so after reopening they
    // replace the defaults.
    ASSERT_EQ(db_->WriteFormatRecord(*db_->GetFormat(7)), 1);
    db_->m_aPageLayouts[3].nLandscape = 1;
    db_->m_aPageLayouts[3].fLeftMargin = 1.0f;
    ASSERT_EQ(db_->SavePageLayoutTable(db_->m_aPageLayouts[3]), 1);
    Reopen();
    ASSERT_EQ(db_->ReadFormatRecordTable(), 1);
    EXPECT_EQ(db_->GetFormat(7)->GetFace(), "Arial");
    EXPECT_EQ(db_->GetFormat(7)->aTabStops, (std::vector<double>{1.25}));
    ASSERT_EQ(db_->ReadPageLayoutTable(), 1);
    EXPECT_EQ(db_->m_aPageLayouts[3].nLandscape, 1);
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[3].fLeftMargin, 1.0f);
    ASSERT_EQ(db_->ReadPageLayoutRecord(3), 1);
    // Page layout key 6 and format 38 find no record, so these reads return 0.
    EXPECT_EQ(db_->ReadPageLayoutRecord(6), 0);
    EXPECT_EQ(db_->ReadFormatRecord(38), 0);
}

TEST_F(TablesTest, RefreshedLayoutsTwoAndThreeLoseTheirMargins)
{
    CreateDatabase();
    for (int i : {1, 2}) {
        db_->m_aPageLayouts[i].fLeftMargin = 1.5f;
        db_->m_aPageLayouts[i].nField76 = 9;
        // Layouts 1 and 2 are saved with margin 1.5 and nField76 set to 9 before the in-memory
        // defaults are restored.
        db_->SavePageLayoutTable(db_->m_aPageLayouts[i]);
    }
    db_->SetDefaultPageLayouts();
    for (uint32_t key : {1u, 2u}) {
        stDataHeader h;
        h.nCurrLoc = db_->GetItemLoc(4, key, 0, 0);
        h.nKey = key;
        // Each layout is refreshed from its own location, with the key set on the header.
        ASSERT_EQ(db_->RefreshPageLayoutRecord(h), 1);
    }
    // Layout 1 takes its saved margin and a first page number of 1. Layout 2 gets zero margins and
    // page number 0, yet keeps nField76 from the file.
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[1].fLeftMargin, 1.5f);
    EXPECT_EQ(db_->m_aPageLayouts[1].nFirstPageNumber, 1);
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[2].fLeftMargin, 0.0f);
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[2].fTopMargin, 0.0f);
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[2].fBottomMargin, 0.0f);
    EXPECT_EQ(db_->m_aPageLayouts[2].nFirstPageNumber, 0);
    EXPECT_EQ(db_->m_aPageLayouts[2].nField76, 9);
}

namespace {

// The settings dialogs as a person would use them: each says what it was shown, then changes what
// it was given and answers OK, or answers Cancel after changing it all the same.
class SettingsDialogs : public IDatabaseUi {
public:
    // Returned by every edit hook; 1 means OK and leads to a save, and the tests use 2 for the
    // other answer.
    int answer = 1;
    bool failWrite = false;  // the disk refuses the next write once the dialog is confirmed
    std::vector<std::string> shown;
    // Makes the next write fail with disk full; only the format and page-layout hooks call it.
    void Confirmed()
    {
        if (failWrite) host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
    }
    // Changes the backup count and the studio name; it never injects an error, so failWrite does
    // not touch configuration saves.
    int EditConfiguration(CDatabase& database) override
    {
        shown.push_back("configuration");
        database.m_Parameters.SetInt(param::kPackedBackups, 9);
        database.GetStudioStrings().sStudioName = "Moonlight Studio";
        return answer;
    }
    int EditFormat(CDatabase&, stFormatRecord& format, const std::string& title, int, int) override
    {
        shown.push_back(title);
        format.SetFace("Arial");
        format.nSize = 140;
        Confirmed();
        return answer;
    }
    int EditPageLayout(CDatabase&, stPageLayout& layout, const std::string& name) override
    {
        shown.push_back(name);
        layout.fLeftMargin = 1.25f;
        Confirmed();
        return answer;
    }
};

}  // namespace

TEST_F(TablesTest, SettingsDialogsSaveOnOkOnly)
{
    SettingsDialogs dialogs;
    // Each round starts from a new database, so answer 2 is checked against untouched defaults.
    for (int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        CreateDatabase();
        db_->SetUi(&dialogs);
        const int size = db_->GetFormat(7)->nSize;
        const std::string face = db_->GetFormat(7)->GetFace();
        dialogs.answer = answer;
        dialogs.shown.clear();
        // SaveFormatRecord returns the dialog's answer.
        EXPECT_EQ(db_->SaveFormatRecord(7, "Heading", 0, 0), answer);
        db_->SavePageLayoutRecord(3, "Mail labels");
        db_->SaveParameterRecord(1);
        // The format dialog's title is "Format " followed by the given name; the page-layout name
        // is passed on as it is.
        EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Format Heading", "Mail labels", "configuration"}));
        const bool saved = answer == 1;
        // What this copy holds ...
        EXPECT_EQ(db_->GetFormat(7)->GetFace(), saved ? "Arial" : face);
        // 0.5 is layout 3's default left margin and 5 the default backup count, so a cancel leaves
        // the defaults in place.
        EXPECT_FLOAT_EQ(db_->m_aPageLayouts[3].fLeftMargin, saved ? 1.25f : 0.5f);
        EXPECT_EQ(db_->m_Parameters.GetInt(param::kPackedBackups), saved ? 9 : 5);
        EXPECT_EQ(db_->GetStudioStrings().sStudioName, saved ? "Moonlight Studio" : "");
        // ... and what the file holds, records unlocked.
        Reopen();
        ASSERT_EQ(db_->ReadFormatRecordTable(), 1);
        EXPECT_EQ(db_->GetFormat(7)->GetFace(), saved ? "Arial" : face);
        EXPECT_EQ(db_->GetFormat(7)->nSize, saved ? 140 : size);
        ASSERT_EQ(db_->ReadPageLayoutTable(), 1);
        EXPECT_FLOAT_EQ(db_->m_aPageLayouts[3].fLeftMargin, saved ? 1.25f : 0.5f);
        ASSERT_EQ(db_->ReadVarRecord(), 1);
        EXPECT_EQ(db_->m_Parameters.GetInt(param::kPackedBackups), saved ? 9 : 5);
        // Whether saved or cancelled, no settings record in tables 2 to 4 is left locked.
        for (uint8_t table : {2, 3, 4})
            for (const stDataHeader& h : db_->GetHeaderArray()) {
                if (h.nTable == table) {
                    EXPECT_NE(h.cStatus, DB_STATUS_LOCKED) << int(table);
                }
            }
        // Closing, deleting the file and making a new CDatabase at level 10 gives the next round a
        // clean start.
        db_->CloseDB();
        std::filesystem::remove(DbPath());
        db_ = std::make_unique<CDatabase>();
        db_->SetUserAccessLevel(10);
    }
}

// A format or page layout the file would not take (its database lock cannot be written) is
// reported with the reason; given up, it stays as it was in this copy and in the file.
TEST_F(TablesTest, SettingsRecordThatCannotBeWrittenIsReportedAndKept)
{
    CreateDatabase();
    SettingsDialogs dialogs;
    dialogs.failWrite = true;
    // Each confirmed format or layout dialog now makes its lock write fail once.
    db_->SetUi(&dialogs);
    const std::string face = db_->GetFormat(7)->GetFace();
    // For each of the two saves the retry question is answered No, then the "not saved" notice OK.
    ExpectBoxes({IDNO, IDOK, IDNO, IDOK});
    // The dialog answered 1, yet the failed lock write makes the call return 2.
    EXPECT_EQ(db_->SaveFormatRecord(7, "Heading", 0, 0), 2);
    EXPECT_FALSE(db_->SavePageLayoutRecord(3, "Mail labels"));
    // The injected errors are cleared before reopening so that the file can be read.
    host::ClearInjectedFileErrors();
    const std::string why = "The database lock could not be written to the database file (No space left on device).\n"
                            "Nothing was saved yet; what you entered is kept. Try to save it again?";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{why, "Format Heading was not saved.", why,
                                                    "Page layout Mail labels was not saved."}));
    // The dialog's edits never reach memory, so the face and margin are still the old ones.
    EXPECT_EQ(db_->GetFormat(7)->GetFace(), face);
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[3].fLeftMargin, 0.5f);
    Reopen();
    ASSERT_EQ(db_->ReadFormatRecordTable(), 1);
    EXPECT_EQ(db_->GetFormat(7)->GetFace(), face);
    ASSERT_EQ(db_->ReadPageLayoutTable(), 1);
    EXPECT_FLOAT_EQ(db_->m_aPageLayouts[3].fLeftMargin, 0.5f);
}

TEST_F(TablesTest, FormatEditNeedsAccessLevelNineAndAFont)
{
    CreateDatabase();
    SettingsDialogs dialogs;
    db_->SetUi(&dialogs);
    db_->SetUserAccessLevel(8);
    ExpectBoxes({IDOK});
    // At level 8 a box refuses the edit, the result is 2 and the dialog never opens.
    EXPECT_EQ(db_->SaveFormatRecord(7, "Heading", 0, 0), 2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Access denied for access level less than 9"}));
    db_->SetUserAccessLevel(9);
    // At level 9 a format index of FORMAT_COUNT, or a layout index of PAGE_LAYOUT_COUNT, is
    // refused without a dialog or a box.
    EXPECT_EQ(db_->SaveFormatRecord(FORMAT_COUNT, "None", 0, 0), 2);
    db_->SavePageLayoutRecord(PAGE_LAYOUT_COUNT, "None");
    EXPECT_TRUE(dialogs.shown.empty());
    // Format 7 keeps its default face because no dialog ever ran.
    EXPECT_EQ(db_->GetFormat(7)->GetFace(), "Times New Roman");
}

// A page layout is every desk's: its store refuses a user below the page layout's level, whatever
// road brought the change, before the dialog opens; at the level the dialog's change is stored.
TEST_F(TablesTest, APageLayoutIsStoredOnlyAtItsLevel)
{
    CreateDatabase();
    SettingsDialogs dialogs;
    dialogs.answer = 1;
    db_->SetUi(&dialogs);
    // The box text below shows that this level is 5.
    const uint8_t level = CDatabase::kPageLayoutSaveLevel;
    for (const bool atLevel : {false, true}) {
        SCOPED_TRACE(atLevel);
        db_->SetUi(&dialogs);
        db_->SetUserAccessLevel(atLevel ? level : static_cast<uint8_t>(level - 1));
        dialogs.shown.clear();
        // Clearing the recorded box texts lets each round check only its own boxes.
        ui::test::GetHooks().messageBoxTexts.clear();
        if (!atLevel) ExpectBoxes({IDOK});
        // The result is true only at the level; below it the refusal comes before any dialog.
        EXPECT_EQ(db_->SavePageLayoutRecord(3, "Mail labels"), atLevel);
        EXPECT_EQ(BoxTexts(), atLevel ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Access denied for access level less than 5"});
        EXPECT_EQ(dialogs.shown, atLevel ? std::vector<std::string>{"Mail labels"} : std::vector<std::string>{});
        Reopen();
        ASSERT_EQ(db_->ReadPageLayoutTable(), 1);
        // After reopening, the file holds the dialog's 1.25 only for the round at the level.
        EXPECT_FLOAT_EQ(db_->m_aPageLayouts[3].fLeftMargin, atLevel ? 1.25f : 0.5f);
    }
}
