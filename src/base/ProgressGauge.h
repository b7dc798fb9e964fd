#pragma once

// The progress bar under the available songs list, shown while a long list operation runs.
// Core operations drive it through this interface; the main window's gauge widget implements it.
class ProgressGauge
{
public:
    virtual ~ProgressGauge() = default;
    virtual void showGauge() = 0;
    virtual void setPercent(int percent) = 0; // 0..100
    virtual void hideGauge() = 0;

    // done of total as a whole percentage, rounded to the nearest, halves to even (0 when total
    // is 0).
    static int percentOf(long long done, long long total);
};
