#include "ui/MainFormLook.h"

#include "ui/CollapseButton.h"
#include "ui/ImageList.h"
#include "ui/LevelBar.h"
#include "ui/MainFormControls.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SongListView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>

void MainFormLook::applyDesignFont(QWidget &window)
{
    // The design font; the settings' own font replaces it when the file has one. Set before the
    // panels are built, so what they measure on the way is in the font they are shown in.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    window.setFont(f);
}

void MainFormLook::applyDesignLook(MainFormControls &c)
{
    // The progress gauge: navy on the window's colour.
    QPalette p = c.Gauge->palette();
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    c.Gauge->setPalette(p);
}

void MainFormLook::assignButtonPictures(MainFormControls &c)
{
    c.ImageListBtn = &ImageList::buttons();
    const ImageList &pictures = *c.ImageListBtn;
    const std::pair<QToolButton *, ImageList::Picture> plain[] = {
        {c.ButtonExit, ImageList::Exit},
        {c.ButtonOpen, ImageList::Open},
        {c.ButtonAdd, ImageList::Add},
        {c.ButtonAddDir, ImageList::AddDir},
        {c.ButtonSave, ImageList::Save},
        {c.ButtonSelect, ImageList::Select},
        {c.ButtonID3Tag, ImageList::ID3Tag},
        {c.ButtonOptions, ImageList::Options},
        {c.ButtonAbout, ImageList::About},
        {c.ButtonAddSel, ImageList::AddSel},
        {c.ButtonRemoveSel, ImageList::RemoveSel},
        {c.ButtonAddAll, ImageList::AddAll},
        {c.ButtonRemoveAll, ImageList::RemoveAll},
        {c.PlayerMainPanel_->ButtonPlay, ImageList::Play},
        {c.PlayerMainPanel_->ButtonPause, ImageList::Pause},
        {c.PlayerMainPanel_->ButtonStop, ImageList::Stop},
        {c.PlayerMainPanel_->ButtonBack, ImageList::Back},
        {c.PlayerMainPanel_->ButtonNext, ImageList::Next},
        {c.PlayerMainPanel_->PeakButtonClear, ImageList::ClearPeaks},
    };
    for (const auto &[button, picture] : plain)
        button->setIcon(pictures.icon(picture)); // disabled and pressed faces come from the icon
    c.ButtonPassword->setIcon(pictures.toggle(ImageList::ProtectUp, ImageList::ProtectDown));
    c.PlayerMainPanel_->ButtonRandom->setIcon(
        pictures.toggle(ImageList::RandomUp, ImageList::RandomDown));
    // The group button shows the Select picture.
    c.ButtonSelGroup->setIcon(c.ButtonSelect->icon());
}

void MainFormLook::setAccessibleNames(MainFormControls &c,
                                      const std::array<PanelFolds::Entry, PanelFolds::Count> &folds)
{
    // Picture-only and symbol buttons say what their hint says, without the key.
    PlayerMainPanel *p = c.PlayerMainPanel_;
    for (QToolButton *b :
         {c.ButtonAddSel, c.ButtonRemoveSel, c.ButtonAddAll, c.ButtonRemoveAll, c.ButtonSelNone,
          c.ButtonSelInvert, c.ButtonSelAll, c.ButtonSelGroup, p->ButtonRandom, p->PeakButtonClear})
        b->setAccessibleName(b->toolTip().section(QStringLiteral(" ["), 0, 0));

    for (const PanelFolds::Entry &fold : folds)
        fold.button->setPanelName(QLatin1String(fold.name));

    // Lists and search fields by the captions above the lists, without the colon.
    const QString left = c.PanelLeftCaption->toolTip().chopped(1);
    const QString right = c.PanelRightCaption->toolTip().chopped(1);
    c.ListViewLeft->setAccessibleName(left);
    c.ListViewRight->setAccessibleName(right);
    c.SearchEditLeft->setAccessibleName(QStringLiteral("search in ") + left);
    c.SearchEditRight->setAccessibleName(QStringLiteral("search in ") + right);
    c.Memo->setAccessibleName(QStringLiteral("memo"));
    c.Gauge->setAccessibleName(QStringLiteral("progress"));
    p->ButtonSong->setAccessibleName(QStringLiteral("current song"));
    p->ScrollBar->setAccessibleName(QStringLiteral("position"));
    p->PeakLeft->setAccessibleName(QStringLiteral("left peak level"));
    p->PeakRight->setAccessibleName(QStringLiteral("right peak level"));
}
