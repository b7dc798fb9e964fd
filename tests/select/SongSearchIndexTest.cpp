#include "select/SongSearchIndex.h"

#include "songs/SongLists.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// What the search must answer, the slow way.
int expectedMatch(const SongListModel &model, const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.at(r).songName.startsWith(text, Qt::CaseInsensitive))
            return r;
    return -1;
}

void fill(SongListModel &model, const QStringList &names)
{
    for (const QString &n : names)
        model.append(n, "/m/" + n + ".mp3");
}

TEST(SongSearchIndex, FirstEntryWhoseNameBeginsWithTheWholeText)
{
    SongListModel model;
    fill(model, {"Abba - Waterloo", "beatles - Help", "Bee Gees - Stayin' Alive",
                 "BEE GEES - Tragedy", "Ärzte - Schrei nach Liebe", "Strauss - Walzer",
                 "Various Artists - Song 1", "Various Artists - Song 2", "𐐀 Deseret", ""});
    SongSearchIndex index(model);
    const std::pair<QString, int> cases[] = {
        {"B", 1},
        {"b", 1},
        {"BE", 1},
        {"bee", 2},
        {"BEE GEES - T", 3},
        {"bee gees - tragedy!", -1}, // longer than the name
        {"ärzte", 4},
        {"ÄRZTE - SCHREI", 4},
        {"strauss", 5},
        {"various artists - song 2", 7}, // past the part kept beside each row
        {"various artists - song 3", -1},
        {"𐐨", 8},         // folded across a surrogate pair
        {"Waterloo", -1}, // not at the beginning
        {"", -1},
        {"x", -1},
    };
    for (const auto &[text, row] : cases) {
        EXPECT_EQ(index.firstMatch(text), row) << text.toStdString();
        EXPECT_EQ(expectedMatch(model, text), row) << text.toStdString();
    }
}

TEST(SongSearchIndex, ComparesPastTheHeadInTheStoredText)
{
    // Names stored as Latin-1 and as UTF-16, matched beyond the units kept beside each row.
    SongListModel model;
    fill(model, {QString::fromUtf8("Ensemble \u00b5-Ziq - Hasty"),      // Latin-1, µ folds to μ
                 QString::fromUtf8("1234567\U00010400 Deseret ending"), // a pair at units 7 and 8
                 QString::fromUtf8("Dvo\u0159\u00e1k - Symphony 9"),    // UTF-16 throughout
                 QStringLiteral("Abba"),
                 QStringLiteral("Brackets [AZ@`az{] end")}); // the letters' neighbours in ASCII
    SongSearchIndex index(model);
    const std::pair<QString, int> cases[] = {
        {QString::fromUtf8("ENSEMBLE \u039c-ZIQ"), 0},
        {QString::fromUtf8("ensemble \u00b5-ziq - hasty"), 0},
        {QString::fromUtf8("ensemble \u00b5-zip"), -1},
        {QString::fromUtf8("1234567\U00010428 deseret"), 1},
        {QString::fromUtf8("1234567\U00010428 deseret ending and more"), -1},
        {QString::fromUtf8("1234567\U00010429"), -1},
        {QString::fromUtf8("DVO\u0158\u00c1K - SYMPHONY 9"), 2},
        {QString::fromUtf8("dvo\u0159\u00e1k - symphony 8"), -1},
        {QStringLiteral("abba") + QChar(0), -1}, // the padding of a short name is no text
        {QStringLiteral("BRACKETS [az@`AZ{] END"), 4},
        {QStringLiteral("brackets {az@`az{] end"), -1},
        {QStringLiteral("brackets [az``az{] end"), -1},
        {QStringLiteral("brackets [az@@az{] end"), -1},
        {QStringLiteral("brackets [az@`az[] end"), -1},
        {QStringLiteral("ensemble x-ziq - hasty"), -1},
    };
    for (const auto &[text, row] : cases) {
        EXPECT_EQ(index.firstMatch(text), row) << text.toStdString();
        EXPECT_EQ(expectedMatch(model, text), row) << text.toStdString();
    }
}

TEST(SongSearchIndex, StaysValidWhileTheListChanges)
{
    // Loads (appended in blocks), drags (rows moved through remove and insert), sorting,
    // removals and clearing, in a random order; after each the index answers as a scan does.
    SongLists lists;
    SongListModel &model = lists.available();
    SongSearchIndex index(model);
    QRandomGenerator rng(7);
    const QStringList words = {"Band", "band", "Bar", "Zoo", "ZZ Top", "Bandit", "Ärger", "a"};
    const auto name = [&] {
        return words[int(rng.bounded(words.size()))] + " " + QString::number(rng.bounded(50));
    };
    const QStringList texts = {"b", "ban", "band 1", "BANDIT 4", "z", "zz top 3", "ä", "a ", "q"};
    for (int step = 0; step < 150; ++step) {
        switch (rng.bounded(6)) {
        case 0: // a playlist load: deferred appends, told in one block
            for (int i = 0, n = int(rng.bounded(20)); i < n; ++i)
                model.appendDeferred(name(), "/f.mp3");
            model.flush();
            break;
        case 1: { // a block put somewhere in the middle
            std::vector<SongListModel::NewEntry> block(rng.bounded(5) + 1);
            for (auto &e : block)
                e = {name(), "/f.mp3"};
            model.insert(int(rng.bounded(model.count() + 1)), block);
            break;
        }
        case 2:
            if (!model.isEmpty())
                model.removeAt(int(rng.bounded(model.count())), 1);
            break;
        case 3:
            lists.sortAvailable(int(rng.bounded(2)));
            break;
        case 4: { // a drag of the selection within the list
            if (model.isEmpty())
                break;
            const QModelIndex i = model.index(int(rng.bounded(model.count())), 0);
            lists.availableSelection().select(i, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
            lists.dropOnAvailable(&model, int(rng.bounded(model.count())));
            break;
        }
        case 5:
            if (rng.bounded(10) == 0)
                model.clear();
            break;
        }
        for (const QString &text : texts)
            ASSERT_EQ(index.firstMatch(text), expectedMatch(model, text))
                << "step " << step << " text " << text.toStdString();
    }

    // Many long names removed: the folded buffer is compacted and still answers.
    model.clear();
    for (int i = 0; i < 3000; ++i)
        model.append(QStringLiteral("Long name of song number %1").arg(i), "/f.mp3");
    model.removeAt(0, 2500);
    for (const QString &text : {QStringLiteral("long name of song number 2500"),
                                QStringLiteral("long name of song number 2999"),
                                QStringLiteral("long name of song number 12")})
        EXPECT_EQ(index.firstMatch(text), expectedMatch(model, text)) << text.toStdString();
    EXPECT_EQ(index.firstMatch("long name of song number 2999"), 499);
}

} // namespace
