/*
 * Builds a window with a link tree beside a column of buttons and a status line below. Each
 * handler collects what it needs, from a modal dialog or the selection, and passes it to the tree,
 * which holds all the link data. Outcomes go to the status line, file errors to a message box.
 * FFileName changes only after a successful read or write and is where the next file dialog
 * starts.
 */
#include "DemoForm.h"

#include "EntryDialog.h"
#include "linkarbor/Linkarbor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString FileFilter = QStringLiteral("JavaScript tree files (*.js);;All files (*)");
}

TDemoForm::TDemoForm(QWidget *parent)
    : QWidget(parent), Linkarbor(new TLinkarbor(this)), LabelStatus(new QLabel(this)),
      ButtonPanel(new QWidget(this))
{
    setWindowTitle("Linkarbor demo");
    Linkarbor->setObjectName("Linkarbor");
    LabelStatus->setObjectName("LabelStatus");

    // The layout must be on ButtonPanel before the first AddButton call, which reaches it through
    // ButtonPanel->layout().
    auto *buttons = new QVBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    AddButton("ButtonAddFolder", "Add &folder", &TDemoForm::ButtonAddFolder_OnClick);
    AddButton("ButtonAddLink", "Add &link", &TDemoForm::ButtonAddLink_OnClick);
    AddButton("ButtonChange", "&Change", &TDemoForm::ButtonChange_OnClick);
    AddButton("ButtonUndo", "&Undo", &TDemoForm::ButtonUndo_OnClick);
    AddButton("ButtonDelete", "&Delete", &TDemoForm::ButtonDelete_OnClick);
    AddButton("ButtonPaste", "&Paste", &TDemoForm::ButtonPaste_OnClick);
    AddButton("ButtonOpen", "&Open...", &TDemoForm::ButtonOpen_OnClick);
    AddButton("ButtonSave", "&Save...", &TDemoForm::ButtonSave_OnClick);
    buttons->addStretch();

    auto *row = new QHBoxLayout;
    row->addWidget(Linkarbor, 1);
    row->addWidget(ButtonPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(LabelStatus);

    // Something to start from.
    QTreeWidgetItem *root =
        Linkarbor->AddFolder("Links", "start.html", 0, TLocationType::TOFRAME, nullptr);
    QTreeWidgetItem *news =
        Linkarbor->AddFolder("News", "news.html", 0, TLocationType::TOFRAME, root);
    Linkarbor->AddBookMark("http://news/daily.html", "Daily", 0, TLocationType::TOBROWSER, news);
    // The explicit parent matters: each added node becomes the selected one, so with null Home
    // would land beside Daily, inside News.
    Linkarbor->AddBookMark("home.html", "Home", 0, TLocationType::LOCAL, root);
    Linkarbor->expandAll();
    ShowStatus("Select a folder, then add to it. Drag links to move them.");
    resize(520, 420);
}

QPushButton *TDemoForm::AddButton(const QString &name, const QString &caption,
                                  void (TDemoForm::*slot)())
{
    auto *button = new QPushButton(caption, ButtonPanel);
    button->setObjectName(name);
    ButtonPanel->layout()->addWidget(button);
    // The clicked signal carries a bool that the handlers don't take; Qt drops the surplus
    // argument.
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void TDemoForm::ShowStatus(const QString &text)
{
    LabelStatus->setText(text);
}

void TDemoForm::ButtonAddFolder_OnClick()
{
    TEntryDialog dialog("Add folder", TLinkNode{}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TLinkNode entry = dialog.Entry();
    // The null parent lets the tree choose the place from its selection.
    Linkarbor->AddFolder(entry.Name, entry.Url, entry.Value, entry.Location, nullptr);
}

void TDemoForm::ButtonAddLink_OnClick()
{
    TLinkNode initial;
    // A default record is a folder, so the kind is set before the dialog gets the record.
    initial.Kind = TKind::LinkType;
    TEntryDialog dialog("Add link", initial, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TLinkNode entry = dialog.Entry();
    Linkarbor->AddBookMark(entry.Url, entry.Name, entry.Value, entry.Location, nullptr);
}

void TDemoForm::ButtonChange_OnClick()
{
    QTreeWidgetItem *node = Linkarbor->Selected();
    // LinkData gives null for a null node too, so one test covers both no selection and a node
    // whose data was released.
    const TLinkNode *link = TLinkarbor::LinkData(node);
    if (!link) {
        ShowStatus("Select the entry to change first.");
        return;
    }
    TEntryDialog dialog("Change", *link, this);
    // The dialog is modal while it runs, so the user can't delete the node in the tree before it
    // is used below.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TLinkNode entry = dialog.Entry();
    Linkarbor->ModifyItem(node, entry.Url, entry.Name, entry.Value, entry.Location);
}

void TDemoForm::ButtonUndo_OnClick()
{
    Linkarbor->UndoLast();
}

void TDemoForm::ButtonDelete_OnClick()
{
    if (!Linkarbor->Selected())
        ShowStatus("Select the entry to delete first.");
    else if (!Linkarbor->NodeDelete(nullptr))
        ShowStatus("Not deleted (the root folder stays).");
    else
        ShowStatus("Deleted. A deleted link can be pasted back.");
}

void TDemoForm::ButtonPaste_OnClick()
{
    bool pasted = false;
    // DoPaste returns nothing, so a temporary listener on modified() tells whether it did
    // anything. The lambda holds a reference to a local variable, so it must be disconnected
    // before this method returns.
    const auto connection =
        connect(Linkarbor, &TLinkarbor::modified, this, [&pasted] { pasted = true; });
    Linkarbor->DoPaste();
    disconnect(connection);
    if (!pasted)
        ShowStatus("Only a deleted or changed link can be pasted.");
}

bool TDemoForm::OpenFile(const QString &fileName)
{
    if (!Linkarbor->ReadJavaScript(fileName)) {
        // Both texts go into one arg call, so a "%2" within the file name is not taken for a
        // placeholder.
        QMessageBox::warning(this, "Open",
                             QString("Could not read %1:\n%2")
                                 .arg(QFileInfo(fileName).fileName(), Linkarbor->ErrorString()));
        return false;
    }
    // After a failed read the former name stays, although the tree may already hold the nodes read
    // before the error.
    FFileName = fileName;
    ShowStatus(QString("Opened %1").arg(fileName));
    return true;
}

void TDemoForm::ButtonOpen_OnClick()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, "Open tree file", FFileName, FileFilter);
    // The name is empty when the dialog was cancelled.
    if (!fileName.isEmpty())
        OpenFile(fileName);
}

void TDemoForm::ButtonSave_OnClick()
{
    QString fileName = QFileDialog::getSaveFileName(this, "Save tree file", FFileName, FileFilter);
    if (fileName.isEmpty())
        return;
    if (!Linkarbor->WriteJavaScript(fileName)) {
        QMessageBox::warning(this, "Save",
                             QString("Could not write %1:\n%2")
                                 .arg(QFileInfo(fileName).fileName(), Linkarbor->ErrorString()));
        return;
    }
    FFileName = fileName;
    ShowStatus(QString("Saved %1").arg(fileName));
}
