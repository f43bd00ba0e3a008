/*
 * Keeps at most one help window. A function-static pointer holds the open frame, and ShowTopic
 * either moves that frame to the new topic or makes a new frame, recording it only once it shows.
 * The frame's destructor clears the pointer.
 */
#include "views/FrameHelp.h"

#include "platform/host/Path.h"
#include "platform/ui/Dialog.h"
#include "widgets/ControlHelpers.h"

namespace {

// Returned by reference so callers can both read and set the one open frame.
CFrameHelp*& OpenHelp()
{
    static CFrameHelp* frame = nullptr;
    return frame;
}

std::string TopicAddress(const std::string& helpFile, const std::string& topic)
{
    std::string hostPath;
    if (!host::ToHostPath(helpFile, hostPath)) return std::string();
    // A non-empty topic becomes a "#" anchor on the file address; a path that cannot be converted
    // yields an empty address, which ShowTopic treats as failure.
    return "file://" + hostPath + (topic.empty() ? std::string() : "#" + topic);
}

}  // namespace

CFrameHelp::~CFrameHelp()
{
    // Only the recorded window clears the pointer, so destroying some other frame leaves it alone.
    if (OpenHelp() == this) OpenHelp() = nullptr;
}

CFrameHelp* CFrameHelp::Current() { return OpenHelp(); }

bool CFrameHelp::ShowTopic(const std::string& helpFile, const std::string& topic)
{
    const std::string address = TopicAddress(helpFile, topic);
    if (address.empty()) return false;
    if (CFrameHelp* open = OpenHelp()) {
        if (!open->GetHtmlView().Navigate(address)) return false;
        open->ShowWindow(true);
        open->BringWindowToTop();
        return true;
    }
    auto* frame = new CFrameHelp();
    if (!frame->ShowHtml(address, "Dorvalquintex Help")) {
        // A window that was made deletes itself when it is destroyed.
        if (frame->IsCreated()) frame->DestroyWindow();
        else delete frame;
        return false;
    }
    OpenHelp() = frame;
    return true;
}

bool CFrameHelp::PreTranslateMessage(const ui::Msg& msg)
{
    if (msg.message == ui::WM_KEYDOWN && msg.wParam == static_cast<uintptr_t>(ui::VK_ESCAPE)) {
        SendCommand(kCmdExit);
        return true;
    }
    return CFrameHtml::PreTranslateMessage(msg);
}

void InstallHelpWindow()
{
    SetHelpViewer([](const std::string& helpFile, const std::string& topic) {
        return CFrameHelp::ShowTopic(helpFile, topic);
    });
    ui::SetHelpRequestHandler([](uint32_t context) { ShowHelpTopic(context); });
}
