// A studio holding a record of every kind, read back by a load: each record packed again gives
// the bytes its block holds, so the load read every field as stored.

#include "tests/studio/StudioFixture.h"

#include <vector>

#include "records/PackageRecord.h"

namespace {

class LoadedRecordsTest : public StudioTest {};

TEST_F(LoadedRecordsTest, EveryRecordReadsAsItIsStored)
{
    BuildStudio();
    CPackageRecord package;
    package.m_sName = "Bronze set";
    package.m_nProgram = codes_.program;
    package.m_dPrice = 1234.5;
    package.m_Items = {codes_.salsa, codes_.practice};
    Save(TABLE_PACKAGE, package);
    CCategory account('A');
    account.m_sName = "A name longer than a short string's own room";
    Save(TABLE_CATEGORY, account);
    Reopen();

    const uint8_t tables[] = {TABLE_CATEGORY, TABLE_PERSON, TABLE_PRICELIST, TABLE_PACKAGE,
                              TABLE_PURCHASE, TABLE_PAYMENT, TABLE_SCHEDULE};
    for (uint8_t table : tables) {
        const std::vector<stIndex>& index = *db_->GetItemList(table);
        EXPECT_FALSE(index.empty()) << "table " << int(table);
        for (const stIndex& e : index) {
            SCOPED_TRACE("table " + std::to_string(table) + ", code " + std::to_string(e.nCode));
            ASSERT_GT(db_->ReadRecord(table, e.nCode), 0u);
            const std::vector<uint8_t> stored(db_->GetRecordBuffer(), db_->GetRecordBuffer() + db_->GetRecordLength());
            std::vector<uint8_t> packed(RECORD_BUFFER_SIZE);
            CRecordWriter w(packed.data(), MAX_RECORD_DATA_LENGTH);
            VisitTableItem(table, e.pItem, [&](auto& record) { record.WriteRecord(w); });
            ASSERT_TRUE(w.IsValid());
            packed.resize(w.GetPosition());
            EXPECT_EQ(packed, stored);
        }
    }
}

}  // namespace
