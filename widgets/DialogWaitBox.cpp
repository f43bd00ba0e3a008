/*
 * Runs a modeless progress box for a long job that keeps calling back into it. The box opens at
 * once through Open, or at a due tick set by OpenAfter and checked by OpenWhenDue on later calls.
 * The progress calls turn counts or step fractions into a percentage and pass it to SetPercent,
 * which pumps messages, sizes the bar rectangles and returns m_bCancelled so the caller can stop.
 * Bar paints from those shared rectangles. In multi-step mode SetStepText keeps the last five step
 * lines, advances m_nStep (1-based in the formulas), and each step gets 1/m_nSteps of the bar.
 */
#include "widgets/DialogWaitBox.h"

#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace {

const ui::DialogTemplate kWaitBoxTemplate{CDialogWaitBox::kTemplateId, "Please wait", 200, 0, {
    {ui::Ctl::Label, CDialogWaitBox::kMessageId, ""},
    {ui::Ctl::Frame, CDialogWaitBox::kBarId, "", 0, -1, -1, 180, 12},
    {ui::Ctl::Button, CDialogWaitBox::kAbortId, "Abort (Esc key)"},
}};

constexpr ui::COLORREF kFrameColour = ui::RGB(0, 0, 0);
constexpr ui::COLORREF kFilledColour = ui::RGB(255, 200, 200);
constexpr ui::COLORREF kRemainingColour = ui::RGB(200, 200, 255);
// For example, with steps "Load" and "Sort" the message reads "Load - DONE" then "Sort - WORKING".
constexpr size_t kStepsKept = 5;

}  // namespace

// The bar frame (control 1271): draws from the box's rectangles and percentage text.
class CDialogWaitBox::Bar : public ui::Window {
public:
    explicit Bar(CDialogWaitBox& box) : box_(box) {}

    void OnPaint(ui::DC& dc) override
    {
        // Nothing is drawn until the first SetPercent has set up the rectangles.
        if (!box_.m_bBarShown) return;
        // The frame fill is overdrawn by the two inner rectangles, which are inset by one pixel,
        // leaving a one-pixel border.
        dc.FillSolidRect(box_.m_rcBar, kFrameColour);
        dc.FillSolidRect(box_.m_rcFilled, kFilledColour);
        dc.FillSolidRect(box_.m_rcRemaining, kRemainingColour);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(kFrameColour);
        dc.TextOut(100, 4, box_.m_strPercent);
    }

private:
    CDialogWaitBox& box_;
};

CDialogWaitBox::CDialogWaitBox(const std::string& message, bool abortable, int steps,
                               ui::Window* parent)
    : ui::Dialog(kWaitBoxTemplate, parent),
      m_strMessage(message),
      m_bAbortable(abortable ? 1 : 0),
      m_bMultiStep(steps > 0 ? 1 : 0),
      m_nSteps(steps),
      m_bar(std::make_unique<Bar>(*this))
{
}

CDialogWaitBox::~CDialogWaitBox() { DestroyWindow(); }

void CDialogWaitBox::Open()
{
    // Clearing m_nOpenAt stops OpenWhenDue from opening the box again.
    m_nOpenAt = 0;
    Create(nullptr);
    EnableWndList(false);
    EnableWindow(true);
}

void CDialogWaitBox::OpenAfter(uint32_t ms) { m_nOpenAt = host::Clock::TickCount() + ms; }

void CDialogWaitBox::OpenWhenDue()
{
    // 0 means no delayed open is pending.
    if (m_nOpenAt != 0 && !IsCreated() && host::Clock::TickCount() >= m_nOpenAt) Open();
}

bool CDialogWaitBox::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    SubclassDlgItem(kBarId, *m_bar);
    CenterWindow();
    ShowWindow(true);
    if (!m_strCaption.empty()) SetWindowText(m_strCaption);
    SetDlgItemText(kMessageId, m_strMessage);
    ShowDlgItem(kMessageId, true);
    ShowDlgItem(kBarId, false);
    ShowDlgItem(kAbortId, m_bAbortable != 0);
    return true;
}

bool CDialogWaitBox::OnCommand(int id, int code)
{
    // The box has no OK or Cancel of its own: Escape and the close box ask to abort.
    if (code == ui::BN_CLICKED && (id == kAbortId || id == ui::IDCANCEL)) {
        // The Abort button always asks; Cancel or Escape asks only when the box is abortable.
        if (m_bAbortable || id == kAbortId) AskAbort();
        return true;
    }
    // An OK click is swallowed without closing the box.
    return code == ui::BN_CLICKED && id == ui::IDOK;
}

void CDialogWaitBox::AskAbort()
{
    // Never asks while a question is already open, and never again once cancelled.
    if (m_bAsking || m_bCancelled) return;
    m_bAsking = true;
    if (GetResponse("Are you sure you want to abort operation?\n", MB_YESNO) == IDYES)
        m_bCancelled = 1;
    m_bAsking = false;
}

void CDialogWaitBox::SetTotal(int units) { m_dTotal = units; }

int CDialogWaitBox::PumpMessages()
{
    OpenWhenDue();
    // Nothing is disabled before the box opens: the user's input waits until it does.
    if (!IsCreated()) {
        ui::Application::PumpMessagesWithoutInput();
        return m_bCancelled;
    }
    // The hook below sees each message first and takes only Escape and a press on Abort;
    // everything else goes to normal handling.
    ui::Window* abortButton = GetDlgItem(kAbortId);
    ui::Application::PumpMessages([this, abortButton](const ui::Msg& msg) {
        const bool escape = msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_ESCAPE;
        const bool abortDown =
            msg.message == ui::WM_LBUTTONDOWN && abortButton && msg.window == abortButton;
        if (!escape && !abortDown) return false;
        // The button-down is taken here, so no click follows it and the question comes once.
        AskAbort();
        return true;
    });
    return m_bCancelled;
}

void CDialogWaitBox::SetMessage(const std::string& text)
{
    OpenWhenDue();
    // Sets the window caption, not the message label. OnInitDialog applies a caption set before
    // the box opens.
    if (text == m_strCaption) return;
    m_strCaption = text;
    SetWindowText(text);
}

void CDialogWaitBox::SetStepText(const std::string& text, int asStep)
{
    OpenWhenDue();
    if (m_bMultiStep || asStep) {
        m_aSteps.push_back(text);
        // Keeps only the newest kStepsKept lines, dropping the oldest.
        if (m_aSteps.size() > kStepsKept) m_aSteps.erase(m_aSteps.begin());
        std::string message;
        for (size_t i = 0; i < m_aSteps.size(); ++i) {
            if (i > 0) message += "\n";
            message += Format(i + 1 < m_aSteps.size() ? "%s - DONE" : "%s - WORKING",
                              m_aSteps[i].c_str());
        }
        m_strMessage = message;
        SetDlgItemText(kMessageId, m_strMessage);
    } else if (text != m_strMessage) {
        m_strMessage = text;
        SetDlgItemText(kMessageId, m_strMessage);
    }
    if (m_bMultiStep) ++m_nStep;
}

int CDialogWaitBox::SetPercent(float percent)
{
    PumpMessages();
    // Before the box opens, nothing is drawn, but the cancel flag is still returned.
    if (!IsCreated()) return m_bCancelled;  // the bar is set up when the box opens
    if (!m_bBarShown) {
        ShowDlgItem(kBarId, true);
        m_rcBar = m_bar->GetClientRect();
        m_rcInner = {m_rcBar.left + 1, m_rcBar.top + 1, m_rcBar.right - 1, m_rcBar.bottom - 1};
        m_rcFilled = {m_rcInner.left, m_rcInner.top, m_rcInner.left, m_rcInner.bottom};
        m_rcRemaining = m_rcInner;
        m_bBarShown = 1;
        m_strPercent.clear();
        m_bar->Invalidate();
    }
    // Repaints only when the one-decimal text changes: 41.23 and 41.24 both give "41.2".
    const std::string text = Format("%.1f", percent);
    if (text == m_strPercent) return m_bCancelled;
    m_strPercent = text;
    // The clamp applies only to the bar; the text shows the unclamped number.
    const double clamped = std::clamp(static_cast<double>(percent), 0.0, 100.0);
    // For example, an inner span of 1..179 at 50% gives an edge at 1 + 178 · 0.5 = 90.
    const int edge = m_rcInner.left +
                     static_cast<int>((m_rcInner.right - m_rcInner.left) * clamped / 100.0);
    m_rcFilled = {m_rcInner.left, m_rcInner.top, edge, m_rcInner.bottom};
    m_rcRemaining = {edge, m_rcInner.top, m_rcInner.right, m_rcInner.bottom};
    m_bar->ShowWindow(true);
    m_bar->Invalidate();
    return m_bCancelled;
}

int CDialogWaitBox::SetProgress(int done)
{
    // A total near zero leaves the bar as it is.
    if (m_dTotal <= 0.001) return m_bCancelled;
    double percent;
    if (m_bMultiStep)
        percent = (done / m_dTotal / m_nSteps + static_cast<double>(m_nStep - 1) / m_nSteps) * 100.0;
    else
        percent = done / m_dTotal * 100.0;
    return SetPercent(static_cast<float>(percent));
}

int CDialogWaitBox::SetStepPercent(float percent)
{
    double whole = percent;
    if (m_bMultiStep)
        whole = static_cast<double>(m_nStep - 1) * 100.0 / m_nSteps + percent / m_nSteps;
    return SetPercent(static_cast<float>(whole));
}

int CDialogWaitBox::SetProgressWeighted(int done)
{
    if (m_dTotal <= 0.001) return m_bCancelled;
    double fraction;
    const bool weighted = m_fWeightSum > 0.001 && m_bWeighted && m_nWeightStep >= 0 &&
                          static_cast<size_t>(m_nWeightStep) < m_aWeights.size() &&
                          static_cast<size_t>(m_nWeightStep) < m_aOffsets.size();
    if (weighted)
        fraction = (m_aWeights[m_nWeightStep] * done / m_dTotal + m_aOffsets[m_nWeightStep]) /
                   m_fWeightSum;
    else
        fraction = done / m_dTotal;
    // The fraction never goes back: a smaller result shows the best fraction reached so far.
    if (fraction < m_fMaxFraction) fraction = m_fMaxFraction;
    else m_fMaxFraction = fraction;
    return SetStepPercent(static_cast<float>(fraction * 100.0));
}
