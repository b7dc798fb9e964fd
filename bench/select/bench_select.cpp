// Group selection against the plain O(n^2) rule on the same lists, the mask mode over a million
// entries, the tag filter over 10,000 files against a single-threaded analyser loop, and the
// longest time the window goes without event processing during a run.
//
//   bench_select [dup|mask|tags|freeze|all] [folder for the tag files]
#include "ReferenceSelect.h"

#include "base/EventPump.h"
#include "mpeg/MPEGAudio.h"
#include "select/GroupSelectionRun.h"
#include "select/GroupSelector.h"
#include "select/GroupTagReader.h"
#include "songs/SongLists.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const char *const Words[] = {
    "love",    "night",   "heart",   "fire",   "rain",   "dance",  "dream", "blue",    "road",
    "home",    "light",   "time",    "world",  "city",   "river",  "star",  "summer",  "gold",
    "black",   "wild",    "angel",   "storm",  "shadow", "wind",   "ocean", "heaven",  "soul",
    "magic",   "run",     "fly",     "lonely", "sweet",  "broken", "crazy", "little",  "young",
    "forever", "tonight", "baby",    "girl",   "boy",    "king",   "queen", "money",   "stone",
    "silver",  "paper",   "glass",   "moon",   "sun",    "street", "train", "highway", "memory",
    "secret",  "fever",   "thunder", "echo",   "garden", "mirror"};
// Works because Words is an array in this scope; for a pointer the division would give a wrong
// count.
constexpr int WordCount = int(sizeof Words / sizeof *Words);

// Joins a random number of words with spaces. The upper end of bounded is exclusive, hence to + 1:
// from 1 and to 3 give one, two or three words. A word may come up more than once.
QString words(QRandomGenerator &rng, int from, int to, bool capital)
{
    QStringList out;
    const int n = int(rng.bounded(from, to + 1));
    for (int i = 0; i < n; ++i) {
        QString w = QString::fromLatin1(Words[rng.bounded(WordCount)]);
        if (capital)
            w[0] = w[0].toUpper();
        out << w;
    }
    return out.join(' ');
}

// "Artist - Title" and "/home/user/Music/Artist/Album/NN - Title.mp3", about 15 songs an
// artist, and 3 % planted copies of earlier songs: other folder, other case, "_" for " ".
std::vector<GroupEntry> realisticList(int n, quint32 seed)
{
    // A fixed seed makes the list the same in every run, so timings and counts can be compared.
    // Adding, removing or moving a random draw below changes all the entries after it.
    QRandomGenerator rng(seed);
    // 30,000 entries share 2,000 artists; the lower limit of 1 keeps a list of fewer than 15
    // entries from having no artist to draw.
    const int artistCount = std::max(1, n / 15);
    std::vector<QString> artists(static_cast<std::size_t>(artistCount));
    for (QString &a : artists)
        a = words(rng, 1, 3, true) + QStringLiteral(" %1").arg(rng.bounded(1000));
    std::vector<GroupEntry> list(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        GroupEntry &e = list[std::size_t(i)];
        // The first eleven entries are new songs, so a copy has several earlier ones to pick from.
        // A copy may itself be copied later, which makes groups of more than two.
        if (i > 10 && rng.bounded(100) < 3) {
            // The reference stays valid because the list has its full size from the start and does
            // not grow in the loop.
            const GroupEntry &earlier = list[rng.bounded(i)];
            e.songName = rng.bounded(2) ? earlier.songName.toUpper() : earlier.songName;
            // Keeps the part after the last slash: "/home/user/Music/Blue 7/Gold/05 - Fire.mp3"
            // gives "05 - Fire.mp3", and the copy becomes "/media/backup/12/05_-_Fire.mp3".
            const QString file = earlier.fileName.mid(earlier.fileName.lastIndexOf('/') + 1);
            e.fileName = QStringLiteral("/media/backup/%1/").arg(rng.bounded(50)) +
                         QString(file).replace(' ', '_');
            continue;
        }
        const QString &artist = artists[rng.bounded(artistCount)];
        const QString title = words(rng, 1, 5, true);
        e.songName = artist + QStringLiteral(" - ") + title;
        // Track numbers run from 01 to 19, since the upper end 20 is exclusive. Artist and album
        // are filled in by one call, so neither text is searched for place markers of the other.
        e.fileName = QStringLiteral("/home/user/Music/%1/%2/%3 - %4.mp3")
                         .arg(artist, words(rng, 1, 2, true))
                         .arg(rng.bounded(1, 20), 2, 10, QLatin1Char('0'))
                         .arg(title);
    }
    return list;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Counts verdicts equal to 1, which is how the selected entries are marked.
std::size_t count(const std::vector<char> &v)
{
    return std::size_t(std::count(v.begin(), v.end(), 1));
}

// The engine's rules alone (what the run's worker thread does), best of three.
double engineTime(const std::vector<GroupEntry> &list, const GroupSelectOptions &o,
                  std::vector<char> &result)
{
    double best = 1e9;
    // The shortest of the three times is kept because other load on the machine can only lengthen
    // a round. A new selector is built each time, so its construction is part of the time, and
    // result keeps the verdicts of the last round.
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        result = GroupSelector(o).nameVerdicts(list);
        best = std::min(best, seconds(t));
    }
    return best;
}

// Prints one row for each size, first for whole names and then for substrings, and checks the
// engine's verdicts against the plain rule where that rule is run.
void benchDuplicates()
{
    std::printf("duplicate mode, realistic names (song and file name on, specials ignored)\n");
    std::printf("%-10s %-10s %10s %10s %12s %10s\n", "entries", "mode", "engine s", "selected",
                "O(n^2) s", "same");
    for (const bool whole : {true, false}) {
        GroupSelectOptions o;
        o.duplicates = true;
        o.dupWholeSongname = o.dupWholeFilename = whole;
        for (const int n : {10000, 30000, 100000, 1000000}) {
            const std::vector<GroupEntry> list = realisticList(n, 42);
            std::vector<char> got;
            const double engine = engineTime(list, o, got);
            // The plain rule where it finishes in reasonable time.
            const bool runReference = whole ? n <= 100000 : n <= 30000;
            // Ten times the entries mean about a hundred times the pairs for the plain rule. It
            // therefore stops at 100,000 entries for whole names and at 30,000 for substrings;
            // larger lists show "-" and their verdicts are not checked.
            if (runReference) {
                QElapsedTimer t;
                t.start();
                const std::vector<char> expected = reference::select(list, o);
                const double ref = seconds(t);
                // "yes" needs the same verdict for every entry; an equal number of selected
                // entries would not be enough.
                std::printf("%-10d %-10s %10.3f %10zu %12.2f %10s\n", n,
                            whole ? "whole" : "substring", engine, count(got), ref,
                            expected == got ? "yes" : "NO");
            } else {
                std::printf("%-10d %-10s %10.3f %10zu %12s %10s\n", n,
                            whole ? "whole" : "substring", engine, count(got), "-", "-");
            }
            // Shows each row as soon as it is ready, also when the output goes to a pipe, where it
            // would otherwise wait in the buffer through the next long case.
            std::fflush(stdout);
        }
    }
}

// Unlike in the duplicate mode, the plain rule runs in every case here, so all the mask results
// are checked on the full million entries.
void benchMasks()
{
    std::printf("\nmask mode without ID3, 1,000,000 entries\n");
    const std::vector<GroupEntry> list = realisticList(1000000, 7);
    struct
    {
        const char *what;
        const char *song;
        const char *file;
    } cases[] = {{"song 'love', file 'music'", "love", "music"},
                 {"song '<none>'", "<none>", "*"},
                 {"file 'Night' casesensitive", "*", "Night"}};
    for (const auto &c : cases) {
        GroupSelectOptions o;
        o.songnameMask = QString::fromLatin1(c.song);
        o.filenameMask = QString::fromLatin1(c.file);
        // The label itself switches case sensitivity on: only the third one contains
        // "casesensitive". Rewording a label can therefore change what is measured.
        o.filenameCaseSensitive = QByteArray(c.what).contains("casesensitive");
        std::vector<char> got;
        const double engine = engineTime(list, o, got);
        QElapsedTimer t;
        t.start();
        const std::vector<char> expected = reference::select(list, o);
        std::printf("%-30s engine %.3f s, selected %zu; plain rule %.3f s, same %s\n", c.what,
                    engine, count(got), seconds(t), expected == got ? "yes" : "NO");
    }
}

// The largest time between two rounds of event processing while a run lasts, in a shown list.
class GapPump : public QtEventPump
{
public:
    // The clock starts with the object, so the time up to the first round counts as a gap. Create
    // the pump right before the run.
    GapPump() { m_since.start(); }
    // The clock restarts before the events are handled, so the time spent on them belongs to the
    // next gap: 5 ms of events followed by 20 ms of work count as 25 ms.
    void pump() override
    {
        maxGap = std::max(maxGap, m_since.nsecsElapsed());
        m_since.restart();
        QtEventPump::pump();
    }
    // Call this once the run is over. It adds the stretch since the last round; without it a run
    // that never pumped would report a gap of 0.
    void finish() { maxGap = std::max(maxGap, m_since.nsecsElapsed()); }
    qint64 maxGap = 0;

private:
    QElapsedTimer m_since;
};

// Measures the whole run as the window sees it, while the duplicate and mask timings call the
// engine alone. Each case gets new lists and a new view, so no selection carries over.
void benchFreeze()
{
    std::printf("\nwhole runs in a shown list (copy of the names, rules, selection): time and the"
                " longest time without event processing\n");
    enum Kind { Whole, Substring, Mask };
    for (const int n : {100000, 1000000}) {
        const std::vector<GroupEntry> list = realisticList(n, 11);
        for (const Kind kind : {Whole, Substring, Mask}) {
            SongLists lists;
            // The names are gathered first and inserted in one call, so filling the list does not
            // send a model change for every entry.
            std::vector<SongListModel::NewEntry> block;
            block.reserve(list.size());
            for (const GroupEntry &e : list)
                block.push_back({e.songName, e.fileName});
            lists.available().insert(0, block);
            QTreeView view;
            // Lets the view take one row's height for all rows instead of measuring up to a
            // million of them.
            view.setUniformRowHeights(true);
            view.setModel(&lists.available());
            view.setSelectionModel(&lists.availableSelection());
            view.resize(800, 600);
            view.show();
            // Finishes the first layout and painting here, so that they are not charged to the
            // run.
            QCoreApplication::processEvents();
            GroupSelectOptions o;
            // The three kinds set two switches: Whole has both the duplicate mode and whole names,
            // Substring has the duplicate mode alone, and Mask has neither and sets the two masks
            // instead.
            o.duplicates = kind != Mask;
            o.dupWholeSongname = o.dupWholeFilename = kind == Whole;
            if (kind == Mask) {
                o.songnameMask = QStringLiteral("love");
                o.filenameMask = QStringLiteral("music");
            }
            GapPump pump;
            pump.setUserInput(false);
            QElapsedTimer t;
            t.start();
            GroupSelectionRun(lists, nullptr, nullptr, &pump).run(o);
            pump.finish();
            const char *what = kind == Whole       ? "duplicates, whole wort"
                               : kind == Substring ? "duplicates, substring"
                                                   : "masks 'love', 'music'";
            std::printf("%8d entries, %-22s: run %.3f s, %d selected, longest gap %.0f ms\n", n,
                        what, seconds(t), int(lists.selectedAvailableRows().size()),
                        double(pump.maxGap) / 1e6);
            std::fflush(stdout);
        }
    }
}

// Compares a selection run with a plain loop over the same files. The folder is not removed
// afterwards, so a later run finds its files in place.
void benchTags(const QString &folder)
{
    std::printf("\nID3 tag filter over 10,000 files (hard links to two fixtures, page cache)\n");
    QDir().mkpath(folder);
    const QString tagged = QStringLiteral(VPLINQ_FIXTURES "/mpeg/id3v1-only.mp3");
    const QString plain = QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3");
    SongLists lists;
    std::vector<QString> files;
    for (int i = 0; i < 10000; ++i) {
        const QString f = QStringLiteral("%1/%2.mp3").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        // Every third file, starting with 0, links to the fixture in plain: 3,334 of the 10,000,
        // against 6,666 for the other one. A file that already exists is used as it is. If a link
        // fails, the path still goes into both lists, so they stay equally long.
        if (!QFile::exists(f) && ::link(QFile::encodeName(i % 3 ? tagged : plain).constData(),
                                        QFile::encodeName(f).constData()) != 0)
            std::fprintf(stderr, "cannot link %s\n", qPrintable(f));
        files.push_back(f);
        lists.available().append(QStringLiteral("song %1").arg(i), f);
    }
    GroupSelectOptions o;
    o.id3 = GroupSelectOptions::Id3Mode::Filter;
    o.tagArtist = QStringLiteral("band");
    // Each round prints its own line and no best value is taken, so the effect of files being
    // cached by an earlier round stays visible. The selection is not cleared between rounds.
    for (int round = 0; round < 3; ++round) {
        // The single-threaded analyser loop: one analyser a file, the fields read, the masks.
        QElapsedTimer t;
        t.start();
        const MaskRules rules(o);
        int loopSelected = 0;
        for (const QString &f : files) {
            // A new analyser for each file is part of what the loop measures; moving this out of
            // the loop would change the comparison value.
            TMPEGAudio a;
            a.SetFileName(f);
            // All the fields are read although only the artist mask is set, so the loop pays for
            // complete tags.
            TagFields fields;
            fields.valid = a.IsValid();
            fields.hasTag = a.HasTag();
            fields.artist = a.GetArtist();
            fields.title = a.GetTitle();
            fields.album = a.Album();
            fields.year = a.Year();
            fields.comment = a.Comment();
            fields.track = a.Track();
            fields.genre = a.GenreText();
            loopSelected += rules.tagPasses(fields) ? 1 : 0;
        }
        const double loop = seconds(t);
        t.restart();
        GroupSelectionRun(lists, nullptr, nullptr, nullptr).run(o);
        const double run = seconds(t);
        // The ratio is run time over loop time: 0.5 s against 2.0 s prints 0.25, so values below 1
        // mean that the run was faster. The two counts in brackets should agree.
        std::printf("run %.3f s (%d selected) vs analyser loop %.3f s (%d): %.2f x, %d workers\n",
                    run, int(lists.selectedAvailableRows().size()), loop, loopSelected, run / loop,
                    GroupTagReader::workersFor(files.size()));
    }
}

} // namespace

// An unknown mode matches none of the tests below, so it runs nothing and still returns 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath() + "/vplinq-selbench";
    const bool all = what == QLatin1String("all");
    // This mode is not part of "all". It reads the second argument as a number of entries, not as
    // the folder for the tag files.
    if (what == QLatin1String("engine")) {
        // The engine alone in substring mode over argv[2] entries (for profiling).
        const int n = argc > 2 ? std::atoi(argv[2]) : 100000;
        const std::vector<GroupEntry> list = realisticList(n, 42);
        GroupSelectOptions o;
        o.duplicates = true;
        std::vector<char> got;
        std::printf("%d entries: %.3f s, %zu selected\n", n, engineTime(list, o, got), count(got));
        return 0;
    }
    if (all || what == QLatin1String("dup"))
        benchDuplicates();
    if (all || what == QLatin1String("mask"))
        benchMasks();
    if (all || what == QLatin1String("tags"))
        benchTags(folder);
    if (all || what == QLatin1String("freeze"))
        benchFreeze();
    return 0;
}
