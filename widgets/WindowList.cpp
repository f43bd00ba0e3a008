#include "widgets/WindowList.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "common/WaitForOthers.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/Format.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Windows are named in the trace by their address, as a 32-bit number.
unsigned AddressOf(const ui::Window* window)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(window));
}

}  // namespace

std::vector<ui::Window*>& WndList()
{
    static std::vector<ui::Window*> list;
    return list;
}

void AddToWndList(ui::Window* window)
{
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("AddToWndList(%u)\n", AddressOf(window));
        WriteDiagnostic();
    }
    WndList().push_back(window);
}

void RemoveFromWndList(ui::Window* window)
{
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("RemoveFromWndList(%u)\n", AddressOf(window));
        WriteDiagnostic();
    }
    std::vector<ui::Window*>& list = WndList();
    if (!list.empty() && list.back() == window) {
        list.pop_back();
        return;
    }
    GetResponse("Error in window sequence.", MB_OK);
    auto it = std::find(list.begin(), list.end(), window);
    if (it != list.end()) list.erase(it);
}

namespace {

// Enables or disables every listed window; enabling may bring the last one to the front.
void SetWndListEnabled(bool enable, bool raiseLast)
{
    // A copy: enabling a window may run handlers that change the list.
    const std::vector<ui::Window*> list = WndList();
    for (size_t i = 0; i < list.size(); ++i) {
        ui::Window* window = list[i];
        window->EnableWindow(enable);
        if (enable && raiseLast && i + 1 == list.size()) window->BringWindowToTop();
        if (DiagnosticLevel > 0) {
            DiagnosticText = Format("EnableWndList(%u) = %s\n", AddressOf(window),
                                    FormatBool(enable ? 1 : 0).c_str());
            WriteDiagnostic();
        }
    }
}

}  // namespace

void EnableWndList(bool enable) { SetWndListEnabled(enable, true); }

void EnterModalDialogsOnWndList()
{
    ui::SetModalDialogHook([](ui::Dialog& dialog, bool running) {
        if (running) AddToWndList(&dialog);
        else RemoveFromWndList(&dialog);
    });
}

CDialogWaitBox* ShowWaitBox(const std::string& message, bool abortAllowed, int32_t steps, uint32_t showAfterMs)
{
    auto* box = new CDialogWaitBox(message, abortAllowed, steps, nullptr);
    if (showAfterMs > 0) box->OpenAfter(showAfterMs);
    else box->Open();
    return box;
}

void CloseWaitBox(CDialogWaitBox* box)
{
    const bool disabled = box == nullptr || box->IsCreated();
    if (!disabled) {
        delete box;
        return;
    }
    // A box that gives the keyboard back to a control (of a dialog, of a window beside the
    // frame) goes once that control can take it again, and no other window is put over it.
    if (box != nullptr && box->HandsKeyboardBack()) {
        SetWndListEnabled(true, false);
        delete box;
        return;
    }
    delete box;  // destroys its window
    EnableWndList(true);
}

void InstallWaitForOthersBox()
{
    CWaitForOthers::SetBoxOpener([](const std::string& text) -> std::function<void()> {
        std::shared_ptr<CDialogWaitBox> box(ShowWaitBox(text, false, 0), &CloseWaitBox);
        return [box] { box->PumpMessages(); };
    });
}
