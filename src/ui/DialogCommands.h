#pragma once

#include <QObject>

class QtEventPump;
struct MainFormControls;
class PlaybackController;
class ProgressGauge;
class Prompts;
class Protection;
class QWidget;
class SettingsApplier;
class SongLists;
class TMPEGAudio;
class WindowStyle;
struct Settings;

// The window's commands that open a dialog: About, the tag editor on the focused list's entry,
// group selection over the available songs, and the settings dialog. Each is shown modally over
// the window and gone when its command ends.
class DialogCommands : public QObject
{
    Q_OBJECT

public:
    // What the commands work on; everything outlives this object.
    struct Parts
    {
        QWidget &window;
        MainFormControls &c;
        SongLists &lists;
        Settings &settings;
        Protection &protection;
        Prompts &prompts;
        QtEventPump &pump;
        PlaybackController &playback;
        ProgressGauge &gauge;
        SettingsApplier &applier;
    };

    explicit DialogCommands(Parts parts, QObject *parent = nullptr);

    void about();
    // The tag editor on the selected entry of the list with the focus; nothing without one.
    void editTag();
    // Group selection; nothing while the available songs list is empty.
    void selectGroup();
    // The settings dialog; what it saved takes effect at once. style is the window's look,
    // analyser the shared one when it exists; settingsFileName and programFolder those of the run.
    void options(WindowStyle &style, TMPEGAudio *analyser, const QString &settingsFileName,
                 const QString &programFolder);

private:
    Parts m_p;
    int m_settingsPage = 0; // the settings dialog's tab shown when it last closed, for the run
};
