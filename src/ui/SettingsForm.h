#pragma once

#include "settings/SettingsFile.h"
#include "ui/WindowStyle.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class BusyCursor;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class Prompts;
class Protection;

// The settings dialog "Settings": every setting but the window layout, filled from the running
// program when it opens. Save rewrites the settings file and closes with what the user chose,
// for the caller to apply; the font and colour buttons apply their choice to the look at once,
// also when the dialog is then cancelled.
class TSettingsForm : public QDialog
{
    Q_OBJECT

public:
    // What the dialog starts from and works with; the references outlive the dialog.
    struct Context
    {
        Settings settings;  // the run's
        int playerPriority; // the player's own, also when the file has none
        int pollInterval;   // the player's poll timer, ms
        const Protection &protection;
        WindowStyle &style; // fonts and colours as the window shows them
        Prompts &prompts;
        QString settingsFileName;
        QString programFolder;
        int page = 0; // the tab shown when the dialog last closed
    };
    // What Save wrote, for the running program.
    struct Choice
    {
        DialogValues values;
        QString storedPassword; // the password in force after the save (hash or empty)
        bool saved = false;     // the file was written whole: the stored layout is absent now
        Settings linuxShown;    // the run's settings with the [Linux] options as shown
    };

    explicit TSettingsForm(Context context, QWidget *parent = nullptr);
    ~TSettingsForm() override;

    // Set once Save has closed the dialog.
    const std::optional<Choice> &choice() const { return m_choice; }
    // The tab shown when the dialog closed.
    int page() const { return m_page; }

    void ButtonSave_OnClick();
    void Font_OnClick(WindowStyle::Target target);
    // target is empty for "highlighted fontcolor".
    void Color_OnClick(std::optional<WindowStyle::Target> target);
    void AutoopenPlaylistButton_OnClick();

    // Whether the password field was edited since the dialog opened.
    bool passwordEdited() const { return m_passwordEdited; }

    static constexpr const char *Placeholder = "********";

    QTabWidget *Page;
    QWidget *TabMain, *TabPlayer, *TabStyle, *TabPassword, *TabLinux;
    QPushButton *ButtonSave, *ButtonCancel;
    // Main
    QCheckBox *CheckBoxSingleInstance;
    QComboBox *ComboBoxwindowstate;
    QLabel *Label14;
    QCheckBox *CheckBoxZoom, *CheckBoxCenter, *CheckBoxDragNDrop;
    QCheckBox *CheckBoxLeftHottrack, *CheckBoxLeftlistGridlines, *CheckBoxLeftlistHeader,
        *CheckBoxLeftlistTitle;
    QCheckBox *CheckBoxRightHottrack, *CheckBoxRightlistGridlines, *CheckBoxRightlistHeader,
        *CheckBoxRightlistTitle;
    // Player
    QComboBox *ComboBoxPriority;
    QCheckBox *CheckBoxAutoStart, *CheckBoxUseID3Tags, *CheckBoxAutoRemove, *CheckBoxAutoRandom,
        *CheckBoxBackRemove;
    QLineEdit *AutoopenPlaylistEdit;
    QPushButton *AutoopenPlaylistButton;
    QCheckBox *CheckBoxAutoopenPlaylistSave;
    // Style
    QPushButton *ButtonMainFont, *ButtonMainColor, *ButtonFontLeftList, *ButtonLeftListColor,
        *ButtonFontRightList, *ButtonRightListColor, *ButtonHlFontColor;
    QSpinBox *EditPosUpdate, *EditPeakUpdate; // number field and spin in one control
    // Passwordprotection
    QLineEdit *EditPassword;
    QCheckBox *CheckBoxExit, *CheckBoxOpenPlaylistfile, *CheckBoxSavePlaylistfile, *CheckBoxAddDir,
        *CheckBoxViewID3tag, *CheckBoxEditID3tag, *CheckBoxAddSel, *CheckBoxAddAll,
        *CheckBoxRemoveSel, *CheckBoxRemoveAll, *CheckBoxPlay, *CheckBoxPause, *CheckBoxStop,
        *CheckBoxBack, *CheckBoxNext;
    // Linux
    QCheckBox *CheckBoxRelativePlaylists, *CheckBoxShuffleBag, *CheckBoxKeepQueue;
    QComboBox *ComboBoxForwardFiles; // "forwardfiles": 0, 1, 2 by index
    QComboBox *ComboBoxID3CodePage;  // item data: the settings value
    QSpinBox *SpinBoxVolume;         // "volume", percent; the slider in the player panel too

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMainTab();
    void buildPlayerTab();
    void buildStyleTab();
    void buildPasswordTab();
    // The desktop's own options: the settings file's [Linux] section.
    void buildLinuxTab();
    void showLinuxSettings(const Settings &s);
    Settings linuxSettingsShown() const;
    void OnCreate();
    void OnActivate();
    std::array<QCheckBox *, 15> protectedBoxes() const;

    Context m_context;
    std::optional<Choice> m_choice;
    int m_page = 0;
    bool m_passwordEdited = false;
    std::unique_ptr<BusyCursor> m_busy; // the hourglass from OnCreate, until OnActivate
};
