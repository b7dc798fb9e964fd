/*
 * Turns trees into flat lists of rows that tests can compare with one ==, and builds a tree that
 * is hard to write and read back. A live tree and the JSON made from a written file are each
 * walked depth first, parent before children, so equal trees give equal lists. AsReadBack then
 * changes the rows of a live tree to what survives the written format, so that they can be matched
 * with rows read back.
 */
#include "TreeRows.h"

#include "linkarbor/Linkarbor.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

void Collect(QTreeWidgetItem *node, int depth, QList<TTreeRow> &rows)
{
    const TLinkNode *data = TLinkarbor::LinkData(node);
    // A node whose data was released still gets a row, with a marker in its name, so that a
    // comparison shows it instead of crashing.
    if (!data) {
        rows.append(TTreeRow{depth, TKind::FolderType, "<no data> " + node->text(0), {}, {}});
    } else {
        rows.append(TTreeRow{depth, data->Kind, data->Name, data->Url, data->Location});
        // Every comparison thus also checks that the shown text follows the stored name.
        EXPECT_EQ(node->text(0), data->Name) << "displayed text differs from the name";
    }
    for (int i = 0; i < node->childCount(); ++i)
        Collect(node->child(i), depth + 1, rows);
}

void CollectJson(const QJsonObject &node, int depth, QList<TTreeRow> &rows)
{
    const bool link = node.value("kind").toString() == "link";
    rows.append(
        TTreeRow{depth, link ? TKind::LinkType : TKind::FolderType, node.value("name").toString(),
                 node.value("url").toString(),
                 link ? TLocationType(node.value("location").toInt()) : TLocationType::TOFRAME});
    for (const QJsonValue child : node.value("children").toArray())
        CollectJson(child.toObject(), depth + 1, rows);
}

} // namespace

QList<TTreeRow> TreeRowsOfJson(const QJsonObject &root)
{
    QList<TTreeRow> rows;
    CollectJson(root, 0, rows);
    return rows;
}

QList<TTreeRow> TreeRows(const TLinkarbor &tree)
{
    QList<TTreeRow> rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Collect(tree.topLevelItem(i), 0, rows);
    return rows;
}

// Takes the rows by value, so the caller's list stays as it was.
QList<TTreeRow> AsReadBack(QList<TTreeRow> rows)
{
    for (TTreeRow &row : rows) {
        static const QString prefix = "http://";
        if (row.Kind == TKind::LinkType) {
            if (row.Url.contains(prefix))
                row.Url = row.Url.mid(row.Url.indexOf(prefix) + prefix.size());
        } else {
            row.Location = TLocationType::TOFRAME;
        }
    }
    return rows;
}

// gtest prints rows through this when a comparison fails. A link named one with url 1 at depth 2
// starts as 2 link "one" "1", followed by the location as a number.
std::ostream &operator<<(std::ostream &out, const TTreeRow &row)
{
    return out << row.Depth << (row.Kind == TKind::LinkType ? " link " : " folder ") << '"'
               << row.Name.toStdString() << "\" \"" << row.Url.toStdString() << "\" "
               << int(row.Location);
}

// Twelve folder levels, each with links before and after the next folder, named with everything
// the format has trouble with.
void BuildAwkwardTree(TLinkarbor &tree)
{
    const QStringList names = {
        "Quote \"q\"",
        "Back\\slash\\",
        "aux9 = insFld(aux8, gFld(\"x\",\"y\"))",
        "insDoc(foldersTree,gLnk(1,",
        QString::fromUtf8("Grüße – 日本語 😀"),
        "two\r\nlines\rand\nmore",
        QString::fromUtf8("sep\u2028arator\u2029"),
        "\"),evil=1,(\"",
        "\\\"",
        "\"));evil=2;//",
        "",
    };
    QTreeWidgetItem *folder =
        tree.AddFolder("Root \"r\" aux0", "start\\x.html", 0, TLocationType::LOCAL, nullptr);
    for (int level = 1; level <= 12; ++level) {
        // There are 11 names for 12 levels: level 1 takes the second name, level 10 the empty one,
        // and levels 11 and 12 start again with the first two.
        const QString name = names.at(level % names.size());
        tree.AddBookMark(QString("http://host/%1\"\\").arg(level), name + " link", level,
                         TLocationType(level % 3), folder);
        QTreeWidgetItem *next = tree.AddFolder(name + QString::number(level), "u\"" + name, level,
                                               TLocationType::TOBROWSER, folder);
        tree.AddBookMark("plain" + name, "", 0, TLocationType((level + 1) % 3), folder);
        // The next round fills the folder just made, which is what nests the levels.
        folder = next;
    }
    tree.AddBookMark("leaf", "deepest", 0, TLocationType::LOCAL, folder);
}
