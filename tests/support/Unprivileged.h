#pragma once

#include <gtest/gtest.h>

// Tests of what an ordinary user may not do (write a read-only file, list a folder of mode 000,
// open a file of mode 000) prove nothing as root, and CI runs as root. There the test runs once
// more in a child process as "nobody" (through setpriv), with a temporary folder of its own, and
// the child's result is this test's result.
enum class Privilege { Unprivileged, RanInChild, NoMeans };
Privilege rerunAsUnprivilegedUser();

// The first statement of such a test: as root it runs the test in the child and returns.
#define RUN_AS_UNPRIVILEGED_USER()                                                                 \
    do {                                                                                           \
        switch (rerunAsUnprivilegedUser()) {                                                       \
        case Privilege::Unprivileged:                                                              \
            break;                                                                                 \
        case Privilege::RanInChild:                                                                \
            return;                                                                                \
        case Privilege::NoMeans:                                                                   \
            GTEST_SKIP() << "running as root, and no setpriv or no user nobody to drop to";        \
        }                                                                                          \
    } while (false)
