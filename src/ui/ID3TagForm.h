#pragma once

#include "base/ID3v2Use.h"
#include "mpeg/TagEditor.h"

#include <QDialog>

#include <memory>
#include <optional>

class BusyCursor;
class EventPump;
class Prompts;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMPEGAudio;

// The ID3 tag editor: shows everything the analyser finds in one song file and edits, writes or
// removes its ID3v1 tag. Made for one modal run; it loads the file while it is being created
// (the read-error question can appear then) and fills its controls when it is first shown.
class TID3TagForm : public QDialog
{
    Q_OBJECT

public:
    // songName names the defaults for a file without tag; pump (may be null) runs pending events
    // during the load; saveAllowed false keeps ButtonSave disabled ("edit ID3-Tag" protected);
    // codePage is the ID3v1 code page setting the tag is read and written with; id3v2 the
    // "[Linux] id3v2" rule: unless it is Never, a file without an ID3v1 tag starts from the
    // names of its ID3v2 tag.
    TID3TagForm(const QString &songName, const QString &fileName, Prompts &prompts, EventPump *pump,
                bool saveAllowed, const CodePage &codePage = CodePage(),
                ID3v2Use id3v2 = ID3v2Use::WithoutID3v1, QWidget *parent = nullptr);
    ~TID3TagForm() override;

    const TMPEGAudio &analyser() const { return *m_audio; }

    void ButtonReload_OnClick();
    void ButtonClear_OnClick();
    void ButtonSave_OnClick();

    QGroupBox *GroupBoxFileInfos;
    QLabel *LabelLength, *LabelDuration, *LabelVersion, *LabelLayer, *LabelSampleRate,
        *LabelBitRate, *LabelMode, *LabelVolume;
    QLabel *LabelCopyrighted, *LabelOrginal, *LabelErrorProtection, *LabelPadding, *LabelModified,
        *LabelValied, *LabelFirstValidHeader, *LabelFrameSize;
    QGroupBox *GroupBoxID3Tag;
    QLineEdit *EditArtist, *EditTitle, *EditAlbum, *EditYear, *EditTrack, *EditComment;
    QComboBox *ComboBoxGenre;
    QPushButton *ButtonReload, *ButtonClear;
    QPushButton *ButtonSave, *ButtonCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnCreate(const QString &songName, const QString &fileName);
    void buildControls();
    TagEditor::Fields edits() const;

    Prompts &m_prompts;
    EventPump *m_pump;
    bool m_saveAllowed;
    CodePage m_codePage;
    ID3v2Use m_id3v2;
    std::unique_ptr<TMPEGAudio> m_audio;
    std::unique_ptr<TagEditor> m_editor;
    std::unique_ptr<BusyCursor> m_busy;
    bool m_filled = false;
    bool m_genreChosen = false;
    bool m_saving = false;
};
