// The report windows: the report frame made through the reports' factory with its view (marks,
// edit, menus, printing of all or the marked lines), the rich-text viewer (find, tab stops,
// bold, save, print ranges, print-only, the save question) and the HTML frame.

#include <cstdlib>
#include <filesystem>

#include "ViewsFixture.h"

#include "common/HtmlOutput.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/RtfDocument.h"
#include "reports/ReportFrame.h"
#include "reports/ReportsRTF.h"
#include "tests/support/TestFiles.h"
#include "tests/views/MainFrameStandIn.h"
#include "views/FrameHelp.h"
#include "views/FrameHtml.h"
#include "views/FrameReportView.h"
#include "views/FrameWndReport.h"
#include "views/ReportWindows.h"
#include "views/RtfViewer.h"
#include "views/ViewFrame.h"
#include "views/StudentView.h"
#include "views/ContactView.h"
#include "platform/host/Mail.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int kPrintSetupDialog = 223;
constexpr int kPromptText = 1254;

// Fixture for the report window tests. It sets up a visible main frame as the application's main
// window, a printer definition with one copy, and the test folder as the working folder. TearDown
// undoes each of these in turn.
class ReportWindows : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Done before any test calls NewReportFrame or opens a viewer.
        InstallReportWindows();
        ASSERT_TRUE(main_.CreateFrame("main", {0, 0, 640, 480}));
        main_.ShowWindow(true);
        // The report frames hide this main frame and register with it, as the tests check through
        // IsWindowVisible and main_.records.
        ui::Application::Instance()->SetMainWindow(&main_);
        // ReportViewDisplayed counts live report frames, so each test starts from zero. A frame's
        // constructor raises it and its deletion lowers it, as
        // FrameGoneBeforeSetViewAndOnCloseNotice shows.
        ReportViewDisplayed = 0;
        printer_.nCopies = 1;
        // Kept so TearDown can return to it before the test folder is removed.
        previous_ = std::filesystem::current_path();
        // Relative names, such as the REPORT.RTF that WriteReport returns, then open from the test
        // folder.
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    void TearDown() override
    {
        // The test folder goes with the fixture: the working folder is put back first.
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        // Windows closed during the test are freed while the main window is still registered, so
        // none of them outlives it.
        ui::test::DeleteDestroyedWindows();
        ui::Application::Instance()->SetMainWindow(nullptr);
        // The print recorder, dialog hooks and default printer are process-wide. They are cleared
        // so they do not carry into the next test.
        ui::test::SetPrintRecorder(nullptr);
        ui::test::ClearCommonDialogHooks();
        ui::PrinterDC::SetDefaultPrinter("");
        ViewsTest::TearDown();
    }

    // A frame through the factory with `count` lines "L0".. in database format 2.
    CFrameWndReport* OpenFrame(int count)
    {
        // With count 12 the frame gets lines L0 through L11, each of kind '-' and using the
        // database's format 2.
        IReportFrame* frame = NewReportFrame();
        EXPECT_NE(frame, nullptr);
        for (int i = 0; i < count; ++i)
            frame->GetLines().push_back(stFmtString{db_->GetFormat(2), '-', "L" + std::to_string(i)});
        // The fixture's printer is handed to SetView, so the frame's print commands use printer_,
        // and tests can change its device afterwards.
        frame->SetView(db_.get(), 0, 0, 1, &printer_);
        // Yields nullptr if the factory made some other frame type, so callers check for that
        // before using it.
        return dynamic_cast<CFrameWndReport*>(frame);
    }
    static void Mark(CFrameWndReport& f, int line, int command)
    {
        f.GetReportView().m_nHiLiteLine = line;
        f.SendCommand(command);
    }

    MainFrameStandIn main_;
    // Passed to SetView by OpenFrame. The PDF tests switch its device to the PDF printer.
    stPrinterDef printer_;
    std::filesystem::path previous_;
    // Receives the pages of print jobs once it is installed with SetPrintRecorder. Clear empties
    // it between two jobs.
    ui::PageModel model_;
};

TEST_F(ReportWindows, FrameFromTheFactoryHidesMainMarksAndGoesOnClose)
{
    CFrameWndReport* f = OpenFrame(12);
    ASSERT_NE(f, nullptr);
    // A frame from the factory counts itself, hides the main frame and registers with it.
    EXPECT_EQ(ReportViewDisplayed, 1);
    EXPECT_FALSE(main_.IsWindowVisible());
    EXPECT_TRUE(f->IsWindowVisible());
    EXPECT_EQ(f->GetWindowText(), "Report view");
    // Only this frame is registered with the main frame.
    EXPECT_EQ(main_.records, (std::vector<ui::Window*>{f}));
    EXPECT_EQ(f->GetMenu().GetId(), CFrameWndReport::kMenuFrame);

    Mark(*f, 3, CFrameReportView::kCmdMark);
    // The menu switches to its marked variant while any line is marked.
    EXPECT_EQ(f->GetMenu().GetId(), CFrameWndReport::kMenuMarked);
    Mark(*f, 9, CFrameReportView::kCmdMarkMarked);
    // Marking 9 after 3 widens the range to 3..9. Marking 5, which lies inside it, leaves the
    // range as it is, so the count is 9 - 3 + 1 = 7.
    Mark(*f, 5, CFrameReportView::kCmdMarkMarked);
    CFrameReportView& v = f->GetReportView();
    EXPECT_EQ(v.m_nFirstMarked, 3);
    EXPECT_EQ(v.m_nLastMarked, 9);
    EXPECT_EQ(v.m_nMarkedCount, 7);
    // Every line in the range holds 'M'; every other line holds 0.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(v.GetMarks()[static_cast<size_t>(i)], i >= 3 && i <= 9 ? 'M' : 0) << i;
    // Unmark clears every mark and brings back the unmarked menu.
    f->SendCommand(CFrameReportView::kCmdUnmark);
    EXPECT_EQ(v.m_nMarkedCount, 0);
    EXPECT_EQ(f->GetMenu().GetId(), CFrameWndReport::kMenuFrame);

    // Edit keeps the format and kind.
    v.m_nHiLiteLine = 4;
    // The edit prompt is answered with new text before the command runs, because the command opens
    // the dialog modally.
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, kPromptText, "changed");
        ui::test::Click(d, ui::IDOK);
    });
    f->SendCommand(CFrameReportView::kCmdEdit);
    EXPECT_EQ(f->GetLines()[4].strText, "changed");
    EXPECT_EQ(f->GetLines()[4].cKind, '-');

    // Exit destroys the frame, but deletion waits for DeleteDestroyedWindows. Only then does the
    // count drop and the main frame show again.
    f->SendCommand(CFrameWndReport::kCmdExit);
    ui::test::DeleteDestroyedWindows();
    EXPECT_EQ(ReportViewDisplayed, 0);
    EXPECT_TRUE(main_.IsWindowVisible());
    EXPECT_TRUE(main_.records.empty());
}

TEST_F(ReportWindows, MarkerLinesShowSpelledOutButPrintAsThemselves)
{
    IReportFrame* frame = NewReportFrame();
    // The markers '^', '<' (alone or with text after it) and '>' are given no format record.
    for (const char* t : {"^", "<", "<longer", ">", "text"}) frame->GetLines().push_back(stFmtString{nullptr, '-', t});
    // SetView without a printer argument.
    frame->SetView(db_.get(), 0, 0, 1);
    CFrameReportView& v = dynamic_cast<CFrameWndReport*>(frame)->GetReportView();
    // (80 - length) / 2 fill characters on each side.
    const std::string dashes(35, '-'), dots(27, '.'), endDots(28, '.');
    const std::vector<std::string> shown = {dashes + "PAGE BREAK" + dashes, dots + "START PRINT BLOCK PROTECT" + dots,
                                            dots + "START PRINT BLOCK PROTECT" + dots,
                                            endDots + "END PRINT BLOCK PROTECT" + endDots, "text"};
    for (int i = 0; i < 5; ++i) {
        char mark = 0, status = 0;
        std::string text;
        // With mark 0, GetLine gives the display form, in which markers show as centred labels.
        v.GetLine(i, mark, status, text);
        EXPECT_EQ(text, shown[static_cast<size_t>(i)]);
        // The mark 'P' asks for the print form, which is the stored text unchanged, markers
        // included.
        mark = 'P';
        v.GetLine(i, mark, status, text);
        EXPECT_EQ(text, frame->GetLines()[static_cast<size_t>(i)].strText);
    }
    char mark = 0, status = 0;
    std::string text = "x";
    // An index outside the lines yields status 'H' and empties the text, rather than leaving the
    // caller's "x" in place.
    v.GetLine(-1, mark, status, text);
    EXPECT_EQ(status, 'H');
    EXPECT_EQ(text, "");
    // Closing queues the frame for deletion; TearDown's DeleteDestroyedWindows then frees it.
    dynamic_cast<ui::Window*>(frame)->OnClose();
}

// A report repaints while another window is active (a message of another program over it): the
// other window stays active, and the report keeps its marks and its highlighted line.
TEST_F(ReportWindows, RepaintKeepsMarksAndLeavesAnotherWindowActive)
{
    CFrameWndReport* f = OpenFrame(12);
    ASSERT_NE(f, nullptr);
    Mark(*f, 3, CFrameReportView::kCmdMark);
    CFrameReportView& v = f->GetReportView();
    v.m_nHiLiteLine = 5;
    // Pending messages run first, so the frame's own activation is finished before activation is
    // cleared.
    ui::Application::PumpMessages();
    // No window of this program is active, as when another program's window is in front.
    QApplication::setActiveWindow(nullptr);
    // A paint is queued and then processed. The checks below prove that painting changes neither
    // activation, the highlight nor the marks.
    ui::test::RecordPaint(v);
    ui::Application::PumpMessages();
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(v.m_nHiLiteLine, 5);
    EXPECT_EQ(v.GetMarks()[3], 'M');
    EXPECT_EQ(v.m_nMarkedCount, 1);
    f->OnClose();
}

TEST_F(ReportWindows, MarkedLinesAloneGoToTheRecorder)
{
    CFrameWndReport* f = OpenFrame(12);
    Mark(*f, 3, CFrameReportView::kCmdMark);
    Mark(*f, 9, CFrameReportView::kCmdMarkMarked);
    // From here on, print jobs are recorded as pages instead of going to a printer.
    ui::test::SetPrintRecorder(&model_);
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    f->SendCommand(CFrameReportView::kCmdPrintMarked);
    // Printing runs the print setup dialog once, and no other dialog.
    EXPECT_EQ(ui::test::GetHooks().dialogsRun, (std::vector<int>{kPrintSetupDialog}));
    ASSERT_EQ(model_.pages.size(), 1u);
    std::vector<std::string> lines = model_.pages[0].TextLines();
    // The (empty) header line and the blank line after it, then the marked lines.
    EXPECT_EQ(lines, (std::vector<std::string>{" ", " ", "L3", "L4", "L5", "L6", "L7", "L8", "L9"}));
    // All lines, from the report's menu once the marks are gone.
    f->SendCommand(CFrameReportView::kCmdUnmark);
    model_.Clear();
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    // Unmarked, Print sends all 12 lines plus the two header lines, giving 14.
    f->SendCommand(CFrameReportView::kCmdPrint);
    ASSERT_FALSE(model_.pages.empty());
    EXPECT_EQ(model_.pages[0].TextLines().size(), 14u);
    f->OnClose();
}

// "Text file" writes the report's lines, columns apart by tabs, without the print markers.
TEST_F(ReportWindows, TextFileWritesTheLines)
{
    // OpenFrame gives L0 and L1; a page break, a block start, a tabbed line and a block end
    // follow.
    CFrameWndReport* f = OpenFrame(2);
    f->GetLines().push_back(stFmtString{db_->GetFormat(2), '-', "^"});
    f->GetLines().push_back(stFmtString{db_->GetFormat(2), '-', "<"});
    f->GetLines().push_back(stFmtString{db_->GetFormat(2), '-', "Name\t12.00"});
    f->GetLines().push_back(stFmtString{db_->GetFormat(2), '-', ">"});
    EXPECT_TRUE(f->QueryCommandState(CFrameWndReport::kCmdTextFile).IsEnabled());
    const std::string path = folder_ + "/report.txt";
    // The save dialog is answered with path instead of being shown.
    ui::test::GetHooks().scriptFileDialogs = true;
    ui::test::GetHooks().fileDialogAnswers = {path};
    f->SendCommand(CFrameWndReport::kCmdTextFile);
    // Lines end in CR LF. The page break leaves an empty line, the block markers leave nothing,
    // and the tab inside a line is kept.
    EXPECT_EQ(dqtest::ReadBytes(path), "L0\r\nL1\r\n\r\nName\t12.00\r\n");
    f->OnClose();
}

TEST_F(ReportWindows, MarkedLinesToAPdfFile)
{
    // Skipped where pdftotext is not installed, because the PDF is checked through the text it
    // extracts.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP();
    CFrameWndReport* f = OpenFrame(12);
    Mark(*f, 2, CFrameReportView::kCmdMark);
    Mark(*f, 4, CFrameReportView::kCmdMarkMarked);
    // With the PDF printer, printing asks for a file through the save dialog, which is answered
    // with pdf.
    printer_.sDevice = ui::PrinterDC::kPdfPrinter;
    const std::string pdf = folder_ + "/marked.pdf";
    ui::test::GetHooks().scriptFileDialogs = true;
    ui::test::GetHooks().fileDialogAnswers = {pdf};
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    f->SendCommand(CFrameReportView::kCmdPrintMarked);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(std::system(("pdftotext " + pdf + " " + folder_ + "/marked.txt").c_str()), 0);
    const std::string text = dqtest::ReadBytes(folder_ + "/marked.txt");
    EXPECT_THAT(text, ::testing::HasSubstr("L2"));
    EXPECT_THAT(text, ::testing::HasSubstr("L4"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("L5")));
    f->OnClose();
}

// Printed to a PDF file, a report is offered under its own title in the studio's folder.
// A report longer than its window scrolls with the mouse wheel, three lines a notch.
TEST_F(ReportWindows, ReportScrollsWithTheWheel)
{
    CFrameWndReport* f = OpenFrame(80);
    ASSERT_NE(f, nullptr);
    CFrameReportView& v = f->GetReportView();
    // The first paint sets m_nLinesFit, the number of lines the window holds.
    ui::test::RecordPaint(v);
    // The report must be longer than the window, so that there is room to scroll.
    ASSERT_LT(v.m_nLinesFit, 80);
    ASSERT_TRUE(ui::test::WheelAt(v, 40, 60, -2));
    ui::test::RecordPaint(v);
    EXPECT_EQ(v.m_nTopLine, 6);
    EXPECT_EQ(ui::test::GetScrollBarState(v, true).value, 6);
    // One notch up: 6 - 3 = 3.
    ASSERT_TRUE(ui::test::WheelAt(v, 40, 60, 1));
    ui::test::RecordPaint(v);
    EXPECT_EQ(v.m_nTopLine, 3);
    f->OnClose();
}

TEST_F(ReportWindows, PdfFileIsOfferedInTheStudioFolderUnderTheReportsTitle)
{
    IReportFrame* frame = NewReportFrame();
    ASSERT_NE(frame, nullptr);
    // A header line ('H') whose text is wrapped in the ~B ~b markers. The offered file name takes
    // its text without the markers, with each '/' replaced by '_'.
    frame->GetLines().push_back(stFmtString{db_->GetFormat(2), 'H', "~BBalance for 03/01/2026 - 03/04/2026~b"});
    frame->GetLines().push_back(stFmtString{db_->GetFormat(2), '-', "Receipt\tDate\tAmount"});
    frame->SetView(db_.get(), 0, 0, 1, &printer_);
    auto* f = dynamic_cast<CFrameWndReport*>(frame);
    ASSERT_NE(f, nullptr);
    // The callback chooses the folder the save dialog proposes. It is reset at the end, since it
    // is process-wide.
    ui::PrinterDC::SetPrintFileFolder([this] { return folder_ + "/studio"; });
    printer_.sDevice = ui::PrinterDC::kPdfPrinter;
    ui::test::GetHooks().scriptFileDialogs = true;
    ui::test::GetHooks().fileDialogAnswers = {""};  // the clerk cancels, and is told nothing
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    f->SendCommand(CFrameReportView::kCmdPrint);
    const auto& requests = ui::test::GetHooks().fileDialogRequests;
    // Exactly one dialog was asked for, and it was a save dialog.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].initialPath, folder_ + "/studio/Balance for 03_01_2026 - 03_04_2026.pdf");
    ui::PrinterDC::SetPrintFileFolder(nullptr);
    f->OnClose();
}

TEST_F(ReportWindows, ReportSurvivesTheDatabaseFreeingItsFormats)
{
    CFrameWndReport* f = OpenFrame(5);
    // The report's lines point at their own format record, not at the database's.
    EXPECT_NE(f->GetLines()[0].pFormat, db_->GetFormat(2));
    const std::string face = db_->GetFormat(2)->GetFace();
    // After this call and SetDefaultFormats, the report's lines still point only at their own
    // records.
    db_->ClearFormat();  // a reset or a reload frees the records the report was built on
    db_->SetDefaultFormats();
    // Painting and printing after the reset must use the report's own records, whose face is still
    // the one read before.
    ui::test::RecordPaint(f->GetReportView());
    ui::test::SetPrintRecorder(&model_);
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    f->SendCommand(CFrameReportView::kCmdPrint);
    ASSERT_FALSE(model_.pages.empty());
    EXPECT_EQ(f->GetLines()[0].pFormat->GetFace(), face);
    // A confirmed font edit takes the database's record again.
    ListViewOperations().editFormat = [](CDatabase& db, uint32_t index, const std::string&) {
        // Takes the place of the font dialog: it sets the database record's face and returns 1,
        // which counts as confirmed.
        db.GetFormat(index)->SetFace("Arial");
        return 1;
    };
    // Format code 2 is the only one in the lines, so kCmdFontFirst is the only font item.
    ASSERT_EQ(f->GetReportView().GetFormatCodes(), (std::vector<uint32_t>{2}));
    EXPECT_THAT(f->GetMenu().GetMenuItemText(CFrameReportView::kCmdFontFirst), ::testing::StartsWith("Font "));
    EXPECT_TRUE(f->QueryCommandState(CFrameReportView::kCmdFontFirst).IsEnabled());
    // After a confirmed edit, the line takes the database's updated record, with its new face.
    f->SendCommand(CFrameReportView::kCmdFontFirst);
    EXPECT_EQ(f->GetLines()[0].pFormat->GetFace(), "Arial");
    f->OnClose();
}

TEST_F(ReportWindows, StringListSetViewAndFontItemsAreBoundedBySixtyFiveCodes)
{
    IReportFrame* frame = NewReportFrame();
    // 70 records with the distinct codes 0..69, one line per record.
    std::vector<stFormatRecord> formats(70);
    for (size_t i = 0; i < formats.size(); ++i) {
        formats[i].nCode = static_cast<int32_t>(i);
        frame->GetLines().push_back(stFmtString{&formats[i], '-', "x"});
    }
    // This SetView overload appends the strings as lines: 70 + 2 = 72, with "two" last.
    frame->SetView(db_.get(), 0, 0, 1, {"one", "two"}, 3);
    auto* f = dynamic_cast<CFrameWndReport*>(frame);
    // The records are freed straight after SetView; nothing below may reach them through the
    // lines.
    formats.clear();
    EXPECT_EQ(f->GetLines().size(), 72u);
    EXPECT_EQ(f->GetLines()[71].strText, "two");
    // Only kMaxFontItems codes get font items. The items run from kCmdFontFirst to kCmdFontFirst +
    // 64, so the code at + 65 has none.
    EXPECT_EQ(f->GetReportView().GetFormatCodes().size(), CFrameWndReport::kMaxFontItems);
    EXPECT_TRUE(f->GetMenu().HasItem(CFrameReportView::kCmdFontFirst + 64));
    EXPECT_FALSE(f->GetMenu().HasItem(CFrameReportView::kCmdFontFirst + 65));
    ui::test::RecordPaint(f->GetReportView());
    f->OnClose();
}

TEST_F(ReportWindows, FrameGoneBeforeSetViewAndOnCloseNotice)
{
    // Constructing the frame alone counts it and hides the main frame, before any SetView.
    auto* early = new CFrameWndReport();
    EXPECT_EQ(ReportViewDisplayed, 1);
    EXPECT_FALSE(main_.IsWindowVisible());
    // Deleting it without SetView or OnClose undoes both.
    delete early;
    EXPECT_EQ(ReportViewDisplayed, 0);
    EXPECT_TRUE(main_.IsWindowVisible());
    EXPECT_TRUE(main_.records.empty());

    OpenFrame(3);
    ASSERT_EQ(main_.records.size(), 1u);
    // The close-database notice closes the registered windows.
    std::vector<ui::Window*> windows = main_.records;
    for (ui::Window* w : windows) w->OnClose();
    ui::test::DeleteDestroyedWindows();
    EXPECT_EQ(ReportViewDisplayed, 0);
    EXPECT_TRUE(main_.IsWindowVisible());
}

// ---- Rich-text viewer -------------------------------------------------------------------------

class RtfViewer : public ReportWindows {
protected:
    // Queues a script to run on the viewer frame once it is shown. OpenRtfViewer returns only
    // after the viewer closes, so scripts must be queued before it is called and must close the
    // viewer themselves.
    void Frame(std::function<void(CRtfViewerFrame&)> script)
    {
        ui::test::GetHooks().frameScripts.push_back(
            [script](ui::Window& w) { script(dynamic_cast<CRtfViewerFrame&>(w)); });
    }
    std::string WriteReport(const std::vector<std::string>& lines)
    {
        // A Courier New format of size 100. The relative name returned resolves in the test
        // folder, which the fixture made the working folder.
        stFormatRecord f;
        f.SetFace("Courier New");
        f.nSize = 100;
        dqtest::WriteBytes(folder_ + "/REPORT.RTF", CReportsRTF::BuildReport(f, lines));
        return "REPORT.RTF";
    }
};

TEST_F(RtfViewer, FindTabsBoldSaveAndReopen)
{
    const std::string file = WriteReport({"first\tline", "second line", "third"});
    const std::string original = dqtest::ReadBytes(folder_ + "/REPORT.RTF");
    const std::string saved = folder_ + "/saved.rtf";
    Frame([&](CRtfViewerFrame& v) {
        EXPECT_EQ(v.GetWindowText(), "Rich-Text Editor");
        EXPECT_TRUE(v.IsWindowVisible());
        EXPECT_EQ(v.GetMenu().GetId(), CRtfViewerFrame::kMenu);
        EXPECT_EQ(v.StatusText(), "Ln 1, Pos 1");
        v.SendCommand(CRtfViewerFrame::kCmdFind);
        ui::FindDialog& find = v.GetFindDialog();
        ASSERT_TRUE(find.IsOpen());
        ui::test::SetText(find, ui::FindDialog::kIdText, "second");
        ui::test::Click(find, ui::IDOK);
        EXPECT_EQ(v.StatusText(), "Ln 2, Pos 1:7");
        ui::test::SetText(find, ui::FindDialog::kIdText, "absent");
        // A miss leaves the selection and shows "Text not found.", the first of the two message
        // boxes.
        ui::test::Click(find, ui::IDOK);
        // Tab stops for the selected paragraph; nonsense is refused.
        Script([](ui::Dialog& d) {
            // Stops in inches: 1 and 2.5 become 1440 and 3600 twips (1440 per inch). They apply to
            // the paragraph the find left selected.
            ui::test::SetText(d, kPromptText, "1 2.5");
            ui::test::Click(d, ui::IDOK);
        });
        v.SendCommand(CRtfViewerFrame::kCmdTabStops);
        Script([](ui::Dialog& d) {
            // The stops are out of order and are refused with "Can't set tabs".
            ui::test::SetText(d, kPromptText, "2 1");
            ui::test::Click(d, ui::IDOK);
        });
        v.SendCommand(CRtfViewerFrame::kCmdTabStops);
        // Bold applies to the selection, which is still "second".
        v.SendCommand(CRtfViewerFrame::kCmdBold);
        ui::test::GetHooks().scriptFileDialogs = true;
        ui::test::GetHooks().fileDialogAnswers = {saved};
        // Save As writes only to saved; REPORT.RTF keeps its bytes.
        v.SendCommand(CRtfViewerFrame::kCmdSaveAs);
        v.SendCommand(CRtfViewerFrame::kCmdExit);
    });
    // One OK each for the two message boxes, in the order they appear.
    Answer({ui::IDOK, ui::IDOK});
    int result = -1;
    OpenRtfViewer(file, 10, 10, 500, 400, 0, 0, result);
    // The viewer reports 0 however it was closed.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Text not found.", "Can't set tabs"}));
    // The report file itself was not written back.
    EXPECT_EQ(dqtest::ReadBytes(folder_ + "/REPORT.RTF"), original);

    ui::RtfDocument doc;
    ASSERT_TRUE(doc.Parse(dqtest::ReadBytes(saved)));
    ASSERT_GE(doc.paragraphs.size(), 3u);
    EXPECT_EQ(doc.paragraphs[0].Text(), "first\tline");
    EXPECT_EQ(doc.paragraphs[1].tabStops, (std::vector<int>{1440, 3600}));
    bool boldSecond = false;
    for (const ui::RtfRun& r : doc.paragraphs[1].runs)
        if (r.text.find("second") != std::string::npos) boldSecond = r.bold;
    EXPECT_TRUE(boldSecond);

    // Reopened, the saved file shows the same document.
    Frame([&](CRtfViewerFrame& v) {
        // The reopened document matches the parsed one, down to its tab stops and its RTF output.
        ui::RtfDocument again = v.Edit().GetDocument();
        EXPECT_EQ(again.PlainText(), doc.PlainText());
        EXPECT_EQ(again.paragraphs[1].tabStops, doc.paragraphs[1].tabStops);
        EXPECT_EQ(again.ToRtf(), doc.ToRtf());
        v.SendCommand(CRtfViewerFrame::kCmdExit);
    });
    OpenRtfViewer(saved, 10, 10, 500, 400, 0, 0, result);
}

// The viewer closes alike from its File menu (the mouse, or Alt+F and X), its Exit command and its
// title bar: once its loop has ended and the menu's own messages have run, nothing calls it.
TEST_F(RtfViewer, ClosesByItsMenuItsCommandAndItsTitleBar)
{
    const std::string file = WriteReport({"Table references", "no faults"});
    struct CloseCase {
        const char* name;
        std::function<void(CRtfViewerFrame&)> close;
    };
    const CloseCase cases[] = {
        {"File, Exit from the menu", [](CRtfViewerFrame& v) {
             // Chooses Exit through the menu as the user would, not by sending the command.
             ASSERT_TRUE(ui::test::ChooseMenuItem(v, CRtfViewerFrame::kCmdExit));
         }},
        {"the Exit command", [](CRtfViewerFrame& v) { v.SendCommand(CRtfViewerFrame::kCmdExit); }},
        {"the title bar", [](CRtfViewerFrame& v) { ui::test::CloseBox(v); }},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frame([&](CRtfViewerFrame& v) {
            EXPECT_EQ(v.GetMenu().GetId(), CRtfViewerFrame::kMenu);
            c.close(v);
            // Closing has destroyed the window by the time the close call returns.
            EXPECT_TRUE(v.IsClosed());
            EXPECT_FALSE(v.IsCreated());
        });
        int result = -1;
        OpenRtfViewer(file, 10, 10, 500, 400, 0, 0, result);
        EXPECT_EQ(result, 0);
        // The menu's queued work after the viewer is gone.
        ui::Application::PumpMessages();
        // Deleting destroyed windows between two pumps lets any message the menu queued arrive
        // after the viewer is gone.
        ui::test::DeleteDestroyedWindows();
        ui::Application::PumpMessages();
    }
}

// A file holding a letter the studio's files cannot hold is not opened: shown without it, Save
// would write the file back without it. A text file reads as UTF-8 or Windows-1252 alike.
TEST_F(RtfViewer, AFileWithALetterTheFilesCannotHoldIsNotOpened)
{
    const struct {
        const char* name;
        const char* bytes;
        const char* shown;  // nullptr: refused
    } cases[] = {
        {"letter.rtf", "{\\rtf1 \\u321?ukasiewicz\\par}", nullptr},
        {"letter.txt", "\xC5\x81ukasiewicz\n", nullptr},
        {"utf8.txt", "\xC3\x98rsted\n", "\xD8rsted"},
        {"cp1252.txt", "\xD8rsted\n", "\xD8rsted"},
    };
    // Two inputs are refused with a message naming the file, and two are shown. In every case the
    // file's bytes are unchanged afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder_ + "/" + c.name;
        dqtest::WriteBytes(file, c.bytes);
        Frame([&](CRtfViewerFrame& v) {
            // A refused file shows an empty editor.
            EXPECT_EQ(v.Edit().GetPlainText(), c.shown ? c.shown : "");
            if (!c.shown) {
                // Save has no file to write to: it asks for one, and none is given.
                ui::test::GetHooks().scriptFileDialogs = true;
                ui::test::GetHooks().fileDialogAnswers = {""};
                // Save has no file name to use, so it asks for one. The empty answer means nothing
                // is written.
                v.SendCommand(CRtfViewerFrame::kCmdSave);
            }
            v.SendCommand(CRtfViewerFrame::kCmdExit);
        });
        // Texts are cleared so each case checks only its own boxes.
        ui::test::GetHooks().messageBoxTexts.clear();
        // OK for the refusal message, which is shown only for refused files.
        if (!c.shown) Answer({ui::IDOK});
        int result = -1;
        OpenRtfViewer(file, 10, 10, 500, 400, 0, 1, result);
        EXPECT_EQ(BoxTexts(), c.shown ? std::vector<std::string>{}
                                      : std::vector<std::string>{file + " holds the letter U+0141, which the studio's "
                                                                        "files cannot hold, so it was not opened."});
        EXPECT_EQ(dqtest::ReadBytes(file), c.bytes);
    }
}

TEST_F(RtfViewer, PlainTextFileShowsAsTextAndAsksToSaveWhenChanged)
{
    dqtest::WriteBytes(folder_ + "/notes.txt", "{not rich} text\r\n");
    Frame([&](CRtfViewerFrame& v) {
        // The braces show as plain text, and the line's CR LF is not part of the text.
        EXPECT_EQ(v.Edit().GetPlainText(), "{not rich} text");
        v.Edit().SelectAll();
        // Formatting the whole text marks the document changed, so closing asks the save question.
        v.SendCommand(CRtfViewerFrame::kCmdItalic);
        v.OnClose();
    });
    // No to the save question: the file keeps its bytes.
    Answer({ui::IDNO});
    int result = 0;
    OpenRtfViewer(folder_ + "/notes.txt", 10, 10, 500, 400, 0, 1, result);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save to file?"}));
    EXPECT_EQ(dqtest::ReadBytes(folder_ + "/notes.txt"), "{not rich} text\r\n");

    Frame([&](CRtfViewerFrame& v) {
        v.Edit().SelectAll();
        v.SendCommand(CRtfViewerFrame::kCmdUnderline);
        v.OnClose();
    });
    // Yes to the save question: the file is written as RTF, so it parses, with underline on its
    // first run.
    Answer({ui::IDYES});
    OpenRtfViewer(folder_ + "/notes.txt", 10, 10, 500, 400, 0, 1, result);
    ui::RtfDocument doc;
    EXPECT_TRUE(doc.Parse(dqtest::ReadBytes(folder_ + "/notes.txt")));
    EXPECT_EQ(doc.paragraphs[0].Text(), "{not rich} text");
    EXPECT_TRUE(doc.paragraphs[0].runs[0].underline);
}

TEST_F(RtfViewer, PrintOnlyShowsNoWindowAndUsesTheMargins)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i) lines.push_back("Line " + std::to_string(i));
    const std::string file = WriteReport(lines);
    ui::test::SetPrintRecorder(&model_);
    int result = -1;
    // Called with its print-only argument set, so no window shows and no frame script runs. The
    // report goes straight to the recorder.
    OpenRtfViewer(file, 0, 0, 100, 100, 1, 0, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ui::test::GetHooks().frameScripts.empty());
    // 150 lines take at least two pages.
    ASSERT_GE(model_.pages.size(), 2u);
    const ui::RecordedPage& page = model_.pages[0];
    ASSERT_FALSE(page.texts.empty());
    // 1080 twips left, 1440 twips top, at the recorder's resolution.
    EXPECT_EQ(page.texts[0].x, 1080 * page.dpiX / 1440);
    // Greater than or equal, because the first line may sit below the one-inch top margin.
    EXPECT_GE(page.texts[0].y, 1440 * page.dpiY / 1440);
    EXPECT_EQ(page.TextLines()[0], "Line 0");
}

TEST_F(RtfViewer, PageRangeToAPdfFile)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP();
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i) lines.push_back("Line " + std::to_string(i));
    const std::string file = WriteReport(lines);
    const std::string pdf = folder_ + "/range.pdf";
    // The hook answers the print setup as the user would: the PDF printer, pages 2 to 2.
    ui::test::SetPrintSetupHook([](const ui::PrintSetup& initial) -> std::optional<ui::PrintSetup> {
        // The viewer offers a page range.
        EXPECT_TRUE(initial.offerPages);
        ui::PrintSetup s = initial;
        s.printer = ui::PrinterDC::kPdfPrinter;
        s.range = ui::PrintSetup::PageRange;
        s.fromPage = 2;
        s.toPage = 2;
        return s;
    });
    Frame([&](CRtfViewerFrame& v) {
        ui::test::GetHooks().scriptFileDialogs = true;
        ui::test::GetHooks().fileDialogAnswers = {pdf};
        v.SendCommand(CRtfViewerFrame::kCmdPrint);
        v.SendCommand(CRtfViewerFrame::kCmdExit);
    });
    int result = 0;
    OpenRtfViewer(file, 0, 0, 600, 400, 0, 0, result);
    // The frame keeps its last print setup in a static. It is reset to a fresh setup with both
    // offers on, so later tests do not start on page 2 of the PDF printer.
    CRtfViewerFrame::KeptPrintSetup() = ui::PrintSetup{};
    CRtfViewerFrame::KeptPrintSetup().offerPages = true;
    CRtfViewerFrame::KeptPrintSetup().offerSelection = true;
    ASSERT_EQ(std::system(("pdftotext " + pdf + " " + folder_ + "/range.txt").c_str()), 0);
    const std::string text = dqtest::ReadBytes(folder_ + "/range.txt");
    // Page 2 holds neither the first line nor the last.
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Line 0\n")));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Line 149")));
    EXPECT_THAT(text, ::testing::ContainsRegex("Line [1-9][0-9]"));
    // pdftotext ends each page with a form feed. When the first and last are the same one, a
    // single page was printed.
    EXPECT_EQ(text.find('\f'), text.rfind('\f'));  // one page
}

// ---- HTML frame -----------------------------------------------------------------------------

// The report and HTML frames delete themselves when closed: from their menus as from their
// commands and title bars, nothing runs on them afterwards.
TEST_F(ReportWindows, FramesCloseByTheirMenusCommandsAndTitleBars)
{
    struct CloseCase {
        const char* name;
        bool menu;
        bool titleBar;
    };
    const CloseCase cases[] = {{"menu", true, false}, {"command", false, false}, {"title bar", false, true}};
    dqtest::WriteBytes(folder_ + "/page.htm", "<html><body>Page</body></html>");
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the frame the case's way, then lets the queued work and the deletion run.
        const auto close = [&c](ui::FrameWindow& frame, int exit) {
            if (c.menu) EXPECT_TRUE(ui::test::ChooseMenuItem(frame, exit));
            else if (c.titleBar) ui::test::CloseBox(frame);
            else frame.SendCommand(exit);
            // Queued work runs, the deletion follows, and a second pump proves no message reaches
            // the freed frame.
            ui::Application::PumpMessages();
            ui::test::DeleteDestroyedWindows();
            ui::Application::PumpMessages();
        };
        CFrameWndReport* report = OpenFrame(3);
        ASSERT_NE(report, nullptr);
        close(*report, CFrameWndReport::kCmdExit);
        EXPECT_EQ(ReportViewDisplayed, 0);
        EXPECT_TRUE(main_.records.empty());

        // Made with new, and freed by its own close like the report frame. It is never deleted
        // here.
        auto* html = new CFrameHtml();
        ASSERT_TRUE(html->ShowHtml(folder_ + "/page.htm"));
        close(*html, CFrameHtml::kCmdExit);
    }
}

TEST_F(ReportWindows, HtmlPageWithoutCharsetShowsAsWindows1252AndGoesBack)
{
    // Writes a one-cell table with the shared HTML helpers. The page they write declares no
    // charset, as the test's name states.
    auto writePage = [&](const std::string& name, const std::string& cell) {
        std::FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
        WriteHtmlHead(f, "T");
        std::fputs(("<TABLE><TR>" + FormatHtmlCell(cell) + "</TR></TABLE>\n").c_str(), f);
        WriteHtmlTail(f);
        std::fclose(f);
    };
    // The cell holds a byte above 127. The viewer must show it as the Windows-1252 character, not
    // as invalid UTF-8.
    writePage("one.htm", "Caf\xE9 one");
    writePage("two.htm", "Second");
    auto* frame = new CFrameHtml();
    ASSERT_TRUE(frame->ShowHtml(folder_ + "/one.htm"));
    EXPECT_EQ(frame->GetWindowText(), "Html view");
    EXPECT_EQ(frame->GetMenu().GetId(), CFrameHtml::kMenu);
    EXPECT_THAT(frame->GetHtmlView().Browser().GetPageText(), ::testing::HasSubstr("Caf\xE9 one"));
    ASSERT_TRUE(frame->GetHtmlView().Navigate(folder_ + "/two.htm"));
    EXPECT_THAT(frame->GetHtmlView().Browser().GetPageText(), ::testing::HasSubstr("Second"));
    // Back returns to the first page, which still shows in Windows-1252.
    frame->SendCommand(CFrameHtml::kCmdBack);
    EXPECT_THAT(frame->GetHtmlView().Browser().GetPageText(), ::testing::HasSubstr("Caf\xE9 one"));
    frame->SendCommand(CFrameHtml::kCmdExit);
    ui::test::DeleteDestroyedWindows();
}

}  // namespace

// ---- E-mail from the person views ---------------------------------------------------------

namespace {

TEST_F(ReportWindows, StudentViewMailsTheChosenPersonsAsCopies)
{
    CPerson* ann = AddPerson("Able", "Ann");
    ann->m_sEmail = "ann@x.org";
    AddPerson("Nomail", "Ned");
    CPerson* bo = AddPerson("Bond", "Bo");
    bo->m_sEmail = "bo@x.org";
    const std::string sendmail = folder_ + "/sendmail";
    // A sendmail script that only copies its input into the file named input, so the mail can be
    // read back.
    dqtest::WriteBytes(sendmail, "#!/bin/sh\ncat > \"" + folder_ + "/input\"\n");
    std::filesystem::permissions(sendmail, std::filesystem::perms::owner_all);
    host::SetMailProgram(sendmail);
    // The sendmail program sends at once: the mail is written in the desk's editor first.
    const std::string editor = folder_ + "/editor";
    // The editor script writes a subject and a body into the file it is given as its first
    // argument.
    dqtest::WriteBytes(editor, "#!/bin/sh\nprintf 'Subject: Spring party\\n\\nSee you there.\\n' > \"$1\"\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    const char* visual = std::getenv("VISUAL");
    // Kept so that VISUAL can be restored, or removed, after the command.
    const std::string oldVisual = visual ? visual : "";
    setenv("VISUAL", editor.c_str(), 1);
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    EXPECT_TRUE(frame_->QueryCommandState(CContactView::kCmdEmail).IsEnabled());
    Script([](ui::Dialog& d) {
        // Only the two persons with an address are offered.
        EXPECT_EQ(d.GetWindowText(), "Select one or persons");
        // Checks the two items listed, which are the two persons with an address.
        ui::test::ToggleItem(d, 1239, 0);
        ui::test::ToggleItem(d, 1239, 1);
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) {
        ui::test::SelectItem(d, 1237, 1);
        ui::test::Click(d, ui::IDOK);
    });
    // OK for the closing success message.
    Answer({ui::IDOK});
    view.OnCommand(CContactView::kCmdEmail, 0);
    host::SetMailProgram("");
    if (visual) setenv("VISUAL", oldVisual.c_str(), 1);
    else unsetenv("VISUAL");
    const std::string input = dqtest::ReadBytes(folder_ + "/input");
    // Both chosen persons are sent as Cc, in one header folded onto a second line after the comma.
    EXPECT_THAT(input, ::testing::HasSubstr("Cc: \"Ann Able\" <ann@x.org>,\n \"Bo Bond\" <bo@x.org>\n"));
    EXPECT_THAT(input, ::testing::HasSubstr("Subject: Spring party\n"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "The email operation succeeded. If you clicked 'Send' the message was put in out box."}));
}

}  // namespace

namespace {

// A sign-in dialog with only a default OK button, used as the modal owner.
const ui::DialogTemplate kOwnerDialog{400, "Sign-in", 0, 0, {{ui::Ctl::DefButton, ui::IDOK, "OK"}}};

// A report opened from a modal dialog (the balance sheet from sign-in) is in front and usable:
// its window and menu take input until it closes, and the dialog then has it again.
TEST_F(ReportWindows, ReportOpenedFromAModalDialogTakesInput)
{
    ui::Dialog owner(kOwnerDialog);
    Script([&](ui::Dialog& d) {
        // The dialog is made active before the report opens from inside it.
        QApplication::setActiveWindow(d.GetWidget());
        CFrameWndReport* f = OpenFrame(3);
        ASSERT_NE(f, nullptr);
        QWidget* w = f->GetWidget();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isEnabled());
        // While it is open, the report is the modal widget, so it takes input ahead of the dialog.
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        bool exitFound = false;
        for (QAction* a : w->findChildren<QAction*>()) {
            // The action is found by its label, in which '&' marks the accelerator letter.
            if (a->text() != "e&Xit report") continue;
            exitFound = true;
            EXPECT_TRUE(a->isEnabled());
            EXPECT_TRUE(a->isVisible());
        }
        EXPECT_TRUE(exitFound);
        f->SendCommand(CFrameWndReport::kCmdExit);
        ui::test::DeleteDestroyedWindows();
        ui::Application::PumpMessages();
        // Once the report is gone and messages have run, the dialog is modal and enabled again.
        EXPECT_EQ(QApplication::activeModalWidget(), d.GetWidget());
        EXPECT_TRUE(d.GetWidget()->isEnabled());
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(owner.DoModal(), ui::IDOK);
    // The main frame the report hid is shown again as the program's own window, not over the dialog.
    EXPECT_TRUE(main_.IsWindowVisible());
    // The main frame shows as a top-level window that is not modal.
    EXPECT_TRUE(main_.GetWidget()->isWindow());
    EXPECT_EQ(main_.GetWidget()->windowModality(), Qt::NonModal);
}

}  // namespace

namespace {

// The program's help file in the source tree.
std::string HelpFilePath()
{
    // Goes two folders up from the fixtures folder. canonical resolves the ".." parts and throws
    // if the file does not exist.
    return std::filesystem::canonical(std::filesystem::path(DQ_FIXTURES_DIR) / ".." / ".." / "app" / "help" /
                                      "Dorvalquintex.htm")
        .string();
}

}  // namespace

// A help request while the help window is open, minimised, brings that window back at the new
// topic: one help window, in front.
TEST_F(ReportWindows, AHelpRequestBringsTheOpenHelpWindowBack)
{
    const std::string help = HelpFilePath();
    // Opens the help window at one topic; Current then returns that frame.
    ASSERT_TRUE(CFrameHelp::ShowTopic(help, "faq"));
    CFrameHelp* frame = CFrameHelp::Current();
    ASSERT_NE(frame, nullptr);
    // Minimised through its top-level window.
    frame->GetWidget()->window()->showMinimized();
    ASSERT_TRUE(frame->IsIconic());
    // A second topic while the window is minimised.
    ASSERT_TRUE(CFrameHelp::ShowTopic(help, "users"));
    // The same frame is reused, and it is restored rather than left minimised.
    EXPECT_EQ(CFrameHelp::Current(), frame);
    EXPECT_FALSE(frame->IsIconic());
    frame->DestroyWindow();
    ui::test::DeleteDestroyedWindows();
}

// Escape closes the help window, as its eXit does, wherever the focus is in it.
TEST_F(ReportWindows, EscapeClosesTheHelpWindow)
{
    const std::string help = HelpFilePath();
    ASSERT_TRUE(CFrameHelp::ShowTopic(help, "faq"));
    CFrameHelp* frame = CFrameHelp::Current();
    ASSERT_NE(frame, nullptr);
    // Escape is pressed on the HTML view inside the frame, not on the frame, so the close must
    // work from the child that has focus.
    ui::test::PressKey(frame->GetHtmlView(), ui::VK_ESCAPE);
    ui::test::DeleteDestroyedWindows();
    // Once the frame is deleted, Current holds no frame.
    EXPECT_EQ(CFrameHelp::Current(), nullptr);
}
