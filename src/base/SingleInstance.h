#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Lets only one copy of the program run per user. The first copy listens on a local socket that
// only its user may open; a later copy that finds it asks it to restore its window and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's full name: in $XDG_RUNTIME_DIR when set (private to the user), else the
    // temporary folder; the user's id is part of it.
    static QString serverName();

    // True when another copy runs; it has then been asked to restore itself. Otherwise this copy
    // becomes the one that runs (a socket left by a crashed copy is taken over) and false is
    // returned.
    bool secondInstanceRunning();

    bool isListening() const;

Q_SIGNALS:
    // Another copy asked this one to come to the front.
    void restoreRequested();

private:
    bool askRunningCopy();
    void onNewConnection();

    QLocalServer *m_server = nullptr;
};
