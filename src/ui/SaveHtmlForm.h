#pragma once

#include "songs/PlaylistWriter.h"

#include <QDialog>

class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The dialog "Save Playlist as Html-Document": the options of one HTML export. The sample panels
// hold the chosen colours; nothing is remembered after the dialog closes.
class TSaveHtmlForm : public QDialog
{
    Q_OBJECT

public:
    TSaveHtmlForm(Prompts &prompts, const QString &targetFile, QWidget *parent = nullptr);

    PlaylistWriter::HtmlOptions options() const;

    // Runs for the six colour buttons: presets the colour dialog with the colour the button
    // changes and gives a chosen one to its sample panel.
    void ColorButton_OnClick(QPushButton *button);

    QLabel *LabelFile;
    QTabWidget *PageControl;
    // Title
    QLineEdit *EditTitle;
    QCheckBox *CheckBoxCaption;
    QComboBox *ComboBoxCaptionSize;
    QComboBox *ComboBoxCaptionAlign;
    // Colors
    QLabel *MainColorsPanel;
    QPushButton *MainTextcolorButton;
    QPushButton *MainBackcolorButton;
    QLabel *TableColorsPanel;
    QPushButton *TableTextcolorButton;
    QPushButton *TableBackcolorButton;
    QLabel *HeaderColorPanel;
    QPushButton *HeaderTextcolorButton;
    QPushButton *HeaderBackcolorButton;
    // Table (each spin box is the edit field and its up-down control in one)
    QCheckBox *CheckBoxShowHeader;
    QSpinBox *TableBorderEdit;
    QSpinBox *TableWidthEdit;
    QSpinBox *TableCellspacingEdit;
    QSpinBox *TableCellpaddingEdit;
    QComboBox *TableAlignComboBox;
    QComboBox *TableValignComboBox;
    QPushButton *ButtonSave;
    QPushButton *ButtonCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Sample
    {
        QLabel *panel;
        QColor text;
        QColor background;
    };
    static void paint(const Sample &sample);
    Sample *sampleOf(QPushButton *button, bool &isText);

    Prompts &m_prompts;
    Sample m_main{}, m_table{}, m_header{};
};
