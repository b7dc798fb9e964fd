/*
 * Decides whether a command may run and reports a refusal, either in a message box or, while a
 * Quiet object lives, just by counting it. A table indexed by Action supplies the settings keys
 * and the default set. The stored password is kept together with whether it can unlock at all.
 */
#include "settings/Protection.h"

#include "base/Prompts.h"
#include "settings/PasswordHash.h"

namespace {

struct ActionInfo
{
    const char *key;
    bool byDefault;
};

// Rows must stand in the order of the Action values, which index them directly. A row left out
// would still compile, leaving a null key at the end.
constexpr std::array<ActionInfo, Protection::ActionCount> kActions{{
    {"Exit", true},
    {"Open Playlistfile", true},
    {"Save Playlistfile", true},
    {"Add dir", true},
    {"view ID3-Tag", false},
    {"edit ID3-Tag", true},
    {"AddSel", false},
    {"AddAll", false},
    {"RemoveSel", false},
    {"RemoveAll", false},
    {"Play", false},
    {"Pause", false},
    {"Stop", false},
    {"Back", false},
    {"Next", false},
}};

} // namespace

QString Protection::key(Action action)
{
    return QString::fromLatin1(kActions[int(action)].key);
}

std::optional<Protection::Action> Protection::actionForKey(const QString &key)
{
    for (int i = 0; i < ActionCount; ++i)
        if (key.compare(QLatin1String(kActions[i].key), Qt::CaseInsensitive) == 0)
            return Action(i);
    return std::nullopt;
}

bool Protection::protectedByDefault(Action action)
{
    return kActions[int(action)].byDefault;
}

Protection::ActionSet Protection::defaultSet()
{
    ActionSet set{};
    for (int i = 0; i < ActionCount; ++i)
        set[i] = kActions[i].byDefault;
    return set;
}

Protection::Protection(Prompts &prompts) : m_prompts(prompts) {}

// Depth is a counter, so Quiet objects can nest; boxes return only when the last one is gone. The
// refusal count is not reset, hence the copy taken at the start.
Protection::Quiet::Quiet(Protection &protection)
    : m_protection(protection), m_refusalsBefore(protection.m_quietRefusals)
{
    ++m_protection.m_quietDepth;
}

Protection::Quiet::~Quiet()
{
    --m_protection.m_quietDepth;
}

bool Protection::check(Action action)
{
    if (allows(action))
        return true;
    showNotAllowed();
    return false;
}

bool Protection::checkOptions()
{
    if (!m_active)
        return true;
    showNotAllowed();
    return false;
}

void Protection::showNotAllowed()
{
    if (m_quietDepth > 0) {
        ++m_quietRefusals;
        return;
    }
    // A refusal that arrives while the box is open adds no second box; the check still returns
    // false.
    if (m_boxOpen)
        return;
    m_boxOpen = true;
    // Clears the flag on leaving the function, even by an exception; otherwise no later refusal
    // would be shown.
    struct Closed
    {
        bool &open;
        ~Closed() { open = false; }
    } closed{m_boxOpen};
    m_prompts.error(QStringLiteral("Not allowed..."),
                    QStringLiteral("Need first to deactivate the pw-protection."));
}

// Sets both members together, so m_usable stays in step with the text it was worked out from.
void Protection::setPassword(const QString &stored)
{
    m_password = stored;
    m_usable = PasswordHash::isUsable(stored);
}

bool Protection::matches(const QString &entered) const
{
    return PasswordHash::matches(entered, m_password);
}
