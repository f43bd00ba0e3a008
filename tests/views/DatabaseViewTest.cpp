// The raw database view over a temporary file, and the record dump dialog's byte editor.

#include "ViewsFixture.h"

#include <fstream>
#include <iterator>

#include "views/DatabaseView.h"
#include "dialogs/DialogFileHeader.h"
#include "dialogs/DialogRecordDump.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"

#include <fstream>

// Adds four live persons on top of the views fixture, so the file holds several blocks for the
// view to list.
class DatabaseViewTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Level 10 starts with every command enabled, Unlock all included; tests lower the level
        // to find each command's threshold.
        UserAccessLevel = 10;
        for (const char* name : {"Able", "Baker", "Carter", "Dunn"}) {
            auto p = std::make_unique<CPerson>('C');
            p->m_sLastName = name;
            AddItem(TABLE_PERSON, std::move(p));
        }
    }
    // Reads the header at loc and returns its status character: '+' for a live block, '-' after
    // Delete.
    char StatusAt(uint32_t loc)
    {
        stDataHeader h;
        EXPECT_TRUE(db_->ReadDbHeader(loc, h, false));
        return h.cStatus;
    }
};

TEST_F(DatabaseViewTest, ListsEveryBlockInFileOrder)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    std::vector<uint32_t> expected;
    db_->FindAllHeaders(expected, nullptr);
    ASSERT_GE(expected.size(), 4u);
    // The view lists exactly the locations FindAllHeaders returns, in the same order, one line per
    // block.
    EXPECT_EQ(view.GetLocations(), expected);
    EXPECT_EQ(view.m_nMaxLines, static_cast<int>(expected.size()));
    char mark = 0, status = 0;
    std::string text;
    // Line -1 is the file header line: status 'H' and no text.
    view.GetLine(-1, mark, status, text);
    EXPECT_EQ(status, 'H');
    EXPECT_EQ(text, "");
    view.GetLine(2, mark, status, text);
    EXPECT_EQ(status, '-');
    EXPECT_EQ(text, db_->GetBlockDescription(expected[2]));
}

TEST_F(DatabaseViewTest, DeleteUndeleteAndMarkLastOnATemporaryFile)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    const int count = view.m_nMaxLines;
    // A line in the middle, so that marking it last leaves blocks after it to drop, e.g. 6 lines
    // give middle 3.
    const int middle = count / 2;
    view.m_nHiLiteLine = middle;
    const uint32_t loc = view.SelectedLocation();
    ASSERT_EQ(StatusAt(loc), '+');
    view.OnCommand(CDatabaseView::kCmdDeleteRecord, 0);
    EXPECT_EQ(StatusAt(loc), '-');
    view.OnCommand(CDatabaseView::kCmdUndeleteRecord, 0);
    EXPECT_EQ(StatusAt(loc), '+');

    view.OnCommand(CDatabaseView::kCmdMarkLast, 0);
    stDataHeader h;
    ASSERT_TRUE(db_->ReadDbHeader(loc, h, false));
    EXPECT_EQ(h.nNextLoc, LOC_NONE);
    view.Fill();
    EXPECT_EQ(view.m_nMaxLines, middle + 1);
    EXPECT_EQ(view.GetLocations().back(), loc);
}

TEST_F(DatabaseViewTest, HeaderMessageAndEnablingByLevel)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    view.m_nHiLiteLine = 0;
    Answer({ui::IDOK});
    view.OnCommand(CDatabaseView::kCmdShowHeader, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // Both delimiter bytes are 85, the same value the record dump shows as 'U' at header byte 0.
    EXPECT_EQ(BoxTexts()[0].rfind(" Delims 85 85, Next ", 0), 0u);
    EXPECT_NE(BoxTexts()[0].find("status + "), std::string::npos);

    // Runs the registered update handler and then UpdateCommandState on one CmdUI, and reports the
    // state left after both.
    auto enabled = [&](int id) {
        ui::CmdUI cmd(id);
        view.Updaters().RunUpdateHandler(cmd);
        view.UpdateCommandState(cmd);
        return cmd.IsEnabled();
    };
    // The thresholds: Unlock all needs level 10, Delete is still enabled at 9, and Mark last is
    // off at 8.
    EXPECT_TRUE(enabled(CDatabaseView::kCmdUnlockAll));
    UserAccessLevel = 9;
    EXPECT_FALSE(enabled(CDatabaseView::kCmdUnlockAll));
    EXPECT_TRUE(enabled(CDatabaseView::kCmdDeleteRecord));
    UserAccessLevel = 8;
    EXPECT_FALSE(enabled(CDatabaseView::kCmdMarkLast));
}

// "File header edit" is enabled and runs the file-header dialog on the view's file.
TEST_F(DatabaseViewTest, FileHeaderEditRunsTheHeaderDialog)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    ui::CmdUI cmd(CDatabaseView::kCmdFileHeader);
    view.Updaters().RunUpdateHandler(cmd);
    EXPECT_TRUE(cmd.IsEnabled());
    std::string firstLine;
    Script([&](ui::Dialog& d) {
        ui::ListBox* list = d.List(CDialogFileHeader::kListId);
        ASSERT_NE(list, nullptr);
        // The file header dialog lists 1024 lines, and its first line names the file format
        // version.
        EXPECT_EQ(list->GetCount(), 1024);
        firstLine = list->GetText(0);
        ui::test::Click(d, ui::IDCANCEL);
    });
    view.OnCommand(CDatabaseView::kCmdFileHeader, 0);
    // dialogsRun records the template id of each dialog run, so exactly one dialog, the header
    // dialog, opened.
    EXPECT_EQ(ui::test::GetHooks().dialogsRun, std::vector<int>{CDialogFileHeader::kTemplateId});
    EXPECT_NE(firstLine.find("[file format version]"), std::string::npos) << firstLine;
}

// The view's file commands write the file (or a file the clerk names): below the setup level they
// are greyed and refused, open no dialog, and leave the file as it was.
TEST_F(DatabaseViewTest, FileCommandsNeedTheSetupLevel)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    view.m_nHiLiteLine = 0;
    // Flushed first, so that the snapshot holds what the database has written and any later
    // difference comes from the commands.
    db_->FlushDbFile();
    auto bytes = [&] {
        std::ifstream in(DbPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    // Each of the three commands needs level 9: at level 5 it is greyed, OnCommand still reports
    // it handled, and it shows only the access-denied box.
    for (int id : {int(CDatabaseView::kCmdFileHeader), int(CDatabaseView::kCmdDump), int(CDatabaseView::kCmdEditRecord)}) {
        SCOPED_TRACE(id);
        UserAccessLevel = 5;
        ui::CmdUI cmd(id);
        view.Updaters().RunUpdateHandler(cmd);
        view.UpdateCommandState(cmd);
        EXPECT_FALSE(cmd.IsEnabled());
        // Cleared on each round so that BoxTexts holds only the box of this command.
        ui::test::GetHooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_TRUE(view.OnCommand(id, 0));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                  "Access denied to this user.\nThis command needs access level 9; this user has level 5."});
        EXPECT_TRUE(ui::test::GetHooks().dialogsRun.empty());
        EXPECT_EQ(bytes(), before);
        UserAccessLevel = 9;
        // A fresh CmdUI, because the first one still holds the disabled state from level 5.
        cmd = ui::CmdUI(id);
        view.Updaters().RunUpdateHandler(cmd);
        view.UpdateCommandState(cmd);
        EXPECT_TRUE(cmd.IsEnabled());
    }
}

TEST_F(DatabaseViewTest, DumpWritesOneLinePerBlock)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    const std::string path = folder_ + "/dump.txt";
    Script([&](ui::Dialog& d) {
        // 1254 is the prompt's text field, the same id as kPromptEdit below, here given the dump
        // file's name.
        ui::test::SetText(d, 1254, path);
        ui::test::Click(d, ui::IDOK);
    });
    view.OnCommand(CDatabaseView::kCmdDump, 0);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int lines = 0;
    for (int c; (c = std::fgetc(f)) != EOF;)
        if (c == '\n') ++lines;
    std::fclose(f);
    // One '\n' per view line, so the dump has one line per block.
    EXPECT_EQ(lines, view.m_nMaxLines);
}

// ---- Record dump -----------------------------------------------------------------------------

namespace {

// Control id of the value prompt's text field.
constexpr int kPromptEdit = 1254;

// Selects a byte of the list and answers the value prompt with `value` (nullptr: Cancel).
void EditByte(ui::Dialog& d, int list, int button, int index, const char* value)
{
    ui::test::SelectItem(d, list, index);
    // Pushed to the front, so the prompt that the click opens takes this script before any script
    // still queued for a later dialog.
    ui::test::GetHooks().dialogScripts.push_front([value](ui::Dialog& prompt) {
        if (value) {
            ui::test::SetText(prompt, kPromptEdit, value);
            ui::test::Click(prompt, ui::IDOK);
        } else {
            ui::test::Click(prompt, ui::IDCANCEL);
        }
    });
    ui::test::Click(d, button);
}

std::string Line(ui::Dialog& d, int list, int index) { return d.List(list)->GetText(index); }

}  // namespace

class RecordDumpTest : public DatabaseViewTest {
protected:
    // The first live person block in header array order, or LOC_NONE if there is none.
    uint32_t FirstPersonBlock()
    {
        for (const stDataHeader& h : db_->GetHeaderArray())
            if (h.nTable == TABLE_PERSON && h.cStatus == '+') return h.nCurrLoc;
        return LOC_NONE;
    }
};

TEST_F(RecordDumpTest, ShowsHeaderAndBodyBytes)
{
    const uint32_t loc = FirstPersonBlock();
    stDataHeader h;
    ASSERT_TRUE(db_->ReadDbHeader(loc, h, false));
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.List(CDialogRecordDump::kIdHeaderList)->GetCount(), 36);
        // One entry per header byte, 36 in all; each shows the offset padded to six places, the
        // value in brackets padded to three, and the byte as a character, here 85 as 'U'.
        EXPECT_EQ(Line(d, CDialogRecordDump::kIdHeaderList, 0), "     0[ 85]U");
        EXPECT_EQ(d.List(CDialogRecordDump::kIdDataList)->GetCount(), h.nBlockLen);
        EXPECT_NE(Line(d, CDialogRecordDump::kIdDataList, 0).find(" Data"), std::string::npos);
        // The data list has one entry per block byte; bytes from nDataLen up to nBlockLen are
        // marked "Not data".
        if (h.nBlockLen > h.nDataLen) {
            EXPECT_NE(Line(d, CDialogRecordDump::kIdDataList, h.nDataLen).find("Not data"), std::string::npos);
        }
        ui::test::Click(d, ui::IDCANCEL);
    });
    CDialogRecordDump dialog(db_.get());
    dialog.m_nBlockLocation = loc;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

TEST_F(RecordDumpTest, ByteEditsOnlyReachTheFileOnOk)
{
    const uint32_t loc = FirstPersonBlock();
    stDataHeader before;
    ASSERT_TRUE(db_->ReadDbHeader(loc, before, false));
    // Cancel after an edit leaves the file alone.
    Script([&](ui::Dialog& d) {
        EditByte(d, CDialogRecordDump::kIdHeaderList, CDialogRecordDump::kIdEditHeader, 1, "300");
        // 300 does not fit a byte: it is stored as 300 - 256 = 44 and shown as ','.
        EXPECT_EQ(Line(d, CDialogRecordDump::kIdHeaderList, 1), "     1[ 44],");
        ui::test::Click(d, ui::IDCANCEL);
    });
    {
        CDialogRecordDump dialog(db_.get());
        dialog.m_nBlockLocation = loc;
        dialog.DoModal();
    }
    stDataHeader after;
    ASSERT_TRUE(db_->ReadDbHeader(loc, after, false));
    // Header byte 1 is cDelimiter[1]; after Cancel it still holds 85 ('U').
    EXPECT_EQ(after.cDelimiter[1], 'U');

    // A cancelled prompt keeps the byte; -1 stores 255; OK writes.
    Script([&](ui::Dialog& d) {
        EditByte(d, CDialogRecordDump::kIdHeaderList, CDialogRecordDump::kIdEditHeader, 1, nullptr);
        EXPECT_EQ(Line(d, CDialogRecordDump::kIdHeaderList, 1), "     1[ 85]U");
        EditByte(d, CDialogRecordDump::kIdHeaderList, CDialogRecordDump::kIdEditHeader, 1, "-1");
        // -1 wraps to 255 and is shown as the raw byte 0xff.
        EXPECT_EQ(Line(d, CDialogRecordDump::kIdHeaderList, 1), "     1[255]\xff");
        ui::test::Click(d, ui::IDOK);
    });
    {
        CDialogRecordDump dialog(db_.get());
        dialog.m_nBlockLocation = loc;
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    }
    ASSERT_TRUE(db_->ReadDbHeader(loc, after, false));
    EXPECT_EQ(static_cast<uint8_t>(after.cDelimiter[1]), 255);
}

// Changing a block's raw bytes needs the level its status and link changes need; below it the
// command is greyed and its accelerator opens nothing.
TEST_F(RecordDumpTest, HeaderBytesChangeOnlyFromLevelNine)
{
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    const uint32_t loc = FirstPersonBlock();
    // Stays -1 if the block is not listed, which the assertion below catches.
    view.m_nHiLiteLine = -1;
    for (size_t i = 0; i < view.GetLocations().size(); ++i)
        if (view.GetLocations()[i] == loc) view.m_nHiLiteLine = static_cast<int>(i);
    ASSERT_GE(view.m_nHiLiteLine, 0);
    auto enabled = [&](int id) {
        ui::CmdUI cmd(id);
        view.Updaters().RunUpdateHandler(cmd);
        view.UpdateCommandState(cmd);
        return cmd.IsEnabled();
    };
    struct Case {
        uint8_t level;
        bool allowed;
    };
    // The refused levels run first, so nUser cannot already be 88 from an allowed pass; Show
    // header stays enabled at every level.
    for (const Case& c : {Case{5, false}, Case{8, false}, Case{9, true}, Case{10, true}}) {
        SCOPED_TRACE(static_cast<int>(c.level));
        UserAccessLevel = c.level;
        EXPECT_EQ(enabled(CDatabaseView::kCmdEditRecord), c.allowed);
        EXPECT_TRUE(enabled(CDatabaseView::kCmdShowHeader));
        // When refused, the command shows a box answered with OK; when allowed, the script sets
        // header byte 32 (read back as nUser) to 88 and confirms.
        if (!c.allowed) Answer({ui::IDOK});
        if (c.allowed)
            Script([](ui::Dialog& d) {
                EditByte(d, CDialogRecordDump::kIdHeaderList, CDialogRecordDump::kIdEditHeader, 32, "88");
                ui::test::Click(d, ui::IDOK);
            });
        view.OnCommand(CDatabaseView::kCmdEditRecord, 0);
        // Every queued script was consumed: the dump dialog and its prompt when allowed, none when
        // refused.
        EXPECT_TRUE(ui::test::GetHooks().dialogScripts.empty());
        stDataHeader after;
        ASSERT_TRUE(db_->ReadDbHeader(loc, after, false));
        EXPECT_EQ(after.nUser == 88, c.allowed);
    }
}

TEST_F(RecordDumpTest, LongerBlockLengthIsRefused)
{
    const uint32_t loc = FirstPersonBlock();
    stDataHeader before;
    ASSERT_TRUE(db_->ReadDbHeader(loc, before, false));
    Answer({ui::IDOK});
    Script([&](ui::Dialog& d) {
        // The edit is expected to lengthen the block; the dialog refuses it with one box, and
        // nBlockLen keeps its value.
        EditByte(d, CDialogRecordDump::kIdHeaderList, CDialogRecordDump::kIdEditHeader, 17, "200");
        ui::test::Click(d, ui::IDOK);
    });
    CDialogRecordDump dialog(db_.get());
    dialog.m_nBlockLocation = loc;
    dialog.DoModal();
    EXPECT_EQ(BoxTexts().size(), 1u);
    stDataHeader after;
    ASSERT_TRUE(db_->ReadDbHeader(loc, after, false));
    EXPECT_EQ(after.nBlockLen, before.nBlockLen);
}

TEST_F(RecordDumpTest, UnreadableBlockIsReportedAndOkWritesNothing)
{
    const uint32_t size = db_->GetFileSize(db_->GetFile());
    Answer({ui::IDOK, ui::IDOK});
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.List(CDialogRecordDump::kIdHeaderList)->GetCount(), 0);
        ui::test::Click(d, ui::IDOK);
    });
    CDialogRecordDump dialog(db_.get());
    // A location 1000 bytes past the end of the file: both lists stay empty, two boxes report it,
    // and OK must not grow the file.
    dialog.m_nBlockLocation = size + 1000;
    dialog.DoModal();
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(db_->GetFileSize(db_->GetFile()), size);
}

// Another desk saves into the block while the dialog shows it: OK without an edit writes nothing,
// and an edit is refused rather than written over that save.
TEST_F(RecordDumpTest, ABlockSavedElsewhereMeanwhileIsNeverWrittenBack)
{
    const uint32_t loc = FirstPersonBlock();
    stDataHeader h;
    ASSERT_TRUE(db_->ReadDbHeader(loc, h, false));
    ASSERT_GT(h.nDataLen, 2u);
    const std::string path = DbPath();
    // The block's data starts right after its header.
    const uint32_t body = loc + DB_HEADER_LEN;
    auto bytesAt = [&](uint32_t at, size_t n) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(at);
        std::string s(n, '\0');
        in.read(s.data(), static_cast<std::streamsize>(n));
        return s;
    };
    // Writes straight into the file, without going through db_, standing in for another desk
    // saving while the dialog is open.
    auto saveElsewhere = [&](const std::string& bytes) {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(body);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    struct Case {
        const char* what;
        const char* edit;  // a new value for body byte 1 (a control character), or none
        size_t boxes;
    };
    for (const Case& c : {Case{"OK with nothing changed", nullptr, 0}, Case{"OK after an edit", "7", 1}}) {
        SCOPED_TRACE(c.what);
        ui::test::GetHooks().messageBoxTexts.clear();
        if (c.boxes > 0) Answer({ui::IDOK});
        // The two cases write different bytes, so the second check cannot pass on the first case's
        // leftover.
        const std::string theirs = c.edit ? "QQ" : "ZZ";
        Script([&](ui::Dialog& d) {
            if (c.edit) EditByte(d, CDialogRecordDump::kIdDataList, CDialogRecordDump::kIdEditData, 1, c.edit);
            // The foreign write lands after the dialog has read the block and before OK is
            // clicked.
            saveElsewhere(theirs);
            ui::test::Click(d, ui::IDOK);
        });
        CDialogRecordDump dialog(db_.get());
        dialog.m_nBlockLocation = loc;
        dialog.DoModal();
        // Either way the other desk's bytes stay; only the case with an edit gets the refusal box.
        EXPECT_EQ(bytesAt(body, 2), theirs);
        ASSERT_EQ(BoxTexts().size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(BoxTexts()[0], Format("The record at file location %u was changed on another computer after it "
                                            "was shown.\nNothing was written; open it again to edit it.",
                                            loc));
        }
    }
    // Nobody else writing: the edit is written, and the database lock is free again.
    Script([&](ui::Dialog& d) {
        // With no foreign write, body byte 0 becomes 65 ('A') and byte 1 keeps the 'Q' left by the
        // "QQ" case, so the file reads "AQ".
        EditByte(d, CDialogRecordDump::kIdDataList, CDialogRecordDump::kIdEditData, 0, "65");
        ui::test::Click(d, ui::IDOK);
    });
    CDialogRecordDump dialog(db_.get());
    dialog.m_nBlockLocation = loc;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(bytesAt(body, 2), "AQ");
    // After the write, the database lock is expected to be released.
    EXPECT_EQ(db_->IsDatabaseLocked(1), 0);
}
