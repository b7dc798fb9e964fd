#include "base/ProgressGauge.h"

int ProgressGauge::percentOf(long long done, long long total)
{
    if (total <= 0)
        return 0;
    // Exact integer arithmetic: q = floor(100 * done / total), then the remainder decides.
    const long long num = 100 * done;
    long long q = num / total;
    const long long r2 = 2 * (num % total);
    if (r2 > total || (r2 == total && (q % 2) != 0))
        ++q;
    return int(q);
}
