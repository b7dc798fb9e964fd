#include "desktop/SessionBusConnector.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {
std::atomic<int> s_connecting{0};
constexpr int kEndWaitMs = 2000;
}

// The object to report to, cleared when it goes: a report is posted under the lock, so the
// object cannot go in between, and Qt drops events posted to an object that is gone.
struct SessionBusConnector::Shared
{
    std::mutex mutex;
    SessionBusConnector *owner = nullptr;
};

SessionBusConnector::SessionBusConnector(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

SessionBusConnector::~SessionBusConnector()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    if (!m_thread)
        return;
    // A connect that fails or succeeds ends within moments; only one to a bus that never
    // answers outlasts this wait, and its thread object must then outlive the thread: it stays
    // with the process.
    if (m_thread->wait(QDeadlineTimer(kEndWaitMs)))
        delete m_thread;
}

void SessionBusConnector::start()
{
    if (m_thread)
        return;
    ++s_connecting;
    m_thread = QThread::create([shared = m_shared] {
        const bool connected = QDBusConnection::sessionBus().isConnected();
        const std::lock_guard lock(shared->mutex);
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
