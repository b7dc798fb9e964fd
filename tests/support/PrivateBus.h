#pragma once
// A session bus of the test's own (dbus-daemon --session with an address of its own): started
// here, ended by its process id.

#include <QProcess>
#include <QString>

#include <csignal>

class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            return;
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        if (m_daemon.processId() > 0)
            ::kill(pid_t(m_daemon.processId()), SIGTERM);
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
