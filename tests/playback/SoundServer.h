#pragma once
// Sound tests run against the private sound server scripts/test starts. In CI a missing server
// fails the test; elsewhere the test is skipped.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#define REQUIRE_SOUND_SERVER()                                                                     \
    do {                                                                                           \
        if (qgetenv("VPLINQ_SOUND_SERVER") != "1") {                                               \
            if (qgetenv("CI") == "true")                                                           \
                FAIL() << "the sound server is not running (VPLINQ_SOUND_SERVER != 1)";            \
            GTEST_SKIP() << "no sound server (run scripts/test, or source scripts/sound-server)";  \
        }                                                                                          \
    } while (0)

// Runs pactl against the private server; true when it succeeded.
inline bool pactl(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

// Runs events until done() holds or timeoutMs passes; returns done().
template <class Done> bool waitFor(Done done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
