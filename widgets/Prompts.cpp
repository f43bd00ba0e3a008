/*
 * Shows the one-line prompt dialog to enter a string or the words of a list search, and reads a
 * list's selection, answering with a message box when nothing is selected.
 */
#include "widgets/Prompts.h"

#include "widgets/ControlHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "widgets/DialogPromptForString.h"
#include "platform/host/Text.h"
#include "platform/ui/ListBox.h"

namespace {

// The entered text and whether the user ended the prompt with OK.
bool RunPrompt(const std::string& caption, int maximum, const std::string& initial, char caseRule,
               std::string& text)
{
    CDialogPromptForString dialog;
    dialog.m_strPrompt = caption;
    dialog.m_nMaxLength = maximum;
    dialog.m_strText = initial;
    dialog.m_cCase = caseRule;
    // On Cancel, `text` is left untouched.
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.m_strText;
    return true;
}

}  // namespace

std::string PromptForString(const std::string& caption, int maximum, const std::string& initial,
                            char caseRule)
{
    std::string text;
    // Cancel and an empty entry both give an empty string.
    return RunPrompt(caption, maximum, initial, caseRule, text) ? text : std::string();
}

void PromptAndSearchList(ui::ListBox& list, char kind)
{
    std::string text;
    if (!RunPrompt("Search for:", 60, std::string(), 0, text))
        return;
    if (text.empty()) {
        GetResponse("No search words", MB_OK);
        return;
    }
    // The words are kept upper-cased in ListSearchText before FindNextInList runs.
    ListSearchText = UpperText(text);
    FindNextInList(list, kind);
}

int GetListCurSel(const ui::ListBox& list, const std::string& message)
{
    const int index = list.GetCurSel();
    // Gives -1 when nothing is selected, after the user has seen `message`.
    if (index < 0) {
        GetResponse(message, MB_OK);
        return -1;
    }
    return index;
}

intptr_t GetListSelData(const ui::ListBox& list, const std::string& message)
{
    const int index = GetListCurSel(list, message);
    // The message is shown only once, by GetListCurSel.
    if (index < 0)
        return -1;
    return list.GetItemData(index);
}
