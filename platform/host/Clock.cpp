/*
 * Puts the system clock, monotonic ticks, sleeping and local-time conversion behind static Clock
 * methods, with test hooks that can freeze the wall time, freeze or advance the ticks, and make
 * sleeps instant. All hook state lives in one Hooks object guarded by its mutex. With instant
 * sleep on, a sleep advances the fixed ticks instead of waiting and carries sub-millisecond
 * remainders. FromLocal turns local wall-clock fields into a time_t, settling repeated and skipped
 * daylight-saving hours. A time-zone generation counter and a replaceable pause handler are kept
 * alongside.
 */
#include "platform/host/Clock.h"

#include <atomic>
#include <mutex>
#include <time.h>

namespace host {
namespace {

struct Hooks {
    std::mutex mutex;
    // Read without the mutex first: records made in bulk each ask for the time.
    std::atomic<bool> timeFixed{false};
    // What Now and NowMilliseconds return while timeFixed is set.
    time_t fixedTime = 0;
    int fixedMs = 0;
    // While set, TickCount returns fixedTicks, which changes only through SetFixedTicks,
    // AdvanceTicks and instant sleeps.
    bool ticksFixed = false;
    uint64_t fixedTicks = 0;
    uint32_t fixedMicroseconds = 0;  // instant sleep below a whole millisecond
    bool instantSleep = false;
};

Hooks& TheHooks() {
    // A function-local static, so the hooks exist on first use, whatever the order of static
    // initialisation.
    static Hooks hooks;
    return hooks;
}

uint64_t RealTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds on the monotonic clock, which wall-clock changes do not affect.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void SleepMicroseconds64(uint64_t us) {
    Hooks& h = TheHooks();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        // Instant sleep freezes the ticks at the real value on first use and then adds the sleep;
        // with 400 µs carried, a 1700 µs sleep adds 2 ms and leaves 100 µs.
        if (h.instantSleep) {
            if (!h.ticksFixed) {
                h.ticksFixed = true;
                h.fixedTicks = RealTicks();
            }
            const uint64_t total = h.fixedMicroseconds + us;
            h.fixedTicks += total / 1000u;
            h.fixedMicroseconds = static_cast<uint32_t>(total % 1000u);
            return;
        }
    }
    timespec req{static_cast<time_t>(us / 1000000u), static_cast<long>(us % 1000000u) * 1000L};
    // When interrupted, nanosleep writes the time left into req, so the loop keeps sleeping for
    // the remainder.
    while (nanosleep(&req, &req) != 0) {
    }
}

void FieldsFromTm(const tm& t, LocalTime& out) {
    out.year = t.tm_year + 1900;
    out.month = t.tm_mon + 1;
    out.day = t.tm_mday;
    out.hour = t.tm_hour;
    out.minute = t.tm_min;
    out.second = t.tm_sec;
    out.dayOfWeek = t.tm_wday;
    out.dayOfYear = t.tm_yday;
    // A negative tm_isdst (unknown) counts as 0.
    out.isDst = t.tm_isdst > 0 ? 1 : 0;
}

bool SameWallTime(const tm& a, const tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// mktime of the wall time `wall` read as standard (dst 0) or daylight (dst 1) time;
// true when the result shows that very wall time with that very flag.
bool TryMktime(const tm& wall, int dst, time_t& out) {
    tm t = wall;
    t.tm_isdst = dst;
    time_t r = mktime(&t);
    // -1 is also the genuine result for the last second of 1969, so it counts as an error only on
    // other dates.
    if (r == static_cast<time_t>(-1) && !(t.tm_year == 69 && t.tm_mon == 11 && t.tm_mday == 31))
        return false;
    tm back{};
    if (localtime_r(&r, &back) == nullptr) return false;
    out = r;
    // mktime moves a time that does not exist under the requested flag; reading the result back
    // and comparing it rejects such moved answers.
    return SameWallTime(back, wall) && (back.tm_isdst > 0) == (dst > 0);
}

}  // namespace

// The atomic check keeps the usual unfixed path free of the lock; the flag is checked again under
// the lock, together with the fixed time.
time_t Clock::Now() {
    Hooks& h = TheHooks();
    if (h.timeFixed.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(h.mutex);
        if (h.timeFixed) return h.fixedTime;
    }
    return time(nullptr);
}

int64_t Clock::NowMilliseconds() {
    Hooks& h = TheHooks();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        // Unlike Now, this takes the lock on every call.
        if (h.timeFixed) return static_cast<int64_t>(h.fixedTime) * 1000 + h.fixedMs;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

LocalTime Clock::LocalNow() {
    int64_t ms = NowMilliseconds();
    // Rounds down toward negative infinity, so -1500 ms gives second -2 and millisecond 500.
    int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    LocalTime out;
    ToLocal(static_cast<time_t>(secs), out);
    out.millisecond = static_cast<int>(ms - secs * 1000);
    return out;
}

uint64_t Clock::TickCount() {
    Hooks& h = TheHooks();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        if (h.ticksFixed) return h.fixedTicks;
    }
    return RealTicks();
}

void Clock::Sleep(uint32_t ms) {
    SleepMicroseconds64(static_cast<uint64_t>(ms) * 1000u);
}

void Clock::SleepMicroseconds(uint32_t us) {
    SleepMicroseconds64(us);
}

bool Clock::ToLocal(time_t t, LocalTime& out) {
    tm fields{};
    if (localtime_r(&t, &fields) == nullptr) return false;
    FieldsFromTm(fields, out);
    // time_t holds whole seconds, so the millisecond field is zero.
    out.millisecond = 0;
    return true;
}

bool Clock::FromLocal(const LocalTime& fields, time_t& out) {
    // Normalise out-of-range fields on the zone-free calendar first.
    tm wall{};
    wall.tm_year = fields.year - 1900;
    wall.tm_mon = fields.month - 1;
    wall.tm_mday = fields.day;
    wall.tm_hour = fields.hour;
    wall.tm_min = fields.minute;
    wall.tm_sec = fields.second;
    // timegm normalises overflowing fields without any time zone: month 13 becomes January of the
    // next year. -1 is a genuine result in 1969, hence the year test.
    time_t flat = timegm(&wall);
    if (flat == static_cast<time_t>(-1) && wall.tm_year != 69) return false;
    if (gmtime_r(&flat, &wall) == nullptr) return false;

    time_t asStd = 0, asDst = 0;
    bool stdOk = TryMktime(wall, 0, asStd);
    bool dstOk = TryMktime(wall, 1, asDst);
    // Both readings valid means this wall time happens twice, as in the hour repeated when
    // daylight saving ends.
    if (stdOk && dstOk) {
        // The repeated hour: the hint decides, else the earlier instant.
        if (fields.isDst == 0) out = asStd;
        else if (fields.isDst > 0) out = asDst;
        else out = asStd < asDst ? asStd : asDst;
        return true;
    }
    if (stdOk) { out = asStd; return true; }
    if (dstOk) { out = asDst; return true; }
    // A wall time that does not exist: read it with the offset in force before the gap.
    tm t = wall;
    t.tm_isdst = -1;
    time_t guess = mktime(&t);
    if (guess == static_cast<time_t>(-1)) return false;
    tm before{};
    // The instant three hours before mktime's guess is taken as lying before the gap, and its UTC
    // offset is applied; for a gap from 02:00 to 03:00 at offset +1 h, 02:30 gives 01:30 UTC.
    time_t probe = guess - 3 * 3600;
    if (localtime_r(&probe, &before) == nullptr) return false;
    out = flat - before.tm_gmtoff;
    return true;
}

namespace {
std::atomic<unsigned> g_timeZoneGeneration{0};
}  // namespace

void Clock::ResetTimeZone()
{
    // tzset rereads the zone settings, and the generation rises so callers can notice the change.
    tzset();
    ++g_timeZoneGeneration;
}

unsigned Clock::TimeZoneGeneration() { return g_timeZoneGeneration.load(); }

// The frozen time holds for Now, NowMilliseconds and LocalNow until ClearFixedTime or
// ResetTestHooks.
void Clock::SetFixedTime(time_t t, int milliseconds) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.timeFixed = true;
    h.fixedTime = t;
    h.fixedMs = milliseconds;
}

void Clock::ClearFixedTime() {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.timeFixed = false;
}

void Clock::SetFixedTicks(uint64_t ms) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.ticksFixed = true;
    h.fixedTicks = ms;
    // Any carried sub-millisecond remainder is dropped.
    h.fixedMicroseconds = 0;
}

void Clock::AdvanceTicks(uint64_t ms) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    // If the ticks are not yet fixed, they are first frozen at the real value, then advanced.
    if (!h.ticksFixed) {
        h.ticksFixed = true;
        h.fixedTicks = RealTicks();
    }
    h.fixedTicks += ms;
}

void Clock::ClearFixedTicks() {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.ticksFixed = false;
}

void Clock::SetInstantSleep(bool on) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.instantSleep = on;
}

namespace {
std::atomic<void (*)(uint32_t)> g_pauseHandler{nullptr};
}  // namespace

void Clock::PauseForOthers(uint32_t ms) {
    // With no handler set this is a plain Sleep, so instant sleep applies here too.
    if (auto* handler = g_pauseHandler.load()) handler(ms);
    else Sleep(ms);
}

void Clock::SetPauseHandler(void (*handler)(uint32_t ms)) { g_pauseHandler.store(handler); }

bool Clock::IsInstantSleep() {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.instantSleep;
}

// Clears every hook flag; the fixed values stay but go unused until set again, and the pause
// handler is left as it is.
void Clock::ResetTestHooks() {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.timeFixed = false;
    h.ticksFixed = false;
    h.fixedMicroseconds = 0;
    h.instantSleep = false;
}

}  // namespace host
