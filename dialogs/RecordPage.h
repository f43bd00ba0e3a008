#pragma once
// CRecordPage: a page of a record sheet (CRecordSheet). The sheet does not hold the database's
// refresh back: the other desks' changes are read as their notices arrive, and every page of an
// open sheet takes each refresh in (TakeIn) once none of its own commands runs (CRefreshFollow).

#include <cstdint>

#include "dialogs/RefreshFollow.h"
#include "platform/ui/PropertyPage.h"

class CRecordPage : public ui::PropertyPage {
public:
    explicit CRecordPage(const ui::DialogTemplate& tmpl)
        : ui::PropertyPage(tmpl), m_Follow([this](uint8_t table) { TakeIn(table); })
    {
    }

    bool OnCommand(int id, int code) final;
    // The page takes in the refreshes while `on` (its sheet is open).
    void FollowRefresh(bool on);

protected:
    // The page's own commands (the base passes them on).
    virtual bool OnPageCommand(int id, int code) { return ui::PropertyPage::OnCommand(id, code); }
    // Shows again what the refresh of `table` (0xFF: the whole database) may have changed,
    // keeping what the clerk typed, or says that it changed where showing it would lose that.
    virtual void TakeIn(uint8_t table) = 0;

private:
    CRefreshFollow m_Follow;
};
