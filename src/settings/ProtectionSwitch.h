#pragma once

#include <functional>

class Prompts;
class Protection;

// What the Protect button does. Without a usable password (none, or a stored value that is
// damaged) it says so and stays up; protection off
// goes on at once; protection on goes off only after the whole password is entered (a wrong one
// is not reported and the button stays down).
class ProtectionSwitch
{
public:
    // The click has toggled the button already: showDown puts its state in place, in every case
    // before the password is asked for.
    static void click(Protection &protection, Prompts &prompts,
                      const std::function<void(bool down)> &showDown);
};
