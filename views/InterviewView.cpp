/*
 * Builds and serves the lines of the interview list. SetUpLines walks every person of the person
 * table and adds one line for each of its interviews, then sorts the lines. GetLine turns a line
 * index into a tab-separated row of date, teacher, student and type, and index -1 gives the header
 * row. Edit and delete copy the highlighted interview before calling the list-view operations, and
 * each operation's result goes to RefreshLineView. CommandRows binds every menu command to a
 * handler, and the constructor's update handlers enable or grey the commands.
 */
#include "views/InterviewView.h"

#include "widgets/ControlHelpers.h"
#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/Menu.h"
#include "widgets/AppHelpers.h"
#include "views/ViewFrame.h"

#include <algorithm>

void CInterviewView::RegisterMenu()
{
    // The template is a function-local static, so it is built on the first call only.
    static const ui::MenuTemplate menu = {kMenuId, {
        ui::Item(kCmdMainView, "&Main view"),
        ui::Popup("&Find", {ui::Item(kCmdFindFirst, "&First F2"), ui::Item(kCmdFindRepeat, "&Repeat F3")}),
        ui::Item(kCmdAdd, "&Add"), ui::Item(kCmdEdit, "&Edit"), ui::Item(kCmdDelete, "&Delete"),
        ui::Item(kCmdFormat, "Format"), ui::Item(kCmdPrint, "&Print"), ui::Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(menu, "CInterviewView");
    // The command rows are tied to the same id as the menu, kMenuId, so each menu item has a row
    // with its handler.
    SetWindowRows(kMenuId, CommandRows());
}

CInterviewView::CInterviewView()
{
    m_nTopLine = 0;
    m_nHiLiteLine = 0;
    // With m_bHeader set, the header row that GetLine gives for index -1 is used.
    m_bHeader = 1;
    m_bLinesReady = 0;
    if (DiagnosticLevel > 0) WriteDiagnosticString("CInterviewView::CInterviewView\n");
    RegisterMenu();
    // The commands on the highlighted interview, and printing, are greyed while the list is empty.
    Updaters().SetUpdateHandler(kCmdEdit, [this](ui::CmdUI& cmd) {
        // Converting the operation to bool tests whether that list-view operation is installed at
        // all.
        cmd.Enable(m_nMaxLines > 0 && static_cast<bool>(ListViewOperations().editItem));
    });
    Updaters().SetUpdateHandler(kCmdDelete, [this](ui::CmdUI& cmd) {
        cmd.Enable(m_nMaxLines > 0 && static_cast<bool>(ListViewOperations().deleteInterview));
    });
    Updaters().SetUpdateHandler(kCmdPrint, [this](ui::CmdUI& cmd) { cmd.Enable(m_nMaxLines > 0); });
    Updaters().SetUpdateHandler(kCmdFormat, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().editFormat)); });
}

void CInterviewView::ClearLines()
{
    m_aLines.clear();
    // m_bLinesReady is left as it is; only the lines and their count go.
    m_nMaxLines = 0;
}

void CInterviewView::SetUpLines()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CInterviewView::SetUpLines\n");
    // Cleared first so that a rebuild never adds a second copy of any line.
    m_aLines.clear();
    if (m_pDB) {
        // A missing person list leaves the view with no lines.
        if (const std::vector<stIndex>* persons = m_pDB->GetItemList(TABLE_PERSON)) {
            for (const stIndex& e : *persons) {
                CPerson* p = static_cast<CPerson*>(e.pItem);
                if (!p) continue;
                for (size_t i = 0; i < p->m_Interviews.size(); ++i)
                    m_aLines.push_back({'I', p->m_Interviews[i]->m_dDate, p, static_cast<int>(i), -1});
            }
        }
    }
    SortIndexedDates(m_aLines);
    // The count is taken after sorting, so it always equals the size of m_aLines.
    m_nMaxLines = static_cast<int>(m_aLines.size());
    m_nHorzMax = 500;
    m_bLinesReady = 1;
    ClampLines();
}

stFormatRecord* CInterviewView::GetLine(int index, char& mark, char& status, std::string& text)
{
    stFormatRecord* format = m_pDB ? m_pDB->GetFormat(kFormatIndex) : nullptr;
    // Index -1 asks for the header. Status 'H' is set and mark is left untouched.
    if (index == -1) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CInterviewView::GetLine header of %u lines\n", static_cast<unsigned>(m_nMaxLines));
        status = 'H';
        text = "Date\tTeacher\tStudent\tType";
        return format;
    }
    status = '-';
    mark = 0;
    text.clear();
    // An index out of range gives blank text with status '-'.
    if (index < 0 || index >= static_cast<int>(m_aLines.size())) return format;
    const stInterviewLine& line = m_aLines[static_cast<size_t>(index)];
    // The position is checked again because a line may still name an interview that was removed
    // before the lines were rebuilt.
    if (!line.pPerson || line.nIndex < 0 || line.nIndex >= static_cast<int>(line.pPerson->m_Interviews.size()))
        return format;
    const CInterview& interview = *line.pPerson->m_Interviews[static_cast<size_t>(line.nIndex)];
    const std::string date =
        interview.m_dDate > 0 ? FormatDateTime(interview.m_dDate, "%m/%d/%Y %I:%M%p") : std::string("Undated");
    std::string teacher, student;
    // Field 4 of an interview is the teacher credited with it.
    if (interview.m_nField4 != NO_CODE && m_pDB) m_pDB->GetPersonName(teacher, interview.m_nField4, 1);
    if (m_pDB) m_pDB->GetPersonName(student, line.pPerson->m_nCode, 1);
    // The four fields line up with the header's four columns. Any kind other than 'P' shows as
    // "Visit".
    text = Format("%s\t%s\t%s\t%s", date.c_str(), teacher.c_str(), student.c_str(),
                  interview.m_cKind == 'P' ? "Phone" : "Visit");
    return format;
}

void CInterviewView::EditHighlighted()
{
    const stListViewOperations& ops = ListViewOperations();
    if (!m_pDB || !ops.editItem || m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aLines.size())) return;
    m_bKeepLines = 1;
    // The line is copied by value, not referenced, because the vector may be rebuilt while the
    // editor is open.
    const stInterviewLine line = m_aLines[static_cast<size_t>(m_nHiLiteLine)];
    // Named by a copy as shown: the editor finds it again in the person as the file holds it.
    CInterview shown;
    if (!ShownInterview(line, shown)) return;
    // The editor gets the person's code and the copy, and its result decides how the view
    // refreshes.
    RefreshLineView(ops.editItem(*m_pDB, TABLE_PERSON, line.pPerson->m_nCode, &shown));
}

bool CInterviewView::ShownInterview(const stInterviewLine& line, CInterview& shown)
{
    if (!line.pPerson || line.nIndex < 0 || line.nIndex >= static_cast<int>(line.pPerson->m_Interviews.size()))
        return false;
    // CopyFrom gives shown the interview's current contents, not the contents at the time the
    // lines were built.
    shown.CopyFrom(*line.pPerson->m_Interviews[static_cast<size_t>(line.nIndex)]);
    return true;
}

void CInterviewView::DeleteHighlighted()
{
    if (!m_pDB || m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aLines.size())) return;
    const stListViewOperations& ops = ListViewOperations();
    if (!ops.deleteInterview) return;
    m_bKeepLines = 1;
    // The interview is named by a copy and its person's code, taken before the question: the
    // lines may be rebuilt while it is open.
    const stInterviewLine line = m_aLines[static_cast<size_t>(m_nHiLiteLine)];
    CInterview shown;
    if (!ShownInterview(line, shown) ||
        !ConfirmLosingData(Format("Are you sure you want to delete interview?\n%s, %s: %s",
                                  line.pPerson->m_sLastName.c_str(), line.pPerson->m_sFirstName.c_str(),
                                  FormatDateTime(shown.m_dDate, "%m/%d/%Y").c_str()))) {
        // A vanished interview and a declined question both refresh with the same value as a
        // cancelled add.
        RefreshLineView(2);
        return;
    }
    RefreshLineView(ops.deleteInterview(*m_pDB, line.pPerson->m_nCode, shown));
}

void CInterviewView::OnAdd()
{
    const stListViewOperations& ops = ListViewOperations();
    if (!m_pDB || !ops.editItem) return;
    m_bKeepLines = 1;
    const int32_t code = m_pDB->SelectPerson('C', 0, 0, 0);
    // A negative code means no person was picked.
    if (code < 0) {
        RefreshLineView(2);
        return;
    }
    // No interview is passed, unlike in EditHighlighted.
    RefreshLineView(ops.editItem(*m_pDB, TABLE_PERSON, static_cast<uint32_t>(code), nullptr));
}

std::vector<stMenuCommand> CInterviewView::CommandRows()
{
    using R = MenuRule;
    using V = CInterviewView;
    return {
        ListRow(kCmdMainView, R::Always, 0,
                [](ui::Window& w, int) {
                    V* v = CommandTarget<V>(w);
                    // With no view or no frame, the command does nothing.
                    if (IViewFrame* frame = v != nullptr ? IViewFrame::Of(*v) : nullptr) {
                        frame->SetViewModeText("");
                        frame->ReturnToMainView();
                    }
                }),
        ListRow(kCmdAdd, R::Always, 0, RunOn<V, &V::OnAdd>),
        ListRow(kCmdEdit, R::Always, 0, RunOn<V, &V::EditHighlighted>),
        ListRow(kCmdDelete, R::Always, 0, RunOn<V, &V::DeleteHighlighted>),
        FormatRow<V>(kCmdFormat),
        FindFirstRow(kCmdFindFirst),
        FindRepeatRow(kCmdFindRepeat),
        PrintRow(kCmdPrint),
        ListRow(kCmdHelp, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(0x20000 + kMenuId); }),
        HeaderDragRow(),
    };
}

std::string CInterviewView::LineKey(int index) const
{
    // An index out of range, or a line with no person, gives an empty key.
    if (index < 0 || index >= static_cast<int>(m_aLines.size())) return {};
    const stInterviewLine& line = m_aLines[static_cast<size_t>(index)];
    if (!line.pPerson) return {};
    // Person 42's interview at position 1, dated 45000.5, gives the key "42:I:1:45000.500000".
    return Format("%u:%c:%i:%.6f", line.pPerson->m_nCode, line.type, line.nIndex, line.date);
}
