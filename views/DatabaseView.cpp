/*
 * Lists the block headers of a database file by location and acts on the block of the highlighted
 * line. Attach gives the view a database, which it may own, and Fill reads every header location
 * into m_aLocations. GetLine, SelectedLocation and LineKey read that vector by line index. Every
 * block command starts from SelectedLocation and does nothing when it is LOC_NONE. An owned
 * database is closed and deleted by ReleaseOwnDatabase, which Attach, Leave and the destructor
 * call.
 */
#include "views/DatabaseView.h"

#include "widgets/ControlHelpers.h"
#include "common/Diagnostic.h"
#include "widgets/Prompts.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "dialogs/DialogFileHeader.h"
#include "dialogs/DialogRecordDump.h"
#include "platform/host/Format.h"
#include "platform/ui/Menu.h"
#include "widgets/AppHelpers.h"
#include "widgets/CommandGuards.h"
#include "views/ViewFrame.h"

#include <cstdio>

void CDatabaseView::RegisterMenu()
{
    static const ui::MenuTemplate menu = {kMenuId, {
        ui::Popup("&Record", {
            ui::Item(kCmdShowHeader, "&Show record header data", "Show details of record header"), 
            ui::Item(kCmdEditRecord, "&Edit record", "Show raw record data and edit bytes"),
            ui::Item(kCmdDeleteRecord, "&Delete record"), ui::Item(kCmdUndeleteRecord, "&Undelete record"),
            ui::Item(kCmdMarkLast, "&Mark as last record", "Mark this record as last record"),
        }),
        ui::Popup("&File", {
            ui::Item(kCmdUnlockAll, "un&Lock all records"), ui::Item(kCmdFileHeader, "&File header edit"),
            ui::Item(kCmdDump, "dum&P", "Dump text representation to file"), ui::Separator(), ui::Item(kCmdExit, "e&Xit"),
        }),
        ui::Item(kCmdHelp, "&Help", "Show help topic for this view"),
    }};
    ui::RegisterMenu(menu, "CDatabaseView");
    SetWindowRows(kMenuId, CommandRows());
}

CDatabaseView::CDatabaseView()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDatabaseView::CDatabaseView constructor\n");
    // The menu and rows are registered each time a view is built.
    RegisterMenu();
    m_bHeader = 1;
    // The commands on a block are greyed while no line is highlighted (an empty file); the levels
    // are the command table's.
    for (int id : {int(kCmdShowHeader), int(kCmdEditRecord), int(kCmdDeleteRecord), int(kCmdUndeleteRecord),
                   int(kCmdMarkLast)})
        Updaters().SetUpdateHandler(id, [this](ui::CmdUI& cmd) { cmd.Enable(SelectedLocation() != LOC_NONE); });
    // File header edit is enabled only while a database is set and open.
    Updaters().SetUpdateHandler(kCmdFileHeader, [this](ui::CmdUI& cmd) { cmd.Enable(m_pDB && m_pDB->IsOpen()); });
}

CDatabaseView::~CDatabaseView() { ReleaseOwnDatabase(); }

void CDatabaseView::ReleaseOwnDatabase()
{
    // A database the view does not own is never closed or deleted here.
    if (!m_bOwnsDatabase || !m_pDB) return;
    // A file opened raw is closed as it is: nothing is written to it.
    m_pDB->CloseRawFile();
    // Formats are cleared only when GetLine loaded the defaults into this database.
    if (m_bLoadedFormats) m_pDB->ClearFormat();
    delete m_pDB;
    // Pointer, flags and locations are reset so no line points into the deleted database.
    m_pDB = nullptr;
    m_bOwnsDatabase = 0;
    m_bLoadedFormats = 0;
    m_aLocations.clear();
    m_nMaxLines = 0;
}

void CDatabaseView::Leave()
{
    // The launcher is shown before an owned file is released.
    if (IViewFrame* frame = IViewFrame::Of(*this)) frame->ReturnToMainView();
    ReleaseOwnDatabase();
}

void CDatabaseView::Attach(CDatabase* database, int owns)
{
    // Passing the same database again keeps it; a different one first releases any database the
    // view owns.
    if (database != m_pDB) ReleaseOwnDatabase();
    // The highlight and scroll go back to the first line before the list is refilled.
    m_nHiLiteLine = 0;
    m_nTopLine = 0;
    m_bLinesReady = 0;
    m_bKeepLines = 0;
    m_pDB = database;
    m_bOwnsDatabase = owns;
    Fill();
    Invalidate();
}

void CDatabaseView::Fill()
{
    m_aLocations.clear();
    // A null or unopened database gives an empty list.
    if (m_pDB && m_pDB->IsOpen()) m_pDB->FindAllHeaders(m_aLocations, nullptr);
    m_nMaxLines = static_cast<int>(m_aLocations.size());
    SetView(500, 1);
    m_bLinesReady = 1;
    // ClampLines runs after the new count is set.
    ClampLines();
}

void CDatabaseView::ClearLines()
{
    m_aLocations.clear();
    m_nMaxLines = 0;
    // Unlike Fill, this leaves the lines marked as not ready.
    m_bLinesReady = 0;
}

stFormatRecord* CDatabaseView::GetLine(int index, char& mark, char& status, std::string& text)
{
    mark = 0;
    // Default formats are loaded once, on the first line request to a database that has none, and
    // flagged so ReleaseOwnDatabase can clear them.
    if (m_pDB && m_pDB->GetFormatCount() == 0) {
        m_pDB->SetDefaultFormats();
        m_bLoadedFormats = 1;
    }
    if (index == -1) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabaseView::GetLine %u of %u, page header\n", static_cast<unsigned>(index),
                                  static_cast<unsigned>(m_nMaxLines));
        // The header has status 'H' and empty text.
        status = 'H';
        text.clear();
        return nullptr;
    }
    status = '-';
    text.clear();
    // No format record is returned for any line; an index outside the list gives empty text.
    if (!m_pDB || index < 0 || index >= static_cast<int>(m_aLocations.size())) return nullptr;
    text = m_pDB->GetBlockDescription(m_aLocations[static_cast<size_t>(index)]);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabaseView::GetLine %u of %u: %s\n", static_cast<unsigned>(index),
                              static_cast<unsigned>(m_nMaxLines), text.c_str());
    return nullptr;
}

uint32_t CDatabaseView::SelectedLocation() const
{
    // LOC_NONE when the highlight is outside the list, which covers an empty file.
    if (m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aLocations.size())) return LOC_NONE;
    return m_aLocations[static_cast<size_t>(m_nHiLiteLine)];
}

void CDatabaseView::ShowRecordHeader()
{
    const uint32_t loc = SelectedLocation();
    if (loc == LOC_NONE || !m_pDB) return;
    stDataHeader h;
    // A failed read is reported with its location, and nothing else is shown.
    if (!m_pDB->ReadDbHeader(loc, h, false)) {
        GetResponse(Format("Error in reading from file location %u", loc));
        return;
    }
    // Delimiter bytes print as numbers from 0 to 255, and a zero status prints as a blank.
    GetResponse(Format(" Delims %i %i, Next %u, Prev %u, BlkLen %u, DataLen %u, Table main %u, sub %u, key %u, sub %u, "
                       "Usr %u, status %c ",
                       static_cast<unsigned char>(h.cDelimiter[0]), static_cast<unsigned char>(h.cDelimiter[1]),
                       h.nNextLoc, h.nPrevLoc, static_cast<unsigned>(h.nBlockLen), static_cast<unsigned>(h.nDataLen),
                       static_cast<unsigned>(h.nTable), static_cast<unsigned>(h.nSubTable), h.nKey, h.nSubKey,
                       static_cast<unsigned>(h.nUser), h.cStatus ? h.cStatus : ' '),
                MB_OK);
}

void CDatabaseView::EditRecord()
{
    const uint32_t loc = SelectedLocation();
    if (loc == LOC_NONE || !m_pDB) return;
    CDialogRecordDump dialog(m_pDB, nullptr);
    // The dialog gets the block's location, and the view redraws after the dialog closes because
    // the bytes may have changed.
    dialog.m_nBlockLocation = loc;
    dialog.DoModal();
    Invalidate();
}

void CDatabaseView::SetStatus(char status)
{
    const uint32_t loc = SelectedLocation();
    if (loc == LOC_NONE || !m_pDB) return;
    // Any result from SetRecordStatus other than 1 counts as a failed write; the view redraws
    // either way.
    if (m_pDB->SetRecordStatus(loc, status) != 1)
        GetResponse(Format("Error in writing to file location %u", loc));
    Invalidate();
}

void CDatabaseView::MarkAsLast()
{
    const uint32_t loc = SelectedLocation();
    if (loc == LOC_NONE || !m_pDB) return;
    stDataHeader h;
    // The header is read, its next location is set to LOC_NONE and it is written back, so the
    // chain ends at this block.
    if (!m_pDB->ReadDbHeader(loc, h, true)) {
        GetResponse(Format("Error in reading from file location %u", loc));
        return;
    }
    h.nNextLoc = LOC_NONE;
    // The write succeeds only when it returns DB_HEADER_LEN.
    if (m_pDB->WriteDbHeader(loc, h, true) != DB_HEADER_LEN)
        GetResponse(Format("Error in writing to file location %u", loc));
    Invalidate();
}

void CDatabaseView::UnlockAll()
{
    if (!m_pDB) return;
    bool inUse = false;
    m_pDB->UnlockAllRecords(false, &inUse);
    // inUse means the file is open elsewhere, and as the message says, no lock was cleared.
    if (inUse)
        GetResponse("The database is open on another computer.\nRecords can be unlocked only when no other "
                    "user has it open; no lock was cleared.",
                    MB_OK);
    Invalidate();
}

void CDatabaseView::Dump()
{
    if (!m_pDB) return;
    // The name can be up to 255 characters; an empty answer cancels.
    const std::string name = PromptForString("File name", 255, "", 0);
    if (name.empty()) return;
    CStudioFileDoor::WriteOutput(OutputRoad::DatabaseDump, name, [this](std::FILE* file) {
        // Each location gives one text line, the same description the list shows, in list order.
        for (uint32_t loc : m_aLocations) WriteTextLine(m_pDB->GetBlockDescription(loc), file);
        return true;
    });
}

void CDatabaseView::EditFileHeader()
{
    if (!m_pDB || !m_pDB->IsOpen()) return;
    CDialogFileHeader dialog(m_pDB, this);
    dialog.m_nOpenFlag = 1;  // the file is open while the view shows it
    // The list is refreshed only when the dialog ends with OK.
    if (dialog.DoModal() == ui::IDOK) RefreshLineView(1);
}

void CDatabaseView::OnEscape() { RunCommand(kCmdExit); }

std::vector<stMenuCommand> CDatabaseView::CommandRows()
{
    using R = MenuRule;
    using V = CDatabaseView;
    // What writes the file's bytes needs the setup level; unlocking every record, the master's.
    constexpr uint8_t kSetup = kSetupAccessLevel;
    // Showing a header needs no level. Commands that write the file take kSetup, unlocking takes
    // level 10, and exit and help need no level.
    return {
        ListRow(kCmdShowHeader, R::Always, 0, RunOn<V, &V::ShowRecordHeader>),
        ListRow(kCmdEditRecord, R::Level, kSetup, RunOn<V, &V::EditRecord>),
        ListRow(kCmdDeleteRecord, R::Level, kSetup,
                [](ui::Window& w, int) {
                    // Delete and undelete differ only in the status they write to the block
                    // header.
                    if (V* v = CommandTarget<V>(w)) v->SetStatus(DB_STATUS_DELETED);
                }),
        ListRow(kCmdUndeleteRecord, R::Level, kSetup,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->SetStatus(DB_STATUS_USED);
                }),
        ListRow(kCmdMarkLast, R::Level, kSetup, RunOn<V, &V::MarkAsLast>),
        ListRow(kCmdUnlockAll, R::Level, 10, RunOn<V, &V::UnlockAll>),
        ListRow(kCmdFileHeader, R::Level, kSetup, RunOn<V, &V::EditFileHeader>),
        ListRow(kCmdDump, R::Level, kSetup, RunOn<V, &V::Dump>),
        ListRow(kCmdExit, R::Always, 0, RunOn<V, &V::Leave>),
        ListRow(kCmdHelp, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(0x20067); }),
        HeaderDragRow(),
    };
}

std::string CDatabaseView::LineKey(int index) const
{
    // The key is the block location in decimal, e.g. "4096"; outside the list it is empty.
    if (index < 0 || index >= static_cast<int>(m_aLocations.size())) return {};
    return Format("%u", m_aLocations[static_cast<size_t>(index)]);
}
