// The page-line print engine on the recording printer: page filling, headers, page numbers,
// protected blocks, style codes, tabs, centring, copies, the continue question, landscape, and
// what the user is told when printing cannot go on.
//
// Recorded pages: US letter at 720 pixels per inch; a 10-point line is 100 pixels high. The test
// layout has a left margin of 0.5" (360 px) and top and bottom margins of 5" (3600 px each),
// which leaves 720 px: seven body lines a page.
#include "PrintTestSupport.h"

#include "platform/host/Clock.h"
#include "platform/ui/RecordingDC.h"
#include "reports/PageLinePrint.h"
#include "dialogs/PrinterChoice.h"

#include <gtest/gtest.h>

namespace {

// Pixel offsets on the recorded page: kLeft and kTop are where the first body line starts, and
// each text position below is checked against them.
constexpr int kLeft = 360;
constexpr int kTop = 3600;
// Body height between the two margins; with numbering on, the page number is drawn at kTop +
// kUsable, as the first case checks.
constexpr int kUsable = 720;
// Dialog ids as they appear in the hooks' dialogsRun list, in the order the engine opened the
// dialogs.
constexpr int kContinuePrintDialog = 224;
constexpr int kPrintSetupDialog = 223;

using Page = std::vector<std::string>;

// The shared formats are function-local statics, so each keeps one address for the whole run; Rec
// and the spool lines hold pointers to them, not copies.
const stFormatRecord& Body()
{
    static const stFormatRecord f = MakeFormat();
    return f;
}
const stFormatRecord& Heading()
{
    static const stFormatRecord f = MakeFormat("Arial");
    return f;
}
// Body with cCentred set; CentredLines traces the centring arithmetic.
const stFormatRecord& Centred()
{
    static const stFormatRecord f = [] {
        stFormatRecord c = MakeFormat();
        c.cCentred = 1;
        return c;
    }();
    return f;
}
// Stops at 1 and 2 inches, which are 720 and 1440 pixels past the left margin at 720 pixels per
// inch.
const stFormatRecord& TwoTabStops()
{
    static const stFormatRecord f = MakeFormat("Times New Roman", 100, 1.0f, {1.0, 2.0});
    return f;
}
// A single stop at 1 inch; OneTabStopRepeats shows the next tab landing one stop width further, at
// 1440.
const stFormatRecord& OneTabStop()
{
    static const stFormatRecord f = MakeFormat("Times New Roman", 100, 1.0f, {1.0});
    return f;
}

// Layout used by every engine case unless its setup changes it; nFirstPageNumber 0 prints no page
// numbers, which is why the cases without a setup expect no "Page" line.
stPageLayout SmallPage()
{
    stPageLayout l;
    l.fLeftMargin = 0.5f;
    l.fTopMargin = 5.0f;
    l.fBottomMargin = 5.0f;
    l.nFirstPageNumber = 0;
    l.nLandscape = 0;
    l.SetFormatFace("Times New Roman");
    l.nFormatSize = 100;
    l.fFormatSpacing = 1.0f;
    return l;
}

// The device "DEFAULT" leaves the program's default printer as it is, as
// ChosenPrinterBecomesTheProgramsDefault checks.
stPrinterDef OnePrinter()
{
    stPrinterDef p;
    p.nDefined = 1;
    p.nCopies = 1;
    p.sDevice = "DEFAULT";
    return p;
}

// One spool record: kind 'H' is a header line and '-' an ordinary one; the text may hold the
// markers '^', '<' and '>' and '~' style codes.
struct Rec {
    char kind;
    std::string text;
    // Ordinary records print in Body unless a case names another format.
    const stFormatRecord* format = &Body();
};

Rec H(const std::string& text) { return {'H', text, &Heading()}; }

// Lines "<prefix>first" .. "<prefix>last" as ordinary records or as page texts.
std::vector<Rec> Lines(const std::string& prefix, int first, int last)
{
    std::vector<Rec> out;
    for (int i = first; i <= last; ++i)
        out.push_back({'-', prefix + std::to_string(i)});
    return out;
}
Page Texts(const std::string& prefix, int first, int last)
{
    Page out;
    for (int i = first; i <= last; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}
template <typename T>
std::vector<T> Join(std::initializer_list<std::vector<T>> parts)
{
    // Flattens the parts in order; builds both record lists and expected page texts from pieces.
    std::vector<T> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A recorded page's lines of text, blank lines left out.
Page PageText(const ui::RecordedPage& page)
{
    // Whitespace-only lines are dropped, so expected pages list text only and blank spacing is
    // checked through y positions instead.
    Page out;
    for (const std::string& line : page.TextLines())
        if (line.find_first_not_of(' ') != std::string::npos)
            out.push_back(line);
    return out;
}

// An empty list still writes a spool, one that holds only the end record, as OnlyTheEndRecord
// relies on.
void WriteSpool(const std::vector<Rec>& records)
{
    std::vector<stFmtString> lines;
    for (const Rec& r : records)
        lines.push_back({r.format, r.kind, r.text});
    ASSERT_TRUE(WritePageLineFile(lines));
}

// One table case: records go to the spool, setup edits the defaults, ask is passed to
// PrintPageLineFile, scripts answer dialogs in order, documents is how many jobs must start and
// end, and check adds position checks.
struct EngineCase {
    const char* name;
    std::vector<Rec> records;
    std::vector<Page> pages;
    std::function<void(stPageLayout&, stPrinterDef&)> setup = nullptr;
    int ask = 0;
    std::vector<std::function<void(ui::Dialog&)>> scripts = {};
    int documents = 1;
    std::function<void(const ui::PageModel&)> check = nullptr;
};

// Button 1259 is Repeat page, IDOK continues and IDCANCEL aborts, as ContinuePrintingAnswers in
// PrintDialogsTest maps them.
void ContinueWith(ui::Dialog& d, int button) { EXPECT_TRUE(ui::test::Click(d, button)); }

// gtest prints a parameter through PrintTo, so failure output shows the case name instead of the
// struct's raw bytes.
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

// pages lists each recorded page's non-blank lines, page by page, copies included.
const EngineCase kEngineCases[] = {
    // An empty report asks nothing and starts no document.
    {"OnlyTheEndRecord", {}, {}, nullptr, 1, {}, 0},
    {"OnlyAHeader", {H("Report")}, {}, nullptr, 1, {}, 0},
    {"PageBreakFirstPrintsAnEmptyPage",
     {H("Report"), {'-', "^"}, {'-', "A"}},
     {{"Report", "Page 1"}, {"Report", "A", "Page 2"}},
     [](stPageLayout& l, stPrinterDef&) { l.nFirstPageNumber = 1; }, 0, {}, 1,
     [](const ui::PageModel& m) {
         // Header, a blank line, then the body; the number on the bottom margin line.
         EXPECT_EQ(m.pages[1].Find("Report")->y, kTop);
         // A lands at kTop + 200: the header at kTop, one blank line of 100 pixels, then the body.
         EXPECT_EQ(m.pages[1].Find("A")->y, kTop + 200);
         // The number takes the last line of the body height, kTop + 720, not a line after the
         // text.
         EXPECT_EQ(m.pages[1].Find("Page 2")->y, kTop + kUsable);
     }},
    // Headers with nothing but blank lines between them are one header block: no page is
    // printed holding a header alone.
    {"TwoHeadersInARowStandTogether",
     {H("First"), {'-', " "}, H("Second"), {'-', "b"}},
     {{"First", "Second", "b"}}},
    {"ABlankHeaderGivesWayToTheFirstTitle",
     {H(""), {'-', ""}, H("Title"), {'-', "b"}},
     {{"Title", "b"}}},
    {"TheHeaderBlockRepeatsOnEveryPage",
     Join<Rec>({{H("Title"), H("Column")}, Lines("L", 1, 6)}),
     {Join<std::string>({{"Title", "Column"}, Texts("L", 1, 4)}), {"Title", "Column", "L5", "L6"}}},
    {"AHeaderAfterTextStartsANewPage",
     {H("First"), {'-', "a"}, H("Second"), {'-', "b"}},
     {{"First", "a"}, {"Second", "b"}}},
    {"LinesFillPagesAndHeadersRepeat",
     Join<Rec>({{H("Head")}, Lines("L", 1, 6)}),
     {Join<std::string>({{"Head"}, Texts("L", 1, 5)}), {"Head", "L6"}}},
    {"PageNumbersKeepTheirLineFree",
     Join<Rec>({{H("Head")}, Lines("L", 1, 4)}),
     {Join<std::string>({{"Head"}, Texts("L", 1, 3), {"Page 3"}}), {"Head", "L4", "Page 4"}},
     [](stPageLayout& l, stPrinterDef&) { l.nFirstPageNumber = 3; }},
    {"BlockMovesWholeToTheNextPage",
     Join<Rec>({Lines("L", 1, 5), {{'-', "<"}}, Lines("B", 1, 3), {{'-', ">"}}}),
     {Texts("L", 1, 5), Texts("B", 1, 3)}},
    {"BlockTallerThanAPageIsNotSplit",
     Join<Rec>({{{'-', "Before"}, {'-', "<"}}, Lines("B", 1, 9), {{'-', ">"}, {'-', "After"}}}),
     {{"Before"}, Texts("B", 1, 9), {"After"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) {
         // Nine lines in 100-pixel steps from kTop put B9 at kTop + 800, past the 720-pixel body.
         EXPECT_EQ(m.pages[1].Find("B9")->y, kTop + 800) << "runs past the bottom margin";
     }},
    {"BlockTallerThanAPageAtTheStartLeavesNoBlankPage",
     Join<Rec>({{{'-', "<"}}, Lines("B", 1, 9), {{'-', ">"}}}),
     {Texts("B", 1, 9)}},
    {"BlockLeftOpenAtTheEndStillPrints",
     Join<Rec>({{{'-', "<"}}, Lines("B", 1, 2)}),
     {Texts("B", 1, 2)}},
    {"MarkerInsideABlockIsText",
     {{'-', "<"}, {'-', "x"}, {'-', "^"}, {'-', "y"}, {'-', ">"}},
     {{"x", "^", "y"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) {
         // '^' one line below the first text shows that the '<' line takes no height of its own.
         EXPECT_EQ(m.pages[0].Find("^")->y, kTop + 100);
         EXPECT_EQ(m.pages[0].Find("y")->y, kTop + 200) << "the marker takes the height before it";
     }},
    {"OrdinaryLineThatLooksLikeAMarker",
     {{'-', "a"}, {'-', "^ "}, {'-', "b"}},
     {{"a", "^ ", "b"}}},
    {"EmptyLineKeepsItsHeight",
     {{'-', "a"}, {'-', ""}, {'-', "b"}},
     {{"a", "b"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) { EXPECT_EQ(m.pages[0].Find("b")->y, kTop + 200); }},
    {"StyleCodes",
     {{'-', "~Bbold~b plain~x end"}, {'-', "~Iit~i~Uun~u~Sst~s tail~"}},
     {Page{"bold  plain  end", "it un st  tail"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) {
         const ui::RecordedPage& p = m.pages[0];
         // The checks below dereference Find's result; a missing "bold" piece stops the check here
         // instead.
         ASSERT_NE(p.Find("bold"), nullptr);
         EXPECT_TRUE(p.Find("bold")->font.bold);
         EXPECT_EQ(p.Find("bold")->x, kLeft);
         // ~b ends bold; the next run begins with the space that followed the code.
         EXPECT_FALSE(p.Find(" plain")->font.bold);
         EXPECT_EQ(p.Find(" plain")->x, kLeft + 175);  // b o l d: 50 + 50 + 25 + 50
         // The unknown ~x leaves no text on the page, as the expected line shows, and the run
         // after it stays plain.
         EXPECT_FALSE(p.Find(" end")->font.bold);
         EXPECT_TRUE(p.Find("it")->font.italic);
         EXPECT_FALSE(p.Find("it")->font.underline);
         EXPECT_TRUE(p.Find("un")->font.underline);
         EXPECT_FALSE(p.Find("un")->font.italic);
         EXPECT_TRUE(p.Find("st")->font.strikeout);
         // The trailing '~' prints nothing: the expected line ends with "tail".
         EXPECT_FALSE(p.Find(" tail")->font.strikeout);
     }},
    {"CentredLines",
     {{'-', "Centre", &Centred()}, {'-', "~BCentre~b", &Centred()}},
     {Page{"Centre", "Centre"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) {
         // (6120 - 315) / 2 + 25 from the left margin; the codes do not shift a line.
         const int x = kLeft + (6120 - 315) / 2 + 25;
         // The bold line records a single text too, since nothing follows its closing code.
         ASSERT_EQ(m.pages[0].texts.size(), 2u);
         // Worked: (6120 - 315) / 2 is 2902 in integer division, plus 25 is 2927, so both lines
         // start at x 3287.
         EXPECT_EQ(m.pages[0].texts[0].x, x);
         EXPECT_EQ(m.pages[0].texts[1].x, x);
     }},
    {"OneTabStopRepeats",
     {{'-', "a\tb\tc", &OneTabStop()}},
     {{"a b c"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) {
         EXPECT_EQ(m.pages[0].Find("a")->x, kLeft);
         // b sits at the only stop, 720 pixels past the margin.
         EXPECT_EQ(m.pages[0].Find("b")->x, kLeft + 720);
         // There is no second stop, so the single one repeats and c lands at 1440.
         EXPECT_EQ(m.pages[0].Find("c")->x, kLeft + 1440);
     }},
    // A header wider than its column moves the stops after it right, for the body lines alike:
    // every text is whole, and the columns after it stay over their own values.
    {"ColumnWiderThanItsPlaceWidensItForEveryLine",
     {{'H', "Date\tReceived from the student named on the sale\tAmount", &TwoTabStops()},
      {'-', "03/01\tAnn\t5.00", &TwoTabStops()}},
     {{"Date Received from the student named on the sale Amount", "03/01 Ann 5.00"}}, nullptr, 0, {}, 1,
     [](const ui::PageModel& m) {
         const ui::RecordedPage& p = m.pages[0];
         const ui::RecordedText* received = p.Find("Received from the student named on the sale");
         ASSERT_NE(received, nullptr);
         // The long column still starts at the first stop; only the stops after it move.
         EXPECT_EQ(received->x, kLeft + 720);
         EXPECT_EQ(p.Find("Ann")->x, kLeft + 720);
         // Amount's stop is pushed past the end of the long header text with a gap, so the texts
         // never overlap.
         EXPECT_GT(p.Find("Amount")->x, received->x + received->width) << "a blank between the columns";
         // The body line uses the widened stop as well, so 5.00 stays under Amount.
         EXPECT_EQ(p.Find("Amount")->x, p.Find("5.00")->x);
     }},
    {"ThreeCopiesFromPage5",
     Lines("L", 1, 6),
     {Join<std::string>({Texts("L", 1, 5), {"Page 5"}}), {"L6", "Page 6"},
      Join<std::string>({Texts("L", 1, 5), {"Page 5"}}), {"L6", "Page 6"},
      Join<std::string>({Texts("L", 1, 5), {"Page 5"}}), {"L6", "Page 6"}},
     [](stPageLayout&, stPrinterDef& p) { p.sDevice = "Front desk,winspool,LPT1:"; }, 1,
     {[](ui::Dialog& d) {
         // 1230 is the copies field, 1332 the page-numbers box and 1333 the starting page, named
         // in PrintDialogsTest; on this named device each copy is its own document, hence 3.
         EXPECT_TRUE(ui::test::SetText(d, 1230, "3"));
         EXPECT_TRUE(ui::test::Click(d, 1332));
         EXPECT_TRUE(ui::test::SetText(d, 1333, "5"));
         EXPECT_TRUE(ui::test::Click(d, ui::IDOK));
     }},
     3},
    {"ThreeCopiesToAPdfFileAreOneDocument",
     Lines("L", 1, 6),
     {Join<std::string>({Texts("L", 1, 5), {"Page 5"}}), {"L6", "Page 6"},
      Join<std::string>({Texts("L", 1, 5), {"Page 5"}}), {"L6", "Page 6"},
      Join<std::string>({Texts("L", 1, 5), {"Page 5"}}), {"L6", "Page 6"}},
     [](stPageLayout& l, stPrinterDef& p) {
         // On the PDF printer the copies come from the record without asking (ask 0), and all
         // three go into one document.
         p.sDevice = ui::PrinterDC::kPdfPrinter;
         p.nCopies = 3;
         l.nFirstPageNumber = 5;
     },
     0, {}, 1},
    {"RepeatThenAbortAtTheContinueQuestion",
     Lines("L", 1, 15),
     {Texts("L", 1, 7), Texts("L", 1, 7), Texts("L", 8, 14)},
     [](stPageLayout&, stPrinterDef& p) { p.nPauseMode = 1; }, 0,
     {[](ui::Dialog& d) { ContinueWith(d, 1259); },  // repeat page 1
      [](ui::Dialog& d) { ContinueWith(d, ui::IDOK); },
      [](ui::Dialog& d) { ContinueWith(d, ui::IDCANCEL); }},  // abort after page 2
     1,
     [](const ui::PageModel& m) {
         // Aborting at the question still ends the started document, once.
         EXPECT_EQ(m.documentsEnded, 1);
         // Three questions: after page 1 (repeat), after its repeat (continue) and after page 2
         // (abort), so L15 never prints.
         EXPECT_EQ(ui::test::GetHooks().dialogsRun,
                   (std::vector<int>{kContinuePrintDialog, kContinuePrintDialog,
                                     kContinuePrintDialog}));
     }},
    {"Landscape",
     Join<Rec>({{{'-', "Centre", &Centred()}}, Lines("L", 1, 46)}),
     {Join<std::string>({{"Centre"}, Texts("L", 1, 45)}), {"L46"}},
     [](stPageLayout& l, stPrinterDef&) {
         // Landscape body: 6120 less two 1-inch margins is 4680 pixels, room for 46 lines, so the
         // centred line and L1 to L45 fill page 1.
         l.nLandscape = 1;
         l.fTopMargin = 1.0f;
         l.fBottomMargin = 1.0f;
     },
     0, {}, 1,
     [](const ui::PageModel& m) {
         for (const ui::RecordedPage& p : m.pages) {
             EXPECT_TRUE(p.landscape);
             // The page width becomes the letter height, so centring uses 7920 instead of 6120.
             EXPECT_EQ(p.width, ui::kLetterHeightPx);
         }
         EXPECT_EQ(m.pages[0].Find("Centre")->x, kLeft + (7920 - 315) / 2 + 25);
         // The centred line sits on the 720 top margin and L45 is 45 lines, 4500 pixels, below it.
         EXPECT_EQ(m.pages[0].Find("L45")->y, 720 + 4500);
     }},
};

// model_ from the PrintTest fixture holds what the recording printer saw.
class Engine : public PrintTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(Engine, PrintsTheSpoolFile)
{
    const EngineCase& c = GetParam();
    WriteSpool(c.records);
    stPageLayout layout = SmallPage();
    stPrinterDef printer = OnePrinter();
    // setup runs after the defaults, so a case changes only what it names.
    if (c.setup)
        c.setup(layout, printer);
    // Queued before printing; each script answers the next dialog the engine opens.
    for (const auto& script : c.scripts)
        Script(script);

    PrintPageLineFile(printer, layout, c.ask);

    // Cases that expect no document expect no job name either.
    EXPECT_EQ(model_.document, c.documents > 0 ? "Transaction log print job" : "");
    EXPECT_EQ(model_.documentsStarted, c.documents);
    EXPECT_EQ(model_.documentsEnded, c.documents);
    std::vector<Page> pages;
    for (const ui::RecordedPage& p : model_.pages)
        pages.push_back(PageText(p));
    EXPECT_EQ(pages, c.pages);
    // The check lambdas index pages directly, so they run only once the page list has matched and
    // those pages exist.
    if (c.check && pages == c.pages)
        c.check(model_);
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, Engine, ::testing::ValuesIn(kEngineCases),
                         [](const ::testing::TestParamInfo<EngineCase>& info) {
                             return std::string(info.param.name);
                         });

using EngineRun = PrintTest;

TEST_F(EngineRun, WaitsTheGivenSecondsAfterEachPage)
{
    // Eight lines make two pages: seven, then one.
    WriteSpool(Lines("L", 1, 8));
    stPrinterDef printer = OnePrinter();
    printer.nWaitSeconds = 3;
    const uint64_t before = host::Clock::TickCount();
    PrintPageLineFile(printer, SmallPage(), 0);
    // At least 6000 ms shows the wait follows every page, the last included.
    EXPECT_EQ(model_.pages.size(), 2u);
    // Two pages, three seconds each (the window layer's own short waits may add a little).
    EXPECT_GE(host::Clock::TickCount() - before, 6000u);
    EXPECT_LT(host::Clock::TickCount() - before, 7000u);
}

TEST_F(EngineRun, SetupCancelledOrNoCopiesPrintsNothing)
{
    WriteSpool(Lines("L", 1, 2));
    stPrinterDef printer = OnePrinter();
    printer.nCopies = 0;  // below 1: the setup is asked even with ask 0
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    // ask is 0, yet the setup opens because copies are below 1; it is cancelled, so nothing
    // prints.
    PrintPageLineFile(printer, SmallPage(), 0);
    // No copies is refused by the setup; cancelled then, nothing is printed.
    Hooks().messageBoxAnswers = {ui::IDOK};
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, 1230, "0");
        ui::test::Click(d, ui::IDOK);
        ui::test::Click(d, ui::IDCANCEL);
    });
    // ask 1 opens the setup again; 0 copies is refused, the message answered, then the dialog is
    // cancelled.
    PrintPageLineFile(printer, SmallPage(), 1);
    EXPECT_EQ(Hooks().dialogsRun, (std::vector<int>{kPrintSetupDialog, kPrintSetupDialog}));
    EXPECT_EQ(model_.documentsStarted, 0);
}

TEST_F(EngineRun, ChosenPrinterBecomesTheProgramsDefault)
{
    WriteSpool(Lines("L", 1, 1));
    stPrinterDef printer = OnePrinter();
    printer.sDevice = ui::PrinterDC::kPdfPrinter;
    // Printing on a named device stores it as the program's default printer, and the job goes to
    // it.
    PrintPageLineFile(printer, SmallPage(), 0);
    EXPECT_EQ(GetDefaultPrinter(), "PDF file");
    EXPECT_EQ(model_.printer, "PDF file");
    // "DEFAULT" keeps the default as it is.
    printer.sDevice = "DEFAULT";
    PrintPageLineFile(printer, SmallPage(), 0);
    EXPECT_EQ(GetDefaultPrinter(), "PDF file");
    EXPECT_EQ(model_.documentsStarted, 2);
}

TEST_F(EngineRun, MissingOrDamagedSpoolIsReported)
{
    stPrinterDef printer = OnePrinter();
    Hooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    // No spool has been written yet, so opening it fails before any document starts.
    PrintPageLineFile(printer, SmallPage(), 0);
    EXPECT_EQ(model_.documentsStarted, 0);

    WriteSpool(Lines("L", 1, 3));
    const std::string bytes = ReadSpoolBytes();
    WriteSpoolBytes(bytes.substr(0, bytes.size() - 10));  // the end record cut short
    PrintPageLineFile(printer, SmallPage(), 0);
    // A cut spool shows only while printing, after the document has begun, so the job is aborted
    // rather than never started.
    EXPECT_TRUE(model_.aborted);

    ASSERT_EQ(Hooks().messageBoxTexts.size(), 2u);
    // rfind at 0 checks only the prefix of the message.
    EXPECT_EQ(Hooks().messageBoxTexts[0].rfind("Cannot open the print file PRNTFILE.PRN", 0), 0u);
    EXPECT_EQ(Hooks().messageBoxTexts[1],
              "The print file PRNTFILE.PRN is damaged or incomplete; printing was stopped.");
}

TEST_F(EngineRun, NoPrinterIsReported)
{
    // Without the recorder the printer lookup finds no such device.
    ui::test::SetPrintRecorder(nullptr);
    WriteSpool(Lines("L", 1, 1));
    stPrinterDef printer = OnePrinter();
    printer.nCopies = 2;
    printer.sDevice = "Printer that is gone";
    Hooks().messageBoxAnswers = {ui::IDOK};  // told once, not once per copy
    PrintPageLineFile(printer, SmallPage(), 0);
    // One message although two copies were asked.
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
    EXPECT_EQ(Hooks().messageBoxTexts[0],
              "The printer \"Printer that is gone\" is not available. Choose another printer in "
              "the print setup.");
}

// Cancelling the PDF file dialog is the user's choice, not a failure: nothing is printed and
// nothing is said, for one copy or several.
TEST_F(EngineRun, CancelledPdfFileDialogPrintsNothingAndSaysNothing)
{
    ui::test::SetPrintRecorder(nullptr);
    WriteSpool(Lines("L", 1, 1));
    for (int copies : {1, 3}) {
        SCOPED_TRACE(copies);
        stPrinterDef printer = OnePrinter();
        printer.nCopies = copies;
        printer.sDevice = ui::PrinterDC::kPdfPrinter;
        // Routes the save dialog to fileDialogAnswers; the empty answer stands for Cancel.
        Hooks().scriptFileDialogs = true;
        Hooks().fileDialogAnswers = {""};  // the save dialog cancelled
        PrintPageLineFile(printer, SmallPage(), 0);
        EXPECT_TRUE(Hooks().fileDialogAnswers.empty()) << "the file is asked for once";
        EXPECT_TRUE(Hooks().messageBoxTexts.empty());
    }
}

}  // namespace
