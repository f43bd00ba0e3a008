#pragma once
// The main window a grid, a report frame or a view is opened from in a test: it keeps the printer
// definition ordinary printing uses and the windows that hold records, as the program's main
// frame does.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/FrameWindow.h"
#include "views/ViewFrame.h"

class MainFrameStandIn : public ui::FrameWindow, public IViewFrame {
public:
    void ShowLineNumber(uint32_t) override {}
    void SetViewModeText(const std::string&) override {}
    void ReturnToMainView() override {}
    stPrinterDef& GetPrinterDef() override { return printer; }
    void AddRecordWindow(ui::Window* w) override { records.push_back(w); }
    void RemoveRecordWindow(ui::Window* w) override { std::erase(records, w); }

    stPrinterDef printer;
    std::vector<ui::Window*> records;
};
