#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlix-Plinq"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Vorlix-Plinq"));
    w.show();
    return app.exec();
}
