/*
 * Asks for a file name, writes a grid of text as an HTML table page through the studio file door's
 * WeeklyClassesPage road, and then offers to open the page. The viewer is set earlier through
 * SetHtmlPageViewer. Each grid cell's '|'-separated lines become escaped lines joined by <br>.
 */
#include "reports/WeeklyClassesPage.h"

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/HtmlOutput.h"
#include "widgets/Prompts.h"
#include "common/QuestionBox.h"
#include "records/TextArray2D.h"
#include "common/TextFile.h"
#include "database/StudioFileDoor.h"
#include "common/TextFormat.h"
#include "platform/host/Format.h"

#include <cstdio>

namespace {

HtmlPageViewer g_htmlViewer;

// A grid cell's lines as one table cell's text, each line escaped.
std::string CellText(std::string text)
{
    // A trailing bar is dropped so it makes no empty last line: "a|b|" becomes "a|b", then
    // "a<br>b".
    if (!text.empty() && text.back() == '|')
        text.pop_back();
    std::string out;
    size_t start = 0;
    // Each segment before a bar is escaped and followed by <br>. The text after the last bar is
    // escaped with no break, so empty text gives an empty cell.
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        out += EscapeHtml(text.substr(start, bar - start)) + "<br>";
        start = bar + 1;
    }
    return out + EscapeHtml(text.substr(start));
}

}  // namespace

void SetHtmlPageViewer(HtmlPageViewer viewer)
{
    g_htmlViewer = std::move(viewer);
}

void SaveWeeklyClassesPage(const std::string& title, const CTextArray2D& grid)
{
    const std::string answer = PromptForString("File name excluding extension", 60,
                                               "WeeklyClasses", 0);
    // An empty answer ends the save without writing anything.
    if (answer.empty())
        return;
    // Any extension typed is stripped before "htm" is given, so "Classes.txt" still yields an .htm
    // page.
    const std::string path = BuildDataFilePath(StripExtension(answer), "htm");
    const bool saved = CStudioFileDoor::WriteOutput(OutputRoad::WeeklyClassesPage, path, [&](std::FILE* file) {
        WriteHtmlHead(file, "WEB_PAGE");
        const std::string heading =
            Format("<font size=4><strong><em>%s</em></strong></font>", EscapeHtml(title).c_str());
        WriteText(Format("<P>%s</P>\n", heading.c_str()), file);
        WriteTextLine("<TABLE border=\"2\" cellspacing=\"1\">", file);
        for (int row = 0; row < grid.GetRows(); ++row) {
            WriteText("<TR>\n", file);
            for (int column = 0; column < grid.GetColumns(); ++column)
                WriteTextLine(FormatHtmlCell(CellText(grid.GetText(row, column))), file);
            WriteText("</TR>\n", file);
        }
        WriteTextLine("</TABLE>", file);
        WriteHtmlTail(file);
        // The writer always reports success, so saved holds only the door's own result.
        return true;
    });
    if (!saved)
        return;
    if (GetResponse(Format("File %s created. View it?", ShownPath(path).c_str()), MB_YESNO) != IDYES)
        return;
    // With no viewer set, the page is still saved and the only trace is a diagnostic line.
    if (g_htmlViewer)
        g_htmlViewer(path);
    else if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("SaveWeeklyClassesPage no viewer for %s\n", path.c_str());
}
