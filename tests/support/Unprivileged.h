#pragma once

#include <gtest/gtest.h>

#include <QString>

// Tests of what an ordinary user may not do (write a read-only file, list a folder of mode 000,
// open a file of mode 000) prove nothing as root, and CI runs as root. There the test runs once
// more in a child process as "nobody" (through setpriv), with a temporary folder of its own, and
// the child's result is this test's result. The checkout may lie where nobody cannot reach (under
// root's home, mode 700): the child runs a copy of the test program, and reads the fixtures from a
// copy too (fixturesDir()), both in its own folder.
enum class Privilege { Unprivileged, RanInChild, NoMeans, NoCopy };
Privilege rerunAsUnprivilegedUser();

// The fixtures folder: the source tree's, or in such a child the copy made for it.
QString fixturesDir();
// A name of program that a child of another user can run: as root a copy in a folder every user
// may enter (made once per program and process; empty when it could not be made), otherwise the
// program itself.
QString runnableByEveryone(const QString &program);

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
        case Privilege::NoCopy:                                                                    \
            GTEST_SKIP() << "running as root, and the test program or its fixtures could not be "  \
                            "copied where user nobody can read them";                              \
        }                                                                                          \
    } while (false)
