#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Every question the system puts to the user goes through this interface: message boxes,
// confirmations, file and folder dialogs, text input, font and colour dialogs. The program uses
// QtPrompts; tests use a scripted double that answers in order and records what was asked, so the
// system's own texts can be checked word for word.
class Prompts
{
public:
    enum class Icon { None, Information, Warning, Error, Question };

    enum Button {
        NoButton = 0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
        Abort = 0x10,
        Retry = 0x20,
        Ignore = 0x40,
        All = 0x80,
        YesToAll = 0x100,
        NoToAll = 0x200,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    // A file dialog. Filters are in Qt's form ("Playlist (*.m3u)"); filterIndex is 0-based.
    struct FileRequest
    {
        enum class Mode { Open, OpenMany, Save };
        Mode mode = Mode::Open;
        QString title;
        QString directory;
        QString fileName;
        QStringList filters;
        int filterIndex = 0;
        QString defaultSuffix; // without the dot; appended to a name typed without one
        // Save dialogs: the default suffix for a newly chosen file type (its 0-based index).
        // Unset, the suffix follows the type's first pattern.
        std::function<QString(int filterIndex)> suffixForType;
    };
    struct FileAnswer
    {
        QStringList files; // one entry unless Mode::OpenMany
        int filterIndex = 0;
    };

    virtual ~Prompts() = default;

    // A message box; returns the button chosen (the default button when the box is dismissed).
    virtual Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                           Button defaultButton = NoButton) = 0;
    virtual std::optional<FileAnswer> file(const FileRequest &request) = 0;
    virtual std::optional<QString> directory(const QString &title, const QString &start) = 0;
    virtual std::optional<QString> text(const QString &title, const QString &label,
                                        const QString &initial, bool password) = 0;
    virtual std::optional<QFont> font(const QString &title, const QFont &initial) = 0;
    virtual std::optional<QColor> color(const QString &title, const QColor &initial) = 0;

    // Shorthands for the common boxes with one OK button.
    void error(const QString &title, const QString &text)
    {
        message(Icon::Error, title, text, Ok, Ok);
    }
    void warning(const QString &title, const QString &text)
    {
        message(Icon::Warning, title, text, Ok, Ok);
    }
    void information(const QString &title, const QString &text)
    {
        message(Icon::Information, title, text, Ok, Ok);
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Prompts::Buttons)
