#pragma once

// Shows the hourglass cursor for as long as it lives, when a GUI application runs (headless runs
// have no cursor). Nested ones stack, so an inner command's end keeps the outer one's cursor.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown = false;
};
