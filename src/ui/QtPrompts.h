/*
 * Implements the Prompts interface with Qt's dialogs, so code that holds only a Prompts reference
 * can ask the user something without knowing about widgets.
 */
#pragma once

#include "base/Prompts.h"

#include <QPointer>

class QWidget;

// Real dialogs, parented to the given window.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget *parent = nullptr);
    void setParent(QWidget *parent) { m_parent = parent; }

    Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                   Button defaultButton) override;
    std::optional<FileAnswer> file(const FileRequest &request) override;
    std::optional<QString> directory(const QString &title, const QString &start) override;
    std::optional<QString> text(const QString &title, const QString &label, const QString &initial,
                                bool password) override;
    std::optional<QFont> font(const QString &title, const QFont &initial) override;
    std::optional<QColor> color(const QString &title, const QColor &initial) override;

private:
    // Becomes null by itself when the window is destroyed; later dialogs then open without a
    // parent instead of using a dangling pointer.
    QPointer<QWidget> m_parent;
};
