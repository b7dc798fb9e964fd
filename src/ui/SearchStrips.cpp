#include "ui/SearchStrips.h"

#include "select/ListKeyTable.h"
#include "select/commands/SelectionCommands.h"
#include "ui/MainFormControls.h"

#include <QFocusEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>

SearchStrips::SearchStrips(MainFormControls &c, SelectionCommands &selection, QObject *parent)
    : QObject(parent), m_c(c), m_selection(selection)
{
    for (QFrame *panel : {c.SearchPanelLeft, c.SearchPanelRight}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->installEventFilter(this); // SearchPanelLeft_OnResize, SearchPanelRight_OnResize
    }
    for (QLineEdit *edit : {c.SearchEditLeft, c.SearchEditRight}) {
        edit->installEventFilter(this); // SearchEditLeft_OnExit, SearchEditRight_OnExit
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { SearchEdit_OnChange(edit); });
    }
}

void SearchStrips::open(bool playList, int key)
{
    if (playList)
        openStrip(m_c.SearchPanelRight, m_c.SearchEditRight, key);
    else
        openStrip(m_c.SearchPanelLeft, m_c.SearchEditLeft, key);
}

void SearchStrips::openStrip(QFrame *panel, QLineEdit *edit, int key)
{
    // The strip goes in first, so the search scrolls within the list's final height.
    panel->show();
    panel->parentWidget()->layout()->activate();
    const QString text(ListKeyTable::searchCharacter(key));
    const bool same = edit->text() == text;
    edit->setText(text); // searches once
    if (same)
        SearchEdit_OnChange(edit); // the same text again changes nothing: search all the same
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(1);
}

void SearchStrips::SearchEdit_OnChange(QLineEdit *sender)
{
    // An emptied field selects nothing new and leaves the selection as it is.
    if (sender == m_c.SearchEditLeft)
        m_selection.searchAvailable(sender->text());
    else
        m_selection.searchPlayList(sender->text());
}

void SearchStrips::SearchEditLeft_OnExit()
{
    m_c.SearchPanelLeft->hide();
}

void SearchStrips::SearchEditRight_OnExit()
{
    m_c.SearchPanelRight->hide();
}

void SearchStrips::SearchPanelLeft_OnResize()
{
    m_c.SearchEditLeft->setGeometry(2, 2, m_c.SearchPanelLeft->width() - 5,
                                    m_c.SearchPanelLeft->height() - 4);
}

void SearchStrips::SearchPanelRight_OnResize()
{
    m_c.SearchEditRight->setGeometry(2, 2, m_c.SearchPanelRight->width() - 5,
                                     m_c.SearchPanelRight->height() - 4);
}

bool SearchStrips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A popup or another window takes the focus only for a while: the search stays open.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (watched == m_c.SearchEditLeft)
            SearchEditLeft_OnExit();
        else if (watched == m_c.SearchEditRight)
            SearchEditRight_OnExit();
    } else if (event->type() == QEvent::Resize) {
        if (watched == m_c.SearchPanelLeft)
            SearchPanelLeft_OnResize();
        else if (watched == m_c.SearchPanelRight)
            SearchPanelRight_OnResize();
    }
    return false;
}
