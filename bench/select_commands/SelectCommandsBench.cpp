// The selection commands over many entries in the shown main window, and the incremental search
// over a million entries, alone and in the window.
// Usage: bench_select_commands [commands|quick|search|both] [entries=100000]
//                              [search entries=1000000]
// quick: the commands without the baseline of Qt's own selection calls.
#include "base/ConsolePrompts.h"
#include "select/commands/SelectionCommands.h"
#include "select/SongSearchIndex.h"
#include "settings/Protection.h"
#include "ui/MainForm.h"
#include "ui/SongListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

namespace {

// The fixed seed gives the same names in every run, so rows and times can be compared.
// bounded(5000) stops at 4999, which is why a search for "band 5000" finds nothing. Paths are
// unique through the index: i = 100 gives /music/Artist 3/Album 9/0000100 Track.mp3.
std::vector<SongListModel::NewEntry> makeEntries(int n)
{
    QRandomGenerator rng(42);
    std::vector<SongListModel::NewEntry> v;
    v.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        v.push_back(
            {QStringLiteral("Band %1 - Song %2").arg(rng.bounded(5000)).arg(rng.bounded(100000)),
             QStringLiteral("/music/Artist %1/Album %2/%3 Track.mp3")
                 .arg(i % 97)
                 .arg(i % 13)
                 .arg(i, 7, 10, QLatin1Char('0'))});
    return v;
}

// Returns the main window once it is exposed and its first activation is done, or null when either
// wait times out. The form gets a pointer to prompts, so callers declare prompts, and the
// temporary folder, before the form.
std::unique_ptr<TMainForm> shownForm(const QString &folder, ConsolePrompts &prompts)
{
    TMainForm::Options o;
    o.programFolder = QCoreApplication::applicationDirPath() + "/"; // holds libmpegdll.so
    o.currentFolder = folder;
    o.configHome = folder;
    o.prompts = &prompts;
    o.checkSingleInstance = false;
    auto form = std::make_unique<TMainForm>(o);
    form->showForStartState();
    if (!QTest::qWaitForWindowExposed(form.get()) ||
        !QTest::qWaitFor([&] { return form->firstActivationDone(); }))
        return nullptr;
    return form;
}

// Runs one command and lets the window repaint; returns the seconds and the selection signals.
template <class F> std::pair<double, int> timed(TMainForm &form, F &&command)
{
    // The signal count is the sum of three spies: selection changes in the available list, and
    // rows inserted into or resets of the play list. Removed rows are not counted.
    QSignalSpy changes(&form.songLists().availableSelection(),
                       &QItemSelectionModel::selectionChanged);
    QSignalSpy rows(&form.songLists().playList(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&form.songLists().playList(), &QAbstractItemModel::modelReset);
    // Clears events left over from preparing the selection, so that they do not fall into the
    // measured time.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    command();
    // repaint paints at once instead of queueing an update, so the cost of drawing the new state
    // is inside the time.
    form.ListViewLeft->viewport()->repaint();
    form.ListViewRight->viewport()->repaint();
    QApplication::processEvents();
    return {t.nsecsElapsed() / 1e9, int(changes.count() + rows.count() + resets.count())};
}

// Selects every n-th row across both columns, with one range per row: 100,000 entries and a step
// of 10 give 10,000 separate ranges. The step must be above 0, or the loop would not advance;
// callers skip the call for "none".
void selectPattern(SongLists &lists, int every)
{
    QItemSelection s;
    for (int r = 0; r < lists.available().count(); r += every)
        s.select(lists.available().index(r, 0), lists.available().index(r, 1));
    lists.availableSelection().clearSelection();
    lists.availableSelection().select(s, QItemSelectionModel::Select);
}

// Measures the commands from several starting selections, then Qt's own calls if baseline is set,
// then the two play list buttons. Returns 1 when the window could not be shown.
int commands(int entries, bool baseline)
{
    QTemporaryDir dir;
    ConsolePrompts prompts; // answers the confirmation with its default, OK
    auto form = shownForm(dir.path(), prompts);
    if (!form)
        return 1;
    SongLists &lists = form->songLists();
    lists.available().insert(0, makeEntries(entries));
    QApplication::processEvents();
    SelectionCommands &c = form->selectionCommands();
    const auto report = [](const char *what, std::pair<double, int> r) {
        std::printf("%-44s %.3f s  (%d model signals)\n", what, r.first, r.second);
    };
    for (const auto &[every, label] :
         {std::pair{0, "none"}, std::pair{10, "every 10th"}, std::pair{2, "every other"}}) {
        char what[80];
        lists.availableSelection().clearSelection();
        if (every)
            selectPattern(lists, every);
        std::snprintf(what, sizeof what, "Invert, %s selected", label);
        report(what, timed(*form, [&] { c.invertSelection(); }));
        // Built again because the inversion just measured has changed the selection.
        lists.availableSelection().clearSelection();
        if (every)
            selectPattern(lists, every);
        std::snprintf(what, sizeof what, "Select all, %s selected", label);
        report(what, timed(*form, [&] { c.selectAll(); }));
        std::snprintf(what, sizeof what, "Select none, all selected");
        // Needed in one round only: selectAll has just run, so the starting state is the same
        // whatever the pattern was.
        if (!every)
            report(what, timed(*form, [&] { c.selectNone(); }));
    }
    // Baseline in the same run: Qt's own selection calls, which diff old and new selections
    // range by range.
    for (int every : {100, 10}) {
        // In quick mode this leaves the loop in its first round, before anything is selected or
        // timed.
        if (!baseline)
            break;
        char what[80];
        const int n = lists.available().count();
        // One range covers all rows and both columns, so the fragments in the measured calls come
        // from the pattern selected beforehand, 1,000 or 10,000 ranges at 100,000 entries.
        const QItemSelection whole(lists.available().index(0, 0),
                                   lists.available().index(n - 1, 1));
        selectPattern(lists, every);
        std::snprintf(what, sizeof what, "baseline: Qt Toggle of all rows, every %dth", every);
        report(what, timed(*form, [&] {
                   lists.availableSelection().select(whole, QItemSelectionModel::Toggle);
               }));
        // Toggle has turned the pattern into its opposite, so it is set up afresh for the second
        // call.
        selectPattern(lists, every);
        std::snprintf(what, sizeof what, "baseline: Qt ClearAndSelect of all, every %dth", every);
        report(what, timed(*form, [&] {
                   lists.availableSelection().select(whole, QItemSelectionModel::ClearAndSelect);
               }));
    }
    lists.availableSelection().clearSelection();
    selectPattern(lists, 2);
    report("Add all (button), every other selected",
           timed(*form, [&] { form->ButtonAddAll->click(); }));
    std::printf("play list now holds %d entries\n", lists.playList().count());
    report("Remove all from the play list (button)",
           timed(*form, [&] { form->ButtonRemoveAll->click(); }));
    return 0;
}

// Measures the index on a bare model first, against a plain scan, and then whole key presses in
// the shown window. Both parts use the same generated entries, so their rows can be compared.
int search(int entries)
{
    const std::vector<SongListModel::NewEntry> made = makeEntries(entries);
    // The texts grow as if typed, from one that fits every name to narrow ones. Of 1,000,000 names
    // about 200 have band 4999, and about 22 of those have a song number starting with 9. "x" and
    // "band 5000" fit no name.
    const QStringList texts = {QStringLiteral("b"),
                               QStringLiteral("ba"),
                               QStringLiteral("band 4"),
                               QStringLiteral("band 4999 - so"),
                               QStringLiteral("band 4999 - song 9"),
                               QStringLiteral("x"),
                               QStringLiteral("band 5000")};
    {
        // The inner block frees this model and its index before the window is built with its own
        // list.
        SongListModel model;
        model.insert(0, made);
        QElapsedTimer t;
        t.start();
        // Built after the model is filled and the clock started, so the printed time is that of
        // the constructor alone.
        SongSearchIndex index(model);
        std::printf("index of %d names built in %.3f s\n", entries, t.nsecsElapsed() / 1e9);
        for (const QString &text : texts) {
            t.restart();
            int row = -1;
            // One lookup may be too short to time well, so the printed figure is the mean of 20.
            const int rounds = 20;
            for (int i = 0; i < rounds; ++i)
                row = index.firstMatch(text);
            std::printf("  first match of %-22s row %8d  %.2f ms\n", qPrintable('"' + text + '"'),
                        row, t.nsecsElapsed() / 1e6 / rounds);
        }
        // Baseline in the same run: comparing every name with Qt's case-insensitive startsWith.
        for (const QString &text : {QStringLiteral("x"), QStringLiteral("band 5000")}) {
            t.restart();
            int row = -1;
            // The scan stops at the first hit, but neither text has one, so it compares every name
            // and row stays -1.
            for (int r = 0; r < model.rowCount() && row < 0; ++r)
                if (model.at(r).songName.startsWith(text, Qt::CaseInsensitive))
                    row = r;
            std::printf("  baseline: startsWith scan of %-14s row %8d  %.2f ms\n",
                        qPrintable('"' + text + '"'), row, t.nsecsElapsed() / 1e6);
        }
        {
            // Worst case for the stored prefix: every name begins alike.
            SongListModel alike;
            std::vector<SongListModel::NewEntry> same = made;
            for (std::size_t i = 0; i < same.size(); ++i)
                same[i].songName = QStringLiteral("Various Artists - Song %1").arg(i);
            alike.insert(0, same);
            SongSearchIndex alikeIndex(alike);
            // The first text differs from all names only after the shared "Various Artists - " and
            // finds nothing. The second fits just the last row, 999999, at the default of
            // 1,000,000 entries, and no row with fewer.
            for (const QString &text : {QStringLiteral("various artists - x"),
                                        QStringLiteral("various artists - song 999999")}) {
                t.restart();
                int row = -1;
                for (int i = 0; i < 5; ++i)
                    row = alikeIndex.firstMatch(text);
                std::printf("  every name \"Various Artists - Song N\": %-32s row %8d  %.2f ms\n",
                            qPrintable('"' + text + '"'), row, t.nsecsElapsed() / 1e6 / 5);
            }
        }
        t.restart();
        // The index is still alive here and in the removal below, so any upkeep it does when the
        // model changes is part of both times.
        model.insert(entries / 2, std::span(made.data(), 1000));
        std::printf("1,000 rows inserted mid-list, index kept: %.3f s\n", t.nsecsElapsed() / 1e9);
        t.restart();
        model.removeAt(0, 1000);
        std::printf("1,000 rows removed at the top, index kept: %.3f s\n", t.nsecsElapsed() / 1e9);
    }
    QTemporaryDir dir;
    ConsolePrompts prompts;
    auto form = shownForm(dir.path(), prompts);
    if (!form)
        return 1;
    form->songLists().available().insert(0, made);
    QApplication::processEvents();
    form->activateWindow();
    // Keyboard focus takes effect only in an active window, so this wait comes before setFocus and
    // the key presses.
    if (!QTest::qWaitForWindowActive(form.get()))
        return 1;
    form->ListViewLeft->setFocus();
    const QString typed = QStringLiteral("band 4999 - song 9");
    QElapsedTimer t;
    double worst = 0, total = 0;
    for (int i = 0; i < typed.size(); ++i) {
        // The first key goes to the list and the later ones straight to the search field,
        // whichever widget has the focus by then.
        QWidget *target = i == 0 ? static_cast<QWidget *>(form->ListViewLeft)
                                 : static_cast<QWidget *>(form->SearchEditLeft);
        const QChar ch = typed[i];
        // Qt's key codes for letters and digits equal the upper-case character codes, so 'b'
        // becomes Key_B and '4' becomes Key_4. Anything else but a space is sent as a minus, which
        // suffices for this text; other punctuation would need its own case.
        const Qt::Key key = ch.isLetterOrNumber() ? Qt::Key(ch.toUpper().unicode())
                                                  : (ch == ' ' ? Qt::Key_Space : Qt::Key_Minus);
        t.restart();
        QTest::keyClick(target, key, Qt::NoModifier);
        // Painted at once, so the time per key covers the search, the new selection and its
        // drawing.
        form->ListViewLeft->viewport()->repaint();
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
    }
    // The search text shows whether all 18 keys arrived. The row is the first selected one, or -1
    // when nothing is selected.
    std::printf("shown window, %d entries: typed \"%s\" (%lld keys), search text \"%s\", "
                "selected row %d; per key %.2f ms mean, %.2f ms worst\n",
                entries, qPrintable(typed), static_cast<long long>(typed.size()),
                qPrintable(form->SearchEditLeft->text()),
                form->songLists().selectedAvailableRows().value(0, -1), total / typed.size(),
                worst);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("both");
    const int entries = argc > 2 ? atoi(argv[2]) : 100000;
    const int searchEntries = argc > 3 ? atoi(argv[3]) : 1000000;
    int status = 0;
    // Each part is left out only for the modes that exclude it, so an unknown word runs
    // everything, as "both" does. The results are joined with |=, so the search still runs after
    // failed commands and the exit status is 1 if either failed.
    if (mode != QLatin1String("search"))
        status |= commands(entries, mode != QLatin1String("quick"));
    if (mode != QLatin1String("commands") && mode != QLatin1String("quick"))
        status |= search(searchEntries);
    return status;
}
