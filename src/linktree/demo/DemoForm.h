/*
 * Declares the demo window, which ties a private handler to each button and keeps the tree those
 * handlers work on. OpenFile() is public so that a file can be loaded at startup just as the Open
 * button does it.
 */
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TLinkarbor;

// A window to try the link tree: add, change, undo, delete, paste, open and save.
class TDemoForm : public QWidget
{
    Q_OBJECT

public:
    explicit TDemoForm(QWidget *parent = nullptr);

    TLinkarbor *Tree() const { return Linkarbor; }
    bool OpenFile(const QString &fileName);

private:
    void ButtonAddFolder_OnClick();
    void ButtonAddLink_OnClick();
    void ButtonChange_OnClick();
    void ButtonUndo_OnClick();
    void ButtonDelete_OnClick();
    void ButtonPaste_OnClick();
    void ButtonOpen_OnClick();
    void ButtonSave_OnClick();
    QPushButton *AddButton(const QString &name, const QString &caption, void (TDemoForm::*slot)());
    void ShowStatus(const QString &text);

    TLinkarbor *Linkarbor;
    QLabel *LabelStatus;
    QWidget *ButtonPanel;
    // The file last opened or saved successfully, empty until then; both file dialogs start from
    // it.
    QString FFileName;
};
