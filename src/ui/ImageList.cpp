#include "ui/ImageList.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>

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

// A picture looked up in the icon theme (our own file where the theme has none) when it is first
// drawn or measured, not when a button is given it: the look-ups, the reading of the files and
// the picture plug-ins they load wait until the window paints.
class ThemePictureEngine : public QIconEngine
{
public:
    explicit ThemePictureEngine(std::size_t index) : m_index(index) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        picture().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture().availableSizes(mode, state);
    }
    QString iconName() override { return picture().name(); }
    // Our own file stands behind every picture, so there always is one.
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new ThemePictureEngine(*this); }

private:
    ThemePictureEngine(const ThemePictureEngine &) = default;

    const QIcon &picture()
    {
        if (!m_looked) {
            m_looked = true;
            m_picture = QIcon::fromTheme(QLatin1String(kSources[m_index].themeName),
                                         ImageList::fallback(ImageList::Picture(m_index)));
        }
        return m_picture;
    }

    std::size_t m_index;
    bool m_looked = false;
    QIcon m_picture;
};

// A toggle's face: one picture while up (Off), the other while down (On), in every mode.
class TogglePictureEngine : public QIconEngine
{
public:
    TogglePictureEngine(const QIcon &up, const QIcon &down) : m_up(up), m_down(down) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        face(state).paint(painter, rect, Qt::AlignCenter, mode);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return face(state).actualSize(size, mode);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return face(state).pixmap(size, 1.0, mode);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return face(state).availableSizes(mode);
    }
    bool isNull() override { return m_up.isNull() && m_down.isNull(); }
    QIconEngine *clone() const override { return new TogglePictureEngine(m_up, m_down); }

private:
    const QIcon &face(QIcon::State state) const { return state == QIcon::On ? m_down : m_up; }

    QIcon m_up;
    QIcon m_down;
};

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
        m_icons[i] = QIcon(new ThemePictureEngine(i));
}

QIcon ImageList::fallback(Picture picture)
{
    return QIcon(
        QStringLiteral(":/buttons/%1.svg").arg(QLatin1String(kSources[std::size_t(picture)].file)));
}

QIcon ImageList::toggle(Picture up, Picture down) const
{
    return QIcon(new TogglePictureEngine(icon(up), icon(down)));
}
