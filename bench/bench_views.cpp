// bench_views: the list views' building at studio size, each figure beside a reference taken in
// the same run on the same tables (one pass that reads every dated field of the studio):
//   payment   the payment lines, all and then only what is due
//   purchase  the purchase lines by date, then sorted by person and by item
//   schedule  the schedule entries, then each of the eight filters
//   maillist  the active students sorted, as phone list, labels and envelopes
// Each is measured for bench_studio's studio of N students and of 4N. Each figure
// (BenchFigures.h) is the ratio at both sizes.
// Options: --n N (default 2000), --reps R (repetitions per figure, default 3).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchFigures.h"
#include "BenchTiming.h"
#include "StudioBuilder.h"
#include "platform/host/Clock.h"
#include "platform/ui/TestHooks.h"
#include "views/MaillistView.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleView.h"

namespace {

using namespace bench_studio;
using bench_timing::TimeOf;

struct Figures {
    double reference = 0.0;
    double payment = 0.0, purchase = 0.0, schedule = 0.0, maillist = 0.0;
};

Figures Measure(uint32_t students, int reps)
{
    CDatabase db;
    db.SetDefaults();
    CStudioBuilder(db, students).Build();
    Figures f;
    volatile double sink = 0.0;
    f.reference = TimeOf(reps, [&] { sink = sink + ReadEveryDate(db); });
    f.payment = TimeOf(reps, [&] {
        CPaymentView view;
        view.SetLineViewDatabase(&db);
        view.SetMode(CPaymentView::kModeDue);
        sink = sink + view.m_nMaxLines;
    });
    f.purchase = TimeOf(reps, [&] {
        CPurchaseView view;
        view.SetLineViewDatabase(&db);
        view.Sort('P');
        view.Sort('I');
        sink = sink + view.m_nMaxLines;
    });
    f.schedule = TimeOf(reps, [&] {
        CScheduleView view;
        view.SetLineViewDatabase(&db);
        for (int id = CScheduleView::kCmdAllTypes; id <= CScheduleView::kCmdGroupLessons; ++id) {
            view.ApplyFilter(CScheduleView::FilterOfCommand(id));
            sink = sink + view.m_nMaxLines;
        }
    });
    f.maillist = TimeOf(reps, [&] {
        CMaillistView view;
        view.SetLineViewDatabase(&db);
        for (int mode = 1; mode <= 3; ++mode) {
            view.SetMode(mode);
            sink = sink + view.m_nMaxLines;
        }
    });
    std::printf("students %u: reference %.4f s, payment %.4f s, purchase %.4f s, schedule %.4f s, maillist %.4f s\n",
                students, f.reference, f.payment, f.purchase, f.schedule, f.maillist);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t n = 2000;
    int reps = 3;
    bench_timing::ReadOptions(argc, argv, n, reps);
    ui::test::EnsureApplication();
    SetStampUserCode(1);
    FixStudioClock();

    const Figures small = Measure(n, reps);
    const Figures large = Measure(4 * n, reps);
    bench_figures::Ratios("payment", small.payment / small.reference, large.payment / large.reference, 0.0, 1.5);
    bench_figures::Ratios("purchase", small.purchase / small.reference, large.purchase / large.reference, 0.0, 1.5);
    bench_figures::Ratios("schedule", small.schedule / small.reference, large.schedule / large.reference, 0.0, 1.5);
    bench_figures::Ratios("maillist", small.maillist / small.reference, large.maillist / large.reference, 0.0, 1.5);
    std::fflush(nullptr);
    std::_Exit(0);
}
