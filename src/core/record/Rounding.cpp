#include "core/record/Rounding.h"

#include <cmath>
#include <limits>

namespace {

// Values beyond int are out of any field's range; saturate instead of overflowing.
int saturatedInt(double whole)
{
    constexpr double lo = double(std::numeric_limits<int>::min());
    constexpr double hi = double(std::numeric_limits<int>::max());
    if (std::isnan(whole))
        return 0;
    if (whole <= lo)
        return std::numeric_limits<int>::min();
    if (whole >= hi)
        return std::numeric_limits<int>::max();
    return int(whole);
}

} // namespace

int RoundTo5(int n)
{
    const int r = n % 10;
    switch (r) {
    case 1: case 2: return n - r;
    case 3: case 4: return n + 5 - r;
    case 6: case 7: return n - (r - 5);
    case 8: case 9: return n + 10 - r;
    default: return n;
    }
}

int RoundTo10(int n)
{
    const int r = n % 10;
    if (r >= 1 && r <= 4)
        return n - r;
    if (r >= 5 && r <= 9)
        return n + 10 - r;
    return n;
}

int RoundHalfUp(double x)
{
    // The fraction and its double are exact in binary floating point, so a half is
    // recognised exactly.
    double whole = 0;
    const double fraction = std::modf(x, &whole);
    return saturatedInt(whole + std::trunc(2 * fraction));
}

int RoundToStep(uint16_t step, double x)
{
    if (step == 0)
        step = 1;
    double whole = 0;
    const double fraction = std::modf(x, &whole); // exact
    if (std::isnan(x) || std::fabs(whole) >= 4e18)
        return saturatedInt(x);
    const int64_t i = int64_t(whole);
    const int64_t below = i % step; // has the sign of x, as the fraction has
    // d = below + fraction; "step / 2 > d" is decided as "step / 2 - below > fraction",
    // whose left side is a whole or half number and so exact as a double.
    const double halfLessBelow = double(step) / 2 - double(below);
    const int64_t base = i - below;
    const int64_t result = halfLessBelow > fraction ? base : base + step;
    return saturatedInt(double(result));
}
