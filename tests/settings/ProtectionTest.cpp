/*
 * Checks the password lock: Protection decides whether an action may run and shows one fixed
 * message when it refuses, and PasswordHash compares a typed password with the stored text.
 * ScriptedPrompts stands in for the dialogs, so a test can count the messages and look at the last
 * one. Refusing an action depends on the active switch and on the set of protected actions, while
 * refusing the options depends on the switch alone.
 */
#include "settings/Protection.h"
#include "settings/PasswordHash.h"

#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

using Action = Protection::Action;

void expectNotAllowed(const ScriptedPrompts::Question &q)
{
    EXPECT_EQ(q.icon, Prompts::Icon::Error);
    EXPECT_EQ(q.title, "Not allowed...");
    EXPECT_EQ(q.text, "Need first to deactivate the pw-protection.");
    EXPECT_EQ(q.buttons, Prompts::Buttons(Prompts::Ok));
}

TEST(Protection, KeysAndDefaultsOfTheFifteenActions)
{
    // The order is that of the Action values, since the loop uses one index for both. The same
    // strings are keys in the settings file, so a changed spelling would orphan entries already
    // saved there.
    const char *keys[] = {"Exit",
                          "Open Playlistfile",
                          "Save Playlistfile",
                          "Add dir",
                          "view ID3-Tag",
                          "edit ID3-Tag",
                          "AddSel",
                          "AddAll",
                          "RemoveSel",
                          "RemoveAll",
                          "Play",
                          "Pause",
                          "Stop",
                          "Back",
                          "Next"};
    const Protection::ActionSet defaults = Protection::defaultSet();
    int on = 0;
    for (int i = 0; i < Protection::ActionCount; ++i) {
        EXPECT_EQ(Protection::key(Action(i)), keys[i]);
        // Looked up in upper case to show that the case of a key does not matter.
        EXPECT_EQ(Protection::actionForKey(QString(keys[i]).toUpper()), Action(i));
        on += defaults[i];
    }
    EXPECT_EQ(on, 5);
    EXPECT_TRUE(defaults[int(Action::EditID3Tag)]);
    EXPECT_FALSE(defaults[int(Action::ViewID3Tag)]);
    EXPECT_EQ(Protection::actionForKey("Options"), std::nullopt);
}

TEST(Protection, CheckRefusesOnlyProtectedActionsWhileActive)
{
    ScriptedPrompts prompts;
    prompts.answerMessagesWith(Prompts::Ok);
    Protection p(prompts);
    EXPECT_FALSE(p.isActive());

    // Off: everything goes, the settings dialog too.
    EXPECT_TRUE(p.check(Action::Exit));
    EXPECT_TRUE(p.checkOptions());
    EXPECT_EQ(prompts.count(), 0);

    p.setActive(true);
    EXPECT_TRUE(p.check(Action::Play)); // not protected by default
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_FALSE(p.check(Action::Exit));
    ASSERT_EQ(prompts.count(), 1);
    expectNotAllowed(prompts.last());

    p.setProtected(Action::Play, true);
    EXPECT_FALSE(p.check(Action::Play));
    // An empty set frees the actions but not the options, which have no entry in it.
    Protection::ActionSet none{};
    p.setProtectedSet(none);
    EXPECT_TRUE(p.check(Action::Exit));
    EXPECT_FALSE(p.checkOptions()); // whatever the set holds
    ASSERT_EQ(prompts.count(), 3);
    expectNotAllowed(prompts.last());
}

TEST(PasswordHash, HashFormVerifiesOnlyTheExactText)
{
    const QString h = PasswordHash::hash("Open Sesame");
    EXPECT_TRUE(h.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordHash::isHashForm(h));
    // Two hashes of one password differ, so comparing hashes tells nothing; matches has to be
    // asked.
    EXPECT_NE(PasswordHash::hash("Open Sesame"), h); // salted
    EXPECT_TRUE(PasswordHash::matches("Open Sesame", h));
    EXPECT_FALSE(PasswordHash::matches("Open Sesame ", h));
    EXPECT_FALSE(PasswordHash::matches("open sesame", h));
    EXPECT_FALSE(PasswordHash::matches("", h));
    // A value already in hash form passes through. Hashing it again would leave a hash of the
    // hash, which the password no longer opens.
    EXPECT_EQ(PasswordHash::storedForm(h), h);
    EXPECT_TRUE(PasswordHash::matches(QString::fromUtf8("Grüß"), PasswordHash::hash("Grüß")));
}

TEST(PasswordHash, LegacyPlainValueStillUnlocksAndIsHashedForStorage)
{
    EXPECT_FALSE(PasswordHash::isHashForm("secret"));
    // A stored value that is not in hash form is compared as plain text, with no trimming or case
    // folding.
    EXPECT_TRUE(PasswordHash::matches("secret", "secret"));
    EXPECT_FALSE(PasswordHash::matches("secret ", "secret"));
    EXPECT_FALSE(PasswordHash::matches("secre", "secret"));
    EXPECT_FALSE(PasswordHash::matches("Secret", "secret"));
    EXPECT_FALSE(PasswordHash::matches("", "")); // no password set

    const QString stored = PasswordHash::storedForm("secret");
    EXPECT_TRUE(PasswordHash::isHashForm(stored));
    EXPECT_TRUE(PasswordHash::matches("secret", stored));
    // Empty stays empty, since a hash of it would look like a password that was set.
    EXPECT_EQ(PasswordHash::storedForm(""), "");

    ScriptedPrompts prompts;
    Protection p(prompts);
    EXPECT_FALSE(p.hasPassword());
    p.setPassword("secret");
    EXPECT_TRUE(p.hasPassword());
    EXPECT_TRUE(p.matches("secret"));
    EXPECT_FALSE(p.matches(" secret"));
}

} // namespace
