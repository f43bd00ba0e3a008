#include "common/Money.h"

#include <cmath>

double RoundToCents(double amount)
{
    if (!std::isfinite(amount)) return amount;
    // llround gives an integer, so a zero comes back without a sign.
    return static_cast<double>(std::llround(amount * 100.0)) / 100.0;
}

double AddMoney(double sum, double amount)
{
    return RoundToCents(sum + amount);
}
