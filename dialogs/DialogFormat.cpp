/*
 * Edits a text format: font face, size, bold, italics, underline, centring and a list of tab stops
 * in inches. OnInitDialog copies m_pFormat into the controls and fills the font list, and a
 * subclassed frame paints a live sample from the current controls. The tab buttons, and Alt+T for
 * editing all tabs as one comma-separated line, change only the list box. OnOK writes the controls
 * back to m_pFormat, with every list line read as a number. m_bTabsEditable and
 * m_bTabCountChangeable decide which tab commands are open.
 */
#include "dialogs/DialogFormat.h"

#include "common/Diagnostic.h"
#include "platform/host/Format.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/SettingsRecords.h"
#include "widgets/ControlHelpers.h"
#include "widgets/Prompts.h"
#include "platform/ui/DC.h"
#include "platform/ui/ListBox.h"

#include <cstdlib>

namespace {

constexpr int kFormatIdFonts = 1251;
constexpr int kIdViewFonts = 1256;
constexpr int kFormatIdSize = 1232;
constexpr int kFormatIdSizeSpin = 1252;
constexpr int kIdTabs = 1040;
constexpr int kFormatIdEdit = 1076;
constexpr int kFormatIdAdd = 1047;
constexpr int kFormatIdDelete = 1058;
constexpr int kIdClear = 1053;
constexpr int kIdEqual = 1253;
constexpr int kIdBold = 1178;
constexpr int kIdUnderline = 1203;
constexpr int kIdItalics = 1209;
constexpr int kIdCenter = 1215;
constexpr int kIdSample = 1229;
constexpr int kFormatIdOk = 1000;
constexpr uint32_t kFormatHelpContext = 0x20000 + 227;
constexpr int kMaxSampleHeight = 33;
constexpr uintptr_t kVkT = 'T';

const ui::DialogTemplate kFormatTemplate{227, "Text format", 0, 0, {
    {ui::Ctl::Label, -1, "Font"},
    {ui::Ctl::ListBox, kFormatIdFonts, "", ui::LBS_SORT},
    {ui::Ctl::Button, kIdViewFonts, "View fonts"},
    {ui::Ctl::Label, -1, "Size"},
    {ui::Ctl::Edit, kFormatIdSize, ""},
    {ui::Ctl::Spin, kFormatIdSizeSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Tab stops (in.)"},
    {ui::Ctl::ListBox, kIdTabs, ""},
    {ui::Ctl::Button, kFormatIdEdit, "Edit"},
    {ui::Ctl::Button, kFormatIdAdd, "Add"},
    {ui::Ctl::Button, kFormatIdDelete, "Delete"},
    {ui::Ctl::Button, kIdClear, "Clear"},
    {ui::Ctl::Button, kIdEqual, "Equal tab spacing"},
    {ui::Ctl::CheckBox, kIdBold, "Bold"},
    {ui::Ctl::CheckBox, kIdUnderline, "Underline"},
    {ui::Ctl::CheckBox, kIdItalics, "Italics"},
    {ui::Ctl::CheckBox, kIdCenter, "Center"},
    {ui::Ctl::Frame, kIdSample, ""},
    {ui::Ctl::DefButton, kFormatIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// A tab stop as typed: a number of 0 or more, nothing else.
bool ParseTab(const std::string& text, double& value)
{
    // strtod skips leading blanks; after the number only spaces and tabs may follow. Example: "1.5
    // " passes, while "1.5in", "-1" and "" fail.
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0' && value >= 0.0;
}

}  // namespace

void CFormatSample::OnPaint(ui::DC& dc)
{
    ui::Font font;
    std::string text;
    // When no font is selected nothing is painted, not even the grey background.
    if (!m_Dialog.GetSample(font, text)) return;
    const ui::DCRect box = GetClientRect();
    const ui::COLORREF grey = ui::RGB(192, 192, 192);
    dc.FillSolidRect(box, grey);
    // A size too large for the frame leaves the text empty, so only the grey box shows.
    if (text.empty()) return;
    const ui::Font old = dc.SelectFont(font);
    dc.SetTextColor(ui::kBlack);
    dc.SetBkColor(grey);
    dc.TextOut(1, 0, text);
    dc.SelectFont(old);
}

CDialogFormat::CDialogFormat(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kFormatTemplate, parent), m_pDB(database), m_Sample(*this)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDialogFormat::CDialogFormat()\n");
}

void CDialogFormat::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kFormatIdSize, m_nSize);
    // The size must be at least 1 when the controls are read back; it is stored in tenths in OnOK.
    if (dx.IsSaving() && m_nSize < 1) dx.Fail(kFormatIdSize, "Please enter a positive integer.");
    dx.Check(kIdBold, m_bBold);
    dx.Check(kIdItalics, m_bItalics);
    dx.Check(kIdUnderline, m_bUnderline);
    dx.Check(kIdCenter, m_bCenter);
}

bool CDialogFormat::OnInitDialog()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("Enter CDialogFormat::OnInitDialog()\n");
    SetWindowText(m_strTitle);
    SubclassDlgItem(kIdSample, m_Sample);
    // Without editable tabs, every tab control is disabled. Without a changeable count, only Add,
    // Clear and Delete are disabled, while Edit and Equal tab spacing stay open.
    if (m_bTabsEditable == 0)
        for (int id : {kIdTabs, kFormatIdEdit, kFormatIdAdd, kFormatIdDelete, kIdClear, kIdEqual}) EnableDlgItem(id, false);
    if (m_bTabCountChangeable == 0)
        for (int id : {kFormatIdAdd, kIdClear, kFormatIdDelete}) EnableDlgItem(id, false);
    ShowDlgItem(kIdViewFonts, false);
    AttachSpin(*this, kFormatIdSize, kFormatIdSizeSpin, 8, 16);
    if (m_pFormat) {
        // The size is kept in tenths, and integer division drops any fraction: 125 shows as 12 and
        // is saved back as 120.
        m_nSize = m_pFormat->nSize / 10;
        m_bBold = m_pFormat->cBold != 0 ? 1 : 0;
        m_bItalics = m_pFormat->cItalic != 0 ? 1 : 0;
        m_bUnderline = m_pFormat->cUnderline != 0 ? 1 : 0;
        m_bCenter = m_pFormat->cCentred != 0 ? 1 : 0;
        if (ui::ListBox* tabs = List(kIdTabs))
            for (double tab : m_pFormat->aTabStops) tabs->AddString(Format("%.3f", tab));
    }
    ui::Dialog::OnInitDialog();
    // The font list is filled once, when the dialog first shows.
    ViewFonts();
    if (DiagnosticLevel > 0) WriteDiagnosticString("Exit CDialogFormat::OnInitDialog()\n");
    return true;
}

void CDialogFormat::ViewFonts()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("Enter CDialogFormat::OnViewfont()\n");
    m_bFontsListed = 1;
    ShowDlgItem(kIdViewFonts, false);
    if (ui::ListBox* fonts = List(kFormatIdFonts)) {
        fonts->ResetContent();
        // FillFontList is given the format's face, or an empty name when there is no format.
        FillFontList(*this, *fonts, m_pFormat ? m_pFormat->GetFace() : std::string());
    }
    RedrawSample();
    if (DiagnosticLevel > 0) WriteDiagnosticString("Exit CDialogFormat::OnViewfont()\n");
}

bool CDialogFormat::GetSample(ui::Font& font, std::string& text) const
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("Enter CDialogFormat::DemoFont()\n");
    ui::ListBox* fonts = List(kFormatIdFonts);
    const int selected = fonts ? fonts->GetCurSel() : -1;
    // The sample reads the live controls, not the members, so it follows edits before OK.
    if (m_bFontsListed != 1 || selected < 0) return false;
    bool ok = false;
    const int size = GetDlgItemInt(kFormatIdSize, &ok);
    // The sample is drawn one and a half times the entered size: 12 gives 18 and 22 gives 33,
    // while 23 gives 34, which is capped at 33 with no text.
    int height = static_cast<int>((ok ? size : 0) * 1.5);
    text = "AaBbXxZz";
    if (height > kMaxSampleHeight) {
        height = kMaxSampleHeight;
        text.clear();
    }
    font.face = fonts->GetText(selected);
    font.sizeTenths = height * 10;
    font.bold = IsDlgButtonChecked(kIdBold) == 1;
    font.italic = IsDlgButtonChecked(kIdItalics) == 1;
    font.underline = IsDlgButtonChecked(kIdUnderline) == 1;
    if (DiagnosticLevel > 0) {
        WriteDiagnosticString("  Before drawing demo font\n");
        WriteDiagnosticString("Exit CDialogFormat::DemoFont()\n");
    }
    return true;
}

void CDialogFormat::RedrawSample()
{
    m_Sample.Invalidate();
}

std::vector<std::string> CDialogFormat::TabLines() const
{
    std::vector<std::string> lines;
    if (ui::ListBox* tabs = List(kIdTabs))
        for (int i = 0; i < tabs->GetCount(); ++i) lines.push_back(tabs->GetText(i));
    return lines;
}

void CDialogFormat::InsertTabInOrder(const std::string& text, double value)
{
    ui::ListBox* tabs = List(kIdTabs);
    if (!tabs) return;
    int at = -1;
    for (int i = 0; i < tabs->GetCount(); ++i) {
        if (std::atof(tabs->GetText(i).c_str()) > value) {
            at = i;
            break;
        }
    }
    tabs->InsertString(at, text);
}

void CDialogFormat::AddTab()
{
    const std::string answer = PromptForString("Tab [in.]", 10, "", 'N');
    if (answer.empty()) return;
    double value = 0.0;
    if (!ParseTab(answer, value)) {
        GetResponse("Please enter a number.", MB_OK);
        return;
    }
    // The text is inserted as typed, not reformatted to three decimals.
    InsertTabInOrder(answer, value);
}

void CDialogFormat::EditTab()
{
    ui::ListBox* tabs = List(kIdTabs);
    if (!tabs) return;
    const int selected = GetListCurSel(*tabs, "No item selected");
    if (selected < 0) return;
    const std::string answer = PromptForString("Tab [in.]", 10, tabs->GetText(selected), 'N');
    if (answer.empty()) return;
    double value = 0.0;
    if (!ParseTab(answer, value)) {
        GetResponse("Please enter a number.", MB_OK);
        return;
    }
    // An edit removes the old line and inserts the new value at its sorted place, which may differ
    // from the old one.
    tabs->DeleteString(selected);
    InsertTabInOrder(answer, value);
}

void CDialogFormat::DeleteTab()
{
    ui::ListBox* tabs = List(kIdTabs);
    if (!tabs) return;
    const int selected = GetListCurSel(*tabs, "No item selected");
    if (selected >= 0) tabs->DeleteString(selected);
}

void CDialogFormat::EqualTabSpacing()
{
    ui::ListBox* tabs = List(kIdTabs);
    if (!tabs || tabs->GetCount() == 0) return;
    // Spacing starts at the selected line, or at the first line when none is selected; lines above
    // the start stay as they are.
    const int start = tabs->GetCurSel() >= 0 ? tabs->GetCurSel() : 0;
    const std::string answer = PromptForString("Tab increment (in.)", 10, "", 'N');
    if (answer.empty()) return;
    double increment = 0.0;
    if (!ParseTab(answer, increment)) {
        GetResponse("Please enter a number.", MB_OK);
        return;
    }
    // An increment below 0.001 is ignored without a message.
    if (increment < 0.001) return;
    double value = std::atof(tabs->GetText(start).c_str());
    // Each following line becomes the previous value plus the increment. Example: 1.000, 2.500,
    // 4.000 with increment 0.5 give 1.000, 1.500, 2.000.
    for (int i = start + 1; i < tabs->GetCount(); ++i) {
        value += increment;
        tabs->DeleteString(i);
        tabs->InsertString(i, Format("%.3f", value));
    }
}

void CDialogFormat::EditAllTabs()
{
    if (m_bTabsEditable == 0) return;
    ui::ListBox* tabs = List(kIdTabs);
    if (!tabs) return;
    std::string joined;
    const std::vector<std::string> lines = TabLines();
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "," : "") + lines[i];
    const std::string answer = PromptForString("String", 80, joined, 'N');
    if (answer.empty()) return;
    std::vector<std::string> pieces;
    SplitString(answer, ",", pieces, 0, 0);
    // Every piece is checked before the list changes, so one bad piece leaves all tabs as they
    // were.
    for (const std::string& piece : pieces) {
        double value = 0.0;
        if (!ParseTab(piece, value)) {
            GetResponse("Please enter a number.", MB_OK);
            return;
        }
    }
    // With a fixed tab count, a line with a different number of pieces is dropped silently; the
    // pieces are not sorted.
    if (m_bTabCountChangeable == 0 && pieces.size() != lines.size()) return;
    tabs->ResetContent();
    for (const std::string& piece : pieces) tabs->AddString(piece);
}

void CDialogFormat::OnOK()
{
    if (!UpdateData(true)) return;
    if (m_pFormat) {
        m_pFormat->nSize = m_nSize * 10;
        m_pFormat->cBold = static_cast<uint8_t>(m_bBold);
        m_pFormat->cItalic = static_cast<uint8_t>(m_bItalics);
        m_pFormat->cUnderline = static_cast<uint8_t>(m_bUnderline);
        m_pFormat->cCentred = static_cast<uint8_t>(m_bCenter);
        ui::ListBox* fonts = List(kFormatIdFonts);
        const int selected = fonts ? fonts->GetCurSel() : -1;
        // The face changes only when a font is selected; the tab stops are always replaced by the
        // list's values.
        if (selected >= 0) m_pFormat->SetFace(fonts->GetText(selected));
        m_pFormat->aTabStops.clear();
        for (const std::string& line : TabLines()) m_pFormat->aTabStops.push_back(std::atof(line.c_str()));
    }
    EndDialog(ui::IDOK);
}

bool CDialogFormat::OnCommand(int id, int code)
{
    switch (id) {
    case kFormatIdOk:
        // The OK control has its own id, so it is routed here rather than through the base's OK
        // handling.
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    case kFormatIdFonts:
        if (code == ui::LBN_SELCHANGE) RedrawSample();
        return true;
    case kIdBold:
    case kIdItalics:
    case kIdUnderline:
        if (code == ui::BN_CLICKED) RedrawSample();
        return true;
    case kFormatIdSize:
        if (code == ui::EN_CHANGE) RedrawSample();
        return true;
    case kIdViewFonts:
        if (code == ui::BN_CLICKED) ViewFonts();
        return true;
    case kFormatIdAdd:
        if (code == ui::BN_CLICKED) AddTab();
        return true;
    case kIdClear:
        // Clear empties the tab list at once; the format is only changed at OK.
        if (code == ui::BN_CLICKED)
            if (ui::ListBox* tabs = List(kIdTabs)) tabs->ResetContent();
        return true;
    case kFormatIdEdit:
        if (code == ui::BN_CLICKED) EditTab();
        return true;
    case kFormatIdDelete:
        if (code == ui::BN_CLICKED) DeleteTab();
        return true;
    case kIdEqual:
        if (code == ui::BN_CLICKED) EqualTabSpacing();
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogFormat::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kFormatHelpContext)) return true;
    // Alt+T edits all tab stops as one comma-separated line.
    if (msg.message == ui::WM_SYSKEYDOWN && msg.wParam == kVkT) {
        EditAllTabs();
        return true;
    }
    // MoveOnEnterKey may take Enter, so that Enter does not go to the base's handling.
    if (msg.message == ui::WM_KEYDOWN && MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
