// A stand-in for a program copy: "first" holds the single-instance socket and reports restore
// requests and the files handed over; "second [FILE...]" reports whether another copy runs,
// handing it the files.
#include "base/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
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
