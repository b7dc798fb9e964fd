// Saves a tag through the editor's rules and prints what was asked, for tests that run it as
// another user. Usage: tags_save_probe FILE [--clear] ANSWER... (yes, cancel, ok)
// It sets the artist to "Probe Artist" (or clears every field), saves, and prints one line per
// question ("question: ", "warning: ", "error: " and the first line of its text), then the result,
// the artist shown after a refill, and the file's mode in octal.
#include "base/Prompts.h"
#include "mpeg/MPEGAudio.h"
#include "mpeg/TagEditor.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <deque>

#include <sys/stat.h>

namespace {

class ProbePrompts : public Prompts
{
public:
    std::deque<Button> answers;

    Button message(Icon icon, const QString &, const QString &text, Buttons, Button) override
    {
        const char *kind = icon == Icon::Question  ? "question"
                           : icon == Icon::Warning ? "warning"
                           : icon == Icon::Error   ? "error"
                                                   : "message";
        std::printf("%s: %s\n", kind, qPrintable(text.section(QLatin1Char('\n'), 0, 0)));
        if (answers.empty()) {
            std::printf("unscripted\n");
            return Cancel;
        }
        const Button b = answers.front();
        answers.pop_front();
        return b;
    }
    std::optional<FileAnswer> file(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> directory(const QString &, const QString &) override { return {}; }
    std::optional<QString> text(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QFont> font(const QString &, const QFont &) override { return std::nullopt; }
    std::optional<QColor> color(const QString &, const QColor &) override { return std::nullopt; }
};

} // namespace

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
    ProbePrompts prompts;
    for (const QString &a : args)
        prompts.answers.push_back(a == QLatin1String("yes")  ? Prompts::Yes
                                  : a == QLatin1String("ok") ? Prompts::Ok
                                                             : Prompts::Cancel);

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
