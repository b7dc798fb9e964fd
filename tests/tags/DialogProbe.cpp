// Saves a tag through the real editor dialog (offscreen) and prints what was asked, for tests
// that run it as another user. Usage: tags_dialog_probe FILE ANSWER... (yes, cancel, ok)
// It types "Probe Artist" into the Artist box, presses Save, and prints each question (see
// ProbePrompts), whether the dialog closed, the Artist box afterwards and the file's mode.
#include "ui/ID3TagForm.h"

#include "ProbePrompts.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    // Run as another user, it has no right to the test's display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: tags_dialog_probe FILE ANSWER...\n");
        return 2;
    }
    const QString file = args.takeFirst();
    ProbePrompts prompts(args);
    TID3TagForm form(QStringLiteral("Song"), file, prompts, nullptr, true);
    form.show();
    form.EditArtist->setText(QStringLiteral("Probe Artist"));
    form.ButtonSave->click();
    std::printf("closed: %s\n", form.isVisible() ? "no" : "yes");
    std::printf("artist: %s\n", qPrintable(form.EditArtist->text()));
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        std::printf("mode: %o\n", unsigned(st.st_mode & 07777));
    return 0;
}
