/*
 * Gives HTML frames their menu and commands. The menu is registered once per run, its rows are set
 * on every construction, and each command finds its frame through CommandTarget.
 */
#include "views/FrameHtml.h"
#include "views/WindowMenus.h"
#include "widgets/CommandTable.h"

#include "common/Diagnostic.h"
#include "platform/ui/Application.h"
#include "widgets/ProgramIcon.h"

void RegisterHtmlMenu()
{
    SetWindowRows(CFrameHtml::kMenu, CFrameHtml::CommandRows());
    static bool done = false;
    if (done) return;
    done = true;
    ui::RegisterMenu({CFrameHtml::kMenu, {ui::Item(CFrameHtml::kCmdExit, "e&Xit"),
                                          ui::Item(CFrameHtml::kCmdBack, "&Back")}}, "CFrameHtml");
}

CFrameHtml::CFrameHtml() { RegisterHtmlMenu(); }

CFrameHtml::~CFrameHtml()
{
    if (m_View.IsCreated()) m_View.DestroyWindow();
    if (IsCreated()) {
        // Auto-delete is turned off first, so destroying the window here does not delete the frame
        // that is already being destroyed.
        SetAutoDelete(false);
        DestroyWindow();
    }
}

bool CFrameHtml::ShowHtml(const std::string& address, const std::string& title)
{
    WriteDiagnosticFormat("CFrameHtml::ShowHtml %s\n", address.c_str());
    // Fallback size when there is no created main window; otherwise the frame takes the main
    // window's rectangle.
    ui::DCRect rect{60, 60, 860, 660};
    if (ui::Application* app = ui::Application::Instance())
        if (ui::Window* main = app->GetMainWindow(); main && main->IsCreated()) rect = main->GetWindowRect();
    if (!CreateFrame(title, rect)) return false;
    SetIcon(ProgramIcon(), true);
    // Set only once the frame exists, so from here on destroying the window deletes the frame; a
    // failed navigation still returns false with the window open.
    SetAutoDelete(true);
    m_View.CreateHtmlView(this, 0xE900);
    ShowWindow(true);
    SwitchView(&m_View);
    SetWindowText(title);
    LoadMenu(kMenu);
    DrawMenuBar();
    return m_View.Navigate(address);
}

std::vector<stMenuCommand> CFrameHtml::CommandRows()
{
    using F = CFrameHtml;
    return {
        {kMenu, kCmdExit, MenuRule::Always, 0, true, false, kRoadMenu,
         [](ui::Window& w, int) {
             if (F* f = CommandTarget<F>(w)) f->DestroyWindow();
         }},
        {kMenu, kCmdBack, MenuRule::Always, 0, true, false, kRoadMenu,
         [](ui::Window& w, int) {
             if (F* f = CommandTarget<F>(w)) f->m_View.GoBack();
         }},
    };
}
