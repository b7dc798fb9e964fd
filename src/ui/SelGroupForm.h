#pragma once

#include "select/GroupSelectOptions.h"

#include <QDialog>

class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The dialog "Select group": what group selection looks for. Made anew for each use, so every
// control starts at its default; only the tab shown last is kept, for the rest of the program run.
class TSelGroupForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelGroupForm(Prompts &prompts, QWidget *parent = nullptr);

    // The choices as the run reads them.
    GroupSelectOptions options() const;

    // The tab shown when the dialog opens next (0 "General" at program start).
    static int rememberedTab();

    void CheckBoxDuplicates_OnClick();
    void ButtonSelectNow_OnClick();

    QTabWidget *Page;
    QWidget *TabGeneral, *TabItems, *TabID3tag;
    QCheckBox *CheckBoxOnlyDuplicates;
    QGroupBox *GroupBoxCheck;
    QCheckBox *CheckBoxDupSongname, *CheckBoxDupWholeSongname, *CheckBoxDupCaseSensitive;
    QCheckBox *CheckBoxDupFilename, *CheckBoxDupWholeFilename;
    QCheckBox *CheckBoxDupIgnoreSpecials, *CheckBoxDupIgnoreNrs;
    QCheckBox *CheckBoxClear;
    QComboBox *ComboBoxSongname, *ComboBoxFilename;
    QCheckBox *CheckBoxSongnameCaseSensitive, *CheckBoxFilenameCaseSensitive;
    QRadioButton *RadioButtonID3TagIgnore, *RadioButtonID3TagWithHeader;
    QRadioButton *RadioButtonID3TagWithoutHeader, *RadioButtonID3TagFilter;
    QWidget *ScrollBoxTags; // the tag masks, all shown
    QComboBox *ComboBoxTagArtist, *ComboBoxTagTitle, *ComboBoxTagAlbum, *ComboBoxTagYear;
    QComboBox *ComboBoxTagTrack, *ComboBoxTagGenre, *ComboBoxTagComment;
    QPushButton *ButtonSelectNow, *ButtonCancel;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompts &m_prompts;
};
