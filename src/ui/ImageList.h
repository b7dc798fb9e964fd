#pragma once

#include <QIcon>

#include <array>

// The pictures of the buttons, from the desktop's icon theme where it has them, else our own
// committed ones. One list serves the main window (its ImageListBtn) and every dialog. Each
// picture is looked up when it is first drawn or measured.
class ImageList
{
public:
    enum Picture {
        Cancel,
        Ok, // the About dialog's OK picture
        Exit,
        Open,
        Add,
        AddDir,
        Save,
        Select,
        ID3Tag,
        ProtectUp,
        ProtectDown,
        Options,
        About,
        AddSel,
        RemoveSel,
        AddAll,
        RemoveAll,
        Play,
        Pause,
        Stop,
        Back,
        Next,
        RandomUp,
        RandomDown,
        ClearPeaks,
        Count
    };

    // The list, built on first use (needs the application object), freed with it.
    static const ImageList &buttons();
    ~ImageList() = default;

    const QIcon &icon(Picture picture) const { return m_icons[std::size_t(picture)]; }
    // A toggle's two pictures in one icon: the first while up, the second while down.
    QIcon toggle(Picture up, Picture down) const;

    // Our own picture, whatever the theme holds.
    static QIcon fallback(Picture picture);

private:
    ImageList();

    std::array<QIcon, Count> m_icons;
};
