#pragma once
// CHelpTopicScope: the help topic of a step that runs through dialogs shared by many steps (the
// one-line prompt, the selection list, the program's message box). While a scope lives, every
// help request (F1 in any of its dialogs, a Help button) opens the scope's topic instead of the
// shared dialog's generic one; scopes nest, the innermost wins.

#include <cstdint>

class CHelpTopicScope {
public:
    explicit CHelpTopicScope(uint32_t context);
    ~CHelpTopicScope();
    CHelpTopicScope(const CHelpTopicScope&) = delete;
    CHelpTopicScope& operator=(const CHelpTopicScope&) = delete;

    // The context a request for `context` opens: the innermost scope's, else `context`.
    static uint32_t Resolve(uint32_t context);

private:
    uint32_t m_nContext;
    CHelpTopicScope* m_pOuter;
};
