/*
 * The base of the list views: a scrolling window that asks the derived view for each line through
 * GetLine, with index -1 as the header, then lays out as many lines as fit and paints them in
 * highlight and mark colours. RefillLines rebuilds the list through SetUpLines and finds the
 * highlighted record again by its LineKey. OnDraw calls FetchScreenLines and then
 * UpdateScrollBars. Together they set m_nTopLine, m_nHiLiteLine and m_nLinesFit, which the scroll,
 * key and mouse handlers then read. Commands are looked up in the table of CommandWindow and pass
 * the access rule and any update handler before dispatch. Find, FindNext and PrintLines walk the
 * lines through GetLine too, and the clerk can drag the header's column separators to new stops.
 */
#include "views/ScrollBase.h"

#include "records/PurchaseMoney.h"

#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/DatabaseUi.h"
#include "database/MoneyRequests.h"
#include "dialogs/DialogFindFive.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/FrameWindow.h"
#include "reports/PrintSpoolFile.h"
#include "views/ViewFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Red goes in the low byte: Rgb(0, 128, 128) gives 0x808000.
constexpr ui::COLORREF Rgb(int r, int g, int b) { return static_cast<ui::COLORREF>(r | (g << 8) | (b << 16)); }

constexpr ui::COLORREF kHeaderText = Rgb(128, 0, 0);
constexpr ui::COLORREF kHeaderBack = Rgb(0, 128, 128);
constexpr ui::COLORREF kScrollBaseWhite = Rgb(255, 255, 255);
constexpr ui::COLORREF kBlack = 0;
constexpr ui::COLORREF kMarkedBack = Rgb(0, 0, 240);
constexpr ui::COLORREF kMarkedHiLiteBack = Rgb(128, 0, 0);
constexpr ui::COLORREF kDragLine = Rgb(150, 255, 150);

// The launcher's buttons "F4 Review/edit purchase list" and "F5 Review/edit payment list".
constexpr int kLauncherPurchaseList = 183;
constexpr int kLauncherPaymentList = 184;
// The launcher's backup (Ctrl+B) and refresh (Ctrl+R).
constexpr int kLauncherBackup = 30000;
constexpr int kLauncherRefresh = 30003;
// Pixels within which the pointer takes a separator, and the least gap between two separators.
constexpr int kGrabDistance = 4;
constexpr int kMinimumGap = 5;
// Pixels above and below the header's text, so that it stands clear of the band's edges.
constexpr int kHeaderPadding = 3;

// The format for a line whose GetLine returns none. It is built once on the first call and shared
// by every view. Its nCode of -1 is a value SaveHeaderFormat refuses to store.
const stFormatRecord& DefaultLineFormat()
{
    static const stFormatRecord format = [] {
        stFormatRecord f;
        f.nCode = -1;
        f.SetFace("Times New Roman");
        f.nSize = 100;
        return f;
    }();
    return format;
}

}  // namespace

// The operations of the list views, each through the database and the dialogs it opens.
stListViewOperations DefaultListViewOperations()
{
    stListViewOperations ops;
    // The one operation that hands back the database's result as it is; the others map it to 1
    // when it is 1 and to 2 otherwise.
    ops.deleteItem = [](CDatabase& db, uint8_t table, uint32_t code) {
        return db.DeleteTableItem(table, code, 1);
    };
    // Removes the interview at the position where ChangeShownInterview finds the shown one; 1 when
    // the change went through, 2 otherwise.
    ops.deleteInterview = [](CDatabase& db, uint32_t person, const CInterview& shown) {
        return db.ChangeShownInterview(person, shown, [](CPerson& p, size_t at) {
            p.m_Interviews.erase(p.m_Interviews.begin() + static_cast<std::ptrdiff_t>(at));
            return true;
        }) == 1 ? 1 : 2;
    };
    // Saves the item the database now holds under the code; 2 when GetItem finds none.
    ops.saveModifiedItem = [](CDatabase& db, uint8_t table, uint32_t code) {
        void* item = db.GetItem(table, code);
        return item != nullptr && db.SaveModifiedItem(table, code, item) == 1 ? 1 : 2;
    };
    ops.editFormat = [](CDatabase& db, uint32_t index, const std::string& title) {
        return db.SaveFormatRecord(index, title, 1, 1) == 1 ? 1 : 2;
    };
    // The layout is read again afterwards whatever was chosen: a refused or cancelled edit
    // leaves it as it stands.
    ops.editPageLayout = [](CDatabase& db, uint32_t index, const std::string& title) {
        db.SavePageLayoutRecord(index, title);
        return 1;
    };
    // Handed back unmapped, as AddPurchaseForStudent returns it.
    ops.addPurchase = [](CDatabase& db) { return db.AddPurchaseForStudent(); };
    // A new employee in the employee dialog; a student through the add-or-select dialog.
    ops.addPerson = [](CDatabase& db, char kind) {
        if (kind != 'E') return db.AddOrSelectStudent() == 1 ? 1 : 2;
        static const char employee = 'E';
        // The token points at a static 'E', so the pointer stays valid for the whole call; the
        // const_cast only fits the token's parameter type.
        const stDataToken request = MakeDataToken('e', 0.0, const_cast<char*>(&employee));
        return db.AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, LOC_NONE, &request) == 1 ? 1 : 2;
    };
    // The item in its editor; a person's contact record `interview` in the contact dialog.
    ops.editItem = [](CDatabase& db, uint8_t table, uint32_t code, const CInterview* interview) {
        // The token is built even for a null interview, but it is only passed for a person with a
        // contact record.
        const stDataToken contact = MakeDataToken('I', 0.0, const_cast<CInterview*>(interview));
        return db.EditTableItem(table, code, table == TABLE_PERSON && interview ? &contact : nullptr) == 1 ? 1 : 2;
    };
    // A payment received from the person, in the payment dialog.
    ops.logPayment = [](CDatabase& db, uint32_t personCode) {
        // The payer's code travels in the token's integer field, not through its pointer.
        const stDataToken request = MakeDataToken('C', 0.0, nullptr, static_cast<int32_t>(personCode));
        return db.AddTableItem(TABLE_PAYMENT, LOC_NONE, nullptr, 1, 0, &request) == 1 ? 1 : 2;
    };
    // A new item of the table in its editor, started from the request (payments to and by the
    // studio, credits, refunds, schedule items).
    ops.addItem = [](CDatabase& db, uint8_t table, const stDataToken& request) {
        return db.AddTableItem(table, LOC_NONE, nullptr, 1, LOC_NONE, &request) == 1 ? 1 : 2;
    };
    // The scheduled-payment dialog on the caller's copies; a payment without a payer is the
    // given payer's, and one the purchase does not hold is new (OK stores it as it stands).
    ops.editScheduledPayment = [](CDatabase& db, CPurchaseRecord& purchase, CSchedulePayment& payment,
                                  uint32_t payer) {
        // Writes the payer into the caller's copy, so the dialog and the caller both see it
        // filled.
        if (payment.m_nPayer == NO_CODE) payment.m_nPayer = payer;
        stPaymentEditRequest request;
        // A negative position from FindShown means the purchase does not hold this payment, which
        // makes it a new one.
        request.isNew = CPurchaseMoney::FindShown(purchase, payment) < 0;
        request.payment = &payment;
        request.purchase = &purchase;
        return db.Ui().EditScheduledPayment(db, request) == 1 ? 1 : 2;
    };
    ops.checkoutCart = [](CDatabase& db) { return db.CheckoutShoppingCart() == 1 ? 1 : 2; };
    ops.editScheduleEntry = [](CDatabase& db, const stDataToken& entry) {
        return db.EditScheduleEntry(&entry) == 1 ? 1 : 2;
    };
    return ops;
}

// One table for every view, made from the defaults on the first call. It is returned by non-const
// reference, so a member assigned through it is used by every later caller.
stListViewOperations& ListViewOperations()
{
    static stListViewOperations operations = DefaultListViewOperations();
    return operations;
}

CScrollBase::CScrollBase() = default;
CScrollBase::~CScrollBase() = default;

// The default has no lines: status '-', empty text and no format. The list views give their own.
stFormatRecord* CScrollBase::GetLine(int, char&, char& status, std::string& text)
{
    status = '-';
    text.clear();
    return nullptr;
}

// Calls LineKey for each line in turn and returns the first match. An empty key matches nothing
// and gives -1 at once.
int CScrollBase::FindLineKey(const std::string& key) const
{
    if (key.empty()) return -1;
    for (int i = 0; i < m_nMaxLines; ++i)
        if (LineKey(i) == key) return i;
    return -1;
}

void CScrollBase::RefillLines()
{
    // Lines out of range, including -1 for no highlight, give an empty key, which FindLineKey
    // never matches.
    auto keyAt = [this](int line) { return line >= 0 && line < m_nMaxLines ? LineKey(line) : std::string(); };
    const std::string key = keyAt(m_nHiLiteLine);
    // A highlight scrolled out of the window leaves the window on the records it showed.
    const bool hiliteInView = m_nHiLiteLine >= m_nTopLine && m_nHiLiteLine < m_nTopLine + LinesPerPage();
    const std::string topKey = keyAt(m_nTopLine);
    const int before = m_nHiLiteLine;
    // SetUpLines may change m_nMaxLines and the order of the records, so the keys are taken before
    // it. Example: highlight at 10, top at 8, five lines a page. The record moves to 12, so top
    // becomes 10 and the record stays two rows down. A key not found again leaves the highlight at
    // -1, and the window then goes to the record that stood at the top.
    SetUpLines();
    if (key.empty() && topKey.empty()) {
        ClampLines();
        return;
    }
    if (!key.empty()) m_nHiLiteLine = FindLineKey(key);
    if (hiliteInView && m_nHiLiteLine >= 0) {
        // The highlighted record stays where the clerk saw it in the window.
        m_nTopLine += m_nHiLiteLine - before;
        ClampLines();
        ShowHighlight();
        return;
    }
    const int top = FindLineKey(topKey);
    if (top >= 0) m_nTopLine = top;
    ClampLines();
}

// F4 and F5 reach the launcher's list buttons only when the view sits in a frame.
void CScrollBase::OnF4()
{
    // The launcher's button through the frame, by the row's rule (told when it does not hold).
    if (GetFrame() && CheckCommandAccess(CommandWindow(), kLauncherPurchaseList) == 1)
        GetFrame()->SendCommand(kLauncherPurchaseList);
}

void CScrollBase::OnF5()
{
    if (GetFrame() && CheckCommandAccess(CommandWindow(), kLauncherPaymentList) == 1)
        GetFrame()->SendCommand(kLauncherPaymentList);
}

// Only 1 rebuilds the lines. Clearing m_bKeepLines makes the next paint lay the page out again
// either way.
void CScrollBase::RefreshLineView(int rebuild)
{
    if (rebuild == 1) RefillLines();
    m_bKeepLines = 0;
    ClampLines();
    Invalidate();
}

// After a successful delete the highlight is dropped. This comes after the rebuild, so it
// overrides the line RefillLines found for it.
void CScrollBase::RefreshAfterDelete(int result)
{
    RefreshLineView(result);
    if (result == 1) m_nHiLiteLine = -1;
}

// The lines are rebuilt from the new database straight away, so a view switched to it never paints
// the old records.
void CScrollBase::SetLineViewDatabase(CDatabase* database)
{
    m_pDB = database;
    RefillLines();
    Invalidate();
}

void CScrollBase::SetView(int horizontalMaximum, int header)
{
    m_nHorzMax = horizontalMaximum;
    m_bHeader = header;
}

// No highlight (-1) stays -1; any other highlight is kept within the list. Before any page has
// been laid out, the top may go as far as the last line; after that, only as far as LastTopLine.
// Example: 20 lines, 8 fit, so the top is at most 12.
void CScrollBase::ClampLines()
{
    const int last = std::max(m_nMaxLines - 1, 0);
    if (m_nHiLiteLine >= 0) m_nHiLiteLine = std::clamp(m_nHiLiteLine, 0, last);
    m_nTopLine = std::clamp(m_nTopLine, 0, m_nLinesFit > 0 ? LastTopLine() : last);
}

// At least one, so page steps and the centring in ShowHighlight never work with a page of zero.
int CScrollBase::LinesPerPage() const { return std::max(m_nLinesFit, 1); }

// Example: 30 lines and 12 a page give 18; a list shorter than a page gives 0.
int CScrollBase::LastTopLine() const { return std::max(m_nMaxLines - LinesPerPage(), 0); }

void CScrollBase::OnUpdate() { Invalidate(); }

void CScrollBase::OnSize(int cx, int cy)
{
    ui::View::OnSize(cx, cy);
    const ui::DCRect client = GetViewClientRect();
    m_nWindowWidth = client.Width();
    m_nWindowHeight = client.Height();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CScrollBase::OnSize Timer=%s, type %u, (%u, %u)\n", GetTimerText().c_str(), 0u,
                              static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    Invalidate();
}

// ---- Paint ---------------------------------------------------------------------------------

void CScrollBase::OnDraw(ui::DC& dc)
{
    // The first paint builds the lines when no one has yet. A pending redraw drops the kept page,
    // so it is laid out again below.
    if (!m_bLinesReady) RefillLines();
    if (m_bRedraw) {
        m_bKeepLines = 0;
        m_bRedraw = 0;
    }
    if (!m_bKeepLines) m_aPageLines.clear();
    ClampLines();
    // Tab stops are held in inches and turned into pixels with this: 1.5 inches at 96 pixels per
    // inch is 144.
    m_dPixelsPerInch = dc.GetDeviceCaps(ui::LOGPIXELSX);
    if (DiagnosticLevel > 2)
        WriteDiagnosticFormat("CScrollBase::OnDraw m_nHiLiteLine %i m_nLinesInWindow %i m_nMaxLines %i\n",
                              m_nHiLiteLine, m_nLinesInWindow, m_nMaxLines);

    if (!m_bKeepLines) {
        // The scroll bars take room from the lines: when showing or hiding them changes the
        // area, the page is laid out again in the area they leave.
        const ui::DCRect before = GetViewClientRect();
        FetchScreenLines(dc);
        UpdateScrollBars();
        const ui::DCRect after = GetViewClientRect();
        if (after.Height() != before.Height() || after.Width() != before.Width()) {
            FetchScreenLines(dc);
            UpdateScrollBars();
        }
    } else {
        UpdateScrollBars();
    }

    int y = 0;
    int drawn = 0;
    for (stPageLineRecord& line : m_aPageLines) {
        const stFormatRecord* shown = line.pFormat ? line.pFormat : &DefaultLineFormat();
        ui::COLORREF text = kBlack, back = kScrollBaseWhite;
        // The header line records its stops in pixels for the separators and in inches as
        // m_aColumnStops, which the lines below it follow.
        if (line.nIndex == -1) {
            m_aHeaderTabs.clear();
            for (double stop : shown->aTabStops)
                m_aHeaderTabs.push_back(static_cast<int>(m_dPixelsPerInch * stop));
            m_aColumnStops = shown->aTabStops;
            text = kHeaderText;
            back = kHeaderBack;
        } else {
            // When a header is shown, any line format whose stops differ from the header's has the
            // header's columns written into its record. A dragged header therefore moves the
            // columns of every line format.
            if (m_bHeader && m_pHeaderFormat && line.pFormat && line.pFormat != m_pHeaderFormat &&
                line.pFormat->aTabStops != m_aColumnStops) {
                if (DiagnosticLevel > 2)
                    WriteDiagnosticFormat("Transfer tabs from %i to %i\n", m_pHeaderFormat->nCode,
                                          line.pFormat->nCode);
                const_cast<stFormatRecord*>(line.pFormat)->aTabStops = m_aColumnStops;
            }
            // 'H' is the highlight in white on black, 'M' a marked line on blue, and 'm' a marked
            // line that is also highlighted.
            switch (line.cMark) {
            case 'H': text = kScrollBaseWhite; back = kBlack; break;
            case 'M': back = kMarkedBack; break;
            case 'm': back = kMarkedHiLiteBack; break;
            default: break;
            }
            ++drawn;
        }
        // Each band is filled across the whole window at least one pixel wide, and the text is
        // drawn transparently over it.
        dc.FillSolidRect({0, y, std::max(m_nWindowWidth, 1), y + line.nHeight}, back);
        dc.SetTextColor(text);
        dc.SetBkColor(back);
        dc.SetBkMode(ui::TRANSPARENT);
        const ui::Font old = dc.SelectFont(FormatFont(dc, *shown));
        std::vector<int> stops;
        for (double stop : shown->aTabStops) stops.push_back(static_cast<int>(m_dPixelsPerInch * stop));
        const int textY = line.nIndex == -1 ? y + kHeaderPadding : y;
        // Text and tab origin are both moved left by the horizontal offset, so the columns scroll
        // together with the text.
        dc.TabbedTextOut(-m_nHorzOffset, textY, line.strText, stops, -m_nHorzOffset);
        dc.SelectFont(old);
        y += line.nHeight;
    }
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kScrollBaseWhite);
    // Paints white below the last line, three line heights deep.
    dc.FillSolidRect({0, y, std::max(m_nWindowWidth, 1), y + 3 * std::max(m_nLineHeight, 1)}, kScrollBaseWhite);
    IViewFrame* frame = IViewFrame::Of(*this);
    // The number shown counts from 1, so no highlight shows as 0. Only the frame's active view
    // reports its number.
    if (frame && GetFrame()->GetActiveView() == this)
        frame->ShowLineNumber(static_cast<uint32_t>(m_nHiLiteLine + 1));
    // Counts body lines only; the header is not counted.
    m_nLinesInWindow = drawn;

    // A solid separator stands at each header stop through the header band. During a drag, a
    // dotted line carries each one down the window to show where the columns will fall.
    // m_bSeparatorsDrawn lets OnMouseMove start grabbing them.
    if (!m_aHeaderTabs.empty() && m_bHeader) {
        for (int tab : m_aHeaderTabs) {
            const int x = tab - m_nHorzOffset;
            if (DiagnosticLevel > 1) WriteDiagnosticFormat("Draw header tab at %i\n", x);
            dc.SelectPen({ui::PS_SOLID, 0, kBlack});
            dc.MoveTo(x, 0);
            dc.LineTo(x, m_nHeaderHeight);
            if (m_bDragging) {
                dc.SelectPen({ui::PS_DOT, 0, kDragLine});
                dc.MoveTo(x, m_nHeaderHeight);
                dc.LineTo(x, m_nWindowHeight);
            }
        }
        dc.SelectPen({ui::PS_SOLID, 0, kBlack});
        m_bSeparatorsDrawn = 1;
    }
}

void CScrollBase::FetchScreenLines(ui::DC& dc)
{
    // The area is read at each paint: the last size message came before the bars were placed.
    const ui::DCRect client = GetViewClientRect();
    m_nWindowWidth = client.Width();
    m_nWindowHeight = client.Height();
    m_aPageLines.clear();
    int total = 0;
    if (m_bHeader) {
        stPageLineRecord header;
        char mark = 0;
        // The header's text and format come from GetLine(-1), and its height includes the padding
        // above and below.
        stFormatRecord* format = GetLine(-1, mark, header.cKind, header.strText);
        header.pFormat = format;
        header.nHeight = GetLineHeight(dc, format, header.strText, 0) + 2 * kHeaderPadding;
        header.nIndex = -1;
        m_pHeaderFormat = format;
        m_nHeaderHeight = header.nHeight;
        total = header.nHeight;
        m_aPageLines.push_back(std::move(header));
    }
    m_bEndReached = 0;
    int count = 0;
    for (int i = m_nTopLine; i < m_nMaxLines; ++i) {
        stPageLineRecord line;
        char mark = 0;
        line.pFormat = GetLine(i, mark, line.cKind, line.strText);
        // An empty line is given a space, so it is measured and drawn like one with text.
        if (line.strText.empty()) line.strText.assign(1, ' ');
        line.nHeight = GetLineHeight(dc, line.pFormat, line.strText, 0);
        // Holds the height of the last line measured, which is used to count how many more lines
        // the spare room would take.
        m_nLineHeight = line.nHeight;
        total += line.nHeight;
        // Only the 'M' mark from GetLine is kept; the highlighted line turns into 'm' or 'H'
        // below.
        line.cMark = mark == 'M' ? 'M' : 0;
        if (i == m_nHiLiteLine) line.cMark = mark == 'M' ? 'm' : 'H';
        line.nIndex = i;
        // A line cut by the bottom edge is not shown; the first one always is.
        if (total > m_nWindowHeight && count > 0) break;
        // The end counts as reached only when the last line of the list was actually placed in the
        // window.
        if (i == m_nMaxLines - 1) m_bEndReached = 1;
        m_aPageLines.push_back(std::move(line));
        ++count;
    }
    m_nLinesInWindow = count;
    // Near the end of the list the window has room for more lines than are left.
    m_nLinesFit = count;
    // Example: a 400-pixel window, 250 pixels used by the header and five lines of 20. The end is
    // reached, so the page counts 5 + 150 / 20 = 12 lines.
    if (m_bEndReached && m_nLineHeight > 0 && total < m_nWindowHeight)
        m_nLinesFit += (m_nWindowHeight - total) / m_nLineHeight;
}

void CScrollBase::UpdateScrollBars()
{
    if (!IsCreated()) return;
    // Both bars appear once the list is longer than a page. Example: 30 lines and 12 a page give a
    // vertical range of 0 to 18 with a box 12 long.
    if (m_nMaxLines > LinesPerPage()) {
        if (!m_bVertBarShown) ShowScrollBar(ui::SB_VERT, true);
        if (!m_bHorzBarShown) ShowScrollBar(ui::SB_HORZ, true);
        m_bVertBarShown = m_bHorzBarShown = true;
        // The box stands where the top line stands and is as long as a page of lines.
        SetScrollRange(ui::SB_VERT, 0, LastTopLine());
        SetScrollPage(ui::SB_VERT, LinesPerPage());
        SetScrollRange(ui::SB_HORZ, 0, m_nHorzMax);
        SetScrollPos(ui::SB_VERT, m_nTopLine);
        SetScrollPos(ui::SB_HORZ, m_nHorzOffset);
    } else {
        // An empty list has nothing to scroll sideways: no bar at all.
        const bool horizontal = m_nMaxLines > 0;
        if (m_bVertBarShown) ShowScrollBar(ui::SB_VERT, false);
        if (m_bHorzBarShown != horizontal) ShowScrollBar(ui::SB_HORZ, horizontal);
        m_bVertBarShown = false;
        m_bHorzBarShown = horizontal;
        SetScrollRange(ui::SB_VERT, 0, 0);
        SetScrollRange(ui::SB_HORZ, 0, m_nHorzMax);
        SetScrollPos(ui::SB_HORZ, m_nHorzOffset);
        // Everything fits, so the top line goes back to the first.
        m_nTopLine = 0;
    }
}

// ---- Scrolling -----------------------------------------------------------------------------

void CScrollBase::OnVScroll(int code, int pos)
{
    if (DiagnosticLevel > 2)
        WriteDiagnosticFormat("CScrollBase::OnVScroll m_nHiLiteLine %i m_nLinesInWindow %i m_nMaxLines %i\n",
                              m_nHiLiteLine, m_nLinesInWindow, m_nMaxLines);
    // When all the lines fit there is nothing to scroll. A highlight beyond the end is pulled back
    // onto the last line.
    if (m_nMaxLines <= LinesPerPage()) {
        if (m_nHiLiteLine > m_nMaxLines - 1) m_nHiLiteLine = std::max(m_nMaxLines - 1, 0);
        Invalidate();
        return;
    }
    // The scroll bar, the wheel and the page keys move the window over the list; the highlight
    // stays on the record the clerk chose, in view or not, so Edit and Delete act on that record.
    int top = m_nTopLine;
    // A page step is one line less than a page, so one line stays in view across the move: ten
    // lines a page step by nine.
    const int page = std::max(LinesPerPage() - 1, 1);
    switch (code) {
    case ui::SB_LINEUP: --top; break;
    case ui::SB_LINEDOWN: ++top; break;
    case ui::SB_PAGEUP: top -= page; break;
    case ui::SB_PAGEDOWN: top += page; break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: top = pos; break;
    case ui::SB_TOP: top = 0; break;
    case ui::SB_BOTTOM: top = LastTopLine(); break;
    // Codes not listed, such as the end of a scroll, change nothing.
    default: return;
    }
    SetTopAndHighlight(top, m_nHiLiteLine, false);
}

void CScrollBase::MoveHighlight(int code)
{
    if (m_nMaxLines <= 0) return;
    const int last = m_nMaxLines - 1;
    int top = m_nTopLine;
    int hilite = m_nHiLiteLine;
    switch (code) {
    case ui::SB_LINEUP: --hilite; break;
    case ui::SB_LINEDOWN: ++hilite; break;
    case ui::SB_TOP: top = hilite = 0; break;
    case ui::SB_BOTTOM:
        top = LastTopLine();
        hilite = last;
        break;
    default: return;
    }
    SetTopAndHighlight(top, std::clamp(hilite, 0, last), true);
}

// Example: ten lines a page, top 0 and highlight 14 give a top of 5. When neither value changes,
// nothing is repainted and the bar stays as it is.
void CScrollBase::SetTopAndHighlight(int top, int hilite, bool showHighlight)
{
    top = std::clamp(top, 0, LastTopLine());
    if (showHighlight && m_nMaxLines > 0) {
        const int page = LinesPerPage();
        if (hilite < top) top = hilite;
        else if (hilite > top + page - 1) top = std::min(hilite - page + 1, LastTopLine());
    }
    if (top == m_nTopLine && hilite == m_nHiLiteLine) return;
    m_nTopLine = top;
    m_nHiLiteLine = hilite;
    Invalidate();
    if (IsCreated()) SetScrollPos(ui::SB_VERT, m_nTopLine);
}

// Steps are 5 pixels for a line and 40 for a page. Left steps stop at 0, and right steps are taken
// only while the offset is below m_nHorzMax.
void CScrollBase::OnHScroll(int code, int pos)
{
    int offset = m_nHorzOffset;
    switch (code) {
    case ui::SB_LINELEFT: offset = std::max(offset - 5, 0); break;
    case ui::SB_LINERIGHT: if (offset < m_nHorzMax) offset += 5; break;
    case ui::SB_PAGELEFT: offset = std::max(offset - 40, 0); break;
    case ui::SB_PAGERIGHT: if (offset < m_nHorzMax) offset += 40; break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: offset = pos; break;
    case ui::SB_LEFT: offset = 0; break;
    case ui::SB_RIGHT: offset = m_nHorzMax; break;
    default: return;
    }
    if (offset == m_nHorzOffset) return;
    m_nHorzOffset = offset;
    Invalidate();
    if (IsCreated()) SetScrollPos(ui::SB_HORZ, m_nHorzOffset);
}

// Before anything has been drawn, the highlight simply becomes the top line and is clamped later.
// Otherwise a highlight out of view is centred where it can be. Example: 100 lines and ten a page:
// 50 gives a top of 45, 95 gives 90, and 3 gives 3.
void CScrollBase::ShowHighlight()
{
    if (m_nHiLiteLine < 0) return;
    if (m_nLinesInWindow <= 0) {
        m_nTopLine = m_nHiLiteLine;
        return;
    }
    const int page = LinesPerPage();
    if (m_nMaxLines <= page) return;
    if (m_nHiLiteLine >= m_nTopLine && m_nHiLiteLine <= m_nTopLine + page - 1) return;
    if (m_nHiLiteLine >= m_nMaxLines - page)
        m_nTopLine = m_nMaxLines - page;
    else if (m_nHiLiteLine > page / 2)
        m_nTopLine = m_nHiLiteLine - page / 2;
    else
        m_nTopLine = m_nHiLiteLine;
}

// ---- Commands ------------------------------------------------------------------------------

bool CScrollBase::OnCommand(int id, int code)
{
    // Commands missing from the view's table go to the base window. An access refusal still counts
    // as handled, so nothing else runs it.
    const int window = CommandWindow();
    if (FindCommand(window, id) == nullptr) return ui::View::OnCommand(id, code);
    if (CheckCommandAccess(window, id) != 1) return true;
    // The rule that greys the menu item holds for every road to the command.
    ui::CmdUI state(id);
    // A command whose update handler disables it does nothing, whether it came from a menu, a key
    // or the mouse.
    if (Updaters().RunUpdateHandler(state) && !state.IsEnabled()) return true;
    return DispatchCommand(window, id, *this);
}

// Edit can come by menu, key or mouse and Delete by menu or key; every other row by the menu only.
stMenuCommand CScrollBase::ListRow(int id, MenuRule rule, uint8_t level, CommandHandler handler)
{
    uint8_t roads = kRoadMenu;
    if (id == kCmdEditLine) roads = kRoadMenu | kRoadKey | kRoadMouse;
    if (id == kCmdDeleteLine) roads = kRoadMenu | kRoadKey;
    return {0, id, rule, level, true, false, roads, handler};
}

stMenuCommand CScrollBase::HeaderDragRow()
{
    // The drag stores the shared column stops of the view's format.
    return {0, kCmdHeaderColumnDrag, MenuRule::Level, CDatabase::kFormatSaveLevel, true, false, kRoadMouse, nullptr};
}

// The handler finds the view the command reached; a view outside a frame does nothing.
stMenuCommand CScrollBase::MainViewRow(int id)
{
    return ListRow(id, MenuRule::Always, 0, [](ui::Window& w, int) {
        CScrollBase* v = CommandTarget<CScrollBase>(w);
        if (IViewFrame* frame = v != nullptr ? IViewFrame::Of(*v) : nullptr) frame->ReturnToMainView();
    });
}

stMenuCommand CScrollBase::FindFirstRow(int id)
{
    return ListRow(id, MenuRule::Always, 0, [](ui::Window& w, int) {
        if (CScrollBase* v = CommandTarget<CScrollBase>(w)) v->Find('F');
    });
}

stMenuCommand CScrollBase::FindRepeatRow(int id)
{
    // Runs FindNext, which repeats the last search with its phrases and direction.
    return ListRow(id, MenuRule::Always, 0, RunOn<CScrollBase, &CScrollBase::FindNext>);
}

stMenuCommand CScrollBase::PrintRow(int id)
{
    return ListRow(id, MenuRule::Always, 0, [](ui::Window& w, int) {
        if (CScrollBase* v = CommandTarget<CScrollBase>(w)) v->PrintLines();
    });
}

// The view is repainted whether the format was changed or not, so a saved change shows at once.
void CScrollBase::EditFormat(uint32_t index, const char* title)
{
    const stListViewOperations& ops = ListViewOperations();
    if (m_pDB && ops.editFormat) ops.editFormat(*m_pDB, index, title);
    Invalidate();
}

// Keys and the mouse come through here, so they follow the same table, access rule and update
// handler as the menu. Ids missing from the table return false without running anything.
bool CScrollBase::RunCommand(int id)
{
    if (FindCommand(CommandWindow(), id) == nullptr) return false;
    return OnCommand(id, 0);
}

// A command whose level fails is greyed. One with an update handler is left to that handler, and
// the rest are enabled.
void CScrollBase::UpdateCommandState(ui::CmdUI& cmd)
{
    const stMenuCommand* command = FindCommand(CommandWindow(), cmd.GetId());
    if (command == nullptr) return;
    // A command without a handler of the view's own is enabled by its rule alone.
    if (!CommandLevelHolds(*command)) cmd.Enable(false);
    else if (!Updaters().HasUpdateHandler(cmd.GetId())) cmd.Enable(true);
}

// ---- Keys ----------------------------------------------------------------------------------

bool CScrollBase::OnKeyDown(int vk)
{
    // Ctrl pressed on its own is used up here and does nothing.
    if (vk == ui::VK_CONTROL) return true;
    // F1 is the frame's: the help of the window the view shows in.
    if (vk == ui::VK_F1) return false;
    // Ctrl as it came with this key: a release the view never saw (inside a dialog) is no hold.
    HandleKey(vk, ui::IsControlKeyHeld());
    return true;
}

void CScrollBase::HandleKey(int vk, bool ctrl)
{
    // With the key lock set, every key only shows the message.
    if (m_bKeyLock) {
        GetResponse("Dorvalquintex has detected an error for this key.\nPlease use mouse to select button.");
        return;
    }
    switch (vk) {
    case ui::VK_TAB: OnTab(); return;
    case ui::VK_ESCAPE: OnEscape(); return;
    case ui::VK_SPACE: OnChooseLine(); return;
    // The page keys scroll the window, as the bar's page areas do; the arrows move the highlight.
    case ui::VK_PRIOR: OnVScroll(ui::SB_PAGEUP, 0); return;
    case ui::VK_NEXT: OnVScroll(ui::SB_PAGEDOWN, 0); return;
    case ui::VK_HOME:
        if (ctrl) MoveHighlight(ui::SB_TOP);
        else OnHScroll(ui::SB_LEFT, 0);
        return;
    case ui::VK_END:
        // The last line, with its first columns in view.
        OnHScroll(ui::SB_LEFT, 0);
        MoveHighlight(ui::SB_BOTTOM);
        return;
    case ui::VK_LEFT: OnHScroll(ui::SB_LINELEFT, 0); return;
    case ui::VK_RIGHT: OnHScroll(ui::SB_LINERIGHT, 0); return;
    case ui::VK_UP:
        if (m_nHiLiteLine > 0) MoveHighlight(ui::SB_LINEUP);
        return;
    case ui::VK_DOWN:
        if (m_nHiLiteLine < m_nMaxLines - 1) MoveHighlight(ui::SB_LINEDOWN);
        return;
    // Delete goes through RunCommand, so the delete row's rules apply to the key as well.
    case ui::VK_DELETE: RunCommand(kCmdDeleteLine); return;
    // F2 opens the search forward; Ctrl+F2 searches backward.
    case ui::VK_F2: Find(ctrl ? 'B' : 'F'); return;
    case ui::VK_F3: FindNext(); return;
    case ui::VK_F4: OnF4(); return;
    case ui::VK_F5:
        if (ctrl) OnCtrlF5();
        else OnF5();
        return;
    case ui::VK_F6: OnF6(); return;
    case ui::VK_F7:
        if (ctrl) OnCtrlF7();
        else OnF7();
        return;
    case ui::VK_F8: OnF8(); return;
    case ui::VK_F9: OnF9(); return;
    case ui::VK_F10: OnF10(); return;
    case ui::VK_F11: OnF11(); return;
    default: break;
    }
    // Keys without Ctrl that are not handled above go to OnOtherKey; only Ctrl combinations reach
    // the letters below.
    if (!ctrl) {
        OnOtherKey(vk);
        return;
    }
    switch (vk) {
    case '1': OnCtrl1(); break;
    case '2': OnCtrl2(); break;
    case 'E': OnCtrlE(); break;
    case 'I': OnCtrlI(); break;
    case 'L': OnCtrlL(); break;
    case 'Q': OnCtrlQ(); break;
    case 'B':
        // The launcher's backup command through the frame, by the row's rule.
        if (GetFrame() && CheckCommandAccess(CommandWindow(), kLauncherBackup) == 1) GetFrame()->SendCommand(kLauncherBackup);
        break;
    // The view repaints even when the refresh is refused.
    case 'R':
        if (GetFrame() && CheckCommandAccess(CommandWindow(), kLauncherRefresh) == 1) GetFrame()->SendCommand(kLauncherRefresh);
        Invalidate();
        break;
    default: break;
    }
}

// ---- Mouse ---------------------------------------------------------------------------------

int CScrollBase::LineFromPoint(int y) const
{
    // Adds up the heights of the laid-out lines. A point in the header or below the last line
    // gives -1. Example: a 26-pixel header and 20-pixel lines put y = 50 on the second line shown,
    // m_nTopLine + 1.
    if (m_nMaxLines <= 0) return -1;
    int top = 0;
    for (const stPageLineRecord& line : m_aPageLines) {
        if (line.nIndex == -1) {
            top += line.nHeight;
            if (y < top) return -1;
            continue;
        }
        if (y >= top && y < top + line.nHeight) return line.nIndex;
        top += line.nHeight;
    }
    return -1;
}

void CScrollBase::OnLButtonDown(int x, int y)
{
    (void)x;
    // A separator grabbed by OnMouseMove starts a drag. Otherwise the click only moves the
    // highlight and does not scroll.
    if (m_nDragSeparator >= 0 && m_bHeader && ColumnDragHolds()) {
        m_bDragging = true;
        ShowSizeCursor(true);
        Invalidate();
        return;
    }
    const int line = LineFromPoint(y);
    if (line >= 0 && line != m_nHiLiteLine) {
        m_nHiLiteLine = line;
        Invalidate();
    }
}

void CScrollBase::OnLButtonUp(int, int)
{
    // The header's stops are stored only when a separator actually moved, the format has a record
    // code and the drag rule still holds.
    if (!m_bDragging) return;
    m_bDragging = false;
    m_nDragSeparator = -1;
    ShowSizeCursor(false);
    if (m_bLayoutChanged) {
        if (m_pHeaderFormat && m_pHeaderFormat->nCode != -1 && ColumnDragHolds()) SaveHeaderFormat();
        m_bLayoutChanged = 0;
        if (ui::FrameWindow* frame = GetFrame()) frame->BringWindowToTop();
    }
    Invalidate();
}

void CScrollBase::SaveHeaderFormat()
{
    if (!m_pDB || !m_pHeaderFormat || m_pHeaderFormat->nCode < 0) return;
    // The dragged columns go onto the record as the file holds it, under its lock.
    const std::vector<double> tabStops = m_pHeaderFormat->aTabStops;
    m_pDB->SaveFormatTabStops(static_cast<uint32_t>(m_pHeaderFormat->nCode), tabStops);
}

void CScrollBase::OnLButtonDblClk(int, int) { OnChooseLine(); }

// A right click highlights the line under the pointer and then runs Edit through RunCommand, so
// Edit's rules apply. An empty list runs nothing.
void CScrollBase::OnRButtonDown(int, int y)
{
    const int line = LineFromPoint(y);
    if (line >= 0) m_nHiLiteLine = line;
    Invalidate();
    if (m_nMaxLines > 0) RunCommand(kCmdEditLine);
}

bool CScrollBase::ColumnDragHolds() const
{
    // The rule of the view's drag row decides when it has one; otherwise the setup access level
    // does.
    if (const stMenuCommand* drag = FindCommand(CommandWindow(), kCmdHeaderColumnDrag)) return CommandLevelHolds(*drag);
    return UserAccessLevel >= kSetupAccessLevel;
}

void CScrollBase::ShowSizeCursor(bool on)
{
    SetCursorShape(on ? ui::CursorShape::SizeWE : ui::CursorShape::Arrow);
}

void CScrollBase::OnMouseMove(int x, int y)
{
    if (!m_bSeparatorsDrawn || !m_bHeader || !ColumnDragHolds() || !m_pHeaderFormat) {
        ShowSizeCursor(false);
        return;
    }
    // The pointer in list coordinates, counting the horizontal scroll.
    const int position = x + m_nHorzOffset;
    if (!m_bDragging) {
        m_nDragSeparator = -1;
        // Only in the header band, and only the first separator within kGrabDistance pixels, can
        // be grabbed.
        if (y < m_nHeaderHeight) {
            for (size_t i = 0; i < m_aHeaderTabs.size(); ++i) {
                if (std::abs(m_aHeaderTabs[i] - position) <= kGrabDistance) {
                    m_nDragSeparator = static_cast<int>(i);
                    break;
                }
            }
        }
        ShowSizeCursor(m_nDragSeparator >= 0);
        return;
    }
    const size_t i = static_cast<size_t>(m_nDragSeparator);
    if (i >= m_aHeaderTabs.size() || i >= m_pHeaderFormat->aTabStops.size()) return;
    // A separator never comes within kMinimumGap pixels of its neighbours and never reaches 0 or
    // beyond to the left.
    if (i > 0 && position - m_aHeaderTabs[i - 1] <= kMinimumGap) return;
    if (i + 1 < m_aHeaderTabs.size() && m_aHeaderTabs[i + 1] - position <= kMinimumGap) return;
    if (position <= 0) return;
    // Stored in inches on the header's format record: 192 pixels at 96 pixels per inch is 2.0.
    // OnDraw then copies the stops into the other line formats.
    m_pHeaderFormat->aTabStops[i] = position / m_dPixelsPerInch;
    m_aHeaderTabs[i] = position;
    m_bLayoutChanged = 1;
    Invalidate();
}

// ---- Find ----------------------------------------------------------------------------------

void CScrollBase::Find(char direction)
{
    CDialogFindFive dialog(this);
    // A cancelled dialog leaves the phrases, the direction and the highlight as they were.
    if (dialog.DoModal() != ui::IDOK) return;
    for (size_t i = 0; i < m_aFindPhrases.size(); ++i) {
        // Phrases are kept in upper case, each with its "not" flag.
        m_aFindPhrases[i] = UpperText(dialog.m_aPhrases[i]);
        m_aFindNot[i] = dialog.m_aNot[i];
    }
    m_cFindDirection = direction;
    RunSearch(std::max(m_nHiLiteLine, 0));
}

void CScrollBase::FindNext()
{
    RunSearch(m_nHiLiteLine + (m_cFindDirection == 'B' ? -1 : 1));
}

void CScrollBase::RunSearch(int start)
{
    bool any = false;
    // At least one phrase must be looked for; a search made only of "not" phrases is refused.
    for (size_t i = 0; i < m_aFindPhrases.size(); ++i)
        if (!m_aFindPhrases[i].empty() && !m_aFindNot[i]) any = true;
    if (!any) {
        GetResponse("No words/phrases to search for");
        return;
    }
    // One restart at most: after it every line has been searched.
    for (bool restarted = false;; restarted = true) {
        const int found = SearchLines(start, m_cFindDirection);
        if (found >= 0) {
            m_nHiLiteLine = found;
            ShowHighlight();
            Invalidate();
            break;
        }
        if (restarted) {
            // Every line searched: say so rather than end in silence.
            GetResponse(Format("Not found:%s", FindPhrasesShown().c_str()), MB_OK);
            break;
        }
        if (GetResponse("Not found. Restart at beginning?", MB_YESNO) != IDYES) break;
        // The beginning of a backward search is the last line.
        start = m_cFindDirection == 'B' ? m_nMaxLines - 1 : 0;
    }
    // Runs after every search that went ahead, found or not.
    OnFindDone();
}

// Example: "SMITH, not PAID". Empty phrases are left out.
std::string CScrollBase::FindPhrasesShown() const
{
    std::string shown;
    for (size_t i = 0; i < m_aFindPhrases.size(); ++i) {
        if (m_aFindPhrases[i].empty()) continue;
        if (!shown.empty()) shown += ", ";
        shown += (m_aFindNot[i] ? "not " : "") + m_aFindPhrases[i];
    }
    return shown;
}

int CScrollBase::SearchLines(int start, char direction)
{
    host::WaitCursor wait;
    const int step = direction == 'B' ? -1 : 1;
    std::vector<std::string> folded;
    // The phrases are folded the same way as the text, so the two compare like for like.
    for (const std::string& phrase : m_aFindPhrases) folded.push_back(host::FoldLetters(phrase));
    // A start outside the list returns -1 at once, as a repeat forward from the last line does. A
    // line matches when it holds every phrase and none of the "not" phrases, with empty phrases
    // ignored.
    for (int i = start; i >= 0 && i < m_nMaxLines; i += step) {
        char mark = 'V';
        char status = 0;
        std::string text;
        GetLine(i, mark, status, text);
        // By the letters, as names are sorted: case and accents folded.
        text = host::FoldLetters(text);
        bool match = true;
        for (size_t k = 0; k < m_aFindPhrases.size() && match; ++k) {
            if (m_aFindPhrases[k].empty()) continue;
            const bool contains = text.find(folded[k]) != std::string::npos;
            match = m_aFindNot[k] ? !contains : contains;
        }
        if (match) return i;
    }
    return -1;
}

// ---- Print ---------------------------------------------------------------------------------

void CScrollBase::PrintLines(uint32_t layoutIndex)
{
    // An empty list prints nothing.
    if (m_nMaxLines < 1) return;
    host::WaitCursor wait;
    std::vector<stFmtString> lines;
    auto add = [&](int index) {
        stFmtString line;
        char mark = 'P';
        line.pFormat = GetLine(index, mark, line.cKind, line.strText);
        lines.push_back(std::move(line));
    };
    // The header goes first, then every line of the list, not just the ones in the window.
    if (m_bHeader) add(-1);
    for (int i = 0; i < m_nMaxLines; ++i) add(i);
    // Nothing is printed when the line file cannot be written.
    if (!WritePageLineFile(lines)) return;
    stPageLayout layout;
    // An index the database does not hold leaves the default layout, and a view outside a frame
    // prints with a default printer definition.
    if (m_pDB && layoutIndex < m_pDB->m_aPageLayouts.size()) layout = m_pDB->m_aPageLayouts[layoutIndex];
    stPrinterDef noPrinter;
    IViewFrame* frame = IViewFrame::Of(*this);
    PrintPageLineFile(frame ? frame->GetPrinterDef() : noPrinter, layout, 1);
}
