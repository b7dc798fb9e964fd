#pragma once

#include <QDialog>

class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog "Add directory...": the folder, its mask and how to add it. Made for one run of the
// Add dir command; it forgets its choices when it closes.
class TAddDirForm : public QDialog
{
    Q_OBJECT

public:
    struct Request
    {
        QString folder;
        QString mask; // trimmed; "*.*" when left empty
        bool readTags = false;
        bool recursive = true;
        bool clearFirst = false;
        bool sortAfter = false;
    };

    // The folder field starts with the last playlist's folder when that file exists, else with
    // the program folder.
    TAddDirForm(Prompts &prompts, const QString &lastPlaylist, const QString &programFolder,
                bool useId3Tags, QWidget *parent = nullptr);

    Request request() const;

    void ButtonBrowseDir_OnClick();
    void ButtonAdd_OnClick();

    QLabel *Label1;
    QLineEdit *EditDir;
    QPushButton *ButtonBrowseDir;
    QCheckBox *CheckBoxRecursiv;
    QLabel *Label2;
    QComboBox *ComboBoxFilter;
    QCheckBox *CheckBoxID3Tags;
    QCheckBox *CheckBoxClear;
    QCheckBox *CheckBoxSort;
    QPushButton *ButtonAdd;
    QPushButton *ButtonCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompts &m_prompts;
};
