#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Edits a node's label in place and hands the new name to the tree instead of writing it into
// the item, so the node's name, its undo record and the modified signal follow the label.
class TLinkarborDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using TRename = std::function<void(const QModelIndex &index, const QString &name)>;

    TLinkarborDelegate(TRename rename, QObject *parent);

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    TRename FRename;
};
