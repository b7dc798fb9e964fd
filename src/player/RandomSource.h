#pragma once

#include <QRandomGenerator>

// The one source of random draws of the player. The program re-seeds it from the clock before a
// draw; a source made with a fixed seed ignores those re-seeds, so a test sees the same sequence
// every run.
class RandomSource
{
public:
    RandomSource();
    explicit RandomSource(quint32 fixedSeed);

    // Starts a new sequence from the clock (ignored when the seed is fixed).
    void reseedFromClock();
    // A uniform draw from 0 to n - 1; 0 when n is 1 or less.
    int bounded(int n);

private:
    QRandomGenerator m_generator;
    bool m_fixed = false;
};
