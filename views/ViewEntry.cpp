/*
 * Keeps a schedule or payment entry as its record's table and code plus a key, and later looks the
 * record up again by them.
 */
#include "views/ViewEntry.h"

#include "database/Database.h"
#include "platform/host/Format.h"

// Kinds not listed map to table 0, for which ResolveViewEntry reports no record.
uint8_t TableOfEntryKind(char kind)
{
    switch (kind) {
    case '$': return TABLE_PRICELIST;
    case 'S': case 's': return TABLE_SCHEDULE;
    case 'T': case 'p': case 'U': case 'o': return TABLE_PURCHASE;
    case 'P': return TABLE_PAYMENT;
    case 'B': case 'A': case 'D': case 'M': case 'N': return TABLE_PERSON;
    default: return 0;
    }
}

stViewEntry MakeViewEntry(const stDataToken& entry)
{
    stViewEntry kept;
    kept.entry = entry;
    kept.nTable = TableOfEntryKind(entry.type);
    // Only a visited record sets nCode; otherwise nCode keeps its default.
    VisitTableItem(kept.nTable, entry.record, [&kept](const auto& record) { kept.nCode = record.m_nCode; });
    // The record's table and code first: EntryKey names a purchase view's own kinds by no record.
    kept.sKey = Format("%u:%u:", static_cast<unsigned>(kept.nTable), kept.nCode) + CDatabase::EntryKey(entry);
    return kept;
}

bool ResolveViewEntry(const CDatabase& database, const stViewEntry& kept, stDataToken& entry)
{
    entry = kept.entry;
    // The kept entry is copied first, and then its record pointer is replaced by the one the
    // database holds now.
    entry.record = kept.nTable != 0 ? database.GetItem(kept.nTable, kept.nCode) : nullptr;
    return entry.record != nullptr;
}

std::string ViewEntryKey(const stViewEntry& kept)
{
    return kept.sKey;
}
