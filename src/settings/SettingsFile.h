#pragma once

#include "base/CodePage.h"
#include "base/ID3v2Use.h"
#include "settings/FontText.h"
#include "settings/Protection.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <variant>

class IniFile;
class Prompts;

// The layout keys as the settings file held them at start-up ("absent" when missing). The exit
// writer compares against them and writes only what is absent or changed; after a full rewrite
// the file holds none of them, so the caller marks them all absent.
// The start-up window states of "[Main] state".
enum class WindowState {
    Normal = 0,
    Minimized = 1,
    Tray = 2, // an icon in the notification area; a normal window without one
    Maximized = 3,
    FullScreen = 4,
};

// 0..3 as named; 4 and every other value is full screen.
constexpr WindowState windowStateOf(int state)
{
    return state >= 0 && state <= 3 ? WindowState(state) : WindowState::FullScreen;
}

struct StoredLayout
{
    // In key order: flatButtonPanel, flatPanelLeftCaption, flatPanelRightCaption,
    // flatItemsPanel, flatmemo, flatsongpanel, flatpeakpanel, flatpospanel, flatplayerpanel.
    static constexpr int CollapseCount = 9;

    std::optional<int> left, top, width, height;
    std::optional<int> splitter1, splitter2;
    std::array<std::optional<bool>, CollapseCount> collapsed;
    std::optional<bool> random; // [Playing] "Random"

    void markAbsent() { *this = StoredLayout{}; }
    bool operator==(const StoredLayout &) const = default;

    // The table's defaults where a key is absent. width and height default to the screen size
    // less 120 and 100; splitter1 has none (the right panel keeps its design width, 304).
    static constexpr int DefaultLeft = 60, DefaultTop = 50, DefaultSplitter2 = 82;
    static constexpr std::array<bool, CollapseCount> DefaultCollapsed{
        false, false, false, false, false, false, true, false, false};
    static constexpr bool DefaultRandom = true;
    bool collapsedOrDefault(int i) const { return collapsed[i].value_or(DefaultCollapsed[i]); }
    bool randomOrDefault() const { return random.value_or(DefaultRandom); }
};

// Every value of the settings file after start-up reading. Members start at the defaults of the
// key table, so Settings{} is what a missing file gives.
struct Settings
{
    // [Playing]
    std::optional<int> priority; // 0..6 when set; any other value reads as none
    bool autostart = true;
    bool useId3Tags = true;
    bool autoremove = true;
    bool autorandom = true;
    bool removeAfterBack = true;
    QString autoopenPlaylist;
    bool autoopenPlaylistSave = false;
    // [Pw]
    QString password; // stored form, trimmed: hash, legacy plain, or empty for none
    Protection::ActionSet protectedActions = Protection::defaultSet();
    // [Main]
    bool singleInstance = true;
    int state = 0; // any value is kept: 0..3 as named, 4 and others full screen
    WindowState windowState() const { return windowStateOf(state); }
    bool zoom = true;
    bool center = false;
    bool dragDrop = true;
    bool leftListHotTrack = false;
    bool leftListGridLines = true;
    bool leftListHeaders = true;
    bool leftListTitles = true;
    bool rightListHotTrack = false;
    bool rightListGridLines = false;
    bool rightListHeaders = true;
    bool rightListTitles = true;
    StoredLayout layout; // "left" .. "flatplayerpanel", and "Random" of [Playing]
    // [Style]. A font is set only when its text reached all seven fields (the three texts are
    // read one after the other into one value, starting from the default font given to read());
    // a colour only when it is 0 or more.
    std::optional<FontValue> mainFont;
    std::optional<QColor> mainBackground;
    std::optional<FontValue> leftListFont;
    std::optional<QColor> leftListBackground;
    std::optional<FontValue> rightListFont;
    std::optional<QColor> rightListBackground;
    std::optional<QColor> playerFontColor;
    int scrollAndPosTime = 1000; // ms
    int peakLevelTime = 100;     // ms
    // [Linux]: what a desktop user expects; the defaults keep the behaviour described above.
    int forwardFiles = 0; // a later start's files: 0 it only raises this copy; 1 add; 2 also queue
    bool relativePlaylists = false;
    bool shuffleBag = false;
    bool keepQueue = false;
    CodePage id3CodePage; // Windows-1252; an unknown value reads as that
    // When the ID3v2 tag names a song; a value other than 0, 1 or 2 reads as 1.
    ID3v2Use id3v2 = ID3v2Use::WithoutID3v1;
    int volume = 100; // software volume of the player, percent; outside 0..100 reads as 100

    bool operator==(const Settings &) const = default;
};

// A section of the settings file beyond the four the dialog owns, written after "[Style]".
struct ExtraSection
{
    QString name;                              // without brackets
    QList<std::pair<QString, QString>> values; // key, value; in this order
};

// What the settings dialog's Save writes (the full rewrite). Fonts and colours are the values the
// styled controls show now, system colours still negative.
struct DialogValues
{
    int priority = 4;
    bool autostart = true, useId3Tags = true, autoremove = true, autorandom = true,
         removeAfterBack = true;
    QString autoopenPlaylist; // trimmed when written
    bool autoopenPlaylistSave = false;
    QString storedPassword;                // the password in force (any stored form)
    std::optional<QString> editedPassword; // set when the field was edited; trimmed, empty = none
    Protection::ActionSet protectedActions = Protection::defaultSet();
    bool singleInstance = true;
    int state = 0;
    bool zoom = true, center = false, dragDrop = true;
    bool leftListHotTrack = false, leftListGridLines = true, leftListHeaders = true,
         leftListTitles = true;
    bool rightListHotTrack = false, rightListGridLines = false, rightListHeaders = true,
         rightListTitles = true;
    FontValue mainFont;
    qint32 mainBackground = SystemColor::ButtonFace;
    FontValue leftListFont;
    qint32 leftListBackground = SystemColor::Window;
    FontValue rightListFont;
    qint32 rightListBackground = SystemColor::Window;
    qint32 playerFontColor = SystemColor::Navy;
    int scrollAndPosTime = 1000;
    int peakLevelTime = 100;
    // The layout values the main window holds: written too, so a save in a start state whose
    // exit writes nothing (3, 4) keeps them. A value absent here is taken from the old file.
    StoredLayout layout;
    // Sections of other parts of the program. Each replaces the file's section of that name;
    // every other section of the old file beyond the four is carried over as it stands.
    QList<ExtraSection> extraSections;
};

// What the main window shows at exit, for the layout keys.
struct ExitLayout
{
    std::array<bool, StoredLayout::CollapseCount> collapsed{}; // collapse buttons' down state
    bool autoopenPlaylistSave = false;
    QString lastPlaylist; // written as "AutoopenPlaylist" when saving is on and it is a file
    std::optional<QRect> normalGeometry; // set only while the window is in the normal state
    int splitter1 = 304;                 // right panel width
    int memoHeight = 82;                 // memo panel's current height (compared)
    int memoExpandedHeight = 82;         // written for "splitter2" (the hint when collapsed)
    bool random = true;
};

// The one place that knows every key of the settings file, and the file's readers and writers.
class SettingsFile
{
public:
    enum class Type { Boolean, Integer, Text, Colour, Font };

    // Where a key's value lands in Settings.
    struct ActionField
    {
        Protection::Action action;
    };
    struct CollapseField
    {
        int index;
    };
    struct RandomField
    {
    };
    struct LayoutField
    {
        std::optional<int> StoredLayout::*member;
    };
    struct ColourField
    {
        std::optional<QColor> Settings::*member;
    };
    struct FontField
    {
        std::optional<FontValue> Settings::*member;
    };
    struct PriorityField
    {
    };
    // A timer interval in ms: a value outside MinInterval..MaxInterval counts as missing (0 would
    // make a timer fire on every pass of the event loop, or switch the player's off).
    struct IntervalField
    {
        int Settings::*member;
    };
    struct CodePageField
    {
    };
    struct ID3v2Field
    {
    };
    // A percentage: a value outside 0..100 counts as missing.
    struct PercentField
    {
        int Settings::*member;
    };
    using Field =
        std::variant<bool Settings::*, int Settings::*, QString Settings::*, ActionField,
                     CollapseField, RandomField, LayoutField, ColourField, FontField, PriorityField,
                     IntervalField, CodePageField, ID3v2Field, PercentField>;
    static constexpr int MinInterval = 1;
    static constexpr int MaxInterval = 32767;

    struct Key
    {
        const char *section;
        const char *key;
        Type type;
        const char *defaultValue; // as the file would spell it; "" = none / empty
        const char *effect;
        Field field;
    };

    // The keys in the order start-up reads them.
    static std::span<const Key> keys();
    // The [Linux] section with the values of s, for the dialog's rewrite.
    static ExtraSection linuxSection(const Settings &s);

    // The file in the current folder, else the one in the program folder; when neither holds
    // one, $XDG_CONFIG_HOME/VPlinq/VPlinq.ini (default ~/.config/...), whether it exists or not:
    // a program run from its build tree keeps its settings as an installed one does.
    static QString locate(const QString &currentDir, const QString &programDir,
                          const QString &configHome);
    // With the current folder, the program's folder and $XDG_CONFIG_HOME; needs the
    // QCoreApplication. Called once at start-up: the choice holds for the run.
    static QString locate();

    // Reads every key in table order. A missing or unreadable file gives Settings{}. defaultFont
    // is the font the three font texts start from.
    static Settings read(const QString &fileName, const FontValue &defaultFont = FontValue{});
    static Settings read(const IniFile &ini, const FontValue &defaultFont = FontValue{});

    // The exit write, for start-up window states 0 to 2 only (the caller checks the state):
    // when the file exists, writes each layout key whose stored value is absent or differs (and
    // "AutoopenPlaylist" when saving it is on and lastPlaylist is a file), updates stored, and
    // leaves every other line as it is. Touches nothing when nothing changed. All keys go in one
    // save, so a file that cannot be written gives one IniFileError (naming the file) and stored
    // stays as it was; the caller reports it and goes on with the other exit steps.
    // A plain password left by an older file is replaced by its hash in the same save.
    static void writeExitKeys(const QString &fileName, const ExitLayout &now, StoredLayout &stored);
    // The player's volume as the window leaves it: writes "[Linux] volume" when the file holds
    // another value (none, or one read as 100 by read(), counts as 100), in every start state.
    // Touches nothing when it is the same or the file does not exist; throws IniFileError like
    // writeExitKeys.
    static void writeExitVolume(const QString &fileName, int volume);
    // Only that: replaces a plain "Password" by its hash, for the exits that write no layout
    // (start states 3 and 4). Touches nothing when the file holds no plain password. Throws
    // IniFileError like writeExitKeys.
    static void hashPlainPassword(const QString &fileName);

    enum class Outcome {
        Cancelled,  // no file and the user did not say Yes: nothing applied, dialog stays open
        NotOpened,  // "Can't open inifile to write settings." shown: same
        Saved,      // written; apply the values, mark the stored layout absent, close
        SaveFailed, // "Can't save settings." shown; the old file is intact; apply and close
    };
    struct RewriteResult
    {
        Outcome outcome = Outcome::Cancelled;
        QString storedPassword; // the password value in force after the save (hash or empty)
        bool applies() const { return outcome == Outcome::Saved || outcome == Outcome::SaveFailed; }
    };
    // The settings dialog's Save: writes the whole file anew (the four sections with the layout
    // values held, then the extra sections handed in or found in the old file; other keys and
    // comments of the four are dropped) through WholeFileWriter, asking first when there is no file
    // (and creating its folder). A failed write keeps the old file whole. On applies() the caller
    // applies the values, gives storedPassword to Protection, marks its StoredLayout absent and
    // closes the dialog.
    static RewriteResult rewrite(const QString &fileName, const DialogValues &values,
                                 Prompts &prompts);
    // The file's bytes for the values, as rewrite() writes them (password already in stored form).
    // old is the file as it stood: it supplies absent layout values and the extra sections.
    static QByteArray rewriteContents(const DialogValues &values, const QString &storedPassword,
                                      const IniFile *old = nullptr);
};
