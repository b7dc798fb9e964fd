#pragma once

// Shows the hourglass cursor for as long as it lives, when the program has a window to show it in
// (headless runs and the command-line tools have none). Nested ones stack, so an inner command's
// end keeps the outer one's cursor.
//
// This layer links no GUI library: the widget layer hands over how the cursor is shown and
// taken back (setShow); until it does, a busy cursor shows nothing.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // show(true) puts one hourglass on the cursor stack and returns whether it did; show(false)
    // takes one off. Called on the GUI thread only.
    using Show = bool (*)(bool busy);
    static void setShow(Show show);

private:
    bool m_shown = false;
};
