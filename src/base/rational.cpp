#include "base/rational.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace tolvane {

void LRational::Reduce()
{
    if (const int64_t divisor = den == 0 ? num : std::gcd(int64_t{num}, int64_t{den}))
        *this = {int(num / divisor), int(den / divisor)};
}

// The last convergent of the continued fraction that fits.
LRational MakeRational(int64_t num, int64_t den, int limit)
{
    const int sign = (num < 0) != (den < 0) ? -1 : 1;
    LRational earlier{0, 1};
    LRational best{num == 0 && den == 0 ? 0 : 1, 0};
    for (num = std::abs(num), den = std::abs(den); den != 0; num = std::exchange(den, num % den)) {
        const int64_t term = std::min<int64_t>(num / den, int64_t{limit} + 1);
        const int64_t nextNum = term * best.num + earlier.num;
        const int64_t nextDen = term * best.den + earlier.den;
        if (nextNum > limit || nextDen > limit) {
            if (best.den == 0)
                best = {limit, 1};
            break;
        }
        earlier = std::exchange(best, LRational{int(nextNum), int(nextDen)});
    }
    return {sign * best.num, best.den};
}

int ScaleByRational(int fallback, int value, LRational ratio)
{
    if (ratio.num == 0 || ratio.den == 0)
        return fallback;
    return int(std::clamp<int64_t>(int64_t{ratio.num} * value / ratio.den, 0, INT32_MAX));
}

LRational LimitSampleAspect(LRational displayAspect, int width, int height)
{
    const LRational aspect = MakeRational(int64_t{displayAspect.num} * height, int64_t{displayAspect.den} * width, 255);
    return aspect.num > 0 && aspect.den > 0 ? aspect : LRational();
}

int64_t Rescale(int64_t value, int64_t multiplier, int64_t divisor)
{
    __extension__ using Wide = __int128;
    if (divisor == 0)
        return 0;
    const Wide product = Wide{value} * multiplier;
    const Wide half = (product < 0) == (divisor < 0) ? divisor / 2 : -(divisor / 2);
    const Wide result = (product + half) / divisor;
    return result > INT64_MAX ? INT64_MAX : result < INT64_MIN ? INT64_MIN : int64_t(result);
}

} // namespace tolvane
