#include "shell/PictureDisplay.h"

#include "platform/ui/Application.h"

namespace {

// The timer that closes a picture shown for a number of seconds.
constexpr uint32_t kCloseTimer = 1;

}  // namespace

CPictureDisplay::CPictureDisplay() = default;

CPictureDisplay::~CPictureDisplay()
{
    if (IsCreated()) DestroyWindow();
}

bool CPictureDisplay::CreateDisplayWindow(const std::string& title)
{
    if (!CreateFrame(title, {100, 100, 500, 400})) return false;
    SetAutoDelete(true);
    ShowWindow(true);
    return true;
}

bool CPictureDisplay::ShowPicture(const std::string& path, double seconds)
{
    const bool loaded = m_Image.LoadPicture(this, ui::Application::Instance()->GetMainWindow(), path, nullptr);
    // The program stays live while the picture is up: a timer closes it, where a wait on this
    // thread would keep it from ever being painted.
    if (seconds > 0.0) SetTimer(kCloseTimer, static_cast<uint32_t>(seconds * 1000.0));
    return loaded;
}

void CPictureDisplay::OnTimer(uint32_t id)
{
    if (id != kCloseTimer) {
        ui::FrameWindow::OnTimer(id);
        return;
    }
    KillTimer(kCloseTimer);
    DestroyWindow();
}

void CPictureDisplay::OnPaint(ui::DC& dc)
{
    m_Image.Draw(dc);
}
