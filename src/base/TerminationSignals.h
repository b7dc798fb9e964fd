#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (what the desktop sends at logout and shutdown) and SIGINT as a Qt signal: the
// handler does nothing but write the signal's number into a pipe, and a QSocketNotifier on the
// pipe's other end emits received() from the event loop of the thread that made this object, where
// the program can end in order. A second signal before the program has ended takes its default
// action, so a hung ending can still be stopped. One instance per process; the handlers that
// were installed before come back when it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be installed (another instance lives, no pipe).
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
