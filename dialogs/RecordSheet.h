#pragma once
// CRecordSheet: a property sheet over stored records whose pages follow the other desks' changes
// while it is open: it holds no refresh back, and each of its pages (record pages) takes in every
// refresh from the sheet's start to its end.

#include <string>
#include <vector>

#include "dialogs/RecordPage.h"
#include "database/SheetStore.h"
#include "platform/ui/PropertySheet.h"

class CRecordSheet : public ui::PropertySheet {
public:
    using ui::PropertySheet::PropertySheet;

    bool OnInitDialog() override;
    void OnDestroy() override;

protected:
    // The sheet's pages are record pages, each deciding what a refresh changes for it.
    void AddRecordPage(CRecordPage* page);
    // Runs the sheet on `record`, the working copy a store road may have opened it on: the dialogs
    // its pages open change that copy only (CSheetStore); StoreRecord at the sheet's OK stores it.
    int DoModalOn(CDatabase& database, const void* record);
    // The road's store of the sheet's record (CSheetStore::Store); -1 when the sheet is not open.
    int StoreRecord() { return m_pStore != nullptr ? m_pStore->Store() : -1; }

private:
    CSheetStore* m_pStore = nullptr;
    void Follow(bool on);
    std::vector<CRecordPage*> m_aRecordPages;
};
