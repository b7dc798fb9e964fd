/*
 * Turns one click on the Protect button into a change of protection state, a prompt or a message,
 * and puts the button right through showDown. Switching on asks for nothing; switching off needs
 * an entry that Protection accepts.
 */
#include "settings/ProtectionSwitch.h"

#include "base/BusyCursor.h"
#include "base/Prompts.h"
#include "settings/Protection.h"

void ProtectionSwitch::click(Protection &protection, Prompts &prompts,
                             const std::function<void(bool down)> &showDown)
{
    if (!protection.hasPassword()) {
        showDown(false);
        // A damaged value could never be matched: locking with it would lock for good.
        prompts.information(QStringLiteral("Protection is disabled..."),
                            protection.isPasswordDamaged()
                                ? QStringLiteral("The stored pw is damaged.\nGo to the Options "
                                                 "to enter a new password.")
                                : QStringLiteral("None pw is given.\nGo to the Options to enter "
                                                 "password."));
        return;
    }
    if (!protection.isActive()) {
        protection.setActive(true);
        showDown(true);
        return;
    }
    // Protection stays active while the prompt is open, and after a cancelled or wrong entry, so
    // both early returns below rely on this call having set the button.
    showDown(true);
    const std::optional<QString> entered =
        prompts.text(QStringLiteral("Passwordprotection"),
                     QStringLiteral("Enter the whole password:"), QString(), true);
    if (!entered)
        return;
    bool matches = false;
    {
        // The inner scope ends the busy cursor as soon as the check is done.
        BusyCursor busy; // one Argon2id verification
        matches = protection.matches(*entered);
    }
    if (!matches)
        return; // not reported: the button stays down
    protection.setActive(false);
    showDown(false);
}
