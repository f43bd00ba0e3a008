/*
 * Puts codes into the item data of combos and lists and reads them back. SelectCode and
 * FillPersonCategoryList set the selection from stored codes, and the Get functions turn a
 * selection or typed text into codes. GetTypedBallroom joins the typed-text check with a message
 * to the clerk. 0xFFFFFFFF serves throughout as the code of no selection.
 */
#include "dialogs/ComboCodes.h"

#include <algorithm>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/ui/ListBox.h"

#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

void SelectCode(ui::ComboBox& combo, uint32_t code, bool keepMissing)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<uint32_t>(combo.GetItemData(i)) == code) {
            combo.SetCurSel(i);
            return;
        }
    // The no-selection code is never added as a placeholder; it falls through to clearing the
    // selection.
    if (keepMissing && code != 0xFFFFFFFF) {
        const int at = combo.AddString(Format("[Code %u]", code));
        // The code goes through int32_t so that the item data comes back as the same value through
        // the uint32_t casts used on read.
        combo.SetItemData(at, static_cast<intptr_t>(static_cast<int32_t>(code)));
        combo.SetCurSel(at);
        return;
    }
    combo.SetCurSel(-1);
}

uint32_t GetSelectedCode(const ui::ComboBox& combo)
{
    const int at = combo.GetCurSel();
    if (at < 0) return 0xFFFFFFFF;
    return static_cast<uint32_t>(combo.GetItemData(at));
}

uint32_t GetSelectedCode(const ui::ComboBox* combo, uint32_t kept)
{
    if (combo == nullptr || combo->GetCurSel() < 0) return kept;
    return GetSelectedCode(*combo);
}

uint32_t GetTypedCode(const ui::ComboBox* combo, uint32_t kept)
{
    if (combo == nullptr) return kept;
    const std::string text = combo->GetWindowText();
    // Blank or whitespace-only text falls back to the selection, or to `kept` when nothing is
    // selected.
    if (text.find_first_not_of(" \t") == std::string::npos) return GetSelectedCode(combo, kept);
    // Searching from -1 covers the whole list; a text naming no entry yields the no-selection
    // code.
    const int at = combo->FindStringExact(-1, text);
    return at < 0 ? 0xFFFFFFFF : static_cast<uint32_t>(combo->GetItemData(at));
}

bool TypedTextNamesNoEntry(const ui::ComboBox* combo)
{
    if (combo == nullptr) return false;
    const std::string text = combo->GetWindowText();
    return text.find_first_not_of(" \t") != std::string::npos && combo->FindStringExact(-1, text) < 0;
}

bool GetTypedBallroom(ui::Dialog& dialog, int comboId, uint32_t& ballroom)
{
    const ui::ComboBox* combo = dialog.Combo(comboId);
    if (TypedTextNamesNoEntry(combo)) {
        GetResponse(Format("There is no ballroom \"%s\". Choose a ballroom from the list, or <None>.",
                           combo->GetWindowText().c_str()),
                    MB_OK);
        dialog.GotoDlgCtrl(comboId);
        return false;
    }
    // Reached only when the text is blank or names an entry, so `ballroom` keeps its value unless
    // a selection or a match replaces it.
    ballroom = GetTypedCode(combo, ballroom);
    return true;
}

void FillPersonCategoryList(CDatabase& database, ui::ListBox& list, const std::vector<uint32_t>& selected)
{
    list.ResetContent();
    std::vector<CCategory*> categories;
    database.CollectCategoriesByType('P', categories);
    std::vector<CCategory*> mailLists;
    database.CollectCategoriesByType('M', mailLists);
    categories.insert(categories.end(), mailLists.begin(), mailLists.end());
    for (const CCategory* c : categories) list.SetItemData(list.AddString(c->m_sName), static_cast<intptr_t>(c->m_nCode));
    // The selection is set in a second pass by item data, so it holds whatever order AddString
    // gave the entries.
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto code = static_cast<uint32_t>(list.GetItemData(i));
        list.SetSel(i, std::find(selected.begin(), selected.end(), code) != selected.end());
    }
}

std::vector<uint32_t> GetSelectedCodes(const ui::ListBox& list, const std::vector<uint32_t>& stored)
{
    std::vector<uint32_t> listed;
    std::vector<uint32_t> selected;
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto code = static_cast<uint32_t>(list.GetItemData(i));
        listed.push_back(code);
        if (list.GetSel(i) > 0) selected.push_back(code);
    }
    auto has = [](const std::vector<uint32_t>& v, uint32_t code) { return std::find(v.begin(), v.end(), code) != v.end(); };
    std::vector<uint32_t> codes;
    // Example: stored {5,9}, listed {5,7}, selected {7}. Here 5 is listed but unselected and
    // drops, 9 is not listed and stays, and then 7 follows, giving {9,7}.
    for (uint32_t code : stored)
        if (!has(listed, code) || has(selected, code)) codes.push_back(code);
    for (uint32_t code : selected)
        if (!has(codes, code)) codes.push_back(code);
    return codes;
}
