#pragma once
// CFrameHelp: the program's help in its HTML frame, one window for every help request: a request
// while it is open moves it to the topic and brings it forward.

#include "views/FrameHtml.h"

#include <string>

class CFrameHelp : public CFrameHtml {
public:
    ~CFrameHelp() override;

    // Shows the help file at the topic (an anchor of the file); false when it cannot be shown.
    static bool ShowTopic(const std::string& helpFile, const std::string& topic);
    // The open help window, or null.
    static CFrameHelp* Current();

    // Escape closes the help, as its eXit does.
    bool PreTranslateMessage(const ui::Msg& msg) override;

private:
    CFrameHelp() = default;
};

// Makes ShowHelpTopic and F1 open the help in this window (at start).
void InstallHelpWindow();
