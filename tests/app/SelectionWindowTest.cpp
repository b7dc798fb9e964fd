// The selection and transfer commands, the list keys and the incremental search, driven through
// the real main window (offscreen) with key presses, clicks and menus.
#include "ui/MainForm.h"

#include "select/commands/SelectionCommands.h"
#include "settings/Protection.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SongListView.h"

#include "ScriptedPrompts.h"
#include "TestWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Action = Protection::Action;

// Gives the titles in row order, so one comparison checks the contents, the order and the
// duplicates of a list together.
QStringList names(const SongListModel &model)
{
    QStringList out;
    for (int r = 0; r < model.count(); ++r)
        out << model.at(r).songName;
    return out;
}

// Records the reasons of the focus losses of one widget.
class FocusOutReasons : public QObject
{
public:
    // The filter object is not a child of the watched widget. A test keeps it on the stack, and Qt
    // drops a destroyed filter from the widget by itself.
    explicit FocusOutReasons(QWidget *w) { w->installEventFilter(this); }
    QList<Qt::FocusReason> reasons;

protected:
    // Returning false lets the event travel on to the widget. Returning true would swallow the
    // focus loss, and the test would then watch a widget that never heard of it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type check has to come before the cast: just a focus event carries a reason.
        if (event->type() == QEvent::FocusOut)
            reasons << static_cast<QFocusEvent *>(event)->reason();
        return false;
    }
};

// Each test gets its own temporary folder, prompt script and main window, so lists, protection and
// queued answers do not carry over from one test to the next.
class SelectionWindowTest : public ::testing::Test
{
protected:
    // A fatal failure in here keeps the test body from running, so the bodies may use form, left
    // and right without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(TestWindow::makeProgramFolder(programDir(), QStringLiteral(VPLINQ_BIN_DIR)));
        form = TestWindow::create(root, programDir(), root.path(), prompts);
        ASSERT_TRUE(TestWindow::showUntilActivated(*form));
        form->activateWindow();
        // A widget reports hasFocus() only while its window is the active one, so the window has
        // to be active before the left list can take the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        left = form->ListViewLeft;
        right = form->ListViewRight;
        // Every test therefore starts with the focus in the left list, and a body calls focus()
        // just when it moves to another widget or comes back.
        left->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return left->hasFocus(); }));
    }

    QString programDir() const { return root.filePath("prog") + "/"; }
    SongLists &lists() { return form->songLists(); }

    // Appends after the rows already there, so a second call continues the numbering. The title
    // "a" gets the path "/music/a.mp3", which is plain text to these tests: no such file is made.
    void fillAvailable(const QStringList &songNames)
    {
        for (const QString &n : songNames)
            lists().available().append(n, "/music/" + n + ".mp3");
    }
    void fillPlayList(const QStringList &songNames)
    {
        for (const QString &n : songNames)
            lists().playList().append(n, "/music/" + n + ".mp3");
    }
    // Adds the rows to whatever is selected already and leaves the current entry alone. With row 1
    // selected beforehand, {4} ends in rows 1 and 4.
    void selectAvailable(std::initializer_list<int> rows)
    {
        for (int r : rows)
            lists().availableSelection().select(lists().available().index(r, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
    }
    QList<int> selected() { return lists().selectedAvailableRows(); }
    // Protects exactly the given actions: the set starts with every flag false and replaces the
    // previous one, so a second call lifts what the first protected. It also switches the
    // protection on, without which the set would have no effect to test.
    void protect(std::initializer_list<Action> actions)
    {
        Protection::ActionSet set{};
        for (Action a : actions)
            set[int(a)] = true;
        form->protection().setProtectedSet(set);
        form->protection().setActive(true);
    }
    // ASSERT_ leaves just this helper, not the calling test. If the focus does not arrive, the
    // failure is recorded and the test still goes on to its next line.
    void focus(QWidget *w)
    {
        w->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }));
    }
    // The refusal is itself a prompt, so a test that runs into one has to queue an answer for it
    // as well as for any question asked before.
    static void expectNotAllowed(const ScriptedPrompts::Question &q)
    {
        EXPECT_EQ(q.title, "Not allowed...");
        EXPECT_EQ(q.text, "Need first to deactivate the pw-protection.");
    }

    // The order of these members matters. They are destroyed from the bottom up, so the window
    // goes first, while the prompts it was created with and its folder still exist.
    QTemporaryDir root;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainForm> form;
    // Both lists belong to the window; these pointers are valid as long as form is.
    SongListView *left = nullptr;
    SongListView *right = nullptr;
};

TEST_F(SelectionWindowTest, EnterAddsTheSelectionInListOrderAndPlaysInThePlayList)
{
    fillAvailable({"a", "b", "c", "d"});
    // Selected from the bottom up on purpose: the result "b", "d" shows that the rows are added in
    // list order and not in the order of selecting.
    selectAvailable({3, 1});
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_EQ(names(lists().playList()), (QStringList{"b", "d"}));
    // The keypad's Enter arrives with KeypadModifier set, which must not count as a modified key.
    // The selection outlives the first adding, so the same two songs are appended again.
    QTest::keyClick(left, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(names(lists().playList()), (QStringList{"b", "d", "b", "d"}));
    QTest::keyClick(left, Qt::Key_Return, Qt::ShiftModifier); // modified: the list's own
    EXPECT_EQ(lists().playList().count(), 4);

    // Enter in the play list is its double click: play the selected entry.
    focus(right);
    lists().selectInPlayList(1);
    QTest::keyClick(right, Qt::Key_Return);
    // Compares ids because titles would not tell the entries apart: rows 1 and 3 are both "d".
    EXPECT_EQ(lists().currentSong(), lists().playList().at(1).id);
    EXPECT_EQ(lists().playList().count(), 4);
}

TEST_F(SelectionWindowTest, FunctionKeysClickTheirButtonsInBothLists)
{
    // Only the key table is under test: the buttons' own handlers are taken off.
    const std::pair<Qt::Key, QToolButton *> table[] = {
        {Qt::Key_F1, form->ButtonAbout},    {Qt::Key_F2, form->ButtonOpen},
        {Qt::Key_F3, form->ButtonAdd},      {Qt::Key_F4, form->ButtonAddDir},
        {Qt::Key_F5, form->ButtonSave},     {Qt::Key_F8, form->ButtonID3Tag},
        {Qt::Key_F9, form->ButtonPassword}, {Qt::Key_F10, form->ButtonOptions},
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto &[key, button] : table) {
        // This drops every receiver of the signal, a spy included, so it has to run before the spy
        // is attached below.
        QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
        QObject::disconnect(button, &QToolButton::toggled, nullptr, nullptr); // Protect's
        // QSignalSpy is a QObject and cannot be copied, hence the pointers. The spies are in table
        // order, so spy i belongs to table[i].
        spies.push_back(std::make_unique<QSignalSpy>(button, &QToolButton::clicked));
    }
    // A snapshot of all counters, so that a key which clicks a second button besides its own fails
    // too.
    const auto clicks = [&] {
        QList<int> counts;
        for (const auto &spy : spies)
            counts << int(spy->count());
        return counts;
    };
    for (SongListView *list : {left, right}) {
        focus(list);
        for (std::size_t i = 0; i < std::size(table); ++i) {
            const QList<int> before = clicks();
            QTest::keyClick(list, table[i].first);
            QList<int> expected = before;
            // The counters run on through both lists. For F3, entry 2, just the third number may
            // grow: by the left list from 0 to 1, later by the right one from 1 to 2.
            expected[int(i)] += 1;
            EXPECT_EQ(clicks(), expected) << list->objectName().toStdString() << " F-key " << i;
        }
        const QList<int> before = clicks();
        // These keys have no entry in the table, and a table key with Shift or Alt must not count
        // as the plain key. None of the counters may move.
        for (Qt::Key key : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F11, Qt::Key_F12})
            QTest::keyClick(list, key);
        QTest::keyClick(list, Qt::Key_F1, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_F2, Qt::AltModifier);
        EXPECT_EQ(clicks(), before);
    }
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(SelectionWindowTest, TypingSearchesTheListAndQtsTypeAheadStaysOut)
{
    // Row numbers used below: Abba 0, Blur 1, beatles 2, Bee Gees 3, Cream 4.
    fillAvailable({"Abba", "Blur", "beatles", "Bee Gees", "Cream"});
    // The current entry is Blur: Qt's own type-ahead would go on from it to the next "b".
    lists().availableSelection().setCurrentIndex(lists().available().index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    // A second selected row next to Blur, so that the check after the first letter can show that a
    // search replaces the selection instead of adding to it.
    selectAvailable({4});
    QTest::keyClick(left, Qt::Key_B);
    EXPECT_TRUE(form->SearchPanelLeft->isVisible());
    // The first letter shows as a capital, while those typed into the edit itself stay small, as
    // in "Be" below.
    EXPECT_EQ(form->SearchEditLeft->text(), "B");
    EXPECT_TRUE(form->SearchEditLeft->hasFocus());
    EXPECT_EQ(selected(), (QList<int>{1})); // the first "b" song, alone
    // The search has moved the focus, so from here the keys go to the edit and not to the list.
    QTest::keyClick(form->SearchEditLeft, Qt::Key_E);
    EXPECT_EQ(form->SearchEditLeft->text(), "Be");
    // "Be" finds beatles, so case does not count, and the search begins at the top of the list
    // again. "Bee" then passes over beatles and reaches Bee Gees in row 3.
    EXPECT_EQ(selected(), (QList<int>{2}));
    QTest::keyClick(form->SearchEditLeft, Qt::Key_E);
    EXPECT_EQ(selected(), (QList<int>{3}));
    QTest::keyClick(form->SearchEditLeft, Qt::Key_X); // "Beex": nothing found, nothing changes
    EXPECT_EQ(selected(), (QList<int>{3}));
    // Deleting searches again for what is left ("Bee", "Be", "B"); an emptied field then
    // selects nothing new.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(form->SearchEditLeft, Qt::Key_Backspace);
    EXPECT_EQ(form->SearchEditLeft->text(), "");
    // The four deletions lead from row 3 for "Bee" through row 2 for "Be" to row 1 for "B". The
    // last one empties the field and leaves row 1 selected.
    EXPECT_EQ(selected(), (QList<int>{1}));
    EXPECT_FALSE(form->SearchPanelRight->isVisible());

    // The same letter again searches again, although the text does not change.
    focus(left);
    EXPECT_FALSE(form->SearchPanelLeft->isVisible());
    QTest::keyClick(left, Qt::Key_B);
    // Cleared by hand so that a selected row 1 at the end can only come from a new search. The
    // edit still holds "B", and a QLineEdit given the text it already has emits no textChanged.
    lists().availableSelection().clearSelection();
    focus(left);
    QTest::keyClick(left, Qt::Key_B);
    EXPECT_EQ(form->SearchEditLeft->text(), "B");
    EXPECT_EQ(selected(), (QList<int>{1}));
}

TEST_F(SelectionWindowTest, ModifiedLettersKeypadDigitsAndPunctuationOpenNoSearch)
{
    fillAvailable({"Abba", "Blur"});
    // Blur would be found by a plain B, so a panel that stays shut is due to the modifier. In Qt's
    // key codes the colon follows 9 and the at sign precedes A, which tests the edges of the
    // accepted ranges.
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_B, Qt::KeyboardModifiers(Qt::ShiftModifier)},
          std::pair{Qt::Key_B, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_B, Qt::KeyboardModifiers(Qt::AltModifier)},
          std::pair{Qt::Key_5, Qt::KeyboardModifiers(Qt::KeypadModifier)},
          std::pair{Qt::Key_Colon, Qt::KeyboardModifiers(Qt::NoModifier)},
          std::pair{Qt::Key_At, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        QTest::keyClick(left, key, modifiers);
        EXPECT_FALSE(form->SearchPanelLeft->isVisible()) << std::hex << key;
        // The next round sends its key to the same list, so the focus has to be still there.
        EXPECT_TRUE(left->hasFocus());
    }
}

TEST_F(SelectionWindowTest, KeypadKeysSelectInTheAvailableListFromBothLists)
{
    fillAvailable({"a", "b", "c"});
    fillPlayList({"x", "y"});
    selectAvailable({1});
    // Keypad plus inverts: row 1 selected becomes rows 0 and 2.
    QTest::keyClick(left, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(selected(), (QList<int>{0, 2}));
    QTest::keyClick(left, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    QTest::keyClick(left, Qt::Key_Minus); // the main row's "-" is another key
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));

    focus(right);
    lists().selectInPlayList(1);
    // Minus clears the selection in the other list, although the key was pressed here. The
    // selected entry of the play list stays, so neither list disturbs the other.
    QTest::keyClick(right, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(lists().selectedPlayListRow(), 1);
    QTest::keyClick(right, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(lists().selectedPlayListRow(), 1);
    EXPECT_EQ(lists().playList().count(), 2);

    // The keys carry "-", "+" and "*" as text: the list's type-ahead must not then select a
    // song whose name begins with them.
    fillAvailable({"- intro", "+ bonus"});
    focus(left);
    QTest::keyClick(left, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_TRUE(selected().isEmpty());
    QTest::keyClick(left, Qt::Key_Asterisk, Qt::KeypadModifier);
    // Five rows now: three letters, "- intro" in row 3 and "+ bonus" in row 4.
    EXPECT_EQ(selected().size(), 5);
    QTest::keyClick(left, Qt::Key_Plus, Qt::KeypadModifier);
    // Inverting a full selection leaves nothing. Had the type-ahead taken the "+" as well, row 4
    // would be selected.
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(SelectionWindowTest, PlayListSearchAndAtMostOnePanel)
{
    fillAvailable({"Abba"});
    fillPlayList({"One", "Two", "Three"});
    QTest::keyClick(left, Qt::Key_A);
    EXPECT_TRUE(form->SearchPanelLeft->isVisible());
    // A real click, because it is the move of the focus by mouse that has to close the left panel.
    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return right->hasFocus(); }));
    EXPECT_FALSE(form->SearchPanelLeft->isVisible());
    QTest::keyClick(right, Qt::Key_T);
    EXPECT_TRUE(form->SearchPanelRight->isVisible());
    EXPECT_FALSE(form->SearchPanelLeft->isVisible());
    // "T" finds Two in row 1; with "h" added, Three in row 2 is the first match.
    EXPECT_EQ(lists().selectedPlayListRow(), 1);
    QTest::keyClick(form->SearchEditRight, Qt::Key_H);
    EXPECT_EQ(lists().selectedPlayListRow(), 2);
    EXPECT_EQ(selected(), (QList<int>{0})); // the search in the play list left this list alone
    // Tab moves the focus on: the panel closes, its text stays until the next search.
    QTest::keyClick(form->SearchEditRight, Qt::Key_Tab);
    EXPECT_FALSE(form->SearchPanelRight->isVisible());
    EXPECT_EQ(form->SearchEditRight->text(), "Th");
}

TEST_F(SelectionWindowTest, APopupOrAnotherWindowLeavesTheSearchOpen)
{
    fillAvailable({"Abba"});
    QTest::keyClick(left, Qt::Key_A);
    ASSERT_TRUE(form->SearchEditLeft->hasFocus());
    // Attached once the edit has the focus, so the list holds just the losses caused below.
    FocusOutReasons lost(form->SearchEditLeft);
    QMenu menu;
    menu.addAction("item");
    // popup() returns at once, whereas exec() would hold the test until the menu closed.
    menu.popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Waiting for the reason proves that the edit really lost the focus. Without it the check for
    // an open panel could pass before anything had happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.reasons.contains(Qt::PopupFocusReason); }));
    EXPECT_TRUE(form->SearchPanelLeft->isVisible());
    menu.close();

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lost.reasons.contains(Qt::ActiveWindowFocusReason); }));
    EXPECT_TRUE(form->SearchPanelLeft->isVisible());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(form->SearchPanelLeft->isVisible());
    // The edit gets the focus back along with its window, so typing can go on where it stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->SearchEditLeft->hasFocus(); }));

    // A click into the list closes it.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->SearchPanelLeft->isVisible(); }));
}

TEST_F(SelectionWindowTest, TheFoundEntryIsScrolledFullyIntoView)
{
    QStringList many;
    // Three digits with leading zeros, from "Song 000" to "Song 299". Zed follows in row 300, far
    // below the part of the list in view.
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("Song %1").arg(i, 3, 10, QLatin1Char('0'));
    fillAvailable(many + QStringList{"Zed"});
    fillPlayList(many + QStringList{"Zed"});
    for (SongListView *list : {left, right}) {
        focus(list);
        QTest::keyClick(list, Qt::Key_Z);
        const QModelIndex found = list->model()->index(300, 0);
        ASSERT_TRUE(list->selectionModel()->isSelected(found));
        // visualRect() is in viewport coordinates, and bottom() is the last pixel inside the row,
        // hence the height less 1 below. A row cut off at either edge fails.
        const QRect row = list->visualRect(found);
        EXPECT_GE(row.top(), 0) << list->objectName().toStdString();
        EXPECT_LE(row.bottom(), list->viewport()->height() - 1) << list->objectName().toStdString();
    }
}

TEST_F(SelectionWindowTest, SearchEditFollowsItsPanelsWidth)
{
    fillAvailable({"Abba"});
    fillPlayList({"One"});
    QTest::keyClick(left, Qt::Key_A);
    EXPECT_EQ(form->SearchPanelLeft->height(), 26);
    // The edit is 5 pixels narrower than its panel, at any width the splitter gives it.
    EXPECT_EQ(form->SearchEditLeft->width(), form->SearchPanelLeft->width() - 5);
    focus(right);
    QTest::keyClick(right, Qt::Key_O);
    EXPECT_EQ(form->SearchEditRight->width(), form->SearchPanelRight->width() - 5);
    // A wider strip takes its edit along.
    const int before = form->SearchPanelRight->width();
    const QList<int> sizes = form->Splitter->sizes();
    // Moves 60 pixels from the left side to the right, so the sum stays the same: 300 and 300
    // would become 240 and 360.
    form->Splitter->setSizes({sizes[0] - 60, sizes[1] + 60});
    // Waits for any change instead of exactly 60 pixels, since a splitter may adjust the sizes it
    // is given.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SearchPanelRight->width() != before; }));
    EXPECT_EQ(form->SearchEditRight->width(), form->SearchPanelRight->width() - 5);
}

TEST_F(SelectionWindowTest, CtrlF11WithAddSelProtectedSelectsAllAndAddsNothing)
{
    fillAvailable({"a", "b", "c"});
    protect({Action::AddSel});
    // One answer for the question and one for the refusal that follows it.
    prompts.answer(Prompts::Ok).answer(Prompts::Ok);
    QTest::keyClick(left, Qt::Key_F11, Qt::ControlModifier);
    // Fatal, because the next lines index both prompts.
    ASSERT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.asked()[0].title, "Add all?");
    expectNotAllowed(prompts.asked()[1]);
    // The command selects everything before the adding is refused, so the selection stays behind
    // although the play list is empty.
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(lists().playList().isEmpty());

    // The list's shortcuts need its focus: from the play list Ctrl+F9 does nothing.
    form->protection().setActive(false);
    focus(right);
    QTest::keyClick(right, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(lists().playList().isEmpty());
    focus(left);
    QTest::keyClick(left, Qt::Key_F9, Qt::ControlModifier);
    // Three songs, because all rows are still selected from the refused Ctrl+F11.
    EXPECT_EQ(lists().playList().count(), 3);
}

TEST_F(SelectionWindowTest, AvailableListMenuRulesAndShortcuts)
{
    QMenu *menu = form->PopupMenuLeft;
    const QStringList captions = [&] {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }();
    EXPECT_EQ(captions, (QStringList{"&add selected to playlist", "a&dd all songs to songlist", "-",
                                     "select &none", "&invert selection", "select al&l",
                                     "select &group", "-", "&remove selected", "re&move all"}));
    EXPECT_EQ(form->PMlAddSel->shortcut(), QKeySequence("Ctrl+F9"));
    EXPECT_EQ(form->PMlSelGroup->shortcut(), QKeySequence("Ctrl+F4"));
    EXPECT_TRUE(form->PMlRemSel->shortcut().isEmpty());

    // The menu works out the state of its items when it is about to show. Emitting the signal runs
    // that step without a popup on the screen.
    const auto open = [&] { Q_EMIT menu->aboutToShow(); };
    open();
    EXPECT_FALSE(form->PMlAddSel->isEnabled());
    EXPECT_FALSE(form->PMlSelAll->isEnabled());
    EXPECT_FALSE(form->PMlRemSel->isVisible());
    fillAvailable({"a", "b"});
    open();
    // Songs are present but none is selected, which is enough for the other items and not for this
    // one.
    EXPECT_FALSE(form->PMlAddSel->isEnabled());
    for (QAction *a :
         {form->PMlAddAll, form->PMlSelNone, form->PMlInvert, form->PMlSelAll, form->PMlSelGroup})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction *a : {form->PMlRemN, form->PMlRemSel, form->PMlRemAll})
        EXPECT_TRUE(a->isVisible());
    // Protected "Add dir" under active protection hides the removal items; "Open
    // Playlistfile" plays no part in it.
    protect({Action::AddDir});
    open();
    for (QAction *a : {form->PMlRemN, form->PMlRemSel, form->PMlRemAll})
        EXPECT_FALSE(a->isVisible());
    protect({Action::OpenPlaylistfile});
    open();
    EXPECT_TRUE(form->PMlRemAll->isVisible());
    form->protection().setActive(false);

    // Ctrl+F1..F3 work on the selection; Ctrl+F4 clicks the Select group button (whose own
    // handler is taken off here).
    QObject::disconnect(form->ButtonSelGroup, &QToolButton::clicked, nullptr, nullptr);
    // Created after the disconnect, which would have removed the spy too.
    QSignalSpy group(form->ButtonSelGroup, &QToolButton::clicked);
    QTest::keyClick(left, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{0, 1}));
    QTest::keyClick(left, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(selected().isEmpty());
    QTest::keyClick(left, Qt::Key_F2, Qt::ControlModifier);
    // Inverting from an empty selection gives both rows, so this differs from the state that
    // Ctrl+F1 left.
    EXPECT_EQ(selected(), (QList<int>{0, 1}));
    QTest::keyClick(left, Qt::Key_F4, Qt::ControlModifier);
    form->PMlSelGroup->trigger();
    form->selectgroup1->trigger();
    // Three ways to one button: the shortcut, the item of this menu and the item of the Select
    // menu.
    EXPECT_EQ(group.count(), 3);

    // The removal items.
    selectAvailable({0});
    // Both rows were selected by the inversion above; taking row 1 out leaves "a" as the one song
    // to remove.
    lists().availableSelection().select(lists().available().index(1, 0),
                                        QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    form->PMlRemSel->trigger();
    EXPECT_EQ(names(lists().available()), (QStringList{"b"}));
    // This question is answered with Yes, unlike the "Remove all?" of the play list, which takes
    // Ok.
    prompts.answer(Prompts::Yes);
    form->PMlRemAll->trigger();
    EXPECT_TRUE(lists().available().isEmpty());
    EXPECT_EQ(prompts.last().text, "Remove all songs from avaible songlist ?");
}

TEST_F(SelectionWindowTest, PlayListMenuRemovalItemsFollowTheSelection)
{
    QMenu *menu = form->PopupMenuRight;
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(captions, (QStringList{"PMrRemoveSel", "PMrRemoveAll", "-", "PMrPlay", "PMrPause",
                                     "PMrStop", "PMrBack", "PMrNext"}));
    EXPECT_EQ(form->PMrRemoveSel->text(), "&remove song from playlist");
    EXPECT_EQ(form->PMrRemoveAll->text(), "remove &all songs from playlist");

    fillPlayList({"a", "b", "c"});
    focus(right);
    Q_EMIT menu->aboutToShow();
    // Three entries are not enough: without a selected one the item is off, and its shortcut with
    // it.
    EXPECT_FALSE(form->PMrRemoveAll->isEnabled());
    // Entries but none selected: Ctrl+F12 does nothing, the button works.
    QTest::keyClick(right, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(lists().playList().count(), 3);
    // Cancelled, so the three entries remain for the steps below.
    prompts.answer(Prompts::Cancel);
    form->ButtonRemoveAll->click();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().title, "Remove all?");

    // The state follows the selection without the menu opening.
    lists().selectInPlayList(1);
    EXPECT_TRUE(form->PMrRemoveSel->isEnabled());
    EXPECT_TRUE(form->PlayerMainPanel_->ButtonPlay->isEnabled());
    QTest::keyClick(right, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(names(lists().playList()), (QStringList{"a", "c"}));
    // "b" is gone and "c" has moved up into row 1, which is selected again. That selection is what
    // lets Ctrl+F12 work this time.
    EXPECT_EQ(lists().selectedPlayListRow(), 1);
    prompts.answer(Prompts::Ok);
    QTest::keyClick(right, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(lists().playList().isEmpty());
    EXPECT_FALSE(form->PMrRemoveSel->isEnabled());
    // The list-change rule ran: nothing left to play.
    EXPECT_FALSE(form->PlayerMainPanel_->ButtonPlay->isEnabled());
}

TEST_F(SelectionWindowTest, RemovingTheCurrentSongWhileStopIsRefused)
{
    // Stop says no: the entry goes all the same and nothing refers to it any more.
    fillPlayList({"a", "b", "c"});
    // The entry to be removed is the current song as well, so removing it involves Stop, which the
    // protection refuses.
    lists().setCurrentSong(lists().playList().at(1).id);
    lists().selectInPlayList(1);
    protect({Action::Stop});
    prompts.answer(Prompts::Ok);
    form->ButtonRemoveSel->click();
    ASSERT_EQ(prompts.count(), 1);
    expectNotAllowed(prompts.last());
    EXPECT_EQ(names(lists().playList()), (QStringList{"a", "c"}));
    EXPECT_EQ(lists().currentSong(), NoSong);

    lists().setCurrentSong(lists().playList().at(0).id);
    prompts.answer(Prompts::Ok).answer(Prompts::Ok);
    form->ButtonRemoveAll->click();
    // The count covers the whole test: one refusal from the first removal, then the question and
    // its refusal.
    ASSERT_EQ(prompts.count(), 3);
    EXPECT_EQ(prompts.asked()[1].title, "Remove all?");
    expectNotAllowed(prompts.last());
    EXPECT_TRUE(lists().playList().isEmpty());
    EXPECT_EQ(lists().currentSong(), NoSong);
}

TEST_F(SelectionWindowTest, ButtonsAndTheSelectMenu)
{
    fillAvailable({"a", "b", "c"});
    selectAvailable({0});
    form->ButtonSelInvert->click();
    // Row 0 alone becomes rows 1 and 2.
    EXPECT_EQ(selected(), (QList<int>{1, 2}));
    form->ButtonAddSel->click();
    EXPECT_EQ(names(lists().playList()), (QStringList{"b", "c"}));
    form->ButtonSelNone->click();
    EXPECT_TRUE(selected().isEmpty());
    form->ButtonSelAll->click();
    EXPECT_EQ(selected().size(), 3);
    lists().selectInPlayList(0);
    form->ButtonRemoveSel->click();
    EXPECT_EQ(names(lists().playList()), (QStringList{"c"}));
    prompts.answer(Prompts::Ok);
    form->ButtonAddAll->click();
    // "c" was left from the earlier adding, and all three songs are appended after it, although
    // "c" is then there twice.
    EXPECT_EQ(names(lists().playList()), (QStringList{"c", "a", "b", "c"}));

    QMenu *menu = form->SelectPopupMenu;
    form->ButtonSelect->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The menu hangs at the lower left corner of its button.
    EXPECT_EQ(menu->pos(),
              form->ButtonSelect->mapToGlobal(QPoint(0, form->ButtonSelect->height())));
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions,
              (QStringList{"select &none", "select &invert", "select &all", "-", "select &group"}));
    menu->close();
    form->selectnone1->trigger();
    EXPECT_TRUE(selected().isEmpty());
    form->selectinvert1->trigger();
    EXPECT_EQ(selected().size(), 3);
    // Cleared in between, since the inversion had already selected all three and "select all"
    // would have nothing to show.
    form->selectnone1->trigger();
    form->selectall1->trigger();
    EXPECT_EQ(selected().size(), 3);
}

} // namespace
