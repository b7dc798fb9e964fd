/*
 * Turns SIGTERM and SIGINT into the Qt signal received() through a pipe: the handler writes the
 * signal number as one byte, the notifier wakes the event loop, and readPipe emits it there,
 * outside the handler's limits. Pipe and saved handlers are process-wide, so one object at a time
 * owns them; another stays inert, without a notifier.
 */
#include "base/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

int s_pipe[2] = {-1, -1};
volatile std::sig_atomic_t s_received = 0;
struct sigaction s_previous[std::size(kSignals)];
std::atomic<bool> s_installed{false};

// A second signal, of either kind, takes the default action, which ends the process even if the
// event loop is stuck.
extern "C" void onSignal(int number)
{
    // Only async-signal-safe calls here.
    if (s_received) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        // The raised signal stays blocked while its own handler runs and takes effect on this
        // return.
        return;
    }
    s_received = 1;
    const int saved = errno;
    const char byte = char(number);
    (void)!::write(s_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    bool expected = false;
    if (!s_installed.compare_exchange_strong(expected, true))
        return;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_installed = false;
        return;
    }
    s_received = 0;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &s_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers are restored first, so none can write to a closed pipe.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &s_previous[i], nullptr);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
    s_installed = false;
}

void TerminationSignals::readPipe()
{
    char byte = 0;
    // The pipe does not block, so read fails once it is empty and ends the loop.
    while (::read(s_pipe[0], &byte, 1) == 1)
        Q_EMIT received(int(static_cast<unsigned char>(byte)));
}
