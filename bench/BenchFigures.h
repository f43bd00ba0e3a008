#pragma once
// The benchmarks' figures, one line each in the form scripts/bench.sh reads:
//   FIGURE <tab> name <tab> at N <tab> at 4N <tab> goal <tab> met | missed | -
// A figure that could not be measured (nan, or no time) misses its goal.

#include <cmath>
#include <cstdio>
#include <string>

namespace bench_figures {

namespace detail {

inline std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

inline bool Measured(double v)
{
    return std::isfinite(v) && v > 0.0;
}

inline void Print(const char* name, const std::string& atN, const std::string& at4N, const std::string& goal,
                  const char* verdict)
{
    std::printf("FIGURE\t%s\t%s\t%s\t%s\t%s\n", name, atN.c_str(), at4N.c_str(), goal.c_str(), verdict);
    std::fflush(stdout);
}

}  // namespace detail

// A figure whose values at N and at 4N are ratios to a reference taken in the same run. Goals
// (0: none): `limit`, each ratio at most this; `growth`, the 4N ratio at most this times the N ratio.
inline void Ratios(const char* name, double atN, double at4N, double limit, double growth = 0.0)
{
    std::string goal;
    bool met = detail::Measured(atN) && detail::Measured(at4N);
    if (limit > 0.0) {
        goal = "each <= " + detail::Number(limit);
        met = met && atN <= limit && at4N <= limit;
    }
    if (growth > 0.0) {
        goal += (goal.empty() ? "" : ", ") + std::string("4N <= ") + detail::Number(growth) + " x N";
        met = met && at4N <= growth * atN;
    }
    const bool hasGoal = !goal.empty();
    detail::Print(name, detail::Number(atN), detail::Number(at4N), hasGoal ? goal : "none",
                  hasGoal ? (met ? "met" : "missed") : "-");
}

// A figure timed at N and at 4N: the N column is the time at N, the 4N column the time at 4N over
// the time at N. Goals (0: none): `limitSeconds`, the time at N under this; `growth`, the 4N
// column at most this.
inline void Times(const char* name, double secondsN, double seconds4N, double limitSeconds, double growth)
{
    const bool measured = detail::Measured(secondsN) && detail::Measured(seconds4N);
    const double scale = measured ? seconds4N / secondsN : std::nan("");
    std::string goal;
    bool met = measured;
    if (limitSeconds > 0.0) {
        goal = "N < " + detail::Number(limitSeconds * 1e3) + " ms";
        met = met && secondsN < limitSeconds;
    }
    if (growth > 0.0) {
        goal += (goal.empty() ? "" : ", ") + std::string("4N/N <= ") + detail::Number(growth);
        met = met && scale <= growth;
    }
    const bool hasGoal = !goal.empty();
    detail::Print(name, detail::Number(secondsN * 1e3) + " ms", detail::Number(scale), hasGoal ? goal : "none",
                  hasGoal ? (met ? "met" : "missed") : "-");
}

// A figure measured once, without sizes (the N column holds it): at most `limit` (0: no goal).
inline void Single(const char* name, double value, double limit)
{
    const bool met = detail::Measured(value) && value <= limit;
    detail::Print(name, detail::Number(value), "-", limit > 0.0 ? "<= " + detail::Number(limit) : "none",
                  limit > 0.0 ? (met ? "met" : "missed") : "-");
}

}  // namespace bench_figures
