// The help against the program, started on the fixture studio: every menu path and command name
// the help names stands in the menus the program's windows register; F1 in every window of the
// command table and in the dialogs a clerk reaches from them, with the focus in each kind of
// control, opens the topic the contents file names for that window or step, a topic of its own.

#include "StudioWalkTest.h"
#include "tests/support/HelpFiles.h"

#include "common/DataPaths.h"
#include "common/TextFormat.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/host/Path.h"
#include "records/Category.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TestHooks.h"
#include "reports/Reports.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/MainView.h"
#include "views/DailyBalanceGrid.h"
#include "views/ReportGrid.h"
#include "views/ScrollBase.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "widgets/ControlHelpers.h"
#include "widgets/HelpContents.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = dqtest::SourceDir();
const fs::path kHelpFile = dqtest::HelpFile();
const fs::path kContentsFile = dqtest::HelpContentsFile();
using dqtest::ReadFile;

// Every path of every menu registered with the window layer, by menu id.
std::map<int, std::set<std::string>> RegisteredMenuPaths()
{
    std::map<int, std::set<std::string>> menus;
    for (const ui::RegisteredMenu& menu : ui::RegisteredMenus())
        for (const ui::MenuPath& item : ui::MenuItemPaths(menu.id)) menus[menu.id].insert(item.path);
    return menus;
}

// The menu paths the help names (<span class="menu">A &gt; B</span>), as plain text.
std::vector<std::string> HelpMenuPaths(const std::string& html)
{
    std::vector<std::string> paths;
    const std::regex span(R"re(<span class="menu">([^<]*)</span>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), span), end; it != end; ++it) {
        std::string path = (*it)[1];
        for (size_t at; (at = path.find("&gt;")) != std::string::npos;) path.replace(at, 4, ">");
        for (size_t at; (at = path.find('\n')) != std::string::npos;) path[at] = ' ';
        for (size_t at; (at = path.find("  ")) != std::string::npos;) path.erase(at, 1);
        paths.push_back(path);
    }
    return paths;
}

class HelpWalkTest : public StudioWalkTest {
protected:
    void StartWithHelp()
    {
        StartProgram();
        // The help beside the program, and a viewer that notes the topics asked for.
        const std::string program = ProgramFolder + "\\" + GetFileNamePart(GetProgramExePath());
        std::string helpFile, contentsFile;
        host::ToHostPath(HelpFileOf(program), helpFile);
        host::ToHostPath(HelpContentsFileOf(program), contentsFile);
        fs::copy_file(kHelpFile, helpFile, fs::copy_options::overwrite_existing);
        fs::copy_file(kContentsFile, contentsFile, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(contents_.Load(kContentsFile.string()));
        SetHelpViewer([this](const std::string&, const std::string& topic) {
            topics_.push_back(topic);
            return true;
        });
    }
    void TearDown() override
    {
        SetHelpViewer(nullptr);
        StudioWalkTest::TearDown();
    }
    // The topic a context opens, checked to be one of its own.
    std::string OwnTopic(uint32_t context) const
    {
        EXPECT_TRUE(contents_.HasOwnTopic(context)) << "0x" << std::hex << context << " opens its family's topic";
        return contents_.FindTopic(context);
    }
    // F1 with the focus in each control of the dialog that takes it: each opens `topic`.
    void PressF1InEveryControl(ui::Dialog& d, const std::string& topic, const std::string& where)
    {
        int pressed = 0;
        for (const ui::ControlTemplate& c : d.GetTemplate().controls) {
            if (c.id <= 0 || c.kind == ui::Ctl::Label || c.kind == ui::Ctl::GroupBox || c.kind == ui::Ctl::Spin ||
                c.kind == ui::Ctl::Progress)
                continue;
            ui::Window* control = d.GetDlgItem(c.id);
            if (!control || !control->IsWindowEnabled() || !control->IsWindowVisible()) continue;
            if (!ui::test::Focus(d, c.id)) continue;
            topics_.clear();
            ui::test::PressKey(d, ui::VK_F1);
            EXPECT_EQ(topics_, std::vector<std::string>{topic})
                << where << " (template " << d.GetTemplateId() << "): F1 in control " << c.id << " (" << c.text << ")";
            ++pressed;
        }
        EXPECT_GT(pressed, 0) << where;
        topics_.clear();
    }

    // Opens the list window of a menu resource in the frame, as its launcher command does.
    bool OpenListWindow(int window)
    {
        switch (window) {
        case kWindowDatabaseView: Frame().DatabaseView(&Db(), 0); return true;
        case kWindowTeacherView: Frame().TeacherView(&Db()); return true;
        case kWindowStudentView: Frame().StudentView(&Db()); return true;
        case kWindowMaillistView: Frame().MaillistView(&Db(), 'C'); return true;
        case kWindowPurchaseView: Frame().PurchaseView(&Db()); return true;
        case kWindowPaymentView: Frame().PaymentView(&Db()); return true;
        case kWindowScheduleView: Frame().ScheduleView(&Db()); return true;
        case kWindowInterviewView: Frame().InterviewView(&Db()); return true;
        default: return false;
        }
    }

    CHelpContents contents_;
    std::vector<std::string> topics_;
};

TEST_F(HelpWalkTest, EveryMenuPathAndCommandTheHelpNamesIsInTheProgramsMenus)
{
    StartWithHelp();
    const std::map<int, std::set<std::string>> menus = RegisteredMenuPaths();
    ASSERT_TRUE(menus.count(kWindowLauncher));
    std::set<std::string> names;  // the last step of every path: a command's own name
    for (const auto& [id, paths] : menus) {
        for (const std::string& path : paths) {
            const size_t last = path.rfind(" > ");
            names.insert(last == std::string::npos ? path : path.substr(last + 3));
        }
    }
    const std::vector<std::string> named = HelpMenuPaths(ReadFile(kHelpFile));
    ASSERT_GT(named.size(), 30u);
    for (const std::string& path : named) {
        if (path.find(" > ") == std::string::npos) {
            EXPECT_TRUE(names.count(path)) << "the help names a command no menu has: " << path;
            continue;
        }
        bool found = false;
        for (const auto& [id, paths] : menus) {
            // A path of a window's menu, from its bar, or from a popup of it.
            for (const std::string& p : paths)
                found = found || p == path || (p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                                               p.compare(p.size() - path.size() - 3, 3, " > ") == 0) ||
                        p.rfind(path + " > ", 0) == 0;
        }
        EXPECT_TRUE(found) << "the help names a menu path the program does not have: " << path;
    }
}

// F1 in each list window of the command table, wherever the focus is, opens the window's topic.
TEST_F(HelpWalkTest, F1InEveryWindowOfTheCommandTableOpensItsOwnTopic)
{
    StartWithHelp();
    std::set<int> windows;
    for (const stMenuCommand& c : CommandTable()) windows.insert(c.window);
    for (int window : windows) {
        SCOPED_TRACE(window);
        const std::string topic = OwnTopic(ui::kResourceHelpBase + static_cast<uint32_t>(window));
        EXPECT_NE(topic, "windows");
        if (window == kWindowLauncher) continue;  // its F1 types into the code box; F2 is its help
        if (window == kWindowUserList) {
            // A dialog: F1 in each of its controls.
            Script([&](ui::Dialog& d) {
                PressF1InEveryControl(d, topic, "user list");
                ui::test::Click(d, ui::IDOK);
            });
            Frame().ReturnToMainView();  // the launcher's menu holds User list
            EXPECT_TRUE(Frame().SendCommand(30032));
            continue;
        }
        int n = 0;
        while (n < CMainFrame::kViewCount && CMainFrame::MenuOfView(n) != window) ++n;
        // The grids, report frames and viewers open from their reports; their topics are checked above.
        if (n == CMainFrame::kViewCount) continue;
        Frame().ReturnToMainView();
        ASSERT_TRUE(OpenListWindow(window)) << "no way to open window " << window;
        if (Frame().GetCurrentView() != n) continue;  // the view declined to open (no lines)
        ui::Window* view = Frame().GetViewObject(n);
        ASSERT_NE(view, nullptr);
        view->SetFocus();
        topics_.clear();
        ui::test::PressKey(*view, ui::VK_F1);
        EXPECT_EQ(topics_, std::vector<std::string>{topic});
    }
    Frame().ReturnToMainView();
}

// F1 in the dialogs a clerk works in, the focus in each control: the step's own topic.
TEST_F(HelpWalkTest, F1InTheDialogsOfTheDeskOpensTheirOwnTopics)
{
    StartWithHelp();
    CDatabase& db = Db();
    uint32_t student = NO_CODE;
    for (const stIndex& e : *db.GetItemList(TABLE_PERSON))
        if (static_cast<const CPerson*>(e.pItem)->m_cType == 'C' && student == NO_CODE) student = e.nCode;
    ASSERT_NE(student, NO_CODE);

    // Report dates, its date fields included.
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 306);
        PressF1InEveryControl(d, OwnTopic(0x20132), "Report dates");
        ui::test::Click(d, ui::IDCANCEL);
    });
    ASSERT_EQ(ReportViewDisplayed, 0);
    Frame().SendCommand(32910);  // Reports > Performance > Breakdown of sale items

    // The purchase sheet: its record page and its payments page, the sheet's own buttons too.
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<ui::PropertySheet&>(d);
        ASSERT_TRUE(sheet.SetActivePage(0));
        PressF1InEveryControl(*sheet.GetActivePage(), OwnTopic(0x200C9), "purchase record page");
        PressF1InEveryControl(sheet, OwnTopic(0x200C9), "purchase sheet's buttons");
        for (int p = 1; p < sheet.GetPageCount(); ++p) {
            if (sheet.GetPage(p)->GetTemplateId() != 208) continue;
            ASSERT_TRUE(sheet.SetActivePage(p));
            PressF1InEveryControl(*sheet.GetActivePage(), OwnTopic(0x200D0), "payments page");
        }
        ui::test::Click(d, ui::IDCANCEL);
    });
    // The fixture's purchase is paid by more than its price: leaving its record page warns, and
    // Cancel asks to drop what the walk left.
    dqtest::QueueAnswers({ui::IDOK, ui::IDYES});
    db.EditTableItem(TABLE_PURCHASE, codes_.purchase, nullptr);

    // Person data.
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<ui::PropertySheet&>(d);
        PressF1InEveryControl(*sheet.GetActivePage(), OwnTopic(0x200CF), "Person data");
        ui::test::Click(d, ui::IDCANCEL);
    });
    db.EditTableItem(TABLE_PERSON, student, nullptr);

    // Steps through the shared selection list and prompt: Select student, F12, File > New.
    const struct {
        const char* step;
        uint32_t context;
        std::function<void()> run;
    } steps[] = {
        {"Select student", 0x21001, [&] { db.SelectPerson('C', 0, 0, 1); }},
        {"F12", 0x21002, [&] { db.RecordPayment(); }},
    };
    for (const auto& s : steps) {
        Script([&](ui::Dialog& d) {
            PressF1InEveryControl(d, OwnTopic(s.context), s.step);
            ui::test::Click(d, ui::IDCANCEL);
        });
        s.run();
    }

    // The export's start-date box.
    ui::test::GetHooks().scriptFileDialogs = true;
    ui::test::GetHooks().fileDialogAnswers.push_back(folder_ + "/out.iif");
    Script([&](ui::Dialog& d) {
        PressF1InEveryControl(d, OwnTopic(0x21004), "export start date");
        ui::test::Click(d, ui::IDCANCEL);
    });
    Frame().SendCommand(32928);

    // The Action item box: F1 and its Help button open the same topic.
    Script([&](ui::Dialog& d) {
        PressF1InEveryControl(d, OwnTopic(802), "Action item");
        ui::test::Click(d, ui::IDOK);
    });
    ShowMyMessageBox("Action item", "1 record could not be read.", 0, 802);

    // File > New (with no studio open): its prompt.
    Frame().ReturnToMainView();
    Launcher().OnCloseView(false);
    ASSERT_EQ(DatabaseOpen, 0);
    Script([&](ui::Dialog& d) {
        PressF1InEveryControl(d, OwnTopic(0x21003), "File > New");
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_TRUE(Frame().SendCommand(57600));
    dqtest::ExpectScriptsUsed();
}

}  // namespace

namespace {

// The answers of "Frequently asked questions - How do I?": each heading with its text.
std::vector<std::pair<std::string, std::string>> FaqAnswers(const std::string& html)
{
    std::vector<std::pair<std::string, std::string>> answers;
    const size_t begin = html.find("<a name=\"faq\">");
    const size_t end = html.find("<hr>", begin);
    if (begin == std::string::npos || end == std::string::npos) return answers;
    const std::string faq = html.substr(begin, end - begin);
    for (size_t at = faq.find("<h4>"); at != std::string::npos;) {
        const size_t close = faq.find("</h4>", at);
        const size_t next = faq.find("<h4>", close);
        answers.emplace_back(faq.substr(at + 4, close - at - 4),
                             faq.substr(close + 5, (next == std::string::npos ? faq.size() : next) - close - 5));
        at = next;
    }
    return answers;
}

}  // namespace

// Every answer of "How do I?" followed as written: each menu path of the main window it names is
// chosen from the menu and reaches a dialog or a window; the week-and-month answer's promises
// hold (which reports ask for dates, which open on a week and step it, which ask only for an
// account), and so does the answer on paying teachers.
TEST_F(HelpWalkTest, EveryAnswerOfTheFaqCanBeFollowed)
{
    StartWithHelp();
    std::map<std::string, int> launcherCommands;
    for (const ui::MenuPath& item : ui::MenuItemPaths(kWindowLauncher)) launcherCommands[item.path] = item.id;
    // The studio has an account to report on.
    CCategory account('A');
    account.m_sName = "Cash drawer";
    uint32_t accountCode = NO_CODE;
    ASSERT_NE(Db().SaveItem(TABLE_CATEGORY, &account, &accountCode), LOC_NONE);
    Db().RefreshItem(TABLE_CATEGORY, accountCode);
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptMessageBoxes = true;
    h.declineUnexpectedBoxes = true;

    // What choosing the path does: the dialogs it opens (each cancelled, a file dialog too) and
    // the window it opens.
    struct Reached {
        std::vector<int> dialogs;
        size_t fileDialogs = 0;
        std::vector<std::string> boxes;
        ui::Window* window = nullptr;
    };
    auto choose = [&](int id) {
        Reached reached;
        const size_t windowsBefore = Frame().GetRecordWindows().size();
        const int viewBefore = Frame().GetCurrentView();
        h.driveDialogs = true;
        h.scriptFileDialogs = true;
        h.dialogsRun.clear();
        h.dialogScripts.clear();
        h.fileDialogRequests.clear();
        h.messageBoxTexts.clear();
        for (int i = 0; i < 4; ++i) {
            h.dialogScripts.push_back([](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
            h.fileDialogAnswers.push_back("");
        }
        Frame().SendCommand(id);
        h.dialogScripts.clear();
        h.fileDialogAnswers.clear();
        reached.dialogs = h.dialogsRun;
        reached.fileDialogs = h.fileDialogRequests.size();
        reached.boxes = h.messageBoxTexts;
        if (Frame().GetRecordWindows().size() > windowsBefore) reached.window = Frame().GetRecordWindows().back();
        else if (Frame().GetCurrentView() != viewBefore) reached.window = Frame().GetViewObject(Frame().GetCurrentView());
        // A message is where such a step may end (nothing to search for, nothing to refund).
        std::erase_if(h.failures, [](const std::string& f) { return f.rfind("unexpected message box", 0) == 0; });
        return reached;
    };
    auto closeWindows = [&] {
        Frame().CloseRecordWindows();
        ui::test::DeleteDestroyedWindows();
    };

    // A path of a list window's menu: chosen in that window, its first line highlighted. False
    // when no list window has the path (a grid's or a report frame's, opened by its report).
    auto chooseInListWindow = [&](const std::string& path, Reached& reached) {
        for (int n = 1; n < CMainFrame::kViewCount; ++n) {
            const int menu = CMainFrame::MenuOfView(n);
            for (const ui::MenuPath& item : ui::MenuItemPaths(menu)) {
                const std::string& p = item.path;
                const bool named = p == path || (p.size() > path.size() + 3 &&
                                                 p.compare(p.size() - path.size() - 3, std::string::npos, " > " + path) == 0);
                if (!named) continue;
                Frame().ReturnToMainView();
                if (!OpenListWindow(menu) || Frame().GetCurrentView() != n) return false;
                if (auto* view = dynamic_cast<CScrollBase*>(Frame().GetViewObject(n)); view && view->m_nMaxLines > 0)
                    view->m_nHiLiteLine = 0;
                reached = choose(item.id);
                Frame().ReturnToMainView();
                return true;
            }
        }
        return false;
    };
    // Every step: each answer of "How do I?" and each numbered step of every topic.
    const std::string html = ReadFile(kHelpFile);
    std::vector<std::pair<std::string, std::string>> steps = FaqAnswers(html);
    ASSERT_GE(steps.size(), 9u);
    for (size_t at = html.find("<ol>"); at != std::string::npos; at = html.find("<ol>", at + 4))
        steps.emplace_back("numbered steps at " + std::to_string(at), html.substr(at, html.find("</ol>", at) - at));
    int followed = 0;
    for (const auto& [question, text] : steps) {
        for (const std::string& path : HelpMenuPaths(text)) {
            SCOPED_TRACE(question + ": " + path);
            Reached reached;
            const auto command = launcherCommands.find(path);
            if (command != launcherCommands.end()) {
                Frame().ReturnToMainView();
                // A step for a desk with no studio open (File > New) is greyed here.
                if (!Frame().QueryCommandState(command->second).IsEnabled()) continue;
                reached = choose(command->second);
                Frame().ReturnToMainView();
            } else if (!chooseInListWindow(path, reached)) {
                continue;  // a grid's or a report frame's menu: that it exists is checked above
            }
            // A window, a dialog, or a message saying what the studio lacks for it.
            EXPECT_TRUE(!reached.dialogs.empty() || reached.fileDialogs > 0 || reached.window || !reached.boxes.empty())
                << "the step reaches nothing";
            closeWindows();
            ++followed;
        }
    }
    EXPECT_GT(followed, 20);

    // "...report a week or a month?" and "...pay the teachers?", step by step.
    constexpr int kReportDates = 306;
    const struct {
        const char* path;
        bool asksDates;
        double step;  // days Next moves an opened grid (0: no grid)
    } promises[] = {
        {"Reports > Financial > All purchases", false, 7},
        {"Reports > Financial > Payments received", false, 7},
        {"Reports > Financial > Summary of payments received", false, 7},
        {"Reports > Financial > Daily balance > Grid", false, 1},
        {"Reports > Financial > Daily balance > Table", true, 0},
        {"Reports > Activities > Lessons taught in period", true, 0},
        {"Reports > Performance > Breakdown of sale items", true, 0},
        {"Reports > Financial > Account activity", false, 0},
    };
    for (const auto& p : promises) {
        SCOPED_TRACE(p.path);
        ASSERT_TRUE(launcherCommands.count(p.path));
        const Reached reached = choose(launcherCommands[p.path]);
        if (p.asksDates) {
            EXPECT_EQ(reached.dialogs, std::vector<int>{kReportDates});
        } else {
            EXPECT_EQ(std::count(reached.dialogs.begin(), reached.dialogs.end(), kReportDates), 0);
        }
        if (p.step > 0) {
            auto* grid = dynamic_cast<CReportGrid*>(reached.window);
            ASSERT_NE(grid, nullptr) << "opens as a grid";
            EXPECT_TRUE(reached.dialogs.empty()) << "with no dates to give";
            auto* day = dynamic_cast<CDailyBalanceGrid*>(grid);
            const DATE before = day ? day->m_dDayStart : grid->m_dWeekStart;
            grid->SendCommand(CReportGrid::kCmdNext);
            EXPECT_DOUBLE_EQ((day ? day->m_dDayStart : grid->m_dWeekStart) - before, p.step);
        } else if (!p.asksDates) {
            EXPECT_EQ(reached.dialogs.size(), 1u) << "asks only for the account";
            EXPECT_TRUE(reached.boxes.empty());
        }
        closeWindows();
    }
    for (const std::string& f : h.failures) ADD_FAILURE() << f;
    h.failures.clear();
}
