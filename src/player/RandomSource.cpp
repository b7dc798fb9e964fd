/*
 * Seeds one Qt generator from the wall clock or a given number and draws bounded integers from it.
 */
#include "player/RandomSource.h"

#include <chrono>

namespace {

quint32 clockSeed()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return quint32(quint64(ns) ^ (quint64(ns) >> 32));
}

} // namespace

RandomSource::RandomSource() : m_generator(clockSeed()) {}

RandomSource::RandomSource(quint32 fixedSeed) : m_generator(fixedSeed), m_fixed(true) {}

void RandomSource::reseedFromClock()
{
    if (!m_fixed)
        m_generator.seed(clockSeed());
}

int RandomSource::bounded(int n)
{
    // Tested before the cast, since a negative n would turn into a huge unsigned bound.
    return n <= 1 ? 0 : int(m_generator.bounded(quint32(n)));
}
