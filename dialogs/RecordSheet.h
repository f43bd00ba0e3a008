#pragma once
// CRecordSheet: a property sheet over stored records whose pages follow the other desks' changes
// while it is open: it holds no refresh back, and each of its pages (record pages) takes in every
// refresh from the sheet's start to its end.

#include <string>
#include <vector>

#include "dialogs/RecordPage.h"
#include "platform/ui/PropertySheet.h"

class CRecordSheet : public ui::PropertySheet {
public:
    using ui::PropertySheet::PropertySheet;

    bool OnInitDialog() override;
    void OnDestroy() override;

protected:
    // The sheet's pages are record pages, each deciding what a refresh changes for it.
    void AddRecordPage(CRecordPage* page);

private:
    void Follow(bool on);
    std::vector<CRecordPage*> m_aRecordPages;
};
