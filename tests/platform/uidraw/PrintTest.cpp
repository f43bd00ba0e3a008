// Printing through PrinterDC: recorded pages under the test hook, the printer list, and a real
// PDF file written where the (hooked) save dialog says.
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/RecordingDC.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace ui {
namespace {

class PrintRecording : public ::testing::Test {
protected:
    // With the recorder set, PrinterDC records documents and pages into model_ instead of
    // printing. TearDown removes every hook a test here may install and clears the program's own
    // default printer, so later tests resolve names against the system default again.
    void SetUp() override { test::SetPrintRecorder(&model_); }
    void TearDown() override
    {
        test::SetPrintRecorder(nullptr);
        test::ClearCommonDialogHooks();
        PrinterDC::SetDefaultPrinter("");
    }
    PageModel model_;
};

// Prints lines of text one under the other, `perPage` to a page, in the way the print engine does.
void PrintLines(PrinterDC& dc, const std::vector<std::string>& lines, int perPage)
{
    // StartDoc returns a positive value on success. Under the recorder both LOGPIXELS values are
    // 720, so the margin is 720 and each page starts at y = 360, which TwoPageDocument checks.
    ASSERT_GT(dc.StartDoc("Transaction log print job"), 0);
    dc.SelectFont({"Times New Roman", 100});
    const int left = dc.GetDeviceCaps(LOGPIXELSX);  // one inch
    int y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i % perPage == 0) {
            if (i > 0)
                dc.EndPage();
            dc.StartPage();
            y = dc.GetDeviceCaps(LOGPIXELSY) / 2;
        }
        // TabbedTextOut returns the size it drew, and its cy advances y: 100 for this font, so 360
        // becomes 460. Tab stops count from the last argument, the margin, so the columns start at
        // 720 + 1440 and 720 + 2880.
        y += dc.TabbedTextOut(left, y, lines[i], {1440, 2880}, left).cy;
    }
    dc.EndPage();
    dc.EndDoc();
}

TEST_F(PrintRecording, TwoPageDocument)
{
    PrinterDC dc;
    // Any printer name opens while the recorder is set. The name, the copy count and the document
    // title all land in model_.
    ASSERT_TRUE(dc.Open("Office laser"));  // any name opens under the hook
    dc.SetCopies(2);
    PrintLines(dc, {"Name\tLessons\tBalance", "Adams\t4\t120.00", "Baker\t2\t0.00"}, 2);

    EXPECT_EQ(model_.document, "Transaction log print job");
    EXPECT_EQ(model_.printer, "Office laser");
    EXPECT_EQ(model_.copies, 2);
    EXPECT_EQ(model_.documentsStarted, 1);
    EXPECT_EQ(model_.documentsEnded, 1);
    ASSERT_EQ(model_.pages.size(), 2u);

    const RecordedPage& first = model_.pages[0];
    EXPECT_FALSE(first.landscape);
    EXPECT_EQ(first.width, kLetterWidthPx);
    // TextLines joins the pieces of each line with a single space.
    EXPECT_EQ(first.TextLines(),
              (std::vector<std::string>{"Name Lessons Balance", "Adams 4 120.00"}));
    // Columns at the left margin plus the tab stops; lines one font height apart.
    const RecordedText* balance = first.Find("Balance");
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->x, 720 + 2880);
    EXPECT_EQ(balance->y, 360);
    ASSERT_NE(first.Find("120.00"), nullptr);
    EXPECT_EQ(first.Find("120.00")->y, 460);
    EXPECT_EQ(first.Find("4")->x, 720 + 1440);

    const RecordedPage& second = model_.pages[1];
    EXPECT_EQ(second.TextLines(), (std::vector<std::string>{"Baker 2 0.00"}));
    // The second page restarts at half an inch, y 360.
    EXPECT_EQ(second.Find("Baker")->y, 360);
}

TEST_F(PrintRecording, LandscapeSwapsThePage)
{
    PrinterDC dc;
    ASSERT_TRUE(dc.Open());
    // Orientation set before StartDoc swaps HORZRES and VERTRES. It may change only between pages,
    // and each recorded page keeps the orientation it was started in.
    ASSERT_TRUE(dc.SetLandscape(true));
    ASSERT_GT(dc.StartDoc("Grid print job"), 0);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), kLetterHeightPx);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), kLetterWidthPx);
    dc.StartPage();
    EXPECT_FALSE(dc.SetLandscape(false)) << "orientation changes only between pages";
    dc.TextOut(0, 0, "Wide");
    dc.EndPage();
    ASSERT_TRUE(dc.SetLandscape(false));
    dc.StartPage();
    dc.EndPage();
    dc.EndDoc();
    ASSERT_EQ(model_.pages.size(), 2u);
    EXPECT_TRUE(model_.pages[0].landscape);
    EXPECT_EQ(model_.pages[0].width, kLetterHeightPx);
    EXPECT_EQ(model_.pages[0].height, kLetterWidthPx);
    EXPECT_FALSE(model_.pages[1].landscape);
    EXPECT_EQ(model_.pages[1].width, kLetterWidthPx);
}

TEST_F(PrintRecording, DocumentWithoutPagesAndCallsOutOfOrder)
{
    PrinterDC dc;
    // Every call made out of order returns 0 or less: StartDoc before Open, StartPage with no
    // document, a second StartDoc while one is open, and EndPage with no page open. EndDoc on a
    // document without pages still succeeds and is counted as ended, with nothing recorded.
    EXPECT_LE(dc.StartDoc("not open"), 0);
    ASSERT_TRUE(dc.Open());
    EXPECT_LE(dc.StartPage(), 0) << "no document";
    ASSERT_GT(dc.StartDoc("empty"), 0);
    EXPECT_LE(dc.StartDoc("again"), 0);
    EXPECT_LE(dc.EndPage(), 0) << "no page";
    EXPECT_GT(dc.EndDoc(), 0);
    EXPECT_TRUE(model_.pages.empty());
    EXPECT_EQ(model_.documentsEnded, 1);
}

TEST_F(PrintRecording, DefaultPrinterIsTheProgramsOwn)
{
    const std::string system = PrinterDC::SystemDefaultPrinter();
    // "DEFAULT" resolves to the system's default until the program sets its own; after that both
    // "" and "DEFAULT" resolve to the program's. A comma-separated name resolves to its leading
    // part. Setting the program's default leaves the system's alone, and Open resolves the name it
    // is given.
    EXPECT_EQ(PrinterDC::ResolvePrinterName("DEFAULT"), system);
    PrinterDC::SetDefaultPrinter("Front desk");
    EXPECT_EQ(PrinterDC::ResolvePrinterName(""), "Front desk");
    EXPECT_EQ(PrinterDC::ResolvePrinterName("DEFAULT"), "Front desk");
    EXPECT_EQ(PrinterDC::ResolvePrinterName("Back office,winspool,Ne01:"), "Back office");
    EXPECT_EQ(PrinterDC::SystemDefaultPrinter(), system) << "the system's default is untouched";
    PrinterDC dc;
    ASSERT_TRUE(dc.Open("DEFAULT"));
    EXPECT_EQ(dc.GetPrinterName(), "Front desk");
}

TEST(PrinterList, PdfFileAlwaysPresent)
{
    // No recorder is set here. The list ends with exactly one "PDF file" whatever printers the
    // system has, an unknown name fails to open, and "PDF file" opens.
    const std::vector<std::string> printers = PrinterDC::ListPrinters();
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.back(), "PDF file");
    EXPECT_EQ(std::count(printers.begin(), printers.end(), "PDF file"), 1);
    PrinterDC dc;
    EXPECT_FALSE(dc.Open("No such printer anywhere"));
    EXPECT_TRUE(dc.Open("PDF file"));
}

TEST(PdfPrinting, WritesWhereTheSaveDialogSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string target = dir.filePath("report.pdf").toStdString();
    std::string askedFolder;
    std::string askedName;
    // The hook must see a save dialog, not an open one, starting in the documents folder with the
    // title plus ".pdf" as file name. Returning target sends the PDF there.
    test::SetFileDialogHook([&](const FileDialog& d) -> std::optional<std::string> {
        EXPECT_FALSE(d.IsOpen());
        askedFolder = d.GetInitialFolder();
        askedName = d.GetInitialFileName();
        return target;
    });
    PrinterDC dc;
    ASSERT_TRUE(dc.Open("PDF file"));
    // StartDoc is where the dialog is shown, so the hook must already be installed at this point.
    ASSERT_GT(dc.StartDoc("Grid print job"), 0);
    EXPECT_GT(dc.GetDeviceCaps(LOGPIXELSX), 0);
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        dc.SelectFont({"Times New Roman", 120});
        dc.TextOut(100, 100, page == 0 ? "First page" : "Second page");
        dc.MoveTo(100, 300);
        dc.LineTo(1000, 300);
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    test::ClearCommonDialogHooks();

    EXPECT_EQ(askedName, "Grid print job.pdf");
    EXPECT_EQ(askedFolder, DocumentsFolder());
    QFile pdf(QString::fromStdString(target));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counting "/Type /Page" only when a newline, carriage return or space follows it skips "/Type
    // /Pages", which shares that prefix. Two pages were drawn, so two page objects are expected.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page "),
              2);
}

// A name the door refuses brings the save dialog back where the user was; the same name given
// again ends the print.
TEST(PdfPrinting, ARefusedNameBringsTheSaveDialogBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string refusedName = dir.filePath("studio.dbs").toStdString();
    const std::string report = dir.filePath("report.pdf").toStdString();
    std::vector<std::string> begun;
    // The door's first callable receives each chosen path and returns a scratch path, or empty to
    // refuse; this one refuses refusedName and otherwise answers path + ".new". The second writes
    // the document into the scratch file and renames it onto the path, failing on a null document.
    PrinterDC::SetPrintFileDoor({[&](const std::string& path, bool) -> std::string {
                                     begun.push_back(path);
                                     return path == refusedName ? std::string() : path + ".new";
                                 },
                                 [](const std::string& scratch, const std::string& path, const std::string* document) {
                                     // As the door does: the document into its scratch, then in place.
                                     if (document == nullptr) return false;
                                     QFile file(QString::fromStdString(scratch));
                                     if (!file.open(QIODevice::WriteOnly)) return false;
                                     file.write(document->data(), static_cast<qint64>(document->size()));
                                     file.close();
                                     return QFile::rename(QString::fromStdString(scratch), QString::fromStdString(path));
                                 }});
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        bool printed;
        std::vector<std::string> asked;  // of the door, once for each new name
    };
    // In "another name", the refused name is followed by report, the door is asked about both, and
    // the print goes through. In "the same name again", the repeated name is not put to the door a
    // second time and StartDoc fails. Either way the dialog opens twice.
    for (const Case& c : {Case{"another name", {refusedName, report}, true, {refusedName, report}},
                          Case{"the same name again", {refusedName, refusedName}, false, {refusedName}}}) {
        SCOPED_TRACE(c.what);
        begun.clear();
        std::vector<std::string> folders;
        size_t next = 0;
        test::SetFileDialogHook([&](const FileDialog& d) -> std::optional<std::string> {
            folders.push_back(d.GetInitialFolder());
            // Answers are handed out in order; a third request would cancel.
            if (next >= c.answers.size()) return std::nullopt;
            return c.answers[next++];
        });
        PrinterDC dc;
        ASSERT_TRUE(dc.Open("PDF file"));
        const int started = dc.StartDoc("Grid print job");
        if (started > 0) {
            ASSERT_GT(dc.StartPage(), 0);
            dc.TextOut(100, 100, "Page");
            ASSERT_GT(dc.EndPage(), 0);
            ASSERT_GT(dc.EndDoc(), 0);
        }
        test::ClearCommonDialogHooks();
        EXPECT_EQ(started > 0, c.printed);
        EXPECT_EQ(folders.size(), 2u);
        // The second dialog opens where the refused answer pointed, the temporary directory.
        if (folders.size() == 2u) EXPECT_EQ(folders[1], dir.path().toStdString());
        EXPECT_EQ(begun, c.asked);
        // A refused name is never created, and report exists only when the print went through. It
        // is then removed so the next case starts without it.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(refusedName)));
        EXPECT_EQ(QFile::exists(QString::fromStdString(report)), c.printed);
        QFile::remove(QString::fromStdString(report));
    }
    // Removes the door so later tests write without it.
    PrinterDC::SetPrintFileDoor({});
}

TEST(PdfPrinting, CancelledSaveDialogFailsStartDoc)
{
    // A hook returning no path makes the dialog cancelled, and StartDoc fails.
    test::SetFileDialogHook([](const FileDialog&) { return std::optional<std::string>(); });
    PrinterDC dc;
    ASSERT_TRUE(dc.Open("PDF file"));
    EXPECT_LE(dc.StartDoc("Grid print job"), 0);
    test::ClearCommonDialogHooks();
}

} // namespace
} // namespace ui
