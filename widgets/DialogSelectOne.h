#pragma once
// Picks one line of a list, with a find box that selects the first line beginning with the typed
// text, or the line its lookup gives for the text (a code). Text that finds no line is told to the
// user on OK and picks nothing. DoModal gives IDOK or IDCANCEL; the chosen line's item data is
// GetSelectedData() (-1 when none was selected), so that no item data can be mistaken for a button.

#include "platform/ui/Dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDialogSelectOne : public ui::Dialog {
public:
    CDialogSelectOne(const std::string& title, int32_t preselected, ui::Window* parent = nullptr);

    // Appends one line, in the order to show.
    void AddItem(uint32_t data, const std::string& text);
    // The item data of typed text that begins no line (-1: none), and what the user is told when
    // neither finds a line (a format with one %s for the text).
    void SetLookup(std::function<int64_t(const std::string&)> lookup, std::string notFound);
    int32_t GetSelectedData() const { return m_nSelectedData; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;
    bool PreTranslateMessage(const ui::Msg& msg) override;

private:
    void FindTyped();

    std::string m_strTitle;
    int32_t m_nPreselected;
    std::vector<uint32_t> m_aItemData;
    std::vector<std::string> m_aTexts;
    int32_t m_nSelectedData = -1;
    std::function<int64_t(const std::string&)> m_lookup;
    std::string m_strNotFound = "Nothing in the list begins with \"%s\".";
    bool m_bFindMissed = false;  // the typed text found no line and no line was chosen since
};
