// CDatabase: the moments of the last exports that the Parameters record keeps, and the persons'
// "date updated" stamps kept at or after them. Desks' clocks differ: a change saved after an
// export is stamped no earlier than that export's moment, so the next export, which starts
// there, takes it.

#include <functional>

#include "common/Diagnostic.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "platform/host/Format.h"

namespace {

constexpr uint32_t kExportParametersTable = 2;

}  // namespace

uint32_t CDatabase::PersonExportTimeField(char type)
{
    return type == 'E' ? param::kLastExportTime1 : param::kLastExportTime2;
}

void CDatabase::StampAfterLastExport(uint8_t table, void* item, bool isNew)
{
    if (item == nullptr || table != TABLE_PERSON) return;
    auto& person = *static_cast<CPerson*>(item);
    if (person.m_cType != 'C' && person.m_cType != 'E') return;
    const auto* stored = isNew ? nullptr : static_cast<const CPerson*>(GetItem(TABLE_PERSON, person.m_nCode));
    // The stored object itself (a rewrite of the file), or a change that left the stamp as it
    // was, keeps what it has.
    if (stored == &person ||
        (stored != nullptr && stored->m_dStamp2Date == person.m_dStamp2Date &&
         stored->m_cStamp2User == person.m_cStamp2User))
        return;
    // Read under the database lock, after the others' changes: the file's moment.
    const DATE lastExport = m_Parameters.GetDouble(PersonExportTimeField(person.m_cType));
    if (person.m_dStamp2Date < lastExport) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::StampAfterLastExport person %u stamped at the last export %s\n",
                                  person.m_nCode, FormatDateTime(lastExport, "%m/%d/%Y %H:%M:%S").c_str());
        person.m_dStamp2Date = lastExport;
    }
}

bool CDatabase::WriteExportTime(uint32_t field, DATE value, const std::function<bool(DATE stored)>& applies)
{
    if (field + 8 > param::kSize || !LockForSave("save data", 0, false)) return false;
    // Onto the record as the file holds it: a desk holding it (a settings dialog) keeps its
    // hold and later saves only the fields its clerk changed. A record that cannot be read is
    // not written over.
    bool written = ReadVarRecord() != 0;
    const DATE stored = m_Parameters.GetDouble(field);
    if (written && stored != value && applies(stored)) {
        m_Parameters.SetDouble(field, value);
        if (SaveVarRecord() != 0) {
            NotifyDataModified(kExportParametersTable, 1, GetItemLoc(kExportParametersTable, 1, 0, 0));
        } else {
            m_Parameters.SetDouble(field, stored);
            written = false;
        }
    }
    ReleaseDatabaseLock();
    return written;
}

bool CDatabase::MoveExportTimeForward(uint32_t field, DATE moment)
{
    // Only forward: an export of an earlier period leaves a later moment where it is.
    return WriteExportTime(field, moment, [moment](DATE stored) { return moment > stored; });
}

bool CDatabase::PutBackExportTime(uint32_t field, DATE moment, DATE before)
{
    // Only while the file still holds this export's moment: a later export's stays.
    return WriteExportTime(field, before, [moment](DATE stored) { return stored == moment; });
}

bool CDatabase::WriteTransactionExportMarks(DATE moment, DATE lastDay, DATE lastDayLeft,
                                            const std::function<bool(DATE stored)>& applies)
{
    if (!LockForSave("save data", 0, false)) return false;
    bool written = ReadVarRecord() != 0;
    const stParameters before = m_Parameters;
    if (written && applies(m_Parameters.GetDouble(param::kTransactionExportMoment))) {
        m_Parameters.SetDouble(param::kTransactionExportMoment, moment);
        m_Parameters.SetDouble(param::kLastExportTime3, lastDay);
        m_Parameters.SetDouble(param::kTransactionExportLastDay, lastDayLeft);
        if (SaveVarRecord() != 0) {
            NotifyDataModified(kExportParametersTable, 1, GetItemLoc(kExportParametersTable, 1, 0, 0));
        } else {
            m_Parameters = before;
            written = false;
        }
    }
    ReleaseDatabaseLock();
    return written;
}
