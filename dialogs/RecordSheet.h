#pragma once
// CRecordSheet: a property sheet over stored records whose pages follow the other desks' changes
// while it is open. It holds no refresh back; the database's refreshes reach every open sheet
// (TellOpenSheets, from the dialogs' TableRefreshed), and the sheet tells each of its pages.

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/RecordPage.h"
#include "platform/ui/PropertySheet.h"

class CRecordSheet : public ui::PropertySheet {
public:
    CRecordSheet(const std::string& caption, ui::Window* parent, int firstPage);
    ~CRecordSheet() override;

    bool OnInitDialog() override;
    void OnDestroy() override;

    // Every open sheet's pages take in a refresh of `table`.
    static void TellOpenSheets(uint8_t table);

protected:
    // The sheet's pages are record pages, each deciding what a refresh changes for it.
    void AddRecordPage(CRecordPage* page);

private:
    void Close();
    std::vector<CRecordPage*> m_aRecordPages;
    bool m_bOpen = false;
};
