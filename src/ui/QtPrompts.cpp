/*
 * Answers the program's prompts with Qt's modal dialogs. A request is put into Qt's terms, the
 * dialog runs until the user closes it, and the choice is put back into the program's own types.
 * Apart from message, which returns a button, the methods return std::nullopt when the user
 * cancels, so callers can simply stop. Creating an object also installs showBusyCursor as the hook
 * that BusyCursor calls.
 */
#include "ui/QtPrompts.h"

#include "base/BusyCursor.h"

#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <utility>

namespace {

// Used by message in both directions: to add the wanted buttons, and to turn the clicked one back
// into a Prompts button.
constexpr std::pair<Prompts::Button, QMessageBox::StandardButton> kButtons[] = {
    {Prompts::Ok, QMessageBox::Ok},
    {Prompts::Cancel, QMessageBox::Cancel},
    {Prompts::Yes, QMessageBox::Yes},
    {Prompts::No, QMessageBox::No},
    {Prompts::Abort, QMessageBox::Abort},
    {Prompts::Retry, QMessageBox::Retry},
    {Prompts::Ignore, QMessageBox::Ignore},
    {Prompts::All, QMessageBox::YesAll},
    {Prompts::YesToAll, QMessageBox::YesToAll},
    {Prompts::NoToAll, QMessageBox::NoToAll},
};

QMessageBox::Icon toQt(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::None:
        // There is no default case, so a compiler can warn when an icon is added to the enum and
        // not handled here.
        break;
    }
    return QMessageBox::NoIcon;
}

// The hourglass of the commands below the widget layer, on the application's cursor stack.
bool showBusyCursor(bool busy)
{
    if (busy) {
        // Override cursors need a QGuiApplication. With a plain QCoreApplication, or none, false
        // reports that nothing was put on the stack.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return true;
    }
    // Takes one cursor off the stack, so it must pair with a call that put one on. The application
    // may already be gone during shutdown.
    if (QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
    return true;
}

} // namespace

QtPrompts::QtPrompts(QWidget *parent) : m_parent(parent)
{
    // Where real dialogs are shown, busy commands show the hourglass too.
    BusyCursor::setShow(&showBusyCursor);
}

Prompts::Button QtPrompts::message(Icon icon, const QString &title, const QString &text,
                                   Buttons buttons, Button defaultButton)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, m_parent);
    for (auto [ours, qt] : kButtons) {
        if (buttons.testFlag(ours)) {
            auto *b = box.addButton(qt);
            if (ours == defaultButton)
                box.setDefaultButton(b);
        }
    }
    // A box asked for without buttons still gets OK, and a click on it comes back as Prompts::Ok.
    if (buttons == NoButton)
        box.addButton(QMessageBox::Ok);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (auto [ours, qt] : kButtons)
        if (qt == clicked)
            return ours;
    // Reached when no pair matches the clicked button: the default button then stands for the
    // answer, or Cancel if there is none.
    return defaultButton != NoButton ? defaultButton : Cancel;
}

std::optional<Prompts::FileAnswer> QtPrompts::file(const FileRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.directory);
    dialog.setNameFilters(request.filters);
    // An index outside the list, such as -1, leaves the choice of filter to Qt.
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    switch (request.mode) {
    case FileRequest::Mode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileRequest::Mode::OpenMany:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileRequest::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Lets the user type the name of a file that doesn't exist yet.
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (request.mode == FileRequest::Mode::Save) {
        // The default suffix follows the chosen file type, so a typed name gets its extension.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request](const QString &filter) {
                             // The caller's own rule goes first: with
                             // PlaylistCommands::SaveDialog_OnTypeChange, choosing filter 3 sets
                             // "htm".
                             if (request.suffixForType) {
                                 dialog.setDefaultSuffix(
                                     request.suffixForType(request.filters.indexOf(filter)));
                                 return;
                             }
                             // Otherwise the suffix is cut from the filter's first pattern: "Songs
                             // (*.mp3 *.ogg)" gives "mp3 *.ogg)", then "mp3 *.ogg", then "mp3".
                             const int star = filter.indexOf(QLatin1String("*."));
                             if (star >= 0) {
                                 const QString ext = filter.mid(star + 2)
                                                         .section(QLatin1Char(')'), 0, 0)
                                                         .section(QLatin1Char(' '), 0, 0);
                                 // A pattern such as "*.mp*" names no single extension, so the
                                 // suffix set before stays.
                                 if (!ext.contains(QLatin1Char('*')))
                                     dialog.setDefaultSuffix(ext);
                             }
                         });
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    FileAnswer answer;
    answer.files = dialog.selectedFiles();
    answer.filterIndex = request.filters.indexOf(dialog.selectedNameFilter());
    // An answer that is returned thus holds at least one file.
    if (answer.files.isEmpty())
        return std::nullopt;
    return answer;
}

std::optional<QString> QtPrompts::directory(const QString &title, const QString &start)
{
    const QString dir = QFileDialog::getExistingDirectory(m_parent, title, start);
    // Qt gives an empty string when the dialog is cancelled.
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QString> QtPrompts::text(const QString &title, const QString &label,
                                       const QString &initial, bool password)
{
    bool ok = false;
    const QString value = QInputDialog::getText(
        m_parent, title, label, password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // ok tells a cancelled dialog from an empty text that was accepted, which is returned as an
    // empty string.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QFont> QtPrompts::font(const QString &title, const QFont &initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent, title);
    // After a cancel Qt returns the initial font, so the font alone would not show that nothing
    // was chosen.
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> QtPrompts::color(const QString &title, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, m_parent, title);
    // An invalid colour is how Qt reports a cancel.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}
