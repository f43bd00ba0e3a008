#pragma once
// CSheetStore: a record's sheet, opened by a store road on its working copy, for as long as the
// sheet is open. Every dialog opened from the sheet changes that copy only: the road is out of its
// reach (CDatabase::StoreFromDialog gives it none). The sheet's own OK is the one way to the store.

#include <cstddef>

class CDatabase;

class CSheetStore {
public:
    CSheetStore(CDatabase& database, const void* record);
    ~CSheetStore();
    CSheetStore(const CSheetStore&) = delete;
    CSheetStore& operator=(const CSheetStore&) = delete;

    // The store of the road that opened the sheet, run at the sheet's OK: as
    // CDatabase::StoreFromDialog (1 stored, 0 refused or failed, -1 no road waits on the record:
    // the caller stores after the sheet). Refused (0) while a dialog opened from the sheet is open.
    int Store();

private:
    CDatabase& m_Database;
    const void* m_pRecord;
    size_t m_nDepth;
};
