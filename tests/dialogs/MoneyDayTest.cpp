// The money day (MoneyDay.h) at one desk, seed after seed on one file.

#include "tests/dialogs/MoneyFixture.h"

#include <cstdlib>
#include <filesystem>

#include "tests/dialogs/MoneyDay.h"

namespace {

class MoneyDayTest : public MoneyTest {
protected:
    // A new file for the next day: each day's work stays as quick as the first.
    void NewFile()
    {
        db_->CloseDB();
        db_ = std::make_unique<CDatabase>();
        std::filesystem::remove(DbPath());
        db_->SetUi(&CDatabaseDialogs::Instance());
        db_->SetUserAccessLevel(10);
        ASSERT_NE(db_->OpenDB(DbPath(), 1), 0);
        db_->SetDefaults();
        db_->InitializeDatabaseFile();
    }
};

TEST_F(MoneyDayTest, RandomDayKeepsTheMoneyRulesAndFigures)
{
    // DQ_MONEY_DAY_SEED runs the one day of that seed again.
    const char* one = std::getenv("DQ_MONEY_DAY_SEED");
    const int seeds = one ? 1 : SeedCount();
    for (int s = 0; s < seeds; ++s) {
        const unsigned seed = one ? static_cast<unsigned>(std::atoi(one)) : 1000u + static_cast<unsigned>(s);
        if (s > 0) NewFile();
        CMoneyDay day(*db_);
        day.Prepare(*db_, seed);
        if (!day.Run(seed)) {
            ADD_FAILURE() << "money day failed at seed " << seed;
            return;
        }
    }
}

}  // namespace
