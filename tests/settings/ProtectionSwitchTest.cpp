/*
 * Clicks the protection button in different states and records each position it is given, the
 * prompts shown and whether protection is active afterwards. The first test runs a table of
 * password and entry combinations; the second uses stored hashes that can no longer match. The
 * button is driven through a callback, so no window is needed.
 */
#include "settings/ProtectionSwitch.h"
#include "settings/PasswordHash.h"
#include "settings/Protection.h"

#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

TEST(ProtectionSwitch, TheButtonFollowsTheOutcomeAndIsDownWhileThePasswordIsAsked)
{
    enum class Entry { None, Right, Wrong, Cancelled };
    const struct
    {
        const char *name;
        QString password;
        bool active;
        Entry entry;
        // For a right password this is {true, false}: down while the question is open, then up. A
        // wrong or cancelled entry gives {true} alone, since the button is already where it
        // belongs.
        QList<bool> shown; // every state put on the button, in order
        bool activeAfter;
    } cases[] = {
        {"no password", "", false, Entry::None, {false}, false},
        {"switches on", "pw", false, Entry::None, {true}, true},
        {"right password", "pw", true, Entry::Right, {true, false}, false},
        {"wrong password", "pw", true, Entry::Wrong, {true}, true},
        {"cancelled", "pw", true, Entry::Cancelled, {true}, true},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        Protection protection(prompts);
        protection.setPassword(c.password);
        protection.setActive(c.active);
        // Queues just what the case will ask for. The wrong entry differs from the password only
        // in case, a cancelled one is an empty optional, and switching on asks nothing, so nothing
        // is queued.
        if (c.password.isEmpty())
            prompts.answer(Prompts::Ok);
        else if (c.entry == Entry::Right)
            prompts.answerText(QStringLiteral("pw"));
        else if (c.entry == Entry::Wrong)
            prompts.answerText(QStringLiteral("PW"));
        else if (c.entry == Entry::Cancelled)
            prompts.answerText(std::nullopt);
        QList<bool> shown;
        // Stays -1 if the button is never set, so the check for 0 below fails in that case as
        // well.
        int askedWhenFirstShown = -1;
        ProtectionSwitch::click(protection, prompts, [&](bool down) {
            if (shown.isEmpty())
                askedWhenFirstShown = prompts.count();
            shown << down;
        });
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(protection.isActive(), c.activeAfter) << c.name;
        EXPECT_EQ(askedWhenFirstShown, 0) << c.name << ": the button is set before any question";
        if (c.password.isEmpty()) {
            ASSERT_EQ(prompts.count(), 1);
            EXPECT_EQ(prompts.last().icon, Prompts::Icon::Information);
            EXPECT_EQ(prompts.last().title, "Protection is disabled...");
            EXPECT_EQ(prompts.last().text,
                      "None pw is given.\nGo to the Options to enter password.");
        } else if (c.entry != Entry::None) {
            ASSERT_EQ(prompts.count(), 1) << c.name << ": a wrong password is not reported";
            EXPECT_EQ(prompts.last().kind, ScriptedPrompts::Kind::Text);
            EXPECT_EQ(prompts.last().title, "Passwordprotection");
            EXPECT_EQ(prompts.last().text, "Enter the whole password:");
            EXPECT_TRUE(prompts.last().password);
        } else {
            EXPECT_EQ(prompts.count(), 0) << c.name;
        }
    }
}

// A stored hash that is damaged or tampered with can never match: Protect says so and stays off,
// rather than locking for good.
TEST(ProtectionSwitch, ADamagedPasswordDoesNotLock)
{
    const QString good = PasswordHash::hash("pw");
    // One hash is cut short by four characters, the other two have a number raised. The replaced
    // text must occur in the hash: if its form changed, replace() would do nothing and the intact
    // hash would switch protection on, failing the test. QString(good) makes a copy, because
    // replace() works in place.
    for (const QString &stored : {good.chopped(4), QString(good).replace(",t=2,", ",t=4294967295,"),
                                  QString(good).replace("m=65536", "m=4194304")}) {
        ScriptedPrompts prompts;
        prompts.answer(Prompts::Ok);
        Protection protection(prompts);
        protection.setPassword(stored);
        QList<bool> shown;
        ProtectionSwitch::click(protection, prompts, [&](bool down) { shown << down; });
        // Protection starts inactive, so a usable password would have given {true}. The single
        // false shows the damage is noticed before the button goes down.
        EXPECT_EQ(shown, QList<bool>{false});
        EXPECT_FALSE(protection.isActive());
        ASSERT_EQ(prompts.count(), 1);
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Information);
        EXPECT_EQ(prompts.last().title, "Protection is disabled...");
        EXPECT_EQ(prompts.last().text,
                  "The stored pw is damaged.\nGo to the Options to enter a new password.");
    }
}

} // namespace
