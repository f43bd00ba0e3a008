/*
 * Keeps a process-wide registry of menu tables keyed by id, each with the name of its owner, and
 * offers depth-first walks over the nested items for command paths, lookups and id lists. Every
 * state change or query on a Menu goes through Find, so popups at any depth are searched and id 0
 * is never matched. The label helpers split a Win32-style item text into its plain label and its
 * accelerator text. CommandUpdaters keeps handlers in a plain vector searched linearly by command
 * id.
 */
#include "platform/ui/Menu.h"

#include <map>

namespace ui {

namespace {

struct Registered {
    // A copy of the table, so the caller's template need not outlive registration.
    MenuTemplate menu;
    std::string owner;
};

std::map<int, Registered>& Templates()
{
    // std::map keeps ids ascending, so RegisteredMenus lists menus in id order.
    static std::map<int, Registered> templates;
    return templates;
}

// Popups add their text to the prefix but no entry of their own, and separators are skipped. A
// "&Reports" popup holding "&Activities" holding "Lessons taught" yields "Reports > Activities >
// Lessons taught".
void CollectPaths(const std::vector<MenuItem>& items, const std::string& prefix, std::vector<MenuPath>& paths)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator())
            continue;
        const std::string path = prefix.empty() ? MenuTextPlain(item.text) : prefix + " > " + MenuTextPlain(item.text);
        if (item.id != 0)
            paths.push_back({item.id, path});
        CollectPaths(item.items, path, paths);
    }
}

MenuItem* FindIn(std::vector<MenuItem>& items, int id)
{
    for (MenuItem& item : items) {
        // Id 0 never matches, so separators and popups cannot be found; with duplicate ids, the
        // first one in depth-first order wins.
        if (item.id == id && id != 0)
            return &item;
        if (MenuItem* found = FindIn(item.items, id))
            return found;
    }
    return nullptr;
}

void CollectIds(const std::vector<MenuItem>& items, std::vector<int>& ids)
{
    for (const MenuItem& item : items) {
        if (item.id != 0)
            ids.push_back(item.id);
        // Ids nested in popups are included, and duplicates are kept.
        CollectIds(item.items, ids);
    }
}

} // namespace

void RegisterMenu(const MenuTemplate& menu, const std::string& owner)
{
    // operator[] overwrites any table already registered under the id.
    Templates()[menu.id] = Registered{menu, owner};
}

const MenuTemplate* FindMenuTemplate(int id)
{
    auto it = Templates().find(id);
    // The pointer is into the registry, so registering the same id again changes what it points
    // to.
    return it == Templates().end() ? nullptr : &it->second.menu;
}

std::vector<RegisteredMenu> RegisteredMenus()
{
    std::vector<RegisteredMenu> menus;
    for (const auto& [id, registered] : Templates())
        menus.push_back({id, registered.owner});
    return menus;
}

std::vector<MenuPath> MenuItemPaths(int menuId)
{
    std::vector<MenuPath> paths;
    if (const MenuTemplate* menu = FindMenuTemplate(menuId))
        CollectPaths(menu->items, {}, paths);
    return paths;
}

MenuItem* Menu::Find(int id) { return FindIn(items_, id); }
const MenuItem* Menu::Find(int id) const
{
    // The const_cast only lets one search serve both overloads; nothing is modified here.
    return FindIn(const_cast<std::vector<MenuItem>&>(items_), id);
}

bool Menu::EnableMenuItem(int id, bool enable)
{
    MenuItem* item = Find(id);
    if (item)
        item->enabled = enable;
    // Reports whether the id was found, whether or not the state changed.
    return item != nullptr;
}

bool Menu::CheckMenuItem(int id, bool check)
{
    MenuItem* item = Find(id);
    if (item)
        item->checked = check;
    return item != nullptr;
}

bool Menu::SetMenuItemText(int id, const std::string& text)
{
    MenuItem* item = Find(id);
    if (item)
        item->text = text;
    return item != nullptr;
}

bool Menu::IsEnabled(int id) const
{
    const MenuItem* item = Find(id);
    return item && item->enabled;
}

bool Menu::IsChecked(int id) const
{
    const MenuItem* item = Find(id);
    return item && item->checked;
}

std::string Menu::GetMenuItemText(int id) const
{
    const MenuItem* item = Find(id);
    return item ? item->text : std::string();
}

std::string Menu::GetMenuItemPrompt(int id) const
{
    const MenuItem* item = Find(id);
    return item ? item->prompt : std::string();
}

std::vector<int> Menu::CommandIds() const
{
    std::vector<int> ids;
    CollectIds(items_, ids);
    return ids;
}

std::string MenuTextPlain(const std::string& text)
{
    // With no tab, find gives npos and the whole text is kept. A lone '&' is dropped and "&&"
    // becomes '&': "Save && e&xit" gives "Save & exit".
    const std::string label = text.substr(0, text.find('\t'));
    std::string plain;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += label[i];
    }
    return plain;
}

std::string MenuTextAccelerator(const std::string& text)
{
    const std::size_t tab = text.find('\t');
    // "&Print\tCtrl+P" gives "Ctrl+P".
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

void CommandUpdaters::SetUpdateHandler(int id, UpdateHandler handler)
{
    // Setting an id again replaces its handler in place, keeping its position; a new id is
    // appended.
    for (auto& [hid, h] : handlers_) {
        if (hid == id) {
            h = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(id, std::move(handler));
}

bool CommandUpdaters::HasUpdateHandler(int id) const
{
    // An id whose handler is empty counts as having none.
    for (const auto& [hid, h] : handlers_)
        if (hid == id && h)
            return true;
    return false;
}

bool CommandUpdaters::RunUpdateHandler(CmdUI& cmd) const
{
    for (const auto& [hid, h] : handlers_) {
        // Only the first non-empty handler for the id runs.
        if (hid == cmd.GetId() && h) {
            h(cmd);
            return true;
        }
    }
    return false;
}

} // namespace ui
