#pragma once

#include <QObject>

class QThread;

// Connects to the session bus on a thread of its own. A bus started on demand takes its time,
// and one that stopped answering (its socket still there) never answers: Qt waits in its
// connect for as long, and the window must wait for neither. Once connected,
// QDBusConnection::sessionBus() answers at once on any thread.
class SessionBusConnector : public QObject
{
    Q_OBJECT

public:
    explicit SessionBusConnector(QObject *parent = nullptr);
    // Waits a moment for a connect under way; one that does not end by then keeps its thread
    // to the end of the process, as nothing can stop it.
    ~SessionBusConnector() override;
    SessionBusConnector(const SessionBusConnector &) = delete;
    SessionBusConnector &operator=(const SessionBusConnector &) = delete;

    // Starts the connect; done() follows on this object's thread.
    void start();

    // Whether a connect of this process has not ended yet. Qt waits for its own bus thread as
    // the application object goes, which then never happens: the program ends without that
    // wait when this is true.
    static bool anyStillConnecting();

Q_SIGNALS:
    // connected: the session bus is there.
    void done(bool connected);

private:
    QThread *m_thread = nullptr;
};
