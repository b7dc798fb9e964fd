/*
 * Raises real signals, in the test process and in a death-test child, to check how
 * TerminationSignals takes over SIGTERM and SIGINT and gives them back.
 */
#include "base/TerminationSignals.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The signal comes through the event loop, the process lives on, and the handlers installed
// before come back afterwards.
TEST(TerminationSignals, SigtermAndSigintArriveAsAQtSignal)
{
    for (const int number : {SIGTERM, SIGINT}) {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        struct sigaction before
        {
        };
        ASSERT_EQ(::sigaction(number, &ignore, &before), 0);
        {
            TerminationSignals signals;
            ASSERT_TRUE(signals.isActive());
            // The refused temporary is destroyed at once, and the raise below must still arrive
            // through the first instance.
            EXPECT_FALSE(TerminationSignals().isActive()) << "one instance per process";
            QSignalSpy received(&signals, &TerminationSignals::received);
            ASSERT_EQ(::raise(number), 0);
            // wait() counts only emissions made while it runs, so one made directly inside raise()
            // would time out here.
            ASSERT_TRUE(received.wait());
            ASSERT_EQ(received.count(), 1);
            EXPECT_EQ(received.at(0).at(0).toInt(), number);
        }
        struct sigaction after
        {
        };
        // One call puts the original handler back and reads what the destructor left.
        ASSERT_EQ(::sigaction(number, &before, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << number;
    }
}

TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No event loop runs between the raises; _Exit(0) is reached only if the process survives
    // both, which fails the test.
    EXPECT_EXIT(
        {
            TerminationSignals signals;
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
