/*
 * Checks which command a key press gives in each of two lists, and which character a search opens
 * with. A table pairs a key and its modifiers with the expected command for both lists, and one
 * loop asks ListKeyTable twice per row. Return and Enter are the sole keys here on which the lists
 * differ.
 */
#include "select/ListKeyTable.h"

#include <gtest/gtest.h>

namespace {

using Command = ListKeyTable::Command;

// One key press with the command expected from each list; Command::None means that the table has
// no command for it.
struct KeyCase
{
    int key;
    Qt::KeyboardModifiers modifiers;
    Command available;
    Command playList;
};

TEST(ListKeyTable, KeysOfBothLists)
{
    // Qt reports keypad keys with KeypadModifier, so the same key code can mean two things:
    // Key_Minus clears the selection from the keypad and does nothing from the main row.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Letters and digits are tested at both ends of their ranges, and the keys just beyond, such
    // as Key_Colon after Key_9 and Key_At before Key_A, must give no command.
    const KeyCase cases[] = {
        {Qt::Key_Return, none, Command::AddSelected, Command::PlayListDoubleClick},
        {Qt::Key_Enter, keypad, Command::AddSelected, Command::PlayListDoubleClick},
        {Qt::Key_A, none, Command::OpenSearch, Command::OpenSearch},
        {Qt::Key_Z, none, Command::OpenSearch, Command::OpenSearch},
        {Qt::Key_0, none, Command::OpenSearch, Command::OpenSearch},
        {Qt::Key_9, none, Command::OpenSearch, Command::OpenSearch},
        // Qt's codes between the digits and the letters are other keys.
        {Qt::Key_Colon, none, Command::None, Command::None},
        {Qt::Key_Semicolon, none, Command::None, Command::None},
        {Qt::Key_Question, none, Command::None, Command::None},
        {Qt::Key_At, none, Command::None, Command::None},
        // Keypad digits open no search; the three keypad keys select.
        {Qt::Key_5, keypad, Command::None, Command::None},
        {Qt::Key_Asterisk, keypad, Command::SelectAll, Command::SelectAll},
        {Qt::Key_Plus, keypad, Command::InvertSelection, Command::InvertSelection},
        {Qt::Key_Minus, keypad, Command::SelectNone, Command::SelectNone},
        // The main row's "-", "+" and "*" are other keys.
        {Qt::Key_Minus, none, Command::None, Command::None},
        {Qt::Key_Plus, none, Command::None, Command::None},
        {Qt::Key_Asterisk, none, Command::None, Command::None},
        {Qt::Key_F1, none, Command::About, Command::About},
        {Qt::Key_F2, none, Command::Open, Command::Open},
        {Qt::Key_F3, none, Command::Add, Command::Add},
        {Qt::Key_F4, none, Command::AddDir, Command::AddDir},
        {Qt::Key_F5, none, Command::Save, Command::Save},
        {Qt::Key_F6, none, Command::None, Command::None},
        {Qt::Key_F7, none, Command::None, Command::None},
        {Qt::Key_F8, none, Command::ID3Tag, Command::ID3Tag},
        {Qt::Key_F9, none, Command::Password, Command::Password},
        {Qt::Key_F10, none, Command::Options, Command::Options},
        {Qt::Key_F11, none, Command::None, Command::None},
        {Qt::Key_Delete, none, Command::None, Command::None},
        {Qt::Key_Down, none, Command::None, Command::None},
        // Shift, Ctrl and Alt make every key the list's own; Meta does not count.
        {Qt::Key_B, Qt::ShiftModifier, Command::None, Command::None},
        {Qt::Key_B, Qt::ControlModifier, Command::None, Command::None},
        {Qt::Key_B, Qt::AltModifier, Command::None, Command::None},
        {Qt::Key_Return, Qt::ShiftModifier, Command::None, Command::None},
        {Qt::Key_Minus, keypad | Qt::ControlModifier, Command::None, Command::None},
        {Qt::Key_F2, Qt::AltModifier, Command::None, Command::None},
        {Qt::Key_B, Qt::MetaModifier, Command::OpenSearch, Command::OpenSearch},
    };
    for (const KeyCase &c : cases) {
        // The rows have no names, so the trace adds key and modifiers in hexadecimal, the form in
        // which Qt lists its key codes. Both expectations below share it.
        SCOPED_TRACE(testing::Message()
                     << std::hex << "key 0x" << c.key << " modifiers 0x" << c.modifiers.toInt());
        // The last argument picks the list: false for the available songs, true for the play list.
        EXPECT_EQ(ListKeyTable::commandFor(c.key, c.modifiers, false), c.available);
        EXPECT_EQ(ListKeyTable::commandFor(c.key, c.modifiers, true), c.playList);
    }
}

// Qt's codes for letters and digits equal the ASCII codes of the capital letter or the digit, so
// Key_B yields 'B' even when the key is pressed without Shift.
TEST(ListKeyTable, SearchOpensWithTheCapitalLetterOrDigit)
{
    EXPECT_EQ(ListKeyTable::searchCharacter(Qt::Key_B), QChar('B'));
    EXPECT_EQ(ListKeyTable::searchCharacter(Qt::Key_7), QChar('7'));
}

} // namespace
