#include "base/SingleInstance.h"
#include "base/InstanceMessage.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 1000;
// A copy that has not said all it had to say by then is not heard any further.
constexpr int kReceiveMs = 5000;
// Long enough for the other copies started at the same moment to get through their turn.
constexpr int kLockWaitMs = 10000;
// Read as it comes, never more than one part of the message at a time.
constexpr qsizetype kReadChunk = 64 * 1024;
constexpr int kBacklog = 50;
// Connections heard at once; a newer one takes the place of the oldest, so idle connections
// cannot keep a later copy out or fill the descriptor table.
constexpr qsizetype kMaxTalks = 16;
// Connections taken per wake-up; the rest wait for the next turn of the event loop.
constexpr int kAcceptsPerTurn = 64;
// When no descriptor can be had, the listener rests this long instead of waking again at once.
constexpr int kAcceptPauseMs = 200;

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
bool socketIsOursOrAbsent(const QByteArray &path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool peerIsOurUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// The address of path; false when the name does not fit.
bool toAddress(const QByteArray &path, sockaddr_un &address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// Closes the descriptor when it goes out of scope, unless it was taken.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int take() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

// One connection of a later copy, read as it comes until that copy hangs up, the message turns
// out malformed, the time to speak is over, or the room is needed for a newer one.
class SingleInstance::Talk : public QObject
{
public:
    Talk(int fd, SingleInstance *owner) : QObject(owner), m_fd(fd), m_owner(owner)
    {
        m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Talk::readSome);
        QTimer::singleShot(kReceiveMs, this, &Talk::end);
    }
    ~Talk() override
    {
        if (m_fd < 0)
            return;
        delete m_notifier; // before the descriptor it watches
        ::close(m_fd);
    }

    // Hangs up at once (the descriptor is free from here on) and goes when control returns.
    void end()
    {
        if (m_fd < 0)
            return;
        m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
        m_owner->m_talks.removeOne(this);
        deleteLater();
    }

    void readSome()
    {
        if (m_fd < 0)
            return;
        char buffer[kReadChunk];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            end(); // hung up, or the connection broke
            return;
        }
        m_message.feed(QByteArrayView(buffer, n));
        for (auto part = m_message.next(); part != InstanceMessage::Part::None;
             part = m_message.next()) {
            switch (part) {
            case InstanceMessage::Part::Restore:
                Q_EMIT m_owner->restoreRequested();
                break;
            case InstanceMessage::Part::Files:
                if (const QStringList files = InstanceMessage::regularFiles(m_message.names());
                    !files.isEmpty())
                    Q_EMIT m_owner->filesForwarded(files);
                break;
            case InstanceMessage::Part::Malformed:
                end();
                return;
            case InstanceMessage::Part::None:
                break;
            }
        }
    }

private:
    int m_fd;
    SingleInstance *m_owner;
    QSocketNotifier *m_notifier = nullptr;
    InstanceMessage m_message;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    if (m_listener < 0)
        return;
    delete m_notifier;
    ::close(m_listener);
    // The name goes with the copy that listened on it, so the next start finds it free.
    ::unlink(QFile::encodeName(m_name).constData());
}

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
    return m_listener >= 0;
}

bool SingleInstance::askRunningCopy(const QString &name, const QStringList &files)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address;
    if (!socketIsOursOrAbsent(path) || !toAddress(path, address))
        return false;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    // Connecting (while the running copy's queue is full) and each write wait this long at most.
    const timeval timeout{kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int connected;
    do {
        connected =
            ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (connected < 0 && errno == EINTR);
    if (connected < 0 || !peerIsOurUser(socket.get()))
        return false;
    // The running copy answers; what it does not take in time is not sent.
    const QByteArray message = InstanceMessage::encode(files);
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(socket.get(), message.constData() + sent,
                                 std::size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    return true;
}

bool SingleInstance::listen(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address;
    const auto fail = [&name](const char *why) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(name), why);
        return false;
    };
    if (!toAddress(path, address))
        return fail("the name is too long");
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return fail(std::strerror(errno));
    // Closed to others before it has a name: Linux gives the file the socket's own mode (less
    // the umask) when it is bound, so there is no moment in which another user could open it.
    // The mode is set on the file once more for kernels that take it from the umask alone.
    const bool ok =
        ::fchmod(socket.get(), S_IRUSR | S_IWUSR) == 0 &&
        ::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (!ok)
        return fail(std::strerror(errno));
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 ||
        ::listen(socket.get(), kBacklog) != 0) {
        const int error = errno;
        ::unlink(path.constData());
        return fail(std::strerror(error));
    }
    m_listener = socket.take();
    m_name = name;
    m_notifier = new QSocketNotifier(qintptr(m_listener), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

bool SingleInstance::secondInstanceRunning(const QStringList &files)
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
    if (askRunningCopy(name, files))
        return true;
    // Nobody of ours answers: what is left there is from a copy that crashed, or not ours.
    ::unlink(QFile::encodeName(name).constData());
    listen(name);
    return false;
}

void SingleInstance::onNewConnection()
{
    for (int accepted = 0; accepted < kAcceptsPerTurn;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the waiting connection keeps the listener
                // readable, so waking again at once would only spin.
                m_notifier->setEnabled(false);
                QTimer::singleShot(kAcceptPauseMs, this, [this] { m_notifier->setEnabled(true); });
            }
            return;
        }
        ++accepted;
        if (!peerIsOurUser(fd)) {
            ::close(fd);
            continue;
        }
        if (m_talks.size() >= kMaxTalks)
            m_talks.first()->end();
        auto *talk = new Talk(fd, this);
        m_talks.append(talk);
        talk->readSome(); // a later copy speaks at once; hear it before a newer one may come
    }
}
