/*
 * Tests the lock on the player's commands and the password behind it. Protection decides whether a
 * command may run and reports a refusal through a prompt object, while PasswordHash turns a
 * password into the text that is stored and compares entries with it. ScriptedPrompts takes the
 * place of real message boxes, so a test can count the boxes and inspect the last one. A new
 * Protection is inactive and has no password, so the tests activate it before they expect a
 * refusal and give it a stored value before they ask about a match.
 */
#include "settings/Protection.h"
#include "settings/PasswordHash.h"

#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Action = Protection::Action;

// Compares icon, title, text and buttons together, so a refused command and a refused settings
// dialog are held to the same box.
void expectNotAllowed(const ScriptedPrompts::Question &q)
{
    EXPECT_EQ(q.icon, Prompts::Icon::Error);
    EXPECT_EQ(q.title, "Not allowed...");
    EXPECT_EQ(q.text, "Need first to deactivate the pw-protection.");
    EXPECT_EQ(q.buttons, Prompts::Buttons(Prompts::Ok));
}

TEST(Protection, KeysAndDefaultsOfTheFifteenActions)
{
    // The loop casts the array index to Action, so this order is the order of the enum. An action
    // inserted in the middle shifts the later keys and fails here.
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
        EXPECT_EQ(Protection::actionForKey(QString(keys[i]).toUpper()), Action(i));
        on += defaults[i];
    }
    // Each default was added as 0 or 1, so this catches a gained or lost default among the actions
    // that the two spot checks below do not name.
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
    // Empty braces set all the entries to false, so Exit, protected by default, is allowed again.
    // The settings dialog depends on the active state alone, which makes its refusal the third box
    // after those for Exit and Play.
    Protection::ActionSet none{};
    p.setProtectedSet(none);
    EXPECT_TRUE(p.check(Action::Exit));
    EXPECT_FALSE(p.checkOptions()); // whatever the set holds
    ASSERT_EQ(prompts.count(), 3);
    expectNotAllowed(prompts.last());
}

// The box runs an event loop of its own, in which further commands may run: their refusals
// open no second box. Quiet checks (calls from other programs) open none at all.
TEST(Protection, AtMostOneBoxAndNoneWhileQuiet)
{
    // Calls back into the Protection from inside the message, as a command run by the box's own
    // event loop would. The counter rises on entry and falls on exit, so a second box opened
    // meanwhile would leave mostOpen at 2.
    struct NestingPrompts : ScriptedPrompts
    {
        Protection *protection = nullptr;
        int open = 0;
        int mostOpen = 0;
        bool innerAllowed = true;
        Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                       Button defaultButton) override
        {
            mostOpen = std::max(mostOpen, ++open);
            ScriptedPrompts::message(icon, title, text, buttons, defaultButton);
            // The second check runs only if the first one refuses, so a false result proves that
            // both were refused.
            innerAllowed = protection->check(Action::Exit) || protection->checkOptions();
            --open;
            return Ok;
        }
    } prompts;
    prompts.answerMessagesWith(Prompts::Ok);
    Protection p(prompts);
    // The prompts must exist before the Protection that uses them, so the pointer is filled in
    // afterwards. It has to be set before the first refusal, because message() dereferences it.
    prompts.protection = &p;
    p.setActive(true);

    EXPECT_FALSE(p.check(Action::Exit));
    EXPECT_FALSE(prompts.innerAllowed); // refused inside the box, without a second one
    EXPECT_EQ(prompts.mostOpen, 1);
    EXPECT_EQ(prompts.count(), 1);
    EXPECT_FALSE(p.check(Action::Exit)); // the box is closed again: the next refusal shows it
    EXPECT_EQ(prompts.count(), 2);

    {
        const Protection::Quiet quiet(p);
        EXPECT_TRUE(p.check(Action::Play));
        EXPECT_FALSE(quiet.refused());
        {
            // Quiet scopes nest: a refusal inside the inner one is also reported by the outer one,
            // which had seen none so far.
            const Protection::Quiet inner(p);
            EXPECT_FALSE(p.check(Action::Exit));
            EXPECT_TRUE(inner.refused());
        }
        EXPECT_TRUE(quiet.refused());
        EXPECT_FALSE(p.checkOptions());
    }
    EXPECT_EQ(prompts.count(), 2);
    const Protection::Quiet later(p);
    EXPECT_FALSE(later.refused());
}

TEST(PasswordHash, HashFormVerifiesOnlyTheExactText)
{
    const QString h = PasswordHash::hash("Open Sesame");
    EXPECT_TRUE(h.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordHash::isHashForm(h));
    EXPECT_NE(PasswordHash::hash("Open Sesame"), h); // salted
    EXPECT_TRUE(PasswordHash::matches("Open Sesame", h));
    EXPECT_FALSE(PasswordHash::matches("Open Sesame ", h));
    EXPECT_FALSE(PasswordHash::matches("open sesame", h));
    EXPECT_FALSE(PasswordHash::matches("", h));
    EXPECT_EQ(PasswordHash::storedForm(h), h);
    EXPECT_TRUE(PasswordHash::matches(QString::fromUtf8("Grüß"), PasswordHash::hash("Grüß")));
}

TEST(PasswordHash, LegacyPlainValueStillUnlocksAndIsHashedForStorage)
{
    EXPECT_FALSE(PasswordHash::isHashForm("secret"));
    EXPECT_TRUE(PasswordHash::matches("secret", "secret"));
    EXPECT_FALSE(PasswordHash::matches("secret ", "secret"));
    EXPECT_FALSE(PasswordHash::matches("secre", "secret"));
    EXPECT_FALSE(PasswordHash::matches("Secret", "secret"));
    EXPECT_FALSE(PasswordHash::matches("", "")); // no password set

    const QString stored = PasswordHash::storedForm("secret");
    EXPECT_TRUE(PasswordHash::isHashForm(stored));
    EXPECT_TRUE(PasswordHash::matches("secret", stored));
    // An empty value stays empty. Hashing it would turn "no password" into a password that exists.
    EXPECT_EQ(PasswordHash::storedForm(""), "");

    ScriptedPrompts prompts;
    Protection p(prompts);
    EXPECT_FALSE(p.hasPassword());
    p.setPassword("secret");
    EXPECT_TRUE(p.hasPassword());
    EXPECT_TRUE(p.matches("secret"));
    EXPECT_FALSE(p.matches(" secret"));
}

// The file is outside input: a value that starts like a hash but is not one this program
// writes never reaches libsodium's verifier (whose limits would come from the file), never
// matches, is not rehashed as a plain password, and leaves protection without a password.
TEST(PasswordHash, OnlyHashesAsThisProgramWritesThemAreUsable)
{
    // The slices below depend on this layout. In a value beginning $argon2id$v=19$m=65536,t=2,p=1$
    // the limits start at 14 and the salt at 31, so head ends with the $ before the salt.
    const QString good = PasswordHash::hash("pw");
    ASSERT_EQ(PasswordHash::kind(good), PasswordHash::Kind::Hash) << good.toStdString();
    const qsizetype limits = good.indexOf("$m=");
    const qsizetype salt = good.indexOf('$', limits + 1) + 1;
    const QString tail = good.mid(salt); // salt$hash
    const QString head = good.left(salt);
    const auto withLimits = [&](const char *l) { return good.left(limits) + l + "$" + tail; };

    // Each entry departs from the written form in one way. 0x10000 equals 65536, so that entry
    // shows that the spelling of a number counts and not just its value.
    const QString damaged[] = {
        good.chopped(1),
        good.left(good.size() / 2),
        good.left(salt - 1),
        withLimits("$m=65536,t=4294967295,p=1"),
        withLimits("$m=4194304,t=2,p=1"),
        withLimits("$m=65536,t=1,p=1"),
        withLimits("$m=65536,t=2,p=2"),
        withLimits("$m=0x10000,t=2,p=1"),
        QString(good).replace("$argon2id$", "$argon2i$"),
        QString(good).replace("$v=19$", "$v=16$"),
        head + tail.mid(1),                       // salt a byte short
        head + tail + "A",                        // hash a character long
        head + tail.left(tail.size() - 2) + "*A", // a character outside Base64
        good + "$",
        good + " ",
        QString(good).replace(salt + 3, 1, QChar(0xE9)),
    };
    for (const QString &value : damaged) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(PasswordHash::kind(value), PasswordHash::Kind::Damaged);
        // Still true for a damaged value, even with the $argon2i$ prefix, which keeps it from
        // being taken for a plain password. Code that needs a working password has to ask isUsable
        // instead.
        EXPECT_TRUE(PasswordHash::isHashForm(value));
        EXPECT_FALSE(PasswordHash::isUsable(value));
        EXPECT_FALSE(PasswordHash::matches("pw", value));
        EXPECT_EQ(PasswordHash::storedForm(value), value);

        ScriptedPrompts prompts;
        Protection p(prompts);
        p.setPassword(value);
        EXPECT_FALSE(p.hasPassword());
        EXPECT_TRUE(p.isPasswordDamaged());
    }

    ScriptedPrompts prompts;
    Protection p(prompts);
    EXPECT_FALSE(p.isPasswordDamaged()); // nothing stored
    for (const QString &usable : {good, QString("plain")}) {
        p.setPassword(usable);
        EXPECT_TRUE(p.hasPassword());
        EXPECT_FALSE(p.isPasswordDamaged());
    }
    EXPECT_EQ(PasswordHash::kind("plain"), PasswordHash::Kind::Plain);
    EXPECT_EQ(PasswordHash::kind(""), PasswordHash::Kind::None);
}

} // namespace
