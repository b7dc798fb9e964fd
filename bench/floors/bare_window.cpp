// Floor of the start-up rows: a bare Qt Widgets main window with a menu bar, a tool bar, two tree
// views and a status bar, shown at once.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    window.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Play"));
    auto *splitter = new QSplitter(&window);
    new QTreeView(splitter);
    new QTreeView(splitter);
    window.setCentralWidget(splitter);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
