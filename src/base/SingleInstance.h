#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Lets only one copy of the program run per user. The first copy listens on a local socket that
// only its user may open; a later copy that finds it asks it to restore its window and ends.
//
// The socket lives in a folder private to the user: $XDG_RUNTIME_DIR, or else Qt's runtime
// folder below the temporary folder. A folder that is not the user's alone (another owner, or
// writable by others) is not used, and neither is a socket of another user: this copy then runs
// on its own. Copies started at the same moment take turns through a lock file in that folder,
// so exactly one of them becomes the running copy.
//
// A later copy may hand the running one file names with its request. The running copy passes on
// only those that name regular files; what is done with them is its own decision.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The private folder, or empty when there is none to be had.
    static QString privateFolder();
    // The socket's full name in the private folder (the user's id is part of it), or empty.
    static QString serverName();

    // True when another copy runs; it has then been asked to restore itself and been given the
    // files (absolute names). Otherwise this copy becomes the one that runs (a socket left by a
    // crashed copy is taken over) and false is returned.
    bool secondInstanceRunning(const QStringList &files = {});

    bool isListening() const;

Q_SIGNALS:
    // Another copy asked this one to come to the front.
    void restoreRequested();
    // Another copy handed over these files: absolute names of regular files, in its order.
    void filesForwarded(const QStringList &files);

private:
    class Talk;

    bool askRunningCopy(const QString &name, const QStringList &files);
    bool listen(const QString &name);
    void onNewConnection();

    QList<Talk *> m_talks; // oldest first
    int m_listener = -1;
    QString m_name; // the socket's name while this copy listens on it
    QSocketNotifier *m_notifier = nullptr;
};
