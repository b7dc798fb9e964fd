#include "DemoForm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("linkarbor-demo");
    TDemoForm form;
    // A tree file named on the command line is opened at start.
    if (argc > 1)
        form.OpenFile(QString::fromLocal8Bit(argv[1]));
    form.show();
    return app.exec();
}
