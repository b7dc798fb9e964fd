#pragma once

#include "linkarbor/LinkNode.h"

#include <QList>
#include <QString>

#include <ostream>

class QJsonObject;
class TLinkarbor;

// A tree flattened depth first, for comparing trees in tests.
struct TTreeRow
{
    int Depth = 0;
    TKind Kind = TKind::FolderType;
    QString Name;
    QString Url;
    TLocationType Location = TLocationType::TOFRAME;
    bool operator==(const TTreeRow &) const = default;
};

QList<TTreeRow> TreeRows(const TLinkarbor &tree);
// What a written and re-read tree holds: link urls as written, folders opening in a frame.
QList<TTreeRow> AsReadBack(QList<TTreeRow> rows);

// A tree as the JavaScript stand-ins of tree_to_json.js build it: {kind, name, url, location,
// children}.
QList<TTreeRow> TreeRowsOfJson(const QJsonObject &root);

// Twelve folder levels below the root, with links around each folder, named with quotes,
// backslashes, line breaks, the format's keywords and non-ASCII text.
void BuildAwkwardTree(TLinkarbor &tree);

std::ostream &operator<<(std::ostream &out, const TTreeRow &row);
