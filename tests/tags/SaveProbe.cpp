// Saves a tag through the editor's rules and prints what was asked, for tests that run it as
// another user. Usage: tags_save_probe FILE [--clear] ANSWER... (yes, cancel, ok)
// It sets the artist to "Probe Artist" (or clears every field), saves, and prints one line per
// question ("question: ", "warning: ", "error: " and the first line of its text), then the result,
// the artist shown after a refill, and the file's mode in octal.
#include "mpeg/MPEGAudio.h"
#include "mpeg/TagEditor.h"

#include "ProbePrompts.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: tags_save_probe FILE [--clear] ANSWER...\n");
        return 2;
    }
    const QString file = args.takeFirst();
    const bool clear = !args.isEmpty() && args.first() == QLatin1String("--clear");
    if (clear)
        args.removeFirst();
    ProbePrompts prompts(args);

    TMPEGAudio audio(&prompts);
    audio.SetFileName(file);
    TagEditor editor(audio, prompts);
    TagEditor::Fields fields = editor.fill();
    if (clear)
        fields = TagEditor::Fields{};
    else
        fields.artist = QStringLiteral("Probe Artist");
    const TagEditor::SaveResult result = editor.save(fields);
    switch (result) {
    case TagEditor::SaveResult::Kept:
        std::printf("result: kept\n");
        break;
    case TagEditor::SaveResult::Refill:
        std::printf("result: refill\nartist: %s\n", qPrintable(editor.fill().artist));
        break;
    case TagEditor::SaveResult::Done:
        std::printf("result: done\n");
        break;
    }
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        std::printf("mode: %o\n", unsigned(st.st_mode & 07777));
    return 0;
}
