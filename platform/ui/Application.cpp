#include "platform/ui/Application.h"

#include "platform/host/Beep.h"
#include "platform/host/Clock.h"
#include "platform/host/DeskWait.h"
#include "platform/host/HeapPolicy.h"
#include "platform/host/UserPrompt.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <utility>
#include <vector>

namespace ui {

namespace {

Application* g_app = nullptr;

// Qt's application with the layer's look at each key and mouse event before it is delivered:
// here, unlike in an event filter, an event that a control ignores and Qt passes on to the
// control's parents is seen once, as Win32 queues one message.
class LayerApplication : public QApplication {
public:
    LayerApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (receiver && event && PreTranslateEvent(receiver, event)) return true;
        return QApplication::notify(receiver, event);
    }
};

QApplication* g_qapp = nullptr;

// The platform's style, with the scroll box drawn so that it stands out from its track (the
// style's near-white box on a light track reads as a gap in the bar); sizes stay the style's.
class LayerStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || bar->minimum == bar->maximum) return;
        const QRect box = subControlRect(control, option, SC_ScrollBarSlider, widget).adjusted(1, 1, -2, -2);
        if (box.width() <= 0 || box.height() <= 0) return;
        painter->save();
        painter->setPen(QColor(0x50, 0x50, 0x50));
        painter->setBrush(QColor(0x98, 0x98, 0x98));
        painter->drawRect(box);
        painter->restore();
    }
};

// Idle handlers, and how many loops of the layer's own (nested loops, message pumps) are running:
// a wait inside one of them is not the program's idle.
std::vector<std::pair<int, std::function<void()>>>& IdleHandlers()
{
    static std::vector<std::pair<int, std::function<void()>>> handlers;
    return handlers;
}
int g_nextIdleKey = 1;
int g_loopDepth = 0;

struct LoopDepth {
    LoopDepth() { ++g_loopDepth; }
    ~LoopDepth() { --g_loopDepth; }
};

int PromptWithMessageBox(const std::string& text, uint32_t style, uint32_t help)
{
    return MessageBox(text, style, AppTitle(), help);
}

// The override cursor belongs to the main thread; a call from elsewhere is queued to it.
void ShowWaitCursor(bool show)
{
    if (!g_qapp) return;
    const auto apply = [show] {
        if (show) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else QApplication::restoreOverrideCursor();
    };
    if (QThread::currentThread() == g_qapp->thread()) apply();
    else QMetaObject::invokeMethod(g_qapp, apply, Qt::QueuedConnection);
}

void SoundBeep(uint32_t frequency, uint32_t durationMs)
{
    if (QThread::currentThread() != g_qapp->thread()) return;
    test::GetHooks().beeps.emplace_back(frequency, durationMs);
    QApplication::beep();
}

}  // namespace

Application::Application(int& argc, char** argv)
{
    host::KeepFreedHeapMemory();
    g_qapp = new LayerApplication(argc, argv);
    // Numbers and dates are the same in every locale.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new LayerStyle());
    InstallLayerHooks();
    g_app = this;
    host::SetPromptFunction(&PromptWithMessageBox);
    host::SetWaitCursorFunction(&ShowWaitCursor);
    host::SetBeepFunction(&SoundBeep);
    host::Clock::SetPauseHandler(&Application::WaitForMessages);
    // What waited for the end of a wait for another desk runs from the message loop.
    host::DeskWait::SetDispatcher([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
}

Application::~Application()
{
    host::SetPromptFunction(nullptr);
    host::SetWaitCursorFunction(nullptr);
    host::Clock::SetPauseHandler(nullptr);
    host::DeskWait::SetDispatcher(nullptr);
    host::SetBeepFunction(nullptr);
    g_app = nullptr;
    delete g_qapp;
    g_qapp = nullptr;
}

Application* Application::Instance() { return g_app; }

void Application::SetTitle(const std::string& title)
{
    title_ = title;
    QApplication::setApplicationName(ToQ(title));
}

void Application::SetIcon(const Icon& icon)
{
    if (icon.Get()) QApplication::setWindowIcon(*icon.Get());
}

int Application::Run()
{
    if (mainWindow_ && mainWindow_->GetWidget()) {
        QObject::connect(mainWindow_->GetWidget(), &QObject::destroyed, QApplication::instance(),
                         [this]() { Quit(0); });
        mainWindow_->ShowWindow(true);
    }
    // Idle: the outermost loop is about to wait (Qt's own modal loops raise the loop level).
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     QApplication::instance(), [] {
                         if (g_loopDepth == 0 && QThread::currentThread()->loopLevel() <= 1) RunIdleHandlers();
                     });
    exitCode_ = QApplication::exec();
    return exitCode_;
}

void Application::Quit(int exitCode)
{
    exitCode_ = exitCode;
    quitting_ = true;
    QApplication::exit(exitCode);
}

void Application::PumpMessages()
{
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    LoopDepth depth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::PumpMessagesWithoutInput()
{
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    LoopDepth depth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Application::WaitForMessages(uint32_t ms)
{
    if (!QCoreApplication::instance() || host::Clock::IsInstantSleep() || IsQuitting()) {
        host::Clock::Sleep(ms);
        return;
    }
    LoopDepth depth;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Application::PumpMessages(const std::function<bool(const Msg&)>& filter)
{
    PushMessageFilter(filter);
    PumpMessages();
    PopMessageFilter();
}

bool Application::IsQuitting() { return g_app && g_app->quitting_; }

bool Application::RunNestedLoop(const std::function<bool()>& done)
{
    if (!QCoreApplication::instance()) return false;
    LoopDepth depth;
    while (!done()) {
        if (IsQuitting()) return false;
        // Blocks until messages arrive, then dispatches what is there.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::vector<Window*>& RunningModalWindows()
{
    static std::vector<Window*> windows;
    return windows;
}

bool Application::InModalLoop() { return g_loopDepth > 0 || InModalWindow(); }

bool Application::InModalWindow()
{
    return QThread::currentThread()->loopLevel() > 1 || !RunningModalDialogs().empty() ||
           !RunningModalWindows().empty() || QApplication::activeModalWidget() != nullptr;
}

bool Application::RunModalWindow(Window& window, const std::function<bool()>& done)
{
    RunningModalWindows().push_back(&window);
    struct Leave {
        Window* window;
        ~Leave() { std::erase(RunningModalWindows(), window); }
    } leave{&window};
    test::Hooks& hooks = test::GetHooks();
    if (hooks.driveDialogs) {
        if (hooks.frameScripts.empty()) {
            test::AddFailure("unexpected modal window \"" + window.GetWindowText() + "\"");
            return true;
        }
        auto script = std::move(hooks.frameScripts.front());
        hooks.frameScripts.pop_front();
        script(window);
        if (!done()) test::AddFailure("script left modal window open");
        return true;
    }
    return RunNestedLoop(done);
}

int Application::AddIdleHandler(std::function<void()> handler)
{
    const int key = g_nextIdleKey++;
    IdleHandlers().emplace_back(key, std::move(handler));
    return key;
}

void Application::RemoveIdleHandler(int key)
{
    auto& handlers = IdleHandlers();
    for (auto it = handlers.begin(); it != handlers.end(); ++it)
        if (it->first == key) {
            handlers.erase(it);
            return;
        }
}

void Application::RunIdleHandlers()
{
    // A copy: a handler may add or remove handlers.
    const auto handlers = IdleHandlers();
    for (const auto& h : handlers) h.second();
}

std::string AppTitle() { return g_app ? g_app->GetTitle() : std::string(); }

}  // namespace ui
