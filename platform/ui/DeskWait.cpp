#include "platform/ui/DeskWait.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace ui {

namespace {

int g_depth = 0;

std::vector<std::function<void()>>& KeptWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

}  // namespace

DeskWait::DeskWait() { ++g_depth; }

DeskWait::~DeskWait()
{
    if (--g_depth > 0) return;
    std::vector<std::function<void()>> work;
    work.swap(KeptWork());
    // Each from the message loop, in order: what a delivery starts runs outside every wait, and a
    // wait opened meanwhile keeps the rest again.
    QCoreApplication* app = QCoreApplication::instance();
    for (auto& w : work) {
        if (app)
            QMetaObject::invokeMethod(app, [w = std::move(w)] { DeskWait::RunAfter(w); }, Qt::QueuedConnection);
        else
            w();
    }
}

bool DeskWait::Active() { return g_depth > 0; }

void DeskWait::RunAfter(std::function<void()> work)
{
    if (g_depth == 0) {
        work();
        return;
    }
    KeptWork().push_back(std::move(work));
}

size_t DeskWait::Kept() { return KeptWork().size(); }

}  // namespace ui
