#include "ui/ImageList.h"

#include <QCoreApplication>

#include <memory>

namespace {

struct Source
{
    const char *themeName; // freedesktop icon naming
    const char *file;      // ours, in :/buttons
};

// In the order of ImageList::Picture.
constexpr std::array<Source, ImageList::Count> kSources{{
    {"dialog-cancel", "cancel"},
    {"dialog-ok", "ok"},
    {"application-exit", "exit"},
    {"document-open", "open"},
    {"list-add", "add"},
    {"folder-open", "adddir"},
    {"document-save-as", "save"},
    {"edit-select-all", "select"},
    {"document-properties", "id3tag"},
    {"changes-allow", "protect-off"},
    {"changes-prevent", "protect-on"},
    {"preferences-system", "options"},
    {"help-about", "about"},
    {"go-next", "addsel"},
    {"go-previous", "removesel"},
    {"go-last", "addall"},
    {"go-first", "removeall"},
    {"media-playback-start", "play"},
    {"media-playback-pause", "pause"},
    {"media-playback-stop", "stop"},
    {"media-skip-backward", "back"},
    {"media-skip-forward", "next"},
    {"media-playlist-consecutive", "random-off"},
    {"media-playlist-shuffle", "random-on"},
    {"edit-clear", "clear"},
}};

std::unique_ptr<ImageList> s_buttons;

} // namespace

const ImageList &ImageList::buttons()
{
    if (!s_buttons) {
        s_buttons.reset(new ImageList);
        // The pictures go with the application object, not after it.
        qAddPostRoutine([] { s_buttons.reset(); });
    }
    return *s_buttons;
}

ImageList::ImageList()
{
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i] = QIcon::fromTheme(QLatin1String(kSources[i].themeName), fallback(Picture(i)));
}

QIcon ImageList::fallback(Picture picture)
{
    return QIcon(
        QStringLiteral(":/buttons/%1.svg").arg(QLatin1String(kSources[std::size_t(picture)].file)));
}

QIcon ImageList::toggle(Picture up, Picture down) const
{
    QIcon both;
    for (const auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (const int size : {16, 22, 32}) {
            both.addPixmap(icon(up).pixmap(size, mode), mode, QIcon::Off);
            both.addPixmap(icon(down).pixmap(size, mode), mode, QIcon::On);
        }
    }
    return both;
}
