#pragma once

#include <QString>

#include <array>
#include <optional>

class Prompts;

// Password protection of the main window's commands. Every guarded command calls check() with
// its action before it does anything and stops when it returns false. Protection is off at every
// start and never stored; the password and the protected-action set come from the settings.
class Protection
{
public:
    // In the order of the settings file's [Pw] keys.
    enum class Action {
        Exit,
        OpenPlaylistfile,
        SavePlaylistfile,
        AddDir,
        ViewID3Tag,
        EditID3Tag,
        AddSel,
        AddAll,
        RemoveSel,
        RemoveAll,
        Play,
        Pause,
        Stop,
        Back,
        Next,
    };
    static constexpr int ActionCount = 15;
    using ActionSet = std::array<bool, ActionCount>; // indexed by int(Action)

    // The settings key of an action ("Exit", "Open Playlistfile", ...).
    static QString key(Action action);
    // The action of a key, found without regard to case.
    static std::optional<Action> actionForKey(const QString &key);
    static bool protectedByDefault(Action action);
    static ActionSet defaultSet();

    // While one lives (they nest), a refused check shows no message and is only noted: for
    // calls from other programs, which get an answer of their own instead of a box apiece.
    class Quiet
    {
    public:
        explicit Quiet(Protection &protection);
        ~Quiet();
        Quiet(const Quiet &) = delete;
        Quiet &operator=(const Quiet &) = delete;
        // Whether a check refused something while this one lived.
        bool refused() const { return m_protection.m_quietRefusals > m_refusalsBefore; }

    private:
        Protection &m_protection;
        quint64 m_refusalsBefore;
    };

    // prompts shows the not-allowed message; it must outlive this object.
    explicit Protection(Prompts &prompts);

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    bool isProtected(Action action) const { return m_set[int(action)]; }
    void setProtected(Action action, bool on) { m_set[int(action)] = on; }
    const ActionSet &protectedSet() const { return m_set; }
    void setProtectedSet(const ActionSet &set) { m_set = set; }

    // True unless protection is active and the action protected; says nothing.
    bool allows(Action action) const { return !m_active || !isProtected(action); }
    // True when the command may go on. While protection is active and the action is protected,
    // shows the not-allowed message and returns false.
    bool check(Action action);
    // The settings dialog is refused whenever protection is active, whatever the set holds.
    bool checkOptions();
    // Error box, title "Not allowed...", text "Need first to deactivate the pw-protection.".
    // Never more than one at a time: a refusal while the box is open (from a command run by
    // the box's own event loop) is refused without another box.
    void showNotAllowed();

    // The password in its stored form (hash, legacy plain, or empty for none).
    void setPassword(const QString &stored);
    const QString &password() const { return m_password; }
    // Whether a password that can unlock is set; only then may protection be switched on.
    bool hasPassword() const { return m_usable; }
    // Whether something is stored that is no usable password (a damaged or tampered hash).
    bool isPasswordDamaged() const { return !m_password.isEmpty() && !m_usable; }
    // Whether the text as typed (blanks and case count) is the password.
    bool matches(const QString &entered) const;

private:
    Prompts &m_prompts;
    ActionSet m_set = defaultSet();
    QString m_password;
    bool m_usable = false;
    bool m_active = false;
    bool m_boxOpen = false;
    int m_quietDepth = 0;
    quint64 m_quietRefusals = 0;
};
