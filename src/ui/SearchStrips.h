#pragma once

#include <QObject>

struct MainFormControls;
class QFrame;
class QLineEdit;
class SelectionCommands;

// The incremental search strips under the two lists: a typed character opens the list's strip
// with that character and searches; every change of the text searches again; the strip closes
// when its field loses the focus for good (a popup or another window only borrows it).
class SearchStrips : public QObject
{
    Q_OBJECT

public:
    // c is the built panel tree; both outlive this object.
    SearchStrips(MainFormControls &c, SelectionCommands &selection, QObject *parent = nullptr);

    // Opens the play list's strip when playList, else the available list's, with key's character.
    void open(bool playList, int key);

    void SearchEdit_OnChange(QLineEdit *sender);
    void SearchEditLeft_OnExit();
    void SearchEditRight_OnExit();
    void SearchPanelLeft_OnResize();
    void SearchPanelRight_OnResize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openStrip(QFrame *panel, QLineEdit *edit, int key);

    MainFormControls &m_c;
    SelectionCommands &m_selection;
};
