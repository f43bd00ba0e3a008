#include "reports/PageLinePrint.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "dialogs/DialogContinuePrint.h"
#include "dialogs/DialogPrintSetup.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"
#include "platform/ui/PrinterDC.h"
#include "dialogs/PrinterChoice.h"
#include "reports/PrintSpoolFile.h"

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kDocumentName = "Transaction log print job";
constexpr int kCenterShift = 25;  // pixels a centred line is moved right beyond the left margin

const stFormatRecord& FormatOrDefault(const stFormatRecord* format)
{
    return format ? *format : DefaultPrintFormat();
}

// The text a line shows: its style codes (a '~' and the character after it) taken out.
std::string VisibleText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~')
            ++i;
        else
            out += text[i];
    }
    return out;
}

// Restores the DC's font when it goes out of scope.
class FontScope {
public:
    FontScope(ui::DC& dc, const ui::Font& font) : dc_(dc), old_(dc.SelectFont(font)) {}
    ~FontScope() { dc_.SelectFont(old_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    ui::DC& dc_;
    ui::Font old_;
};

}  // namespace

stFormatRecord PageNumberFormat(const stPageLayout& layout)
{
    stFormatRecord f;
    f.nCode = layout.nFormatCode;
    std::copy(std::begin(layout.szFormatFace), std::end(layout.szFormatFace), f.szFace);
    f.nSize = layout.nFormatSize;
    f.fSpacing = layout.fFormatSpacing;
    f.cCharSet = layout.cFormatFlags[0];
    f.cBold = layout.cFormatFlags[1];
    f.cItalic = layout.cFormatFlags[2];
    f.cUnderline = layout.cFormatFlags[3];
    f.cStrikeOut = layout.cFormatFlags[4];
    f.cCentred = layout.cFormatCentred;
    return f;
}

namespace {

// While a copy prints: how far each tab stop (by its index) is moved right so that the widest
// text of the column before it ends a blank short of it, the same for every format so that
// headings stay over their columns. Empty outside PrintCopy.
std::vector<int>& ColumnShifts()
{
    static std::vector<int> shifts;
    return shifts;
}

}  // namespace

std::vector<int> BuildTabStops(const std::vector<double>& tabStops, ui::DC& dc,
                               int /*landscape*/)
{
    const int xpi = dc.GetDeviceCaps(ui::LOGPIXELSX);
    const std::vector<int>& shifts = ColumnShifts();
    std::vector<int> positions;
    positions.reserve(tabStops.size());
    for (double stop : tabStops)
        positions.push_back(static_cast<int>(xpi * stop) +
                            (positions.size() < shifts.size() ? shifts[positions.size()] : 0));
    return positions;
}

int CenterTextOffset(ui::DC& dc, const std::string& text, int margin)
{
    const int offset =
        (dc.GetDeviceCaps(ui::HORZRES) - 2 * margin - dc.GetTextExtent(text).cx) / 2;
    return std::max(offset, 0);
}

int GetCenterIndent(ui::DC& dc, const stPageLineRecord& line)
{
    if (FormatOrDefault(line.pFormat).cCentred != 1)
        return 0;
    return CenterTextOffset(dc, line.strText, 0) + kCenterShift;
}

int GetLineHeight(ui::DC& dc, const stFormatRecord* format, const std::string& text,
                  int landscape)
{
    const stFormatRecord& f = FormatOrDefault(format);
    FontScope font(dc, FormatFont(dc, f));
    const std::vector<int> stops = BuildTabStops(f.aTabStops, dc, landscape);
    const ui::DCSize size = dc.GetTabbedTextExtent(text.empty() ? "  " : text, stops);
    return static_cast<int>(f.fSpacing * static_cast<float>(size.cy));
}

void ProcessTextSegment(ui::DC& dc, int& x, int y, std::string& run,
                        const stFormatRecord& format, int tabOrigin, int landscape, bool bold,
                        bool italic, bool underline, bool strikeout)
{
    if (run.empty())
        return;
    ui::Font font;
    InitPrintFont(font, dc, format.nSize, format.GetFace(), format.cCharSet, bold, italic,
                  underline, strikeout);
    FontScope scope(dc, font);
    const std::vector<int> stops = BuildTabStops(format.aTabStops, dc, landscape);
    x += dc.TabbedTextOut(x, y, run, stops, tabOrigin).cx;
    run.clear();
}

namespace {

// The centring indent of a line with style codes: measured on what shows, in the line's font.
int SpecialIndent(ui::DC& dc, const stFormatRecord& format, const std::string& text)
{
    if (format.cCentred != 1)
        return 0;
    FontScope scope(dc, FormatFont(dc, format));
    return CenterTextOffset(dc, VisibleText(text), 0) + kCenterShift;
}

// The text with every column that has a tab stop to its right cut short to end a blank before
// that stop, so that the tab after it reaches that stop: a column wider than its place on paper
// neither pushes the columns after it one stop on nor runs into the next. `start` is where the
// first column begins, from the tab origin; columns past the last stop are kept whole.
std::string FitColumns(ui::DC& dc, const std::string& text, const std::vector<int>& stops,
                       int start)
{
    if (stops.empty() || text.find('\t') == std::string::npos)
        return text;
    const int gap = dc.GetTextExtent(" ").cx;
    std::string out;
    int at = start;
    size_t pos = 0;
    for (;;) {
        const size_t tab = text.find('\t', pos);
        const auto next = std::find_if(stops.begin(), stops.end(), [&](int s) { return s > at; });
        if (tab == std::string::npos || next == stops.end()) {
            out += text.substr(pos);
            return out;
        }
        std::string column = text.substr(pos, tab - pos);
        if (at + dc.GetTextExtent(column).cx + gap > *next) {
            while (!column.empty() && (at + dc.GetTextExtent(column).cx + gap > *next || column.back() == ' '))
                column.pop_back();
        }
        out += column;
        out += '\t';
        at = *next;
        pos = tab + 1;
    }
}

}  // namespace

ui::DCSize PrintSpecial(ui::DC& dc, const stPageLineRecord& line, int x, int landscape, int y)
{
    const stFormatRecord& format = FormatOrDefault(line.pFormat);
    const int tabOrigin = x;
    const int start = x + SpecialIndent(dc, format, line.strText);
    int at = start;
    bool bold = false, italic = false, underline = false, strikeout = false;
    std::string run;
    const std::string& text = line.strText;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            run += text[i];
            continue;
        }
        ProcessTextSegment(dc, at, y, run, format, tabOrigin, landscape, bold, italic,
                           underline, strikeout);
        if (++i >= text.size())
            break;
        switch (text[i]) {
        case 'B': bold = true; break;
        case 'b': bold = false; break;
        case 'U': underline = true; break;
        case 'u': underline = false; break;
        case 'I': italic = true; break;
        case 'i': italic = false; break;
        case 'S': strikeout = true; break;
        case 's': strikeout = false; break;
        default: break;
        }
    }
    ProcessTextSegment(dc, at, y, run, format, tabOrigin, landscape, bold, italic, underline,
                       strikeout);
    FontScope scope(dc, FormatFont(dc, format));
    return {at - start, dc.GetTextMetrics().height};
}

ui::DCSize PrintLine(ui::DC& dc, const stPageLineRecord& line, int x, int landscape, int y,
                     int* indent)
{
    if (DiagnosticLevel > 2)
        WriteDiagnosticFormat("PrintLine:%s\n", line.strText.c_str());
    if (line.strText.find('~') != std::string::npos) {
        if (indent)
            *indent = SpecialIndent(dc, FormatOrDefault(line.pFormat), line.strText);
        return PrintSpecial(dc, line, x, landscape, y);
    }
    const stFormatRecord& format = FormatOrDefault(line.pFormat);
    FontScope scope(dc, FormatFont(dc, format));
    const std::vector<int> stops = BuildTabStops(format.aTabStops, dc, landscape);
    const int shift = GetCenterIndent(dc, line);
    const ui::DCSize size =
        dc.TabbedTextOut(x + shift, y, FitColumns(dc, line.strText, stops, shift), stops, x);
    if (indent)
        *indent = shift;
    return size;
}

int PrintPage(ui::PrinterDC& dc, const std::vector<stPageLineRecord>& lines,
              const std::vector<stPageLineRecord>& header, const stPrinterDef& printer,
              const stPageLayout& layout, int usableHeight, int top, int left, int landscape,
              int& pageNumber)
{
    const stFormatRecord numberFormat = PageNumberFormat(layout);
    for (;;) {
        dc.StartPage();
        int y = top;
        for (const stPageLineRecord& line : header) {
            PrintLine(dc, line, left, landscape, y);
            y += line.nHeight;
        }
        if (!header.empty() && header.back().cKind == 'H') {
            stPageLineRecord blank = header.back();
            blank.strText = " ";
            PrintLine(dc, blank, left, landscape, y);
            y += blank.nHeight;
        }
        for (const stPageLineRecord& line : lines) {
            PrintLine(dc, line, left, landscape, y);
            y += line.nHeight;
        }
        if (pageNumber > 0) {
            stPageLineRecord number;
            number.pFormat = &numberFormat;
            number.strText = Format("Page %i", pageNumber);
            const int h = GetLineHeight(dc, &numberFormat, number.strText, landscape);
            stPageLineRecord blank = number;
            blank.strText = " ";
            PrintLine(dc, blank, left, landscape, top + usableHeight - h);
            PrintLine(dc, number, left, landscape, top + usableHeight);
        }
        if (printer.nPauseMode == 1) {
            CDialogContinuePrint ask(nullptr);
            const int answer = ask.DoModal();
            if (answer == ui::IDIGNORE) {
                dc.EndPage();
                continue;
            }
            if (answer == ui::IDNO) {
                if (pageNumber > 0)
                    ++pageNumber;
                dc.EndPage();
                return 1;
            }
        } else if (printer.nWaitSeconds > 0) {
            host::Clock::Sleep(static_cast<uint32_t>(printer.nWaitSeconds) * 1000u);
        }
        if (pageNumber > 0)
            ++pageNumber;
        dc.EndPage();
        return 0;
    }
}

namespace {

// One copy being laid out: the page being built, an open protected block, the header.
struct CopyLayout {
    CopyLayout(ui::PrinterDC& dc_, const stPrinterDef& printer_, const stPageLayout& layout_,
               int usableHeight_, int top_, int left_, int landscape_)
        : dc(dc_), printer(printer_), layout(layout_), usableHeight(usableHeight_), top(top_),
          left(left_), landscape(landscape_)
    {
    }

    ui::PrinterDC& dc;
    const stPrinterDef& printer;
    const stPageLayout& layout;
    int usableHeight;
    int top;
    int left;
    int landscape;
    int pageNumber = 0;
    int numberReserve = 0;  // height kept free at the bottom for the page number

    std::vector<stPageLineRecord> page;
    int pageHeight = 0;
    std::vector<stPageLineRecord> block;
    int blockHeight = 0;
    bool blockOpen = false;
    // The header block repeated at the top of every page: header lines that came one after the
    // other with nothing but blank lines between them (a title over column headings).
    std::vector<stPageLineRecord> header;
    int available = 0;
    bool aborted = false;

    void Print()
    {
        if (PrintPage(dc, page, header, printer, layout, usableHeight, top, left, landscape,
                      pageNumber) == 1)
            aborted = true;
        page.clear();
        pageHeight = 0;
    }
    // Prints the page first when what comes does not fit under what it holds.
    void MakeRoom(int height)
    {
        if (!page.empty() && pageHeight + height > available)
            Print();
    }
    // A header line: it starts a new header block under which the page built so far is printed,
    // unless that page holds no text yet, where it joins the block (the blank lines before it
    // too). A block of blank header lines only (a report view's empty header) is replaced.
    void AddHeader(const stPageLineRecord& line)
    {
        const auto blank = [](const stPageLineRecord& l) { return l.strText.find_first_not_of(' ') == std::string::npos; };
        if (!std::all_of(page.begin(), page.end(), blank)) {
            Print();
            header.clear();
        } else {
            if (std::all_of(header.begin(), header.end(), blank)) header.clear();
            if (!header.empty()) header.insert(header.end(), page.begin(), page.end());
            page.clear();
            pageHeight = 0;
        }
        header.push_back(line);
        int height = header.back().nHeight;  // the blank line after the block
        for (const stPageLineRecord& l : header) height += l.nHeight;
        available = usableHeight - height - numberReserve;
    }
    void CloseBlock()
    {
        MakeRoom(blockHeight);
        for (stPageLineRecord& line : block) {
            pageHeight += line.nHeight;
            page.push_back(std::move(line));
        }
        block.clear();
        blockHeight = 0;
        blockOpen = false;
    }
};

stPageLineRecord PageLine(const stFmtString& record, int height)
{
    stPageLineRecord line;
    line.cKind = record.cKind;
    line.pFormat = record.pFormat;
    line.nHeight = height;
    line.strText = record.strText;
    return line;
}

}  // namespace

namespace {

// Hands each record of the spool file before its end to `each` until it returns false; stops
// quietly where the file is missing or damaged.
void ReadSpool(const std::function<bool(const stFmtString&)>& each)
{
    host::File file;
    if (!file.Open(kSpoolFileName, host::File::Access::ReadOnly, host::File::Disposition::OpenExisting))
        return;
    try {
        CPageLineArchive ar(file, CPageLineArchive::load);
        for (;;) {
            stFmtString record;
            ReadPageLineRecord(ar, record);
            if (record.strText == kSpoolEndText || !each(record)) break;
        }
    } catch (const CArchiveException&) {
    }
    file.Close();
}

// The right edge of the widest line of the spool file, in device pixels from the page's left
// edge, the lines starting at `left`; what was read so far when the file is damaged.
int WidestSpoolLine(ui::DC& dc, int left)
{
    int widest = 0;
    ReadSpool([&](const stFmtString& record) {
        if (IsSpoolMarker(record.strText) || record.strText.empty()) return true;
        const stFormatRecord& format = FormatOrDefault(record.pFormat);
        FontScope font(dc, FormatFont(dc, format));
        const std::vector<int> stops = BuildTabStops(format.aTabStops, dc, 0);
        stPageLineRecord line;
        line.pFormat = record.pFormat;
        line.strText = record.strText;
        const int right = left + GetCenterIndent(dc, line) + dc.GetTabbedTextExtent(record.strText, stops).cx;
        widest = std::max(widest, right);
        return true;
    });
    return widest;
}

// Sets the column shifts for the spool file's lines: per format, the widest text of each column
// that has a stop after it; then stop by stop, the least shift that keeps every such column a
// blank short of its stop. Reset when the scope ends.
class ColumnShiftScope {
public:
    explicit ColumnShiftScope(ui::DC& dc)
    {
        ColumnShifts().clear();
        std::vector<std::pair<const stFormatRecord*, std::vector<int>>> widest;  // per format
        ReadSpool([&](const stFmtString& record) {
            const std::string& text = record.strText;
            if (IsSpoolMarker(text) || text.find('\t') == std::string::npos || text.find('~') != std::string::npos)
                return true;
            const stFormatRecord& format = FormatOrDefault(record.pFormat);
            if (format.aTabStops.empty() || format.cCentred == 1) return true;
            auto at = std::find_if(widest.begin(), widest.end(), [&](const auto& w) { return w.first == &format; });
            if (at == widest.end()) at = widest.insert(widest.end(), {&format, std::vector<int>(format.aTabStops.size(), 0)});
            FontScope font(dc, FormatFont(dc, format));
            size_t pos = 0;
            for (size_t column = 0; column < format.aTabStops.size(); ++column) {
                const size_t tab = text.find('\t', pos);
                if (tab == std::string::npos) break;
                at->second[column] = std::max(at->second[column], dc.GetTextExtent(text.substr(pos, tab - pos)).cx);
                pos = tab + 1;
            }
            return true;
        });
        std::vector<int> shifts;
        int shift = 0;
        for (size_t column = 0;; ++column) {
            bool any = false;
            for (const auto& [format, widths] : widest) {
                if (column >= widths.size()) continue;
                any = true;
                FontScope font(dc, FormatFont(dc, *format));
                const int gap = dc.GetTextExtent(" ").cx;
                const int xpi = dc.GetDeviceCaps(ui::LOGPIXELSX);
                const int stop = static_cast<int>(xpi * format->aTabStops[column]);
                const int start = column == 0 ? 0 : static_cast<int>(xpi * format->aTabStops[column - 1]) + shifts.back();
                shift = std::max(shift, start + widths[column] + gap - stop);
            }
            if (!any) break;
            shifts.push_back(shift);
        }
        ColumnShifts() = std::move(shifts);
    }
    ~ColumnShiftScope() { ColumnShifts().clear(); }
    ColumnShiftScope(const ColumnShiftScope&) = delete;
    ColumnShiftScope& operator=(const ColumnShiftScope&) = delete;
};

// Whether the spool file holds anything to print besides header lines. A missing or damaged
// file counts as holding something: printing it reports why it cannot.
bool SpoolHasBody()
{
    host::File file;
    if (!file.Open(kSpoolFileName, host::File::Access::ReadOnly, host::File::Disposition::OpenExisting))
        return true;
    file.Close();
    bool body = false;
    ReadSpool([&](const stFmtString& record) {
        body = record.cKind != 'H' || IsSpoolMarker(record.strText);
        return !body;
    });
    return body;
}

// Opens the spool file for reading; tells the user why when it cannot.
bool OpenSpool(host::File& file)
{
    if (file.Open(kSpoolFileName, host::File::Access::ReadOnly, host::File::Disposition::OpenExisting))
        return true;
    GetResponse(Format("Cannot open the print file %s: %s", kSpoolFileName,
                       host::LastFileErrorText().c_str()));
    return false;
}

// One pass over the spool file into the open document: its pages, from the copy's first page
// number. False when the file is damaged (the user has been told); `copy.aborted` when the user
// stopped at the continue question.
bool PrintSpoolPages(CopyLayout& copy)
{
    host::File file;
    if (!OpenSpool(file))
        return false;
    try {
        CPageLineArchive ar(file, CPageLineArchive::load);
        int h = 0;
        for (;;) {
            stFmtString record;
            ReadPageLineRecord(ar, record);
            const std::string& text = record.strText;
            if (text == kSpoolEndText)
                break;
            const bool marker = IsSpoolMarker(text);
            if (!marker) {
                if (record.strText.empty())
                    record.strText = " ";
                h = GetLineHeight(copy.dc, record.pFormat, record.strText, copy.landscape);
            }
            if (!marker && record.cKind == 'H') {
                copy.AddHeader(PageLine(record, h));
            } else if (copy.blockOpen) {
                if (text == kBlockEndText) {
                    copy.CloseBlock();
                } else {
                    copy.block.push_back(PageLine(record, h));
                    copy.blockHeight += h;
                }
            } else if (text == kPageBreakText) {
                copy.Print();
            } else if (text == kBlockStartText) {
                copy.blockOpen = true;
            } else {
                copy.MakeRoom(h);
                copy.page.push_back(PageLine(record, h));
                copy.pageHeight += h;
            }
            if (copy.aborted)
                break;
        }
    } catch (const CArchiveException&) {
        GetResponse(Format("The print file %s is damaged or incomplete; printing was stopped.",
                           kSpoolFileName));
        return false;
    }
    file.Close();

    // A block the file left open still prints: its lines are never dropped.
    if (!copy.aborted && copy.blockOpen)
        copy.CloseBlock();
    if (!copy.aborted && !copy.page.empty())
        copy.Print();
    return true;
}

}  // namespace

bool PrintCopy(const stPrinterDef& printer, const stPageLayout& layout, int firstPage, int copies,
               const std::string& documentName)
{
    // A missing spool file is reported before a printer is opened.
    {
        host::File file;
        if (!OpenSpool(file))
            return false;
    }

    ui::PrinterDC dc;
    if (!OpenPrinter(dc, ""))
        return false;
    // Columns wider than their place move the stops after them right, for every line alike.
    const ColumnShiftScope columns(dc);
    // Landscape before the document starts; a printer that refuses prints in portrait. A report
    // whose lines run past the portrait page's edge is printed across the turned page.
    int landscape = layout.nLandscape == 1 && dc.SetLandscape(true) ? 1 : 0;
    if (landscape == 0) {
        const int left = static_cast<int>(layout.fLeftMargin * static_cast<float>(dc.GetDeviceCaps(ui::LOGPIXELSX)));
        if (WidestSpoolLine(dc, left) > dc.GetDeviceCaps(ui::HORZRES) && dc.SetLandscape(true))
            landscape = 1;
    }
    if (!StartDocument(dc, documentName.empty() ? std::string(kDocumentName) : documentName))
        return false;
    dc.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);

    // The device capabilities already describe the page as turned.
    const int xpi = dc.GetDeviceCaps(ui::LOGPIXELSX);
    const int ypi = dc.GetDeviceCaps(ui::LOGPIXELSY);
    const int top = static_cast<int>(layout.fTopMargin * static_cast<float>(ypi));
    const int bottom = static_cast<int>(layout.fBottomMargin * static_cast<float>(ypi));
    const int left = static_cast<int>(layout.fLeftMargin * static_cast<float>(xpi));
    const int usable = dc.GetDeviceCaps(ui::VERTRES) - top - bottom;

    for (int n = 0; n < copies; ++n) {
        CopyLayout copy(dc, printer, layout, usable, top, left, landscape);
        copy.pageNumber = firstPage == -1 ? layout.nFirstPageNumber : firstPage;
        if (copy.pageNumber > 0) {
            const stFormatRecord numberFormat = PageNumberFormat(layout);
            copy.numberReserve = 2 * GetLineHeight(dc, &numberFormat, "Page 1", landscape);
        }
        copy.available = usable - copy.numberReserve;
        if (!PrintSpoolPages(copy)) {
            dc.AbortDoc();
            return false;
        }
        if (copy.aborted)
            break;
    }
    dc.EndDoc();
    return true;
}

void PrintPageLineFile(stPrinterDef& printer, const stPageLayout& layout, int ask,
                       const std::string& documentName)
{
    // An empty report prints nothing and asks nothing.
    if (!SpoolHasBody())
        return;
    int copies = printer.nCopies;
    int firstPage = -1;
    if (copies < 1 || ask == 1) {
        CDialogPrintSetup setup(nullptr);
        setup.m_pPrinterDef = &printer;
        setup.m_nMode = 0;
        if (setup.DoModal() != ui::IDOK)
            return;
        copies = setup.m_nCopies;
        if (copies == 0)
            return;
        firstPage = setup.m_bPageNumbers == 1 ? setup.m_nStartPage : 0;
    }
    if (printer.sDevice != GetDefaultPrinter())
        SetDefaultPrinter(printer.sDevice);
    // A PDF file is asked for once and holds all the copies.
    if (ui::PrinterDC::ResolvePrinterName("") == ui::PrinterDC::kPdfPrinter) {
        PrintCopy(printer, layout, firstPage, copies, documentName);
        return;
    }
    for (int i = 0; i < copies; ++i) {
        if (!PrintCopy(printer, layout, firstPage, 1, documentName))
            break;
    }
}
