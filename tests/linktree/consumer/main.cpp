// Builds the form, fills its tree and prints the tree file; the test compares the output.
#include "ui_LinksForm.h"

#include <QApplication>
#include <QBuffer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget form;
    Ui::LinksForm ui;
    ui.setupUi(&form);
    form.show();
    QTreeWidgetItem *root =
        ui.Links->AddFolder("Links", "start.html", 0, TLocationType::TOFRAME, nullptr);
    ui.Links->AddBookMark("http://home.html", "Home", 0, TLocationType::LOCAL, root);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!ui.Links->WriteJavaScript(file))
        return 1;
    std::fwrite(file.data().constData(), 1, std::size_t(file.data().size()), stdout);
    return 0;
}
