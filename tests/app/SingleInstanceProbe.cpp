// A stand-in for a program copy: "first" holds the single-instance socket and reports restore
// requests and the files handed over; "second [FILE...]" reports whether another copy runs,
// handing it the files; "knock SOCKET" asks for the front over the bare socket, as any program
// could, and reports "closed" once the other side has hung up.
#include "base/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int knock(const char *path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::printf("refused\n");
        return 1;
    }
    // The other side may have hung up already: then the message does not go out at all.
    const char message[] = "restore\n";
    (void)::send(fd, message, sizeof message - 1, MSG_NOSIGNAL);
    char byte;
    while (::recv(fd, &byte, 1, 0) > 0) {
    }
    std::printf("closed\n");
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("knock") && argc > 2)
        return knock(argv[2]);
    QCoreApplication app(argc, argv);
    SingleInstance instance;
    const bool other = instance.secondInstanceRunning(app.arguments().mid(2));
    if (mode == QLatin1String("second")) {
        std::printf("%s\n", other ? "other" : "alone");
        return 0;
    }
    if (other) {
        std::printf("other\n");
        return 2;
    }
    QObject::connect(&instance, &SingleInstance::restoreRequested, [] {
        std::printf("restored\n");
        std::fflush(stdout);
    });
    QObject::connect(&instance, &SingleInstance::filesForwarded, [](const QStringList &files) {
        for (const QString &file : files)
            std::printf("file %s\n", QFile::encodeName(file).constData());
        std::fflush(stdout);
    });
    std::printf("listening\n");
    std::fflush(stdout);
    QTimer::singleShot(20000, &app, &QCoreApplication::quit); // never outlive a stuck test
    return app.exec();
}
