/*
 * Edits the program's settings. Init copies them into members from the database parameters, the
 * studio strings and the application values, whichever are present, and attaches the spinners. The
 * data exchange moves the members to and from the controls, with range checks. OK reads and checks
 * the controls, refuses an invoice number below the one loaded, writes every member back to its
 * store and ends with IDOK. Colour and printer buttons change member copies that reach the stores
 * only at OK, while the font and page layout buttons act on the database at once.
 */
#include "dialogs/DialogConfigure.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "dialogs/DialogPrintSetup.h"
#include "widgets/ControlHelpers.h"
#include "platform/ui/Picture.h"
#include "platform/ui/CommonDialogs.h"

namespace {

constexpr int kIdRefresh = 1223;
constexpr int kIdPackedBackups = 1248;
constexpr int kIdBackupPath = 1337;
constexpr int kIdTimedBackups = 1453;
constexpr int kIdInterval = 2038;
constexpr int kIdStartHour = 1267;
constexpr int kIdStartHourSpin = 1277;
constexpr int kIdStartMinute = 1270;
constexpr int kIdStartMinuteSpin = 1278;
constexpr int kIdIncrements = 1034;
constexpr int kIdIncrementsSpin = 1280;
constexpr int kIdMinutes = 1032;
constexpr int kIdMinutesSpin = 1283;
constexpr int kIdStartDay = 1378;
constexpr int kIdStartDaySpin = 1279;
constexpr int kIdHeaderFont = 1268;
constexpr int kIdHeaderFontSpin = 1281;
constexpr int kIdCellFont = 1269;
constexpr int kIdCellFontSpin = 1282;
constexpr int kIdLabelColour = 1442;
constexpr int kIdCellColour = 1443;
constexpr int kIdShoppingCart = 1419;
constexpr int kIdNextInvoice = 1371;
constexpr int kIdActivityUnit = 1385;
constexpr int kIdFlash = 1405;
constexpr int kIdWordProcessor = 1384;
constexpr int kIdSearchWordProcessor = 1360;
constexpr int kIdFirstNameOnly = 1426;
constexpr int kIdLogoText = 1430;
constexpr int kIdLogoFontSize = 1226;
constexpr int kIdLogoForeground = 1410;
constexpr int kIdLogoBackground = 1411;
constexpr int kIdMessageText = 1191;
constexpr int kIdMessageFontSize = 1227;
constexpr int kIdMessageForeground = 1418;
constexpr int kIdMessageBackground = 1420;
constexpr int kIdLogoFile = 1388;
constexpr int kIdSearchLogo = 1361;
constexpr int kIdLogoPercent = 1431;
constexpr int kIdCheckInBackground = 1432;
constexpr int kIdDefaultFont = 1379;
constexpr int kIdNameFont = 1383;
constexpr int kIdTextFont = 1387;
constexpr int kIdResetFonts = 1380;
constexpr int kIdPrinter = 1381;
constexpr int kIdLabelPrinter = 1386;
constexpr int kIdPageLayout = 1382;
// The OK button's id is 1000, not IDOK, and OnCommand routes its click to OnOK.
constexpr int kConfigureIdOk = 1000;
// The help context is this template's number, 216, added to 0x20000.
constexpr uint32_t kConfigureHelpContext = 0x20000 + 216;

// Stored order of the look choices: flash, italics, border, bold, underline, sunken.
constexpr int kLogoChoices[6] = {1417, 1412, 1416, 1414, 1413, 1415};
// Same order as kLogoChoices, so index i is the same choice in both looks.
constexpr int kMessageChoices[6] = {1427, 1421, 1425, 1423, 1422, 1424};

const ui::DialogTemplate kConfigureTemplate{216, "Specify software parameters", 0, 0, {
    {ui::Ctl::Label, -1, "Seconds between memory refreshes"},
    {ui::Ctl::Edit, kIdRefresh, ""},
    {ui::Ctl::Label, -1, "Number of packed backup files"},
    {ui::Ctl::Edit, kIdPackedBackups, ""},
    {ui::Ctl::Label, -1, "Packed file\nbackup path"},
    {ui::Ctl::Edit, kIdBackupPath, ""},
    {ui::Ctl::Label, -1, "Number of timed unpacked backup files on hard disk"},
    {ui::Ctl::Edit, kIdTimedBackups, ""},
    {ui::Ctl::Label, -1, "Interval\n(Min.)"},
    {ui::Ctl::Edit, kIdInterval, ""},
    {ui::Ctl::Label, -1, "Start hour"},
    {ui::Ctl::Edit, kIdStartHour, ""},
    {ui::Ctl::Spin, kIdStartHourSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Minute"},
    {ui::Ctl::Edit, kIdStartMinute, ""},
    {ui::Ctl::Spin, kIdStartMinuteSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Number of time increments"},
    {ui::Ctl::Edit, kIdIncrements, ""},
    {ui::Ctl::Spin, kIdIncrementsSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Min.\nInc."},
    {ui::Ctl::Edit, kIdMinutes, ""},
    {ui::Ctl::Spin, kIdMinutesSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Start day of week"},
    {ui::Ctl::Edit, kIdStartDay, ""},
    {ui::Ctl::Spin, kIdStartDaySpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Header font size"},
    {ui::Ctl::Edit, kIdHeaderFont, ""},
    {ui::Ctl::Spin, kIdHeaderFontSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Cell font size"},
    {ui::Ctl::Edit, kIdCellFont, ""},
    {ui::Ctl::Spin, kIdCellFontSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Button, kIdLabelColour, "Label color"},
    {ui::Ctl::Button, kIdCellColour, "Cell color"},
    {ui::Ctl::CheckBox, kIdShoppingCart, "Use shopping cart format for purchase"},
    {ui::Ctl::Label, -1, "Next invoice/receipt number"},
    {ui::Ctl::Edit, kIdNextInvoice, ""},
    {ui::Ctl::Label, -1, "Minutes in activity unit"},
    {ui::Ctl::Edit, kIdActivityUnit, ""},
    {ui::Ctl::Label, -1, "Duration for picture flash on sign-in (Sec.)"},
    {ui::Ctl::Edit, kIdFlash, ""},
    {ui::Ctl::Label, -1, "Word processor program for print preview"},
    {ui::Ctl::Edit, kIdWordProcessor, ""},
    {ui::Ctl::Button, kIdSearchWordProcessor, "Search"},
    {ui::Ctl::Button, kIdDefaultFont, "Specify default font"},
    {ui::Ctl::Button, kIdResetFonts, "Reset all fonts to default"},
    {ui::Ctl::Button, kIdPrinter, "Specify printer"},
    {ui::Ctl::Button, kIdPageLayout, "Page layout"},
    {ui::Ctl::GroupBox, -1, "Name tag"},
    {ui::Ctl::Button, kIdNameFont, "Name font"},
    {ui::Ctl::Button, kIdTextFont, "Text font"},
    {ui::Ctl::Button, kIdLabelPrinter, "Specify label printer"},
    {ui::Ctl::CheckBox, kIdFirstNameOnly, "Use only first name on name tag"},
    {ui::Ctl::GroupBox, -1, "Logo text"},
    {ui::Ctl::Edit, kIdLogoText, ""},
    {ui::Ctl::Label, -1, "Font size"},
    {ui::Ctl::Edit, kIdLogoFontSize, ""},
    {ui::Ctl::Button, kIdLogoForeground, "Foreground color"},
    {ui::Ctl::Button, kIdLogoBackground, "Background color"},
    {ui::Ctl::CheckBox, 1417, "Flash"},
    {ui::Ctl::CheckBox, 1412, "Italics"},
    {ui::Ctl::CheckBox, 1416, "Border"},
    {ui::Ctl::CheckBox, 1414, "Bold"},
    {ui::Ctl::CheckBox, 1413, "Underline"},
    {ui::Ctl::CheckBox, 1415, "Sunken"},
    {ui::Ctl::GroupBox, -1, "Message text"},
    {ui::Ctl::Edit, kIdMessageText, ""},
    {ui::Ctl::Label, -1, "Font size"},
    {ui::Ctl::Edit, kIdMessageFontSize, ""},
    {ui::Ctl::Button, kIdMessageForeground, "Foreground color"},
    {ui::Ctl::Button, kIdMessageBackground, "Background color"},
    {ui::Ctl::CheckBox, 1427, "Flash"},
    {ui::Ctl::CheckBox, 1421, "Italics"},
    {ui::Ctl::CheckBox, 1425, "Border"},
    {ui::Ctl::CheckBox, 1423, "Bold"},
    {ui::Ctl::CheckBox, 1422, "Underline"},
    {ui::Ctl::CheckBox, 1424, "Sunken"},
    {ui::Ctl::Label, -1, "Logo file name"},
    {ui::Ctl::Edit, kIdLogoFile, ""},
    {ui::Ctl::Button, kIdSearchLogo, "Search"},
    {ui::Ctl::Label, -1, "Percent of area for logo"},
    {ui::Ctl::Edit, kIdLogoPercent, ""},
    {ui::Ctl::Button, kIdCheckInBackground, "Dialog box background color"},
    {ui::Ctl::DefButton, kConfigureIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// The spin ranges are the ranges the settings keep on reading.
struct SpinRange {
    // Edit control that shows the value.
    int edit;
    // Spinner attached to that edit.
    int spin;
    // Lowest value the spinner gives and the data exchange accepts; upper is the highest.
    int lower;
    int upper;
};
// The order must match the spinValues array in DoDataExchange, because entry i is bound to value
// i.
constexpr SpinRange kConfigureSpins[] = {
    {kIdStartHour, kIdStartHourSpin, 0, 23},   {kIdStartMinute, kIdStartMinuteSpin, 0, 59},
    {kIdIncrements, kIdIncrementsSpin, 0, 120}, {kIdMinutes, kIdMinutesSpin, 0, 120},
    {kIdStartDay, kIdStartDaySpin, 1, 7},      {kIdHeaderFont, kIdHeaderFontSpin, 1, 15},
    {kIdCellFont, kIdCellFontSpin, 1, 15},
};

// Reads one look record: the size at the offset, the six choices from offset+1 in the order of
// kLogoChoices, and colours at +8 and +12.
void ReadLook(const stParameters& p, uint32_t offset, CDialogConfigure::stLook& look)
{
    look.nFontSize = p.GetByte(offset);
    // Any nonzero byte reads as 1, so a stored 2 shows as a ticked box.
    for (int i = 0; i < 6; ++i) look.aChoices[i] = p.GetByte(offset + 1 + i) != 0 ? 1 : 0;
    look.crText = p.GetUInt(offset + 8);
    look.crBackground = p.GetUInt(offset + 12);
}

// Writes the look back in the layout ReadLook reads, with each choice as 0 or 1.
void WriteLook(stParameters& p, uint32_t offset, const CDialogConfigure::stLook& look)
{
    // The data exchange keeps the size within 0 - 255, so the byte can hold it.
    p.SetByte(offset, static_cast<uint8_t>(look.nFontSize));
    for (int i = 0; i < 6; ++i) p.SetByte(offset + 1 + i, static_cast<uint8_t>(look.aChoices[i] != 0 ? 1 : 0));
    p.SetUInt(offset + 8, look.crText);
    p.SetUInt(offset + 12, look.crBackground);
}

}  // namespace

CDialogConfigure::CDialogConfigure(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kConfigureTemplate, parent), m_pDB(database)
{
}

// A range check that spares unchanged values. When loading, it remembers the value shown for the
// control; when saving, it checks the range only if the value differs from that. For example, a
// stored refresh of 150 seconds passes OK untouched, while typing 120 is refused by MinMax.
template <class T>
void CDialogConfigure::EnteredWithin(ui::DataExchange& dx, int id, T& value, T lower, T upper)
{
    if (!dx.IsSaving()) {
        // Kept as a double so every numeric type compares the same way.
        m_Shown[id] = static_cast<double>(value);
        return;
    }
    const auto shown = m_Shown.find(id);
    if (shown == m_Shown.end() || shown->second != static_cast<double>(value))
        dx.MinMax(id, value, lower, upper);
}

void CDialogConfigure::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kIdRefresh, m_nRefreshSeconds);
    EnteredWithin(dx, kIdRefresh, m_nRefreshSeconds, 0, 100);
    dx.Text(kIdPackedBackups, m_nPackedBackups);
    EnteredWithin(dx, kIdPackedBackups, m_nPackedBackups, 0, 10);
    dx.Text(kIdBackupPath, m_strBackupPath);
    dx.Text(kIdTimedBackups, m_nTimedBackups);
    // Always checked, even when unchanged.
    dx.MinMax(kIdTimedBackups, m_nTimedBackups, 0, 25);
    // The interval gets no range check.
    dx.Text(kIdInterval, m_nBackupInterval);
    // Same order as kConfigureSpins.
    int* spinValues[] = {&m_nStartHour,  &m_nStartMinute,    &m_nIncrements,  &m_nMinutesPerIncrement,
                         &m_nStartDay,   &m_nHeaderFontSize, &m_nCellFontSize};
    for (size_t i = 0; i < std::size(kConfigureSpins); ++i) {
        dx.Text(kConfigureSpins[i].edit, *spinValues[i]);
        dx.MinMax(kConfigureSpins[i].edit, *spinValues[i], kConfigureSpins[i].lower, kConfigureSpins[i].upper);
    }
    dx.Check(kIdShoppingCart, m_bShoppingCart);
    dx.Text(kIdNextInvoice, m_nNextInvoice);
    // The upper bound is the largest signed 32-bit value.
    EnteredWithin(dx, kIdNextInvoice, m_nNextInvoice, 1, 0x7FFFFFFF);
    dx.Text(kIdActivityUnit, m_nActivityUnit);
    EnteredWithin(dx, kIdActivityUnit, m_nActivityUnit, 1, 60);
    dx.Text(kIdFlash, m_dFlashSeconds);
    EnteredWithin(dx, kIdFlash, m_dFlashSeconds, 0.0, 5.0);
    dx.Text(kIdWordProcessor, m_strWordProcessor);
    dx.Check(kIdFirstNameOnly, m_bFirstNameOnly);
    dx.Text(kIdLogoText, m_strLogoText);
    dx.Text(kIdLogoFontSize, m_LogoLook.nFontSize);
    EnteredWithin(dx, kIdLogoFontSize, m_LogoLook.nFontSize, 0, 255);
    for (int i = 0; i < 6; ++i) dx.Check(kLogoChoices[i], m_LogoLook.aChoices[i]);
    dx.Text(kIdMessageText, m_strMessageText);
    dx.Text(kIdMessageFontSize, m_MessageLook.nFontSize);
    EnteredWithin(dx, kIdMessageFontSize, m_MessageLook.nFontSize, 0, 255);
    for (int i = 0; i < 6; ++i) dx.Check(kMessageChoices[i], m_MessageLook.aChoices[i]);
    dx.Text(kIdLogoFile, m_strLogoFile);
    dx.Text(kIdLogoPercent, m_dLogoPercent);
    EnteredWithin(dx, kIdLogoPercent, m_dLogoPercent, 0.0, 100.0);
}

// The stores are read into the members before the base call, so anything the base shows from the
// members sees the stored values.
bool CDialogConfigure::OnInitDialog()
{
    if (m_pDB) {
        const stParameters& p = m_pDB->m_Parameters;
        m_nRefreshSeconds = p.GetInt(param::kRefreshSeconds);
        m_nPackedBackups = p.GetInt(param::kPackedBackups);
        m_nStartHour = p.GetInt(param::kStartHour);
        m_nStartMinute = p.GetInt(param::kStartMinute);
        m_nIncrements = p.GetInt(param::kIncrements);
        m_nMinutesPerIncrement = p.GetInt(param::kMinutesPerIncrement);
        m_nStartDay = p.GetInt(param::kStartDayOfWeek);
        m_nHeaderFontSize = p.GetByte(param::kScheduleHeaderFont);
        m_nCellFontSize = p.GetByte(param::kScheduleCellFont);
        m_crLabel = p.GetUInt(param::kLabelColour);
        m_crCell = p.GetUInt(param::kCellColour);
        m_nNextInvoice = p.GetInt(param::kNextInvoiceNumber);
        // Remembers the loaded invoice number as the lowest value OnOK allows.
        m_nInvoiceUsed = m_nNextInvoice;
        m_nActivityUnit = p.GetInt(param::kActivityUnitMinutes);
        m_dFlashSeconds = p.GetFloat(param::kFlashSeconds);
        m_bFirstNameOnly = p.GetByte(param::kNameTagFirstOnly) != 0 ? 1 : 0;
        m_dLogoPercent = p.GetFloat(param::kLogoPercent);
        m_crCheckInBackground = p.GetUInt(param::kCheckInBackground);
        ReadLook(p, param::kLogoTextLook, m_LogoLook);
        ReadLook(p, param::kMessageTextLook, m_MessageLook);
        const stStudioStrings& strings = m_pDB->GetStudioStrings();
        m_strLogoText = strings.sWelcomeLogoText;
        m_strMessageText = strings.sWelcomeMessage;
        m_strLogoFile = strings.sWelcomeLogoFile;
    }
    // Backup, cart format, word processor and printers live in the application values, not in the
    // database.
    if (m_pAppValues) {
        m_strBackupPath = m_pAppValues->sBackupDrive;
        m_nTimedBackups = m_pAppValues->nTimedBackups;
        m_nBackupInterval = m_pAppValues->nTimedBackupInterval;
        m_bShoppingCart = m_pAppValues->bShoppingCartFormat;
        m_strWordProcessor = m_pAppValues->sWordProcessor;
        m_ReportPrinter = m_pAppValues->ReportPrinter;
        m_LabelPrinter = m_pAppValues->LabelPrinter;
    }
    // Each spinner gets its range from kConfigureSpins, the same range the data exchange checks.
    for (const SpinRange& s : kConfigureSpins)
        AttachSpin(*this, s.edit, s.spin, static_cast<uint32_t>(s.lower), static_cast<int16_t>(s.upper));
    return ui::Dialog::OnInitDialog();
}

void CDialogConfigure::OnOK()
{
    // A failed range check leaves the dialog open.
    if (!UpdateData(true)) return;
    // Example: with 1050 loaded, a typed 1049 is refused and the focus goes back to the invoice
    // field.
    if (m_nNextInvoice < m_nInvoiceUsed) {
        GetResponse(param::ReceiptNumberTooLowText(static_cast<uint32_t>(m_nInvoiceUsed)), MB_OK);
        GotoDlgCtrl(kIdNextInvoice);
        return;
    }
    if (m_pDB) {
        stParameters& p = m_pDB->m_Parameters;
        p.SetInt(param::kRefreshSeconds, m_nRefreshSeconds);
        p.SetInt(param::kPackedBackups, m_nPackedBackups);
        p.SetInt(param::kStartHour, m_nStartHour);
        p.SetInt(param::kStartMinute, m_nStartMinute);
        p.SetInt(param::kIncrements, m_nIncrements);
        p.SetInt(param::kMinutesPerIncrement, m_nMinutesPerIncrement);
        p.SetInt(param::kStartDayOfWeek, m_nStartDay);
        // The 1 - 15 range keeps the font sizes within a byte.
        p.SetByte(param::kScheduleHeaderFont, static_cast<uint8_t>(m_nHeaderFontSize));
        p.SetByte(param::kScheduleCellFont, static_cast<uint8_t>(m_nCellFontSize));
        p.SetUInt(param::kLabelColour, m_crLabel);
        p.SetUInt(param::kCellColour, m_crCell);
        p.SetInt(param::kNextInvoiceNumber, m_nNextInvoice);
        p.SetInt(param::kActivityUnitMinutes, m_nActivityUnit);
        p.SetFloat(param::kFlashSeconds, static_cast<float>(m_dFlashSeconds));
        p.SetByte(param::kNameTagFirstOnly, static_cast<uint8_t>(m_bFirstNameOnly));
        p.SetFloat(param::kLogoPercent, static_cast<float>(m_dLogoPercent));
        p.SetUInt(param::kCheckInBackground, m_crCheckInBackground);
        WriteLook(p, param::kLogoTextLook, m_LogoLook);
        WriteLook(p, param::kMessageTextLook, m_MessageLook);
        // Written through the reference the database returns, so the studio strings change in
        // place.
        stStudioStrings& strings = m_pDB->GetStudioStrings();
        strings.sWelcomeLogoText = m_strLogoText;
        strings.sWelcomeMessage = m_strMessageText;
        strings.sWelcomeLogoFile = m_strLogoFile;
    }
    if (m_pAppValues) {
        m_pAppValues->sBackupDrive = m_strBackupPath;
        m_pAppValues->nTimedBackups = m_nTimedBackups;
        m_pAppValues->nTimedBackupInterval = m_nBackupInterval;
        m_pAppValues->bShoppingCartFormat = m_bShoppingCart;
        m_pAppValues->sWordProcessor = m_strWordProcessor;
        m_pAppValues->ReportPrinter = m_ReportPrinter;
        m_pAppValues->LabelPrinter = m_LabelPrinter;
    }
    EndDialog(ui::IDOK);
}

// The colour is left as it was when the colour dialog is cancelled.
void CDialogConfigure::ChooseColour(ui::COLORREF& colour)
{
    ui::ColourDialog dialog(colour);
    if (dialog.DoModal() == ui::IDOK) colour = dialog.GetColor();
}

void CDialogConfigure::ChooseScheduleColour(ui::COLORREF& colour)
{
    // A copy is chosen, so a refused black keeps the old colour.
    ui::COLORREF chosen = colour;
    ChooseColour(chosen);
    // The stored settings take no black schedule colour: it would be reset on the next read.
    if (chosen == 0) {
        GetResponse("Black cannot be used as a schedule color. Please choose another color.", MB_OK);
        return;
    }
    colour = chosen;
}

// Fonts are reset in the database at once. The default colours go to the members, and the sizes 12
// and 10 go into the edits, which are read back at OK.
void CDialogConfigure::ResetFonts()
{
    if (m_pDB) m_pDB->ResetFonts();
    m_crLabel = param::kDefaultLabelColour;
    m_crCell = param::kDefaultCellColour;
    SetDlgItemInt(kIdHeaderFont, 12);
    SetDlgItemInt(kIdCellFont, 10);
}

void CDialogConfigure::SearchFile(int editId, const std::string& title, const std::string& filter)
{
    // Opens on the path already in the edit; the chosen path goes into the edit and reaches the
    // member at OK.
    ui::FileDialog dialog(true, "", GetDlgItemText(editId), filter);
    dialog.SetTitle(title);
    if (dialog.DoModal() == ui::IDOK) SetDlgItemText(editId, dialog.GetPathName());
}

void CDialogConfigure::SetupPrinter(stPrinterDef& printer)
{
    // The setup dialog works on the member copy it is given, which reaches the application values
    // only at OK.
    CDialogPrintSetup dialog(this);
    dialog.m_pPrinterDef = &printer;
    dialog.m_nMode = 1;
    dialog.DoModal();
}

bool CDialogConfigure::OnCommand(int id, int code)
{
    // Only clicks are handled here.
    if (code != ui::BN_CLICKED) return ui::Dialog::OnCommand(id, code);
    switch (id) {
    case kConfigureIdOk: OnOK(); return true;
    case kIdLabelColour: ChooseScheduleColour(m_crLabel); return true;
    case kIdCellColour: ChooseScheduleColour(m_crCell); return true;
    case kIdLogoForeground: ChooseColour(m_LogoLook.crText); return true;
    case kIdLogoBackground: ChooseColour(m_LogoLook.crBackground); return true;
    case kIdMessageForeground: ChooseColour(m_MessageLook.crText); return true;
    case kIdMessageBackground: ChooseColour(m_MessageLook.crBackground); return true;
    case kIdCheckInBackground: ChooseColour(m_crCheckInBackground); return true;
    case kIdDefaultFont:
        // Font and page layout records are saved through the database at once, not at OK.
        if (m_pDB) m_pDB->SaveFormatRecord(0, "Default font", 1, 1);
        return true;
    case kIdNameFont:
        if (m_pDB) m_pDB->SaveFormatRecord(36, "Name tag name font", 1, 1);
        return true;
    case kIdTextFont:
        if (m_pDB) m_pDB->SaveFormatRecord(37, "Name tag text font", 1, 1);
        return true;
    case kIdResetFonts: ResetFonts(); return true;
    case kIdPrinter: SetupPrinter(m_ReportPrinter); return true;
    case kIdLabelPrinter: SetupPrinter(m_LabelPrinter); return true;
    case kIdPageLayout:
        if (m_pDB) m_pDB->SavePageLayoutRecord(0, "Reports");
        return true;
    case kIdSearchWordProcessor:
        SearchFile(kIdWordProcessor, "Word processor program", "All files (*)|*||");
        return true;
    case kIdSearchLogo: {
        const std::string pattern = ui::Picture::ReadablePattern();
        // The filter reads "Logo file (P)|P||", where P is the picture patterns the platform can
        // read.
        SearchFile(kIdLogoFile, "Logo file", "Logo file (" + pattern + ")|" + pattern + "||");
        return true;
    }
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogConfigure::PreTranslateMessage(const ui::Msg& msg)
{
    // Help keys open this dialog's topic and are consumed.
    if (HandleHelpKey(msg, kConfigureHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
