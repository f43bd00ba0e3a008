#pragma once
// ui::HtmlView: a window that shows web pages from files (Qt's text browser), with the browser's
// history for Back. Pages that name no character set (as the program's own HTML output writes
// them) are read as Windows-1252. A local file is shown only when the file gate lets it.

#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class HtmlView : public Window {
public:
    HtmlView();
    ~HtmlView() override;

    bool Create(Window* parent, const DCRect& rect, int id);
    // Shows the page at the path (or file URL); false when it cannot be read.
    bool Navigate(const std::string& address);
    void GoBack();
    bool CanGoBack() const;
    // The page's text as shown (Windows-1252) and its address.
    std::string GetPageText() const;
    std::string GetAddress() const;

    // Asked before any local file is shown, whether navigated to or reached by a link, with its
    // program path: false keeps it from the screen (the user told by the gate). The program
    // installs it at start.
    static void SetFileGate(std::function<bool(const std::string& path)> gate);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
