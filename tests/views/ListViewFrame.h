#pragma once
// A list view shown in a frame of its own over a database, as a desk shows it, so that tests
// highlight its lines and run its commands.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "database/Database.h"
#include "platform/ui/FrameWindow.h"
#include "views/ScrollBase.h"

namespace dqtest {

// Shows `view` over `db` in a new frame kept in `frame`, 400 x 300.
inline void ShowListView(std::unique_ptr<ui::FrameWindow>& frame, CScrollBase& view, CDatabase* db)
{
    frame = std::make_unique<ui::FrameWindow>();
    ASSERT_TRUE(frame->CreateFrame("views", {0, 0, 640, 480}));
    view.SetLineViewDatabase(db);
    ASSERT_TRUE(view.CreateView(frame.get(), 59649));
    frame->SwitchView(&view);
    view.MoveWindow({0, 0, 400, 300});
    view.OnSize(400, 300);
}

// Highlights the first line of `view` whose entry `wanted` accepts; fails when no line does.
template <class View>
void HighlightFirstEntry(View& view, const std::function<bool(const stDataToken&)>& wanted)
{
    for (int line = 0; line < view.m_nMaxLines; ++line) {
        view.m_nHiLiteLine = line;
        stDataToken entry;
        if (view.GetHighlightedEntry(entry) && wanted(entry)) return;
    }
    FAIL() << "no line shows the entry";
}

}  // namespace dqtest
