// The cheque dialog: texts placed at the layout's inches on printers of several resolutions,
// the spin steps, and the layout and printer settings kept across runs.

#include "tests/dialogs/MoneyFixture.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <tuple>

#include "common/CheckLayout.h"
#include "common/TextFormat.h"
#include "dialogs/DialogPaymentEdit.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/PageModel.h"
#include "platform/ui/PrinterDC.h"
#include "reports/DialogPrintCheck.h"

namespace {

constexpr int kPrint = 1073;
constexpr int kOkExit = 1000;

// Every test runs with the eleven layout positions, the Courier New face and a font size of 125
// set in SetUp, and with no stored layout line.
class CheckPrintTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        // Print jobs go into model_ instead of to a device; TearDown sets the recorder back to
        // null so that no later test writes into the model of a fixture that is gone.
        ui::test::SetPrintRecorder(&model_);
        CheckLayoutLine.clear();
        // Date X, year X, date Y, payee X, Y, amount X, Y, words X, Y, comment X, Y.
        const float positions[11] = {1.0f, 4.0f, 0.5f, 1.0f, 1.0f, 5.0f, 1.0f, 0.5f, 1.5f, 0.5f, 2.5f};
        // Each position is a float stored 4 parameter slots after the one before. For example, i =
        // 5 writes amount X = 5.0 at kMeasures + 20, which the settings test reads back after
        // Reopen.
        for (uint32_t i = 0; i < 11; ++i) db_->m_Parameters.SetFloat(param::kMeasures + 4 * i, positions[i]);
        db_->m_Parameters.SetFontFace("Courier New");
        // The stored size is 125, yet the printed texts carry 120 tenths and the value reads back
        // as 120 after the dialog saves, so 125 does not pass through unchanged.
        db_->m_Parameters.SetInt(param::kFontSize, 125);
    }
    void TearDown() override
    {
        ui::test::SetPrintRecorder(nullptr);
        CheckLayoutLine.clear();
        MoneyTest::TearDown();
    }
    // The date prints as "Mar 02" and "2026" apart, and the amount 125.5 prints as "125.50".
    stCheckData Cheque() const
    {
        stCheckData c;
        c.dDate = MakeDate(2026, 3, 2, 0, 0);
        c.sPayee = "Ann Lee";
        c.dAmount = 125.5;
        c.sMemo = "Refund";
        return c;
    }
    ui::PageModel model_;
};

TEST_F(CheckPrintTest, TextsLandAtTheLayoutOnEveryResolution)
{
    struct stCase {
        int dpiX, dpiY;
        bool landscape;
    };
    // The third case has unequal axes, so a landscape page that swapped them would show up: its
    // page dpiX must be 300, the device's Y value.
    const stCase cases[] = {{300, 300, false}, {600, 600, false}, {600, 300, true}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpiX) + "x" + std::to_string(c.dpiY));
        model_.Clear();
        ui::test::SetPrintRecorderResolution(c.dpiX, c.dpiY);
        // The two numbers of the layout line act as horizontal and vertical offsets in inches
        // (0.25 and 0.50), and the last field chooses landscape; the printer field is left empty.
        CheckLayoutLine = c.landscape ? "CHECK_LAYOUT||0.25|0.50|TRUE" : "CHECK_LAYOUT||0.25|0.50|FALSE";
        const stCheckData cheque = Cheque();
        CDialogPrintCheck dialog(db_.get(), &cheque);
        Script([](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Check specification");
            ui::test::Click(d, kPrint);
            // Printing happens on the click inside the script; closing with Cancel afterwards
            // keeps the test from depending on the dialog's own exit.
            d.EndDialog(ui::IDCANCEL);  // Escape
        });
        dialog.DoModal();
        EXPECT_EQ(model_.document, "Transaction check print job");
        ASSERT_EQ(model_.pages.size(), 1u);
        const ui::RecordedPage& page = model_.pages[0];
        EXPECT_EQ(page.landscape, c.landscape);
        // The device's resolution for the page's orientation.
        const int dx = page.dpiX;
        const int dy = page.dpiY;
        EXPECT_EQ(dx, c.landscape ? c.dpiY : c.dpiX);
        // Worked example: at 600 dpi portrait offX = 150, so "Mar 02" lands at x = 1.0 * 600 + 150
        // = 750 and y = 0.5 * 600 + 300 = 600. In the landscape case dx = 300, so "125.50" lands
        // at x = 5.0 * 300 + 75 = 1575.
        const int offX = dx / 4;
        const int offY = dy / 2;
        const struct {
            const char* text;
            double x, y;
        } expected[] = {
            {"Mar 02", 1.0, 0.5}, {"2026", 4.0, 0.5}, {"Ann Lee", 1.0, 1.0}, {"125.50", 5.0, 1.0}, {"Refund", 0.5, 2.5},
        };
        for (const auto& e : expected) {
            const ui::RecordedText* t = page.Find(e.text);
            ASSERT_NE(t, nullptr) << e.text;
            EXPECT_EQ(t->x, static_cast<int>(e.x * dx) + offX) << e.text;
            EXPECT_EQ(t->y, static_cast<int>(e.y * dy) + offY) << e.text;
            EXPECT_EQ(t->font.face, "Courier New");
            EXPECT_EQ(t->font.sizeTenths, 120);
        }
        // Only five texts are checked by position, but the page must hold six, so nothing extra or
        // missing slips by.
        EXPECT_EQ(page.texts.size(), 6u);
    }
}

// A delta of -1 raises the value by 0.03 and +1 lowers it, clamped to 0.02..10.02. For example,
// 9.99 becomes 10.02, 10.02 stays, 0.05 becomes 0.02, 0.02 stays, and 0.0 becomes 0.03.
TEST_F(CheckPrintTest, SpinStepsStopAtTheirEnds)
{
    const struct {
        float from;
        int delta;
        float to;
    } cases[] = {
        {9.99f, -1, 10.02f}, {10.02f, -1, 10.02f}, {0.02f, 1, 0.02f}, {0.05f, 1, 0.02f}, {0.0f, -1, 0.03f},
    };
    // The tolerance absorbs float rounding in the 0.03 steps.
    for (const auto& c : cases)
        EXPECT_NEAR(CDialogPrintCheck::StepPosition(c.from, c.delta), c.to, 1e-5) << c.from << " " << c.delta;
}

TEST_F(CheckPrintTest, LayoutAndPrinterSettingsAreKept)
{
    // A saved record must exist so that Reopen reloads the values the dialog stored, not ones
    // still held in memory.
    ASSERT_EQ(db_->SaveVarRecord(), 1);
    const stCheckData cheque = Cheque();
    {
        CDialogPrintCheck dialog(db_.get(), &cheque);
        Script([](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1226), "12");
            // With no layout line stored yet, this field starts with "Default:".
            EXPECT_EQ(d.GetDlgItemText(1063).rfind("Default:", 0), 0u);
            // Typing 0.3 and choosing landscape turns into "0.30|0.00|TRUE" on OK: two decimals,
            // and the untouched vertical offset becomes 0.00.
            ui::test::SetText(d, 1300, "0.3");
            ui::test::Click(d, 1261);  // landscape
            ui::test::Click(d, kOkExit);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(CheckLayoutLine, "CHECK_LAYOUT||0.30|0.00|TRUE");
    Reopen();
    EXPECT_EQ(db_->m_Parameters.GetInt(param::kFontSize), 120) << "stored back in whole points";
    EXPECT_EQ(db_->m_Parameters.GetFontFace(), "Courier New");
    EXPECT_FLOAT_EQ(db_->m_Parameters.GetFloat(param::kMeasures + 4 * 5), 5.0f);

    // Read back on the next run.
    CDialogPrintCheck again(db_.get(), &cheque);
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1300), "0.3");
        EXPECT_EQ(d.GetDlgItemText(1103), AmountInWords("125.50"));
        ui::test::Click(d, kOkExit);
    });
    // A printer name already in the layout line is written back unchanged when only OK is pressed.
    CheckLayoutLine = "CHECK_LAYOUT|Desk printer|0.30|0.00|TRUE";
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(CheckLayoutLine, "CHECK_LAYOUT|Desk printer|0.30|0.00|TRUE");
}

TEST_F(CheckPrintTest, UnreadableDateIsTold)
{
    const stCheckData cheque = Cheque();
    CDialogPrintCheck dialog(db_.get(), &cheque);
    // Two answers are queued, one for each message box the script raises.
    Answer({IDOK, IDOK});
    Script([&](ui::Dialog& d) {
        // An impossible date typed into the date control is refused with its own text and kept.
        ui::test::Focus(d, 1088);
        // Typed digits fill the date control's fields, so 02302026 shows as 02/30/2026. The text
        // is kept and focus stays, so the clerk can correct it.
        for (char c : std::string("02302026")) ui::test::PressKey(d, c);
        ui::test::Click(d, kPrint);
        EXPECT_EQ(Boxes().back(), "02/30/2026 is not a valid date.");
        EXPECT_EQ(dialog.m_Date.GetText(), "02/30/2026");
        EXPECT_EQ(d.GetFocusId(), 1088);
        // A date in the form every date field takes (here 3/5 typed as 0305) is read back.
        dialog.m_Date.Click(60);
        for (char c : std::string("03052026")) ui::test::PressKey(d, c);
        EXPECT_EQ(dialog.m_Date.GetValue(), MakeDate(2026, 3, 5, 8, 0));
        // Cleared, there is no date to print.
        dialog.m_Date.SetValue(0.0);
        ui::test::Click(d, kPrint);
        EXPECT_EQ(Boxes().back(), "Invalid payment date.");
        d.EndDialog(ui::IDCANCEL);  // Escape
    });
    dialog.DoModal();
    // Neither print click got as far as a page.
    EXPECT_TRUE(model_.pages.empty());
}

// A cheque that cannot be printed tells the clerk why: its printer no longer there, a PDF file
// that cannot be started (its folder is gone).
TEST_F(CheckPrintTest, APrintThatCannotGoAheadTellsTheClerk)
{
    // With the recorder off, the dialog's own printer path runs, and so do its failures.
    ui::test::SetPrintRecorder(nullptr);
    ui::test::SetFileDialogHook([&](const ui::FileDialog&) -> std::optional<std::string> {
        // The file dialog answers with a path inside a folder that does not exist, so the PDF
        // output cannot be started.
        return folder_ + "/gone/cheque.pdf";
    });
    const struct {
        const char* printer;
        const char* told;
    } cases[] = {
        {"Gone printer", "The printer \"Gone printer\" is not available. Choose another printer in the print setup."},
        {"PDF file", "Printing on \"PDF file\" could not be started. Nothing was printed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        CheckLayoutLine = std::string("CHECK_LAYOUT|") + c.printer + "|0.00|0.00|FALSE";
        const stCheckData cheque = Cheque();
        CDialogPrintCheck dialog(db_.get(), &cheque);
        Answer({IDOK});
        // The count taken before the click proves that exactly one message is shown per failure.
        const size_t before = Boxes().size();
        Script([&](ui::Dialog& d) {
            ui::test::Click(d, kPrint);
            ASSERT_EQ(Boxes().size(), before + 1);
            EXPECT_EQ(Boxes().back(), c.told);
            d.EndDialog(ui::IDCANCEL);  // Escape
        });
        dialog.DoModal();
    }
    // The hooks and the default printer are reset so that later tests do not inherit them.
    ui::test::ClearCommonDialogHooks();
    ui::PrinterDC::SetDefaultPrinter("");
}

// The words pdftotext -bbox finds (text, left and top in points).
std::vector<std::tuple<std::string, double, double>> PdfWords(const std::string& pdf)
{
    const std::string out = pdf + ".html";
    // pdftotext -bbox writes an HTML file beside the PDF, with one word element per line carrying
    // xMin and yMin in points.
    const std::string command = "pdftotext -bbox '" + pdf + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::vector<std::tuple<std::string, double, double>> words;
    std::string line;
    while (std::getline(in, line)) {
        const size_t x = line.find("xMin=\"");
        const size_t y = line.find("yMin=\"");
        const size_t open = line.find('>');
        const size_t close = line.find("</word>");
        // Header and page lines lack these markers and are skipped. The word's text lies between
        // the first '>' and "</word>".
        if (x == std::string::npos || y == std::string::npos || close == std::string::npos) continue;
        // The offset of 6 skips past xMin=" (or yMin="), and atof stops at the closing quote.
        words.emplace_back(line.substr(open + 1, close - open - 1), std::atof(line.c_str() + x + 6),
                           std::atof(line.c_str() + y + 6));
    }
    return words;
}

TEST_F(CheckPrintTest, PdfFileHoldsTheTextsWhereTheLayoutPutsThem)
{
    ui::test::SetPrintRecorder(nullptr);
    const std::string target = folder_ + "/cheque.pdf";
    ui::test::SetFileDialogHook([&](const ui::FileDialog&) -> std::optional<std::string> { return target; });
    // Zero offsets leave only the page's printable-area margin to shift the texts.
    CheckLayoutLine = "CHECK_LAYOUT|PDF file|0.00|0.00|FALSE";
    const stCheckData cheque = Cheque();
    CDialogPrintCheck dialog(db_.get(), &cheque);
    Script([](ui::Dialog& d) {
        ui::test::Click(d, kPrint);
        d.EndDialog(ui::IDCANCEL);  // Escape
    });
    dialog.DoModal();
    ui::test::ClearCommonDialogHooks();
    ui::PrinterDC::SetDefaultPrinter("");
    const auto words = PdfWords(target);
    const struct {
        const char* word;
        double x, y;  // inches
    } expected[] = {{"Ann", 1.0, 1.0}, {"125.50", 5.0, 1.0}, {"Refund", 0.5, 2.5}, {"2026", 4.0, 0.5}};
    // The page's printable area begins a little inside the paper: every text moves by the same
    // amount, the layout's distances between them stay.
    auto find = [&](const char* word) {
        auto it = std::find_if(words.begin(), words.end(), [&](const auto& w) { return std::get<0>(w) == word; });
        EXPECT_NE(it, words.end()) << word;
        return it == words.end() ? std::make_pair(-1000.0, -1000.0) : std::make_pair(std::get<1>(*it), std::get<2>(*it));
    };
    // Positions are measured from "Ann", placed at 1.0, 1.0 inches. For example, "125.50" should
    // be 4 * 72 = 288 points to its right, and "Refund" 36 points left and 108 points lower, each
    // within 1.5 points.
    const auto origin = find("Ann");
    for (const auto& e : expected) {
        const auto at = find(e.word);
        EXPECT_NEAR(at.first - origin.first, (e.x - 1.0) * 72.0, 1.5) << e.word;
        EXPECT_NEAR(at.second - origin.second, (e.y - 1.0) * 72.0, 1.5) << e.word;
    }
    // Ann's left edge lies between one inch and one inch plus a quarter, the room allowed for the
    // printable margin.
    EXPECT_GE(origin.first, 72.0);
    EXPECT_LE(origin.first, 72.0 + 18.0);
}

}  // namespace
