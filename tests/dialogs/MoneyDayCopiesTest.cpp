// The money day (MoneyDay.h) beside a second running copy (tests/driver), which between the
// clerk's steps sets a received payment back to due, deletes a credit entry or adds a payment due
// on the same student's purchases, refunds the student's payment records, and takes receipt
// numbers while a payment dialog is open here;
// the day's model follows what the other desk did, and every figure at this desk (read after its
// notices) is the model's. One seed a test; DQ_MONEY_DAY_COPY_SEEDS sets how many
// (scripts/stress.sh runs more).

#include "widgets/CommandGuards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "tests/dialogs/MoneyDay.h"
#include "tests/support/BesideCopyTest.h"

namespace {

int CopySeedCount()
{
    const char* text = std::getenv("DQ_MONEY_DAY_COPY_SEEDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 2;
}

class MoneyDayCopiesTest : public BesideCopyTest, public ::testing::WithParamInterface<int> {
protected:
    MoneyDayCopiesTest() : BesideCopyTest("M") {}

    unsigned Seed() const { return 2000u + static_cast<unsigned>(GetParam()); }
    void MakeFixture(CDatabase& db) override { day_.Prepare(db, Seed(), true); }

    // A change of the other desk: which purchase and entry by the day's own random numbers, the
    // model following what the other desk's store did.
    bool OtherDeskStep(CMoneyDay& day, std::string& what)
    {
        // A refund of one of the student's payment records, within what is left of it or past it.
        if (!day.paid_.empty() && day.Pick(4) == 0) {
            auto it = day.paid_.begin();
            std::advance(it, day.Pick(static_cast<int>(day.paid_.size())));
            const long long left = it->second.cents - it->second.refunded;
            const long long cents = day.Pick(4) == 0 ? left + 1 + day.Pick(1000) : 1 + day.Pick(static_cast<int>(std::max(left, 1LL)));
            const std::string command =
                Format("addrefund %u %u %s", day.student_, it->first, Format("%.2f", static_cast<double>(cents) / 100.0).c_str());
            what = command;
            const bool allowed = day.MayRefund(it->first, cents);
            const Words reply = allowed ? Land(command) : Run(command);
            EXPECT_TRUE(!reply.empty() && reply[0] == (allowed ? "1" : "2")) << what << ": " << ::testing::PrintToString(reply);
            EXPECT_TRUE(RefreshNow());
            if (allowed && !reply.empty() && reply[0] == "1") it->second.refunded += cents;
            return true;
        }
        stModel& m = day.models_[static_cast<size_t>(day.Pick(static_cast<int>(day.models_.size())))];
        // A cancelled purchase is left to the clerk.
        if (m.cancelled) return false;
        const int op = day.Pick(3);
        auto entryOf = [&](char kind) {
            std::vector<size_t> places;
            for (size_t i = 0; i < m.entries.size(); ++i)
                if (m.entries[i].kind == kind) places.push_back(i);
            return places.empty() ? m.entries.size() : places[static_cast<size_t>(day.Pick(static_cast<int>(places.size())))];
        };
        stModel next = m;
        std::string command;
        size_t at = 0;
        if (op == 0) {  // a received payment set back to due
            at = entryOf('R');
            if (at == m.entries.size()) return false;
            next.entries[at].kind = 'U';
            command = Format("setpaykind %u %zu U", m.code, at);
        } else if (op == 1) {  // a credit entry deleted: the credit goes back
            at = entryOf('c');
            if (at == m.entries.size()) return false;
            next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(at));
            command = Format("delpayment %u %zu", m.code, at);
        } else {  // a payment due added
            const long long cents = 1 + day.Pick(8000);
            next.entries.push_back({'U', cents});
            command = Format("addentry %u U %s", m.code, Format("%.2f", static_cast<double>(cents) / 100.0).c_str());
        }
        what = Format("purchase %u: ", m.code) + command;
        // The other desk acts on the entry its list shows at that place: its list shows what this
        // desk stored (a notice still on its way would leave it a step behind).
        if (op != 2) {
            EXPECT_EQ(Run("refresh"), Words{"1"});
        }
        const bool allowed = next.MayReplace(m);
        // A change refused there sends no notice.
        const Words reply = allowed ? Land(command) : Run(command);
        EXPECT_EQ(reply, Words{allowed ? "1" : (op == 1 ? "2" : "0")}) << what;
        // The other desk answers once all its writes are done (the purchase, then the credit it
        // gives back): this desk's refresh reads them all.
        EXPECT_TRUE(RefreshNow());
        // Its record locks go back to this desk's lock manager in their own time: the clerk's next
        // step begins once none of the student's money is held there.
        WaitForLocksGone(m.code);
        if (!allowed) return true;
        if (op == 1) {
            const stModelEntry& gone = m.entries[at];
            if (day.credits_.count(gone.credit)) day.credits_[gone.credit] += gone.cents;
            else day.credits_[NO_CODE] += gone.cents;
        }
        m = next;
        // The model takes the file's order, as after each of the clerk's steps.
        m.entries = day.StoredEntries(m.code);
        return true;
    }

    void WaitForLocksGone(uint32_t purchase)
    {
        auto held = [&] {
            if (db_->TestRecordLockByKey(TABLE_PURCHASE, purchase, 2) != 0) return true;
            for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
                if (db_->TestRecordLockByKey(TABLE_PAYMENT, e.nCode, 2) != 0) return true;
            return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (held() && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(held()) << "the other desk still holds a record";
    }

    CMoneyDay day_;
};

TEST_P(MoneyDayCopiesTest, RandomDayWithAnotherDeskChangingThePayments)
{
    DatabaseOpen = 1;
    UserAccessLevel = 9;
    day_.Attach(*db_);
    day_.otherTakesReceipt_ = [this]() -> uint32_t {
        const Words taken = Land("receipts 1");
        EXPECT_EQ(taken.size(), 1u) << "the other desk takes a receipt number";
        return taken.size() == 1 ? static_cast<uint32_t>(std::stoul(taken[0])) : 0u;
    };
    EXPECT_TRUE(day_.Run(Seed(), [this](CMoneyDay& d, std::string& what) { return OtherDeskStep(d, what); }))
        << "money day beside another desk failed at seed " << Seed();
    DatabaseOpen = 0;
    UserAccessLevel = 0;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MoneyDayCopiesTest, ::testing::Range(0, CopySeedCount()));

}  // namespace
