#pragma once
// CRecordPage: a page of a record sheet (CRecordSheet). The sheet does not hold the database's
// refresh back: the other desks' changes are read as their notices arrive, and every page is told
// of each refresh. A page takes it in (TakeIn) once none of its own commands is in progress, so a
// command never finds its rows rebuilt under it; a refresh met during a command is taken in when
// the command ends.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/PropertyPage.h"

class CRecordPage : public ui::PropertyPage {
public:
    using ui::PropertyPage::PropertyPage;

    bool OnCommand(int id, int code) final;
    // A refresh of `table` (0xFF: the whole database) was applied.
    void Refreshed(uint8_t table);

protected:
    // The page's own commands (the base passes them on).
    virtual bool OnPageCommand(int id, int code) { return ui::PropertyPage::OnCommand(id, code); }
    // Shows again what the refresh of `table` may have changed, keeping what the clerk typed, or
    // says that it changed where showing it would lose that.
    virtual void TakeIn(uint8_t table) = 0;
    // Runs `refill` and selects again the line of list `listId` that reads as the one selected
    // before (none when it is gone).
    void RefillKeepingSelection(int listId, const std::function<void()>& refill);

private:
    int m_nCommandDepth = 0;
    std::vector<uint8_t> m_aMissed;
};
