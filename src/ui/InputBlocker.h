#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Swallows the user's input to one window (keys, shortcuts, mouse, wheel, touch, drops, context
// menus) and refuses to close it, for as long as it lives. Other windows (dialogs, message boxes)
// still take input. A command that processes pending events before its modal dialog is up holds
// one, so a repeated key or a click cannot start another command underneath.
class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget *window);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker &) = delete;
    InputBlocker &operator=(const InputBlocker &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
