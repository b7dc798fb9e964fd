#pragma once

#include "base/gui/BrowserLauncher.h"

#include <QDialog>

class Prompts;
class QFrame;
class QLabel;
class QPushButton;

// The About dialog: the program's name and version, the project's web address and mail link.
// A click on a link starts the browser with the link's text.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    TAboutForm(Prompts &prompts, QWidget *parent = nullptr);

    // How a link is opened; the system's browser unless replaced.
    BrowserLauncher &launcher() { return m_launcher; }

    // Both link labels: blue while the mouse button is down, navy again once it is up.
    void OnMouseDown(QLabel *link);
    void OnMouseUp(QLabel *link);
    void OnClick(QLabel *link);

    QLabel *Image1, *Image2;
    QFrame *Panel1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label9;
    QPushButton *ButtonOk;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void OnCreate();

    Prompts &m_prompts;
    BrowserLauncher m_launcher;
};
