/*
 * Holds CReports' shared machinery: the current line format, the appending of lines into a report
 * frame, the person-balance array, date helpers, and RunTextReport. RunTextReport drives a
 * stTextReport plan from format checks through its callbacks to a shown frame. Lines go to
 * m_pLines, which points at the frame's line list only while RunTextReport builds a report; at
 * other times AddLine adds nothing. The constructor and destructor pair the database's refresh
 * hold.
 */
#include "reports/Reports.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/Money.h"
#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/DialogReportDates.h"
#include "dialogs/DialogTaxReportSetup.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "reports/ReportFrame.h"
#include "widgets/CommandGuards.h"
#include "platform/host/Text.h"

std::function<stPrinterDef*()> CReports::s_fnPrintSetup;
// The tax report's dates dialog. Its controls show dates only: the period runs from the start
// day's midnight to the end day's.
std::function<bool(CDatabase&, stTaxReportSetup&)> CReports::s_fnTaxReportSetup = [](CDatabase&,
                                                                                     stTaxReportSetup& setup) {
    CDialogTaxReportSetup dialog(nullptr);
    if (dialog.DoModal() != ui::IDOK) return false;
    // floor drops the time of day: 45000.333 becomes 45000, midnight of that day.
    setup.dStart = std::floor(dialog.m_StartDate.GetValue());
    setup.dEnd = std::floor(dialog.m_EndDate.GetValue());
    // Only a details value of 1 gives mode 1; any other value gives totals.
    setup.nMode = dialog.m_bShowDetails == 1 ? 1 : 0;
    return true;
};

CReports::CReports(CDatabase* database) : m_pDB(database)
{
    // Paired with DisableRefreshOff in the destructor; a null database skips both.
    if (m_pDB) m_pDB->DisableRefreshOn("");
}

CReports::~CReports()
{
    if (m_pDB) m_pDB->DisableRefreshOff("");
}

void CReports::SetLineFormat(int slot, char kind)
{
    // A negative slot never reaches GetFormat. A missing format throws before m_Line changes, so
    // the current format stays as it was.
    const stFormatRecord* format = slot >= 0 ? m_pDB->GetFormat(static_cast<uint32_t>(slot)) : nullptr;
    if (!format) throw std::invalid_argument(Format("format %i", slot));
    m_Line.pFormat = format;
    m_Line.cKind = kind;
}

void CReports::AddLine(const std::string& text)
{
    // No line list exists outside RunTextReport's building phase.
    if (!m_pLines) return;
    m_pLines->push_back(stFmtString{m_Line.pFormat, m_Line.cKind, text});
}

void CReports::AddLine(std::string&& text)
{
    if (!m_pLines) return;
    m_pLines->push_back(stFmtString{m_Line.pFormat, m_Line.cKind, std::move(text)});
}

void CReports::AddBlankLine(int slot)
{
    const stFormatRecord* format = slot >= 0 ? m_pDB->GetFormat(static_cast<uint32_t>(slot)) : nullptr;
    if (!format) throw std::invalid_argument(Format("format %i", slot));
    // Uses its own slot and kind '-' without changing the current format, so following AddLine
    // calls keep theirs.
    if (m_pLines) m_pLines->push_back(stFmtString{format, '-', std::string()});
}

void CReports::UpdateBalanceArray(stPersonBalance item, std::vector<stPersonBalance>& list)
{
    // Equal names stand together; the match is among them, else the item goes after them.
    auto first = std::lower_bound(list.begin(), list.end(), item.sName,
                                  [](const stPersonBalance& e, const std::string& name) { return host::CompareByLetters(e.sName, name) < 0; });
    auto it = first;
    // With [Ann#1, Bob#2, Bob#5], Bob#5 plus 10 adds 10 to the third element; Bob#7 is inserted
    // after Bob#5.
    for (; it != list.end() && it->sName == item.sName; ++it) {
        if (it->nCode != item.nCode) continue;
        it->dAmount = AddMoney(it->dAmount, item.dAmount);
        // The kind is overwritten, so the last update's kind is kept.
        it->cKind = item.cKind;
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CReports::UpdateBalanceArray update %s by %.2f to %.2f\n", item.sName.c_str(),
                                  item.dAmount, it->dAmount);
        return;
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CReports::UpdateBalanceArray initialize %s to %.2f\n", item.sName.c_str(), item.dAmount);
    list.insert(it, std::move(item));
}

std::string CReports::FormatDay(DATE date)
{
    return FormatDateTime(date, "%m/%d/%Y");
}

bool CReports::CheckFormats(const std::vector<int>& slots)
{
    for (int slot : slots) {
        // A negative slot counts as missing; the check stops at the first failure.
        if (slot >= 0 && m_pDB->GetFormat(static_cast<uint32_t>(slot))) continue;
        GetResponse(Format("The report cannot be made: format %i is missing from the database.", slot), MB_OK);
        return false;
    }
    return true;
}

bool CReports::AskReportDates(DATE& start, DATE& end)
{
    CDialogReportDates dialog;
    dialog.m_pDatabase = m_pDB;
    if (dialog.DoModal() != ui::IDOK) return false;
    start = std::floor(dialog.m_StartDate.GetValue());
    end = std::floor(dialog.m_EndDate.GetValue());
    return true;
}

bool CReports::RunTextReport(stTextReport& plan)
{
    if (!m_pDB) return false;
    if (plan.bGuard && IsReportViewDisplayed()) return false;
    const int blank = plan.nBlankSlot >= 0 ? plan.nBlankSlot : plan.nBodySlot;
    // Checked before any callback or window, so the SetLineFormat and AddBlankLine calls below
    // cannot throw for these slots.
    if (!CheckFormats({plan.nBodySlot, plan.nHeadSlot, blank})) return false;
    if (plan.fnSelect && !plan.fnSelect()) return false;
    {
        // Only the collection shows the wait cursor; the selection before it may open a dialog.
        host::WaitCursor wait;
        if (plan.fnCollect && !plan.fnCollect()) return false;
    }
    IReportFrame* frame = NewReportFrame();
    if (!frame) return false;
    m_pFrame = frame;
    // From here AddLine appends into the frame's own line list.
    m_pLines = &frame->GetLines();
    {
        host::WaitCursor wait;
        SetLineFormat(plan.nHeadSlot, plan.cTitleKind);
        AddLine(plan.sTitle);
        if (plan.bBlankAfterTitle) AddBlankLine(blank);
        // An empty heading skips both the heading and its blank line.
        if (!plan.sHeading.empty()) {
            SetLineFormat(plan.nHeadSlot, plan.cHeadingKind);
            AddLine(plan.sHeading);
            if (plan.bBlankAfterHeading) AddBlankLine(blank);
        }
        SetLineFormat(plan.nBodySlot, '-');
        m_pLines->reserve(m_pLines->size() + plan.nExpectedLines);
        if (plan.fnBody) plan.fnBody();
    }
    frame->SetView(m_pDB, 0, 0, 1, s_fnPrintSetup ? s_fnPrintSetup() : nullptr);
    // Cleared once the frame is shown, so later AddLine calls add nothing.
    m_pLines = nullptr;
    m_pFrame = nullptr;
    return true;
}
