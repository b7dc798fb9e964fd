/*
 * Maps a key press in either song list to a command through a chain of tests in which the first
 * match wins: held modifiers, Enter, main-row letters and digits, keypad operators, then function
 * keys. It keeps no state.
 */
#include "select/ListKeyTable.h"

ListKeyTable::Command ListKeyTable::commandFor(int key, Qt::KeyboardModifiers modifiers,
                                               bool inPlayList)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return Command::None;
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return inPlayList ? Command::PlayListDoubleClick : Command::AddSelected;
    // Qt's codes for the main-row digits and letters are their characters; the codes between
    // them (':' to '@') are other keys.
    if (!keypad &&
        ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)))
        return Command::OpenSearch;
    // Keypad digits match nothing here or in the function keys, so they end as None.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk:
            return Command::SelectAll;
        case Qt::Key_Plus:
            return Command::InvertSelection;
        case Qt::Key_Minus:
            return Command::SelectNone;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_F1:
        return Command::About;
    case Qt::Key_F2:
        return Command::Open;
    case Qt::Key_F3:
        return Command::Add;
    case Qt::Key_F4:
        return Command::AddDir;
    case Qt::Key_F5:
        return Command::Save;
    case Qt::Key_F8:
        return Command::ID3Tag;
    case Qt::Key_F9:
        return Command::Password;
    case Qt::Key_F10:
        return Command::Options;
    default:
        return Command::None;
    }
}

QChar ListKeyTable::searchCharacter(int key)
{
    // Meant for keys that commandFor answers with OpenSearch: the cast keeps only the low 16 bits,
    // so F1 (0x01000030) would come out as '0'.
    return QChar(char16_t(key));
}
