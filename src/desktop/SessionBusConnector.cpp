#include "desktop/SessionBusConnector.h"

#include <QDBusConnection>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {
std::atomic<int> s_connecting{0};
}

// The object to report to, cleared when it goes: a report is posted under the lock, so the
// object cannot go in between, and Qt drops events posted to an object that is gone.
struct SessionBusConnector::Shared
{
    std::mutex mutex;
    SessionBusConnector *owner = nullptr;
    bool ended = false; // the connect, not yet the thread
};

SessionBusConnector::SessionBusConnector(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

SessionBusConnector::~SessionBusConnector()
{
    bool ended;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        ended = m_shared->ended;
    }
    if (!m_thread)
        return;
    if (ended) {
        m_thread->wait(); // past its connect, it ends at once
        delete m_thread;
    }
    // Else the thread object must outlive its thread, which may never end: it stays with the
    // process.
}

void SessionBusConnector::start()
{
    if (m_thread)
        return;
    ++s_connecting;
    m_thread = QThread::create([shared = m_shared] {
        const bool connected = QDBusConnection::sessionBus().isConnected();
        const std::lock_guard lock(shared->mutex);
        shared->ended = true;
        --s_connecting;
        if (SessionBusConnector *owner = shared->owner)
            QMetaObject::invokeMethod(
                owner, [owner, connected] { Q_EMIT owner->done(connected); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("session bus connect"));
    m_thread->start();
}

bool SessionBusConnector::anyStillConnecting()
{
    return s_connecting.load() > 0;
}
