#pragma once

#include <QChar>
#include <Qt>

// The keys of the two song lists: what a key press in the available songs list or the play list
// runs. A key counts only while none of Shift, Ctrl and Alt is held; the keypad flag (and Meta)
// do not count, since keypad keys always carry it.
class ListKeyTable
{
public:
    enum class Command {
        None, // left to the list itself
        AddSelected,
        PlayListDoubleClick,
        OpenSearch,
        SelectAll,
        InvertSelection,
        SelectNone,
        About,
        Open,
        Add,
        AddDir,
        Save,
        ID3Tag,
        Password,
        Options,
    };

    // inPlayList: the key was pressed in the play list. There Enter plays; every other key means
    // what it means in the available songs list.
    static Command commandFor(int key, Qt::KeyboardModifiers modifiers, bool inPlayList);
    // The search text a letter or digit key opens a search with: the capital letter or digit.
    static QChar searchCharacter(int key);
};
