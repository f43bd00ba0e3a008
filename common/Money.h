#pragma once
// Money arithmetic: amounts are doubles of dollars, summed in whole cents, so that amounts that
// cancel give exactly 0.00 (never "-0.00") and sums agree wherever they are made.

// The amount rounded to whole cents, half away from zero; a zero is always +0.0.
double RoundToCents(double amount);
// sum + amount, in whole cents.
double AddMoney(double sum, double amount);
