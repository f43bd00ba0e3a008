/*
 * Provides a dialog that edits and prints a cheque. OnInitDialog loads the payee, amount and memo
 * from the given check data. It loads field positions and font from the database parameters, and
 * the printer, offsets and orientation from CheckLayoutLine. DoDataExchange moves these members to
 * and from the controls. Spin arrows step a position by 0.03 through SpinField and StepPosition.
 * OK writes back only the layout fields changed since the dialog opened, then reformats
 * CheckLayoutLine. Print check converts positions and offsets from inches to device pixels using
 * the printer's resolution.
 */
#include "reports/DialogPrintCheck.h"

#include <cmath>
#include <cstring>

#include "common/CheckLayout.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "dialogs/DialogPaymentEdit.h"
#include "dialogs/PrinterChoice.h"
#include "platform/host/Format.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/SpinButton.h"
#include "widgets/ControlHelpers.h"
#include "reports/PageLinePrint.h"
#include "widgets/DateTimeControl.h"
#include "widgets/FontListBox.h"

namespace {

constexpr int kIdDate = 1088;
constexpr int kIdPayee = 1097;
constexpr int kIdAmount = 1136;
constexpr int kIdWords = 1103;
constexpr int kIdComment = 1106;
constexpr int kIdFontSize = 1226;
constexpr int kIdFontSpin = 1314;
constexpr int kIdFonts = 1312;
constexpr int kIdBold = 1115;
constexpr int kIdItalic = 1160;
constexpr int kIdLandscape = 1261;
constexpr int kIdOffsetX = 1300;
constexpr int kIdOffsetY = 1298;
constexpr int kIdSpinOffsetX = 1180;
constexpr int kIdSpinOffsetY = 1176;
constexpr int kIdSelectPrinter = 1164;
constexpr int kIdPrinter = 1063;
constexpr int kIdPrint = 1073;
constexpr int kIdOk = 1000;
// The position fields in layout order, and their spin buttons.
constexpr int kPositionIds[11] = {1119, 1124, 1137, 1126, 1131, 1135, 1140, 1144, 1149, 1152, 1156};
// kPositionSpins[i] steps kPositionIds[i], and both index m_aPositions, so the three must stay in
// the same order.
constexpr int kPositionSpins[11] = {1183, 1187, 1191, 1197, 1200, 1201, 1202, 1204, 1205, 1206, 1207};
// The byte count compared from param::kMeasures to decide whether the layout changed.
constexpr uint32_t kLayoutSize = 84;

const ui::DialogTemplate kCheckTemplate{230, "Check specification", 360, 220, {
    {ui::Ctl::Label, -1, "Date"},
    {ui::Ctl::Edit, kIdDate, ""},
    {ui::Ctl::Label, -1, "Date X"},
    {ui::Ctl::Edit, 1119, ""}, {ui::Ctl::Spin, 1183, ""},
    {ui::Ctl::Label, -1, "Xyear"},
    {ui::Ctl::Edit, 1124, ""}, {ui::Ctl::Spin, 1187, ""},
    {ui::Ctl::Label, -1, "Date Y"},
    {ui::Ctl::Edit, 1137, ""}, {ui::Ctl::Spin, 1191, ""},
    {ui::Ctl::Label, -1, "To"},
    {ui::Ctl::Edit, kIdPayee, ""},
    {ui::Ctl::Label, -1, "To X"},
    {ui::Ctl::Edit, 1126, ""}, {ui::Ctl::Spin, 1197, ""},
    {ui::Ctl::Label, -1, "To Y"},
    {ui::Ctl::Edit, 1131, ""}, {ui::Ctl::Spin, 1200, ""},
    {ui::Ctl::Label, -1, "Amount"},
    {ui::Ctl::Edit, kIdAmount, ""},
    {ui::Ctl::Label, -1, "Amount X"},
    {ui::Ctl::Edit, 1135, ""}, {ui::Ctl::Spin, 1201, ""},
    {ui::Ctl::Label, -1, "Amount Y"},
    {ui::Ctl::Edit, 1140, ""}, {ui::Ctl::Spin, 1202, ""},
    {ui::Ctl::Label, -1, "Amount in words"},
    {ui::Ctl::Edit, kIdWords, ""},
    {ui::Ctl::Label, -1, "Words X"},
    {ui::Ctl::Edit, 1144, ""}, {ui::Ctl::Spin, 1204, ""},
    {ui::Ctl::Label, -1, "Words Y"},
    {ui::Ctl::Edit, 1149, ""}, {ui::Ctl::Spin, 1205, ""},
    {ui::Ctl::Label, -1, "Comment"},
    {ui::Ctl::Edit, kIdComment, ""},
    {ui::Ctl::Label, -1, "Comment X"},
    {ui::Ctl::Edit, 1152, ""}, {ui::Ctl::Spin, 1206, ""},
    {ui::Ctl::Label, -1, "Comment Y"},
    {ui::Ctl::Edit, 1156, ""}, {ui::Ctl::Spin, 1207, ""},
    {ui::Ctl::Label, -1, "Font size"},
    {ui::Ctl::Edit, kIdFontSize, ""},
    {ui::Ctl::Spin, kIdFontSpin, "", ui::UDS_AUTOBUDDY},
    {ui::Ctl::ListBox, kIdFonts, ""},
    {ui::Ctl::CheckBox, kIdBold, "Bold"},
    {ui::Ctl::CheckBox, kIdItalic, "Italics"},
    {ui::Ctl::CheckBox, kIdLandscape, "Landscape"},
    {ui::Ctl::Edit, kIdOffsetX, ""}, {ui::Ctl::Spin, kIdSpinOffsetX, ""},
    {ui::Ctl::Edit, kIdOffsetY, ""}, {ui::Ctl::Spin, kIdSpinOffsetY, ""},
    {ui::Ctl::Button, kIdSelectPrinter, "Select printer"},
    {ui::Ctl::Label, -1, "Selected printer"},
    {ui::Ctl::Label, kIdPrinter, ""},
    {ui::Ctl::Button, kIdPrint, "Print check"},
    {ui::Ctl::DefButton, kIdOk, "OK/Exit"},
}};

// The amount is rounded to two decimals before conversion, so the words match the printed figure.
// For example, 12.5 becomes "12.50".
std::string WordsOf(double amount)
{
    return AmountInWords(Format("%.2f", amount));
}

}  // namespace

CDialogPrintCheck::CDialogPrintCheck(CDatabase* database, const stCheckData* check, ui::Window* parent)
    : CRefreshHoldDialog(kCheckTemplate, parent, database, "CDialogPrintCheck", kIdOk), m_pCheck(check)
{
}

bool CDialogPrintCheck::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    // Without check data, the payee, amount and memo keep their member defaults.
    if (m_pCheck != nullptr) {
        m_strPayee = m_pCheck->sPayee;
        m_dAmount = m_pCheck->dAmount;
        m_strComment = m_pCheck->sMemo;
    }
    m_strWords = WordsOf(m_dAmount);
    if (m_pDatabase != nullptr) {
        const stParameters& p = m_pDatabase->m_Parameters;
        // m_Shown is the baseline that OK compares against and passes to CarryChangedFields.
        m_Shown = p;
        // Each position is a 4-byte float, so position i lies at kMeasures + 4 * i.
        for (uint32_t i = 0; i < param::kMeasureCount; ++i) m_aPositions[i] = p.GetFloat(param::kMeasures + 4 * i);
        m_strFace = p.GetFontFace();
        // The parameter holds tenths of a point, so 120 shows as 12. OK multiplies by 10 again.
        m_nFontSize = p.GetInt(param::kFontSize) / 10;
        m_bBold = p.GetByte(param::kFontFlag1) != 0;
        m_bItalic = p.GetByte(param::kFontFlag2) != 0;
    }
    const stCheckPrinterSettings settings = ParseCheckLayoutLine(CheckLayoutLine);
    m_strPrinter = settings.sPrinter;
    m_fOffsetX = static_cast<float>(settings.dOffsetX);
    m_fOffsetY = static_cast<float>(settings.dOffsetY);
    m_bLandscape = settings.bLandscape ? 1 : 0;
    for (int spin : kPositionSpins) CentreDateSpin(*this, spin);
    CentreDateSpin(*this, kIdSpinOffsetX);
    CentreDateSpin(*this, kIdSpinOffsetY);
    // This pushes members to the controls before the date control and font list are set up.
    // Neither of those is part of DoDataExchange.
    UpdateData(false);
    // The cheque date is a date control: it takes what every date field takes.
    m_Date.Attach(this, kIdDate, m_pCheck != nullptr ? m_pCheck->dDate : 0.0, 0);
    if (ui::ListBox* fonts = List(kIdFonts)) FillFontListBox(*fonts, m_strFace);
    ShowPrinter();
    return true;
}

void CDialogPrintCheck::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kIdPayee, m_strPayee);
    dx.Text(kIdAmount, m_dAmount);
    dx.Text(kIdWords, m_strWords);
    dx.Text(kIdComment, m_strComment);
    // Indexes kPositionIds by m_aPositions, so the array may not grow past the 11 ids.
    for (size_t i = 0; i < m_aPositions.size(); ++i) dx.Text(kPositionIds[i], m_aPositions[i]);
    dx.Text(kIdFontSize, m_nFontSize);
    dx.Check(kIdBold, m_bBold);
    dx.Check(kIdItalic, m_bItalic);
    dx.Check(kIdLandscape, m_bLandscape);
    dx.Text(kIdOffsetX, m_fOffsetX);
    dx.Text(kIdOffsetY, m_fOffsetY);
}

void CDialogPrintCheck::ShowPrinter()
{
    if (m_strPrinter.empty()) {
        // The default printer's device, driver and port; this system names no driver or port.
        SetDlgItemText(kIdPrinter, Format("Default:%s,%s,%s", ui::PrinterDC::SystemDefaultPrinter().c_str(), "", ""));
    } else {
        SetDlgItemText(kIdPrinter, m_strPrinter);
    }
}

float* CDialogPrintCheck::SpinField(int spinId)
{
    // Returns null for any id that is not one of the position or offset spins, and OnCommand then
    // handles it as an ordinary command.
    for (size_t i = 0; i < m_aPositions.size(); ++i)
        if (kPositionSpins[i] == spinId) return &m_aPositions[i];
    if (spinId == kIdSpinOffsetX) return &m_fOffsetX;
    if (spinId == kIdSpinOffsetY) return &m_fOffsetY;
    return nullptr;
}

float CDialogPrintCheck::StepPosition(float value, int delta)
{
    // Up adds 0.03 only below 10, so 9.99 becomes 10.02 and stops there. Down subtracts only above
    // 0.03, so 0.02 stays 0.02.
    if (delta == -1) {
        if (value < 10.0f) value += 0.03f;
    } else if (value > 0.03f) {
        value -= 0.03f;
    }
    return value < 0.0f ? 0.0f : value;
}

bool CDialogPrintCheck::OnCommand(int id, int code)
{
    // Every notification from a position or offset spin is consumed here, even one that is not a
    // delta.
    if (float* field = SpinField(id)) {
        ui::SpinButton* spin = Spin(id);
        if (code == ui::UDN_DELTAPOS && spin != nullptr) {
            // The spin rests at its middle: above it was the up arrow (Win32 delta -1).
            const int pos = spin->GetPos();
            // Resetting to 50 each time lets the next press be read again as a move above or below
            // the middle.
            spin->SetPos(50);
            // The edit's text is read into the field first, so the step applies to what the clerk
            // typed. Invalid text leaves the field unstepped.
            if (pos != 50 && UpdateData(true)) {
                *field = StepPosition(*field, pos > 50 ? -1 : 1);
                UpdateData(false);
            }
        }
        return true;
    }
    // The words follow each keystroke in the amount without a full data exchange.
    if (id == kIdAmount && code == ui::EN_CHANGE) {
        OnAmountChanged();
        return true;
    }
    if (code != ui::BN_CLICKED) return CRefreshHoldDialog::OnCommand(id, code);
    switch (id) {
    case kIdOk: OnOkButton(); return true;
    case kIdSelectPrinter: OnSelectPrinter(); return true;
    case kIdPrint: PrintCheck(); return true;
    default: return CRefreshHoldDialog::OnCommand(id, code);
    }
}

void CDialogPrintCheck::OnAmountChanged()
{
    // Text that is not a number converts to 0, so the words show zero.
    const double amount = std::atof(GetDlgItemText(kIdAmount).c_str());
    m_strWords = WordsOf(amount);
    SetDlgItemText(kIdWords, m_strWords);
}

void CDialogPrintCheck::OnSelectPrinter()
{
    const std::string chosen = SelectPrinter(0);
    // An empty choice keeps the current printer.
    if (chosen.empty()) return;
    m_strPrinter = chosen;
    ShowPrinter();
}

void CDialogPrintCheck::OnOkButton()
{
    if (!UpdateData(true)) return;
    // With no selection (-1), the face loaded at start is kept.
    if (ui::ListBox* fonts = List(kIdFonts)) {
        const int at = fonts->GetCurSel();
        if (at >= 0) m_strFace = fonts->GetText(at);
    }
    if (m_pDatabase != nullptr) {
        // The edited layout starts from the baseline, so bytes outside the set fields equal the
        // baseline.
        stParameters layout = m_Shown;
        for (uint32_t i = 0; i < param::kMeasureCount; ++i) layout.SetFloat(param::kMeasures + 4 * i, m_aPositions[i]);
        layout.SetFontFace(m_strFace);
        layout.SetInt(param::kFontSize, m_nFontSize * 10);
        layout.SetByte(param::kFontFlag1, m_bBold ? 1 : 0);
        layout.SetByte(param::kFontFlag2, m_bItalic ? 1 : 0);
        if (std::memcmp(&layout.bytes[param::kMeasures], &m_Shown.bytes[param::kMeasures], kLayoutSize) != 0) {
            // Only the fields the clerk changed are written, onto the record as the file holds it
            // under its lock: another desk's change of another field stays.
            const stParameters shown = m_Shown;
            // The baseline is copied into a local so the callback captures a value rather than the
            // member.
            m_pDatabase->SaveParameterFields(
                [&](stParameters& p) { return CarryChangedFields(shown, layout, p); });
        }
    }
    // The printer, offsets and orientation are reformatted on every OK, even when no layout field
    // changed.
    stCheckPrinterSettings settings;
    settings.sPrinter = m_strPrinter;
    settings.dOffsetX = m_fOffsetX;
    settings.dOffsetY = m_fOffsetY;
    settings.bLandscape = m_bLandscape != 0;
    CheckLayoutLine = FormatCheckLayoutLine(settings);
    EndDialog(ui::IDOK);
}

bool CDialogPrintCheck::PrintCheck()
{
    // Either failure leaves the dialog open with nothing printed.
    if (!UpdateData(true) || !m_Date.CheckInput()) return false;
    const DATE date = m_Date.GetValue();
    // A zero date is rejected with a message before any printer is opened.
    if (date == 0.0) {
        GetResponse("Invalid payment date.", MB_OK);
        return false;
    }
    if (ui::ListBox* fonts = List(kIdFonts)) {
        const int at = fonts->GetCurSel();
        if (at >= 0) m_strFace = fonts->GetText(at);
    }
    // A named printer that differs from the current default is made the default before it is
    // opened.
    if (!m_strPrinter.empty() && m_strPrinter != GetDefaultPrinter()) SetDefaultPrinter(m_strPrinter);
    ui::PrinterDC dc;
    if (!OpenPrinter(dc, m_strPrinter)) return false;
    // Orientation is set before the document starts, so the page and its resolution follow it.
    if (m_bLandscape) dc.SetLandscape(true);
    if (!StartDocument(dc, "Transaction check print job")) return false;
    dc.StartPage();
    // The device reports its resolution for the orientation the pages have.
    const int dpiX = dc.GetDeviceCaps(ui::LOGPIXELSX);
    const int dpiY = dc.GetDeviceCaps(ui::LOGPIXELSY);
    // The offsets are inches scaled to pixels, so 0.25 at 600 dpi moves everything 150 pixels.
    const int offX = static_cast<int>(m_fOffsetX * dpiX);
    const int offY = static_cast<int>(m_fOffsetY * dpiY);
    // Position indices follow kPositionIds. For example, 1.5 inches at 600 dpi prints at 900 plus
    // offX, with the fraction truncated.
    auto x = [&](size_t i) { return static_cast<int>(m_aPositions[i] * dpiX) + offX; };
    auto y = [&](size_t i) { return static_cast<int>(m_aPositions[i] * dpiY) + offY; };
    ui::Font font;
    // The font size goes back to tenths of a point, as the parameters store it.
    InitPrintFont(font, dc, m_nFontSize * 10, m_strFace, 0, m_bBold ? 1 : 0, m_bItalic ? 1 : 0, 0, 0);
    const ui::Font old = dc.SelectFont(font);
    // Month and day, and the year, print at separate x positions but share the date's y (index 2).
    dc.TextOut(x(0), y(2), FormatDateTime(date, "%b %d"));
    dc.TextOut(x(1), y(2), FormatDateTime(date, "%Y"));
    dc.TextOut(x(3), y(4), m_strPayee);
    dc.TextOut(x(5), y(6), Format("%.2f", m_dAmount));
    dc.TextOut(x(7), y(8), m_strWords);
    dc.TextOut(x(9), y(10), m_strComment);
    // The previous font is restored before the page and document end.
    dc.SelectFont(old);
    dc.EndPage();
    dc.EndDoc();
    return true;
}
