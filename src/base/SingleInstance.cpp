#include "base/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kRestore[] = "restore\n";
constexpr int kTimeoutMs = 1000;
// Long enough for the other copies started at the same moment to get through their turn.
constexpr int kLockWaitMs = 10000;

// A folder the user owns and nobody else may write to (followed through no symbolic link).
bool isPrivateFolder(const QString &path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// The name is free, or a socket of the user's own.
bool socketIsOursOrAbsent(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool peerIsOurUser(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) ==
               0 &&
           cred.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return isPrivateFolder(runtime) ? QDir::cleanPath(runtime) : QString();
    // Qt makes <temp>/runtime-<user> with mode 0700, and refuses one of another owner.
    const QString qtRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return isPrivateFolder(qtRuntime) ? QDir::cleanPath(qtRuntime) : QString();
}

QString SingleInstance::serverName()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    // One name per user, so two users of one machine each run their own copy.
    return QDir(folder).filePath(QStringLiteral("Vorlix-Plinq-Semaphore-%1").arg(::getuid()));
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::askRunningCopy(const QString &name)
{
    if (!socketIsOursOrAbsent(name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    if (!peerIsOurUser(socket))
        return false;
    socket.write(kRestore);
    socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTimeoutMs);
    return true;
}

bool SingleInstance::secondInstanceRunning()
{
    if (isListening())
        return false;
    const QString name = serverName();
    if (name.isEmpty()) {
        qWarning("single instance: no private folder for the socket; this copy runs on its own");
        return false;
    }
    // One copy at a time from here until it listens: without the turn, a second copy started
    // at the same moment would take the first one's fresh socket for a dead one and remove it.
    QLockFile turn(name + QStringLiteral(".lock"));
    if (!turn.tryLock(kLockWaitMs))
        qWarning("single instance: no turn at %s", qPrintable(name));
    if (askRunningCopy(name))
        return true;
    // Nobody of ours answers: what is left there is from a copy that crashed, or not ours.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(name))
        qWarning("single instance: cannot listen on %s: %s", qPrintable(name),
                 qPrintable(m_server->errorString()));
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOurUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray line = socket->readLine(64);
            if (line == kRestore)
                Q_EMIT restoreRequested();
            socket->disconnectFromServer();
        });
    }
}
