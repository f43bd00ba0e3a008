/*
 * Shows a table of text cells in its own top-level window, and prints it. CreateGridFrame opens
 * the frame over its opener and hides that window until the frame goes away; ClientView passes
 * painting, scrolling and mouse input back to the frame. On screen, PaintGrid lays out columns and
 * rows from the measured cell text (GetCellPixelSizes, LayOut), then draws lines, title, cells and
 * footnotes shifted by the scroll offsets. PrintGrid asks for print settings. PrintSections then
 * narrows the cell font until the columns fit or a floor is reached, and cuts the table into
 * page-sized blocks that PrintBlock draws, optionally repeating the first row and column as
 * labels.
 */
#include "views/GridFrame.h"

#include "widgets/CommandTable.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "dialogs/DialogPrintSetup.h"
#include "dialogs/PrinterChoice.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/View.h"
#include "reports/PageLinePrint.h"
#include "views/ViewFrame.h"
#include "widgets/ControlHelpers.h"

namespace {

// Pixels added four times over to each measured column width and row height on screen;
// kPrinterMargin plays the same part when printing.
constexpr int kScreenMargin = 2;
constexpr int kPrinterMargin = 6;
// The smallest cell font (tenths of a point) a printout narrows to so that its columns fit the page.
constexpr int32_t kSmallestPrintCellFont = 60;
// Pen widths for grid lines on screen and on paper; PrintBlock also insets cell fills and text by
// twice the printer pen.
constexpr int kScreenPen = 2;
constexpr int kPrinterPen = 6;
// Distance in pixels from the view's edge within which a drag scrolls the table, one line per
// mouse move.
constexpr int kAutoScrollBand = 40;

// Calls `fn` with each line of a cell text ("|" separates them; a trailing "|" ends the last
// line; an empty text is one empty line).
template <class Fn>
void ForEachCellLine(std::string_view text, Fn&& fn)
{
    // Examples: "a|b" gives "a" and "b"; "a|" gives only "a"; "a||b" gives "a", an empty line and
    // "b"; "" and "|" each give one empty line, because the final call runs when text remains
    // after the last separator or when no separator was seen.
    size_t start = 0;
    bool separated = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '|') continue;
        fn(text.substr(start, i - start));
        start = i + 1;
        separated = true;
    }
    if (start < text.size() || !separated) fn(text.substr(start));
}

// Text extents by text, for one font on one DC: a table repeats its texts, and measuring is dear.
struct TextHash {
    using is_transparent = void;
    // Together with std::equal_to<>, is_transparent lets the map be searched with a
    // std::string_view line, so a lookup builds no std::string; only a new entry copies the text.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using ExtentCache = std::unordered_map<std::string, ui::DCSize, TextHash, std::equal_to<>>;

}  // namespace

// The client area: paints the frame's table and hands the mouse and the scroll bars to it.
class CGridFrame::ClientView : public ui::View {
public:
    // The frame owns this view through m_pView, so the reference stays valid for as long as the
    // view exists.
    explicit ClientView(CGridFrame& frame) : frame_(frame) {}
    void OnDraw(ui::DC& dc) override { frame_.PaintGrid(dc); }
    void OnVScroll(int code, int pos) override { frame_.OnGridVScroll(code, pos); }
    void OnHScroll(int code, int pos) override { frame_.OnGridHScroll(code, pos); }
    void OnLButtonDown(int x, int y) override { frame_.OnGridLButtonDown(x, y); }
    void OnLButtonUp(int x, int y) override { frame_.OnGridLButtonUp(x, y); }
    void OnLButtonDblClk(int x, int y) override { frame_.OnGridLButtonDblClk(x, y); }
    void OnRButtonDown(int x, int y) override { frame_.OnGridRButtonDown(x, y); }
    void OnMouseMove(int x, int y) override { frame_.OnGridMouseMove(x, y); }

private:
    CGridFrame& frame_;
};

// The view object exists from construction, but its window is only made in CreateGridFrame.
CGridFrame::CGridFrame() : m_pView(std::make_unique<ClientView>(*this)) {}

// Brings back a hidden opener even if OnDestroy did not run; after OnDestroy the pointer is
// already null and this does nothing.
CGridFrame::~CGridFrame() { RestoreHiddenWindow(); }

void CGridFrame::RestoreHiddenWindow()
{
    if (!m_pHiddenWindow) return;
    // Restores the opener as it was when hidden: maximised if it was zoomed, otherwise just shown.
    // Clearing the pointer makes any second call do nothing.
    if (m_bHiddenZoomed)
        m_pHiddenWindow->ShowMaximized();
    else
        m_pHiddenWindow->ShowWindow(true);
    m_pHiddenWindow = nullptr;
}

ui::View& CGridFrame::GridView() { return *m_pView; }

bool CGridFrame::CreateGridFrame(const std::string& title, int menuId, ui::Window* opener)
{
    // The opener, or else the application's main window, gives the frame its starting rectangle,
    // its maximised state and its record-frame registration; with neither, an 800 by 600 rectangle
    // is used.
    ui::Window* main = opener;
    if (!main && ui::Application::Instance()) main = ui::Application::Instance()->GetMainWindow();
    ui::DCRect rect{0, 0, 800, 600};
    if (main && main->IsCreated()) rect = main->GetWindowRect();
    if (!CreateFrame(title, rect)) return false;
    SetAutoDelete(true);
    SetCursorShape(ui::CursorShape::Arrow);
    if (LoadMenu(menuId)) DrawMenuBar();
    // A missing status bar is reported to the user but does not stop the frame from opening.
    if (!CreateStatusBar({0})) GetResponse("Failed to create status bar\n", MB_OK);
    m_pView->CreateView(this, 59648);
    SwitchView(m_pView.get());
    // The zoom state is read before the opener is hidden; it is used both to restore the opener
    // later and to maximise this frame to match.
    const bool maximised = main && main->IsZoomed();
    if (main && main->IsWindowVisible()) {
        main->ShowWindow(false);
        m_pHiddenWindow = main;
        m_bHiddenZoomed = maximised;
    }
    // Only an opener that is an IViewFrame is told about this window; OnDestroy removes it again.
    m_pRecordFrame = dynamic_cast<IViewFrame*>(main);
    if (m_pRecordFrame) m_pRecordFrame->AddRecordWindow(this);
    if (maximised) {
        ShowMaximized();
    } else {
        CenterWindow();
        ShowWindow(true);
    }
    return true;
}

void CGridFrame::OnDestroy()
{
    // Unregistered before the opener is shown again; the base class then finishes the destruction.
    if (m_pRecordFrame) m_pRecordFrame->RemoveRecordWindow(this);
    m_pRecordFrame = nullptr;
    RestoreHiddenWindow();
    ui::FrameWindow::OnDestroy();
}

// ---- Layout -----------------------------------------------------------------------------------

ui::DCSize CGridFrame::MeasureGridText(ui::DC& dc, const std::string& text, int size)
{
    // Measures with a fresh Times New Roman font of the given size and puts the DC's previous font
    // back, so the caller's selected font is unchanged.
    ui::Font font;
    InitPrintFont(font, dc, size, "Times New Roman", 0, 0, 0, 0, 0);
    const ui::Font old = dc.SelectFont(font);
    const ui::DCSize extent = dc.GetTextExtent(text);
    dc.SelectFont(old);
    return extent;
}

void CGridFrame::GetCellPixelSizes(ui::DC& dc, int margin, std::vector<unsigned>& widths,
                                   std::vector<unsigned>& heights)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("GetCellPixelSizes\n");
    const int rows = m_Cells.GetRows();
    const int columns = m_Cells.GetColumns();
    // The widest line of each column and the tallest cell of each row, in one pass over the cells;
    // the cell font is selected once and each distinct line measured once.
    std::vector<unsigned> widest(static_cast<size_t>(columns), 0), tallest(static_cast<size_t>(rows), 0);
    ui::Font font;
    InitPrintFont(font, dc, m_nCellFontSize, "Times New Roman", 0, 0, 0, 0, 0);
    const ui::Font old = dc.SelectFont(font);
    // The cache lives for this call only, so extents measured with another font or DC are never
    // reused.
    ExtentCache extents;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            unsigned width = 0, height = 0;
            ForEachCellLine(m_Cells.GetText(r, c), [&](std::string_view line) {
                auto known = extents.find(line);
                if (known == extents.end()) known = extents.emplace(std::string(line), dc.GetTextExtent(line)).first;
                const ui::DCSize extent = known->second;
                if (DiagnosticLevel > 0)
                    WriteDiagnosticString(Format("Row %u, Col %u, %s, width %u\n", r, c, std::string(line).c_str(),
                                                 static_cast<unsigned>(extent.cx)));
                width = std::max(width, static_cast<unsigned>(extent.cx));
                height += static_cast<unsigned>(extent.cy);
            });
            widest[static_cast<size_t>(c)] = std::max(widest[static_cast<size_t>(c)], width);
            tallest[static_cast<size_t>(r)] = std::max(tallest[static_cast<size_t>(r)], height);
        }
    }
    dc.SelectFont(old);
    // Logical pixels per inch turn the maximum widths and heights, which are multiplied as inches,
    // into device pixels.
    const int xpi = dc.GetDeviceCaps(ui::LOGPIXELSX);
    const int ypi = dc.GetDeviceCaps(ui::LOGPIXELSY);
    widths.assign(columns, 0);
    for (int c = 0; c < columns; ++c) {
        // Example: a widest line of 80 px with the screen margin 2 gives 88; a maximum of 1.5 for
        // that column at 96 pixels per inch caps it at 144, so 88 stays. Columns past the end of
        // m_aColumnMaxWidths are not capped.
        unsigned width = widest[static_cast<size_t>(c)] + 4 * margin;
        if (c < static_cast<int>(m_aColumnMaxWidths.size()))
            width = std::min(width, static_cast<unsigned>(static_cast<int>(xpi * m_aColumnMaxWidths[c])));
        widths[c] = width;
        if (DiagnosticLevel > 0) WriteDiagnosticString(Format("Set col %u width to %u\n", c, width));
    }
    heights.assign(rows, 0);
    for (int r = 0; r < rows; ++r) {
        // Rows are sized the same way, capped by m_aRowMaxHeights only where an entry exists.
        unsigned height = tallest[static_cast<size_t>(r)] + 4 * margin;
        if (r < static_cast<int>(m_aRowMaxHeights.size()))
            height = std::min(height, static_cast<unsigned>(static_cast<int>(ypi * m_aRowMaxHeights[r])));
        heights[r] = height;
    }
}

void CGridFrame::LayOut(ui::DC& dc)
{
    // Screen sizes go into the frame's own arrays, which painting and hit testing read.
    GetCellPixelSizes(dc, kScreenMargin, m_aColumnWidths, m_aRowHeights);
    const ui::DCRect client = m_pView->GetClientRect();
    // The table starts a twentieth of the client width from the left and a tenth of the client
    // height from the top, which leaves the band above it for the title.
    const unsigned left = static_cast<unsigned>(client.Width() / 20);
    const unsigned top = static_cast<unsigned>(client.Height() / 10);
    // Edges hold one more entry than there are columns: edge c is the left side of column c and
    // the last edge is the table's right side; e.g. left 40 and widths 100, 60 give 40, 140, 200.
    m_aColumnEdges.assign(1, left);
    for (unsigned width : m_aColumnWidths) m_aColumnEdges.push_back(m_aColumnEdges.back() + width);
    m_aRowEdges.assign(1, top);
    for (unsigned height : m_aRowHeights) m_aRowEdges.push_back(m_aRowEdges.back() + height);
    // The totals only ever grow, so a table that shrinks keeps its earlier, larger scroll range.
    m_nTotalWidth = std::max(m_nTotalWidth, static_cast<int32_t>(m_aColumnEdges.back()));
    m_nTotalHeight = std::max(m_nTotalHeight, static_cast<int32_t>(m_aRowEdges.back()));
    // Bars show once the table outgrows the window and stay.
    if (m_nTotalWidth > client.Width()) {
        m_pView->ShowScrollBar(ui::SB_HORZ, true);
        m_pView->SetScrollRange(ui::SB_HORZ, 0, m_nTotalWidth);
    }
    if (m_nTotalHeight > client.Height()) {
        m_pView->ShowScrollBar(ui::SB_VERT, true);
        m_pView->SetScrollRange(ui::SB_VERT, 0, m_nTotalHeight);
    }
}

void CGridFrame::DrawGrid()
{
    // The edges are computed now so they are current; Invalidate then has PaintGrid draw the
    // table.
    ui::DC dc;  // the screen's metrics
    LayOut(dc);
    m_pView->Invalidate();
}

// ---- Drawing ----------------------------------------------------------------------------------

void CGridFrame::DrawGridLine(ui::DC& dc, int x1, int y1, int x2, int y2, int penWidth, int scrolled)
{
    // Screen drawing passes 1 to shift by the scroll offsets; printing passes 0 and draws in page
    // coordinates.
    if (scrolled == 1) {
        x1 -= m_nHScroll;
        x2 -= m_nHScroll;
        y1 -= m_nVScroll;
        y2 -= m_nVScroll;
    }
    // The previous pen is put back so the DC's state is unchanged.
    const ui::Pen old = dc.SelectPen(ui::Pen{ui::PS_SOLID, penWidth, ui::kBlack});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

void CGridFrame::DrawGridText(ui::DC& dc, int x, int y, const std::string& text, int size, int scrolled,
                              int bold, int italic, int underline, int strikeOut)
{
    if (scrolled == 1) {
        x -= m_nHScroll;
        y -= m_nVScroll;
    }
    ui::Font font;
    InitPrintFont(font, dc, size, "Times New Roman", 0, static_cast<uint8_t>(bold), static_cast<uint8_t>(italic),
                  static_cast<uint8_t>(underline), static_cast<uint8_t>(strikeOut));
    const ui::Font old = dc.SelectFont(font);
    // Black text on a transparent background lets the cell fill drawn beforehand show through.
    dc.SetTextColor(0x000000);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.TextOut(x, y, text);
    dc.SelectFont(old);
}

void CGridFrame::PaintGrid(ui::DC& dc)
{
    // Layout is redone on every paint, after BeforeGridUse, so sizes follow the current cell texts
    // and fonts.
    BeforeGridUse();
    LayOut(dc);
    const int rows = m_Cells.GetRows();
    const int columns = m_Cells.GetColumns();
    const int firstX = static_cast<int>(m_aColumnEdges.front());
    const int lastX = static_cast<int>(m_aColumnEdges.back());
    const int firstY = static_cast<int>(m_aRowEdges.front());
    const int lastY = static_cast<int>(m_aRowEdges.back());
    // Vertical lines run from the top edge to the bottom edge, horizontal ones across the full
    // width, and both are shifted by the scroll offsets.
    for (unsigned edge : m_aColumnEdges)
        DrawGridLine(dc, static_cast<int>(edge), firstY, static_cast<int>(edge), lastY, kScreenPen, 1);
    for (unsigned edge : m_aRowEdges)
        DrawGridLine(dc, firstX, static_cast<int>(edge), lastX, static_cast<int>(edge), kScreenPen, 1);

    ui::Font titleFont;
    InitPrintFont(titleFont, dc, m_nTitleFontSize, "Times New Roman", 0, 1, 0, 0, 0);
    ui::Font old = dc.SelectFont(titleFont);
    const ui::DCSize title = dc.GetTextExtent(m_strTitle);
    dc.SelectFont(old);
    // The title is centred over the table but never starts left of its first edge. It sits centred
    // in the band above the first row and scrolls with the table.
    const int titleX = std::max(firstX, (lastX + firstX - title.cx) / 2);
    DrawGridText(dc, titleX, (firstY - title.cy) / 2, m_strTitle, m_nTitleFontSize, 1, 1);

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int x = static_cast<int>(m_aColumnEdges[c]);
            const int y = static_cast<int>(m_aRowEdges[r]);
            // The fill is inset 2 pixels on every side so the grid lines stay visible; e.g. a 100
            // by 30 cell at (40, 60) with no scrolling fills 42,62 to 138,88. Clipping to the fill
            // keeps long text inside its cell.
            const ui::DCRect fill{x - m_nHScroll + 2, y - m_nVScroll + 2,
                                  x - m_nHScroll + 2 + static_cast<int>(m_aColumnWidths[c]) - 4,
                                  y - m_nVScroll + 2 + static_cast<int>(m_aRowHeights[r]) - 4};
            dc.SetClipRect(fill);
            dc.FillSolidRect(fill, m_Cells.GetColour(r, c));
            // Text starts 4 pixels inside the cell; lineY stays in unscrolled coordinates because
            // DrawGridText applies the shift.
            int lineY = y + 4;
            ForEachCellLine(m_Cells.GetText(r, c), [&](std::string_view view) {
                const std::string line(view);
                DrawGridText(dc, x + 4, lineY, line, m_nCellFontSize, 1, 0);
                const int height = MeasureGridText(dc, line, m_nCellFontSize).cy;
                // The last measured line height is kept for CellFromPoint, which divides by it to
                // find the line under the mouse.
                m_nLineHeight = height;
                lineY += height;
            });
        }
    }
    dc.ClearClip();

    // Footnote spacing is the height of the first footnote in the non-bold title size, while the
    // notes are drawn in the cell size, starting 4 pixels below the table.
    if (!m_aFootnotes.empty()) {
        InitPrintFont(titleFont, dc, m_nTitleFontSize, "Times New Roman", 0, 0, 0, 0, 0);
        old = dc.SelectFont(titleFont);
        const int spacing = dc.GetTextExtent(m_aFootnotes.front()).cy;
        dc.SelectFont(old);
        int y = lastY + 4;
        for (const std::string& note : m_aFootnotes) {
            DrawGridText(dc, firstX, y, note, m_nCellFontSize, 1, 0);
            y += spacing;
        }
    }
}

// ---- Scrolling and the mouse ------------------------------------------------------------------

void CGridFrame::Scroll(int code, int pos, int maximum, int32_t& position)
{
    // Line steps move 10 pixels and page steps 100, and thumb codes take the bar's position; any
    // other code returns without changing or clamping the position.
    switch (code) {
    case ui::SB_LINEUP: position -= 10; break;
    case ui::SB_LINEDOWN: position += 10; break;
    case ui::SB_PAGEUP: position -= 100; break;
    case ui::SB_PAGEDOWN: position += 100; break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK: position = pos; break;
    case ui::SB_TOP: position = 0; break;
    case ui::SB_BOTTOM: position = maximum; break;
    default: return;
    }
    // Clamped from 0 to the total size, and a negative total counts as 0; e.g. position 5 and
    // SB_LINEUP give -5, which becomes 0.
    position = std::clamp(position, 0, std::max(0, maximum));
}

void CGridFrame::OnGridVScroll(int code, int pos)
{
    // UpdateWindow repaints at once, so the table follows the thumb while it is dragged.
    Scroll(code, pos, m_nTotalHeight, m_nVScroll);
    m_pView->SetScrollPos(ui::SB_VERT, m_nVScroll);
    m_pView->Invalidate();
    m_pView->UpdateWindow();
}

void CGridFrame::OnGridHScroll(int code, int pos)
{
    Scroll(code, pos, m_nTotalWidth, m_nHScroll);
    m_pView->SetScrollPos(ui::SB_HORZ, m_nHScroll);
    m_pView->Invalidate();
    m_pView->UpdateWindow();
}

// Clicks reach the frame but do nothing here.
void CGridFrame::OnGridLButtonDown(int, int) {}
void CGridFrame::OnGridLButtonUp(int, int) {}
void CGridFrame::OnGridLButtonDblClk(int, int) {}
void CGridFrame::OnGridRButtonDown(int, int) {}

void CGridFrame::OnGridMouseMove(int x, int y)
{
    // Only in drag mode: the cursor takes the move shape, and within kAutoScrollBand pixels of an
    // edge the table scrolls one line. Horizontal edges are tested first, so near a corner only
    // the horizontal scroll happens.
    if (m_bDragMode != 1) return;
    m_pView->SetCursorShape(ui::CursorShape::SizeAll);
    const ui::DCRect client = m_pView->GetClientRect();
    if (x > client.right - kAutoScrollBand)
        OnGridHScroll(ui::SB_LINERIGHT, 0);
    else if (x < client.left + kAutoScrollBand)
        OnGridHScroll(ui::SB_LINELEFT, 0);
    else if (y < client.top + kAutoScrollBand)
        OnGridVScroll(ui::SB_LINEUP, 0);
    else if (y > client.bottom - kAutoScrollBand)
        OnGridVScroll(ui::SB_LINEDOWN, 0);
}

void CGridFrame::CellFromPoint(unsigned, int x, int y)
{
    // Mouse coordinates become table coordinates by adding the scroll offsets.
    x += m_nHScroll;
    y += m_nVScroll;
    // The hit column is the index of the first edge right of the point, so 1 is the first column
    // and 0 is left of the table; -1 means past the last edge. Rows work the same way; e.g. edges
    // 40, 140, 200 and x 150 give 2, the second column.
    m_nHitColumn = -1;
    for (size_t c = 0; c < m_aColumnEdges.size(); ++c)
        if (x < static_cast<int>(m_aColumnEdges[c])) {
            m_nHitColumn = static_cast<int32_t>(c);
            break;
        }
    m_nHitRow = -1;
    for (size_t r = 0; r < m_aRowEdges.size(); ++r)
        if (y < static_cast<int>(m_aRowEdges[r])) {
            m_nHitRow = static_cast<int32_t>(r);
            break;
        }
    m_nHitLine = 0;
    if (m_nHitRow >= 1 && m_nLineHeight >= 1)
        m_nHitLine = (y - static_cast<int>(m_aRowEdges[m_nHitRow - 1])) / m_nLineHeight;
}

// True only when the access check for the current menu's id and this road returns 1.
bool CGridFrame::RoadRuns(int road) { return CheckCommandAccess(GetMenu().GetId(), road) == 1; }

void CGridFrame::CallHelp(uint32_t topic)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CGridFrame::CallHelp\n");
    ShowHelpTopic(topic);
}

// ---- Printing ---------------------------------------------------------------------------------

void CGridFrame::PrintGrid()
{
    // Print settings come from the hidden opener or, failing that, the main window, whichever is
    // an IViewFrame. Otherwise a local default is used, and any change made in the dialog is
    // dropped on return.
    stPrinterDef noSettings;
    IViewFrame* owner = dynamic_cast<IViewFrame*>(m_pHiddenWindow);
    if (!owner && ui::Application::Instance())
        owner = dynamic_cast<IViewFrame*>(ui::Application::Instance()->GetMainWindow());
    stPrinterDef& settings = owner ? owner->GetPrinterDef() : noSettings;
    // One copy is offered; the settings keep their own copy count.
    const int32_t savedCopies = settings.nCopies;
    // Whatever the dialog returns, the owner's count is put back before printing starts; a count
    // of 0 ends the print just like a cancel.
    settings.nCopies = 1;
    CDialogPrintSetup setup(this);
    setup.m_pPrinterDef = &settings;
    setup.m_nMode = 0;
    const bool chosen = setup.DoModal() == IDOK;
    const int32_t copies = settings.nCopies;
    settings.nCopies = savedCopies;
    if (!chosen || copies == 0) return;
    ui::PrinterDC printer;
    // Nothing is printed if the named device cannot be opened or the document cannot be started;
    // EndDoc is called only after all sections are sent.
    if (!OpenPrinter(printer, settings.sDevice)) return;
    if (m_bLandscape == 1) printer.SetLandscape(true);
    printer.SetCopies(copies);
    if (!StartDocument(printer, "Grid print job")) return;
    PrintSections(printer, m_bLandscape);
    printer.EndDoc();
}

void CGridFrame::PrintSections(ui::DC& dc, int)
{
    // Page margins use the screen layout's proportions: a twentieth of the width on each side and
    // a tenth of the height at top and bottom.
    const int width = dc.GetDeviceCaps(ui::HORZRES);
    const int height = dc.GetDeviceCaps(ui::VERTRES);
    const int marginX = width / 20;
    const int marginY = height / 10;
    const int usableWidth = width - 2 * marginX;
    const int usableHeight = height - 2 * marginY;
    if (DiagnosticLevel > 0)
        WriteDiagnosticString(Format("CGridFrame::PrintSections page height %i/%i, width %i/%i\n", height,
                                     usableHeight, width, usableWidth));
    std::vector<unsigned> widths, heights;
    // Measured on the printer DC with the printer margin, so the widths are in printer pixels.
    GetCellPixelSizes(dc, kPrinterMargin, widths, heights);
    // Columns that do not fit across the page are printed in a narrower font first, down to the
    // smallest size, before a column is sent to another page. The grid's own size is put back.
    struct FontSizeRestore {
        int32_t& size;
        int32_t saved;
        ~FontSizeRestore() { size = saved; }
    } restore{m_nCellFontSize, m_nCellFontSize};
    auto total = [&widths] {
        long sum = 0;
        for (unsigned w : widths) sum += static_cast<long>(w);
        return sum;
    };
    // Each pass scales the font by the ratio of usable to total width, cuts it by at least 5
    // tenths of a point, never goes below the floor, and then remeasures. E.g. font 100, total
    // 3000, usable 2000 give 66; if still too wide, the next pass gives at most 61, then 60, where
    // the loop stops even if the columns still overflow.
    for (long wide = total(); wide > usableWidth && m_nCellFontSize > kSmallestPrintCellFont; wide = total()) {
        const auto scaled = static_cast<int32_t>(static_cast<long>(m_nCellFontSize) * usableWidth / wide);
        m_nCellFontSize = std::max(kSmallestPrintCellFont, std::min(scaled, m_nCellFontSize - 5));
        GetCellPixelSizes(dc, kPrinterMargin, widths, heights);
    }
    const int rows = static_cast<int>(heights.size());
    const int columns = static_cast<int>(widths.size());
    // An empty table prints no pages; this also keeps the lambda's read of sizes[0] within range.
    if (rows == 0 || columns == 0) return;

    // Block starts: a new block where the running size passes the page.
    auto starts = [&](const std::vector<unsigned>& sizes, int usable, int32_t repeat, const char* first,
                      const char* next, const char* adding) {
        // Example: widths 100, 300, 300, 300 on a 700-wide page. The running sum reaches 700 (not
        // past it), then 1000, so column 3 starts a new block; the blocks are columns 0-2 and
        // column 3.
        std::vector<int> begin{0};
        int running = static_cast<int>(sizes[0]);
        if (DiagnosticLevel > 0) WriteDiagnosticString(Format(first, running));
        for (size_t i = 1; i < sizes.size(); ++i) {
            running += static_cast<int>(sizes[i]);
            if (DiagnosticLevel > 0) WriteDiagnosticString(Format(next, static_cast<int>(i), running));
            if (running > usable) {
                begin.push_back(static_cast<int>(i));
                // A new block's running size counts the repeated first entry when labels repeat,
                // since that label is printed on every later block; in the example the sum
                // restarts at 300 + 100.
                running = static_cast<int>(sizes[i]) + (repeat == 1 ? static_cast<int>(sizes[0]) : 0);
                if (DiagnosticLevel > 0) WriteDiagnosticString(Format(adding, static_cast<int>(i)));
            }
        }
        return begin;
    };
    const std::vector<int> columnStarts = starts(widths, usableWidth, m_bRepeatLabelColumn, " Column 0, width %i\n",
                                                 " Column %i, width %i\n", "  *Adding start column %i\n");
    const std::vector<int> rowStarts = starts(heights, usableHeight, m_bRepeatLabelRow, " Row 0, height %i\n",
                                              " Row %i, height %i\n", "  *Adding start row %i\n");
    if (DiagnosticLevel > 0) WriteDiagnosticString("Loop on blocks\n");

    // A DC that is not a printer gets no page breaks, so every block is drawn onto the same
    // surface at the same margins.
    auto* printer = dynamic_cast<ui::PrinterDC*>(&dc);
    for (size_t rb = 0; rb < rowStarts.size(); ++rb) {
        const int rowStart = rowStarts[rb];
        // Each block ends just before the next block's start; the last one ends at the table's
        // final row or column.
        const int rowEnd = rb + 1 < rowStarts.size() ? rowStarts[rb + 1] - 1 : rows - 1;
        for (size_t cb = 0; cb < columnStarts.size(); ++cb) {
            const int columnStart = columnStarts[cb];
            const int columnEnd = cb + 1 < columnStarts.size() ? columnStarts[cb + 1] - 1 : columns - 1;
            // Only blocks after the first get the repeated label row or column, which shifts every
            // copied cell down or right by one.
            const int labelRow = m_bRepeatLabelRow == 1 && rb > 0 ? 1 : 0;
            const int labelColumn = m_bRepeatLabelColumn == 1 && cb > 0 ? 1 : 0;
            Block block;
            const int blockRows = rowEnd - rowStart + 1 + labelRow;
            const int blockColumns = columnEnd - columnStart + 1 + labelColumn;
            block.cells.SetSize(blockRows, blockColumns);
            if (DiagnosticLevel > 0) {
                WriteDiagnosticString(Format("Row block %i, start %i, end %i\n", static_cast<int>(rb), rowStart, rowEnd));
                WriteDiagnosticString(Format(" Column block %i, start %i, end %i\n", static_cast<int>(cb), columnStart,
                                             columnEnd));
            }
            if (DiagnosticLevel > 0) {
                const char* resize = labelRow && labelColumn ? "Add row and column labels, resize grid to %i, %i\n"
                                     : labelRow             ? "Add row label, resize grid to %i, %i\n"
                                     : labelColumn          ? "Add column lable, resize grid to %i, %i\n"
                                                            : "Resize grid to %i, %i\n";
                WriteDiagnosticString(Format(resize, blockRows, blockColumns));
            }
            auto copy = [&](int fromRow, int fromColumn, int toRow, int toColumn, const char* trace) {
                if (DiagnosticLevel > 0)
                    WriteDiagnosticString(Format(trace, fromRow, fromColumn, m_Cells.GetText(fromRow, fromColumn).c_str(),
                                                 toRow, toColumn));
                block.cells.SetAt(toRow, toColumn, m_Cells.GetText(fromRow, fromColumn),
                                  m_Cells.GetColour(fromRow, fromColumn));
            };
            constexpr const char* kRowLabel = " Insert row label from %i, %i (%s) at %i, %i\n";
            constexpr const char* kColumnLabel = " Insert column label from %i, %i (%s) at %i, %i\n";
            constexpr const char* kCell = " Insert from %i, %i (%s) at %i, %i\n";
            // Block sizes list the label first, then the block's own columns or rows, so they line
            // up with the copied cells.
            if (labelColumn) block.widths.push_back(widths[0]);
            for (int c = columnStart; c <= columnEnd; ++c) block.widths.push_back(widths[c]);
            if (labelRow) block.heights.push_back(heights[0]);
            for (int r = rowStart; r <= rowEnd; ++r) block.heights.push_back(heights[r]);
            // The corner cell is copied only when both labels repeat. The label row takes row 0 of
            // each block column, and the label column takes column 0 of each block row.
            if (labelRow && labelColumn) copy(0, 0, 0, 0, kRowLabel);
            if (labelRow)
                for (int c = columnStart; c <= columnEnd; ++c) copy(0, c, 0, c - columnStart + labelColumn, kRowLabel);
            if (labelColumn)
                for (int r = rowStart; r <= rowEnd; ++r) copy(r, 0, r - rowStart + labelRow, 0, kColumnLabel);
            for (int r = rowStart; r <= rowEnd; ++r)
                for (int c = columnStart; c <= columnEnd; ++c)
                    copy(r, c, r - rowStart + labelRow, c - columnStart + labelColumn, kCell);
            if (DiagnosticLevel > 0)
                WriteDiagnosticString(Format("Grid block: Row block %i, start %i, end %i, Column block %i, start %i, "
                                             "end %i\n",
                                             static_cast<int>(rb), rowStart, rowEnd, static_cast<int>(cb), columnStart,
                                             columnEnd));
            if (DiagnosticLevel > 0)
                for (int r = 0; r < block.cells.GetRows(); ++r) {
                    std::string line;
                    for (int c = 0; c < block.cells.GetColumns(); ++c)
                        line += Format(" %16s |", block.cells.GetText(r, c).c_str());
                    WriteDiagnosticString(line + "\n");
                }
            // Each block fills one page.
            if (printer) printer->StartPage();
            PrintBlock(dc, block, marginX, marginY, kPrinterPen);
            if (printer) printer->EndPage();
        }
    }
}

void CGridFrame::PrintBlock(ui::DC& dc, const Block& block, int left, int top, int penWidth)
{
    // Edges are built out from the margins as on screen, but in unscrolled page coordinates, since
    // DrawGridLine and DrawGridText are passed 0.
    std::vector<int> columnEdges{left}, rowEdges{top};
    for (unsigned width : block.widths) columnEdges.push_back(columnEdges.back() + static_cast<int>(width));
    for (unsigned height : block.heights) rowEdges.push_back(rowEdges.back() + static_cast<int>(height));
    for (int x : columnEdges) DrawGridLine(dc, x, rowEdges.front(), x, rowEdges.back(), penWidth, 0);
    for (int y : rowEdges) DrawGridLine(dc, columnEdges.front(), y, columnEdges.back(), y, penWidth, 0);

    ui::Font titleFont;
    InitPrintFont(titleFont, dc, m_nTitleFontSize, "Times New Roman", 0, 1, 0, 0, 0);
    const ui::Font old = dc.SelectFont(titleFont);
    const ui::DCSize title = dc.GetTextExtent(m_strTitle);
    dc.SelectFont(old);
    // The title is placed as in PaintGrid, but over this block's width.
    const int titleX = std::max(columnEdges.front(), (columnEdges.back() + columnEdges.front() - title.cx) / 2);
    DrawGridText(dc, titleX, (rowEdges.front() - title.cy) / 2, m_strTitle, m_nTitleFontSize, 0, 1);

    for (int r = 0; r < block.cells.GetRows(); ++r) {
        for (int c = 0; c < block.cells.GetColumns(); ++c) {
            const int x = columnEdges[c];
            const int y = rowEdges[r];
            // The fill stops twice the pen width short of the next edges, and text starts that far
            // inside, so the thick lines stay visible; e.g. pen 6 leaves 12 device pixels.
            const ui::DCRect fill{x, y, columnEdges[c + 1] - 2 * penWidth, rowEdges[r + 1] - 2 * penWidth};
            dc.SetClipRect(fill);
            dc.FillSolidRect(fill, block.cells.GetColour(r, c));
            int lineY = y + 2 * penWidth;
            ForEachCellLine(block.cells.GetText(r, c), [&](std::string_view view) {
                const std::string line(view);
                DrawGridText(dc, x + 2 * penWidth, lineY, line, m_nCellFontSize, 0, 0);
                lineY += MeasureGridText(dc, line, m_nCellFontSize).cy;
            });
        }
    }
    dc.ClearClip();
}
