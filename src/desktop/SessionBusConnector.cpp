#include "desktop/SessionBusConnector.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
std::atomic<int> s_connecting{0};
constexpr int kEndWaitMs = 2000;
} // namespace

SessionBusConnector::SessionBusConnector(QObject *parent) : QObject(parent) {}

SessionBusConnector::~SessionBusConnector()
{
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
    // Kept by the thread too, which may outlive this object.
    const auto connected = std::make_shared<std::atomic<bool>>(false);
    m_thread = QThread::create([connected] {
        connected->store(QDBusConnection::sessionBus().isConnected());
        --s_connecting;
    });
    m_thread->setObjectName(QStringLiteral("session bus connect"));
    // Delivered on this object's thread, and not at all once this object is gone.
    connect(m_thread, &QThread::finished, this,
            [this, connected] { Q_EMIT done(connected->load()); });
    m_thread->start();
}

bool SessionBusConnector::anyStillConnecting()
{
    return s_connecting.load() > 0;
}
