/*
 * Builds a dialog of 345 by 167 pixels from absolute coordinates and works its two link labels by
 * hand. The constructor creates the children and then calls OnCreate for the icons, which needs
 * Image1, Image2 and ButtonOk to exist. Mouse and key events of Label6 and Label7 pass through
 * eventFilter, which turns them into OnMouseDown, OnMouseUp and OnClick; OnClick hands the label's
 * text to the launcher. Escape is sent through ButtonOk, so it ends the dialog with accept.
 */
#include "ui/AboutForm.h"

#include "base/AppTitle.h"
#include "base/ProjectLinks.h"
#include "base/Prompts.h"
#include "ui/ImageList.h"
#include "ui/ScreenReaderNames.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// The parent owns and deletes the label, so the form can keep plain pointers.
QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// palette() gives a const reference, so a copy is changed and set back; the other colour roles
// stay as they were.
void setTextColor(QLabel *l, const QColor &color)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

QFont titleFont()
{
    // Sized in pixels, not points: the geometry is in pixels too, so the title keeps fitting its
    // 26 pixel high labels whatever the font DPI.
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(21);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlue(0x00, 0x00, 0xff);

} // namespace

// prompts is kept by reference for OnClick and must outlive the dialog.
TAboutForm::TAboutForm(Prompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(345, 167);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    // The children inherit this font; the title labels replace it, and the links add an underline
    // to it.
    setFont(f);

    // Both images are empty until OnCreate gives them the application's icon.
    Image1 = label("Image1", {}, this);
    Image2 = label("Image2", {}, this);
    // The icons and the title's shadow only decorate: a screen reader reads the title once.
    ScreenReaderNames::decoration(Image1);
    ScreenReaderNames::decoration(Image2);
    Image1->setGeometry(8, 8, 33, 33);
    // Mirrors Image1 with the same margin of 8: x = 345 - 8 - 33 = 304.
    Image2->setGeometry(345 - 8 - 33, 8, 33, 33);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Centred: x = (345 - 249) / 2 = 48, so the panel ends at 297, clear of the images, which end
    // at 41 and begin at 304.
    Panel1->setGeometry((345 - 249) / 2, 8, 249, 49);
    // The white copy lies behind, 2 right and 1 down: the navy title's shadow.
    Label1 = label("Label1", appTitle(), Panel1);
    ScreenReaderNames::decoration(Label1);
    Label2 = label("Label2", appTitle(), Panel1);
    for (QLabel *l : {Label1, Label2}) {
        l->setFont(titleFont());
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    Label1->setGeometry(2 + 2, 2 + 1, 245, 26);
    Label2->setGeometry(2, 2, 245, 26);
    setTextColor(Label1, Qt::white);
    setTextColor(Label2, kNavy);
    Label1->lower();
    Label3 = label("Label3", QStringLiteral("Version 1.01"), Panel1);
    Label4 = label("Label4", QStringLiteral("Build: 06.01.2000"), Panel1);
    Label3->setGeometry(6, 30, 110, 15);
    // Keeps Label3's margin of 6 on the right side: x = 249 - 6 - 120 = 123, past Label3's end at
    // 116.
    Label4->setGeometry(249 - 6 - 120, 30, 120, 15);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The texts stay as they always were; the build this really is shows on them as a hint.
    const QString build =
        QStringLiteral("this build: VPlinq %1").arg(QStringLiteral(VPLINQ_VERSION));
    for (QLabel *l : {Label3, Label4}) {
        l->setToolTip(build);
        l->setAccessibleDescription(build);
    }

    Label5 = label("Label5", QStringLiteral("written by the Vorlix-Plinq developers, see:"), this);
    Label5->setGeometry(12, 66, 320, 15);
    Label6 = label("Label6", projectWebAddress(), this);
    Label7 = label("Label7", projectMailLink(), this);
    Label6->setGeometry(32, 84, 300, 15);
    Label7->setGeometry(32, 102, 300, 15);
    for (QLabel *link : {Label6, Label7}) {
        QFont lf = link->font();
        lf.setUnderline(true);
        link->setFont(lf);
        setTextColor(link, kNavy);
        link->setCursor(Qt::PointingHandCursor);
        // Reachable from the keyboard too: Tab to it, Space opens it.
        link->setFocusPolicy(Qt::StrongFocus);
        link->setAccessibleName(link->text());
        // QLabel has no click signal, so the dialog watches the label's events itself.
        link->installEventFilter(this);
    }
    Label9 = label("Label9", QStringLiteral("more infos in readme.txt..."), this);
    Label9->setGeometry(12, 167 - 8 - 20, 190, 20);

    ButtonOk = new QPushButton(QStringLiteral("&Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(345 - 8 - 131, 167 - 8 - 25, 131, 25);
    ButtonOk->setDefault(true);
    ButtonOk->setAutoDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    OnCreate();
}

void TAboutForm::OnCreate()
{
    const QIcon appIcon = QApplication::windowIcon();
    // Without an application icon the labels stay blank but keep their place.
    for (QLabel *image : {Image1, Image2})
        if (!appIcon.isNull())
            image->setPixmap(appIcon.pixmap(32, 32));
    ButtonOk->setIcon(ImageList::buttons().icon(ImageList::Ok));
}

void TAboutForm::OnMouseDown(QLabel *link)
{
    setTextColor(link, kBlue);
    link->repaint();
}

void TAboutForm::OnMouseUp(QLabel *link)
{
    setTextColor(link, kNavy);
    // repaint() draws before it returns, so the link is navy again before eventFilter goes on to
    // OnClick, which may bring up a prompt.
    link->repaint();
}

// Shared by mouse and keyboard. The visible text is itself the address that is opened, so changing
// a label's text changes its target.
void TAboutForm::OnClick(QLabel *link)
{
    // A failure or a Cancel leaves the dialog open.
    m_launcher.openLink(link->text(), m_prompts);
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *link = qobject_cast<QLabel *>(watched);
    if (link && (link == Label6 || link == Label7)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                OnMouseDown(link);
                // True ends the handling here: neither the label nor the dialog sees this press.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                // Qt sends the release to the widget that took the press, even when the pointer
                // has left it, so the colour is restored in that case too.
                OnMouseUp(link);
                // The position is in the label's own coordinates. The label is 300 by 15, so a
                // release at (310, 5) opens nothing: dragging off the link cancels the click.
                if (link->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                    OnClick(link);
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
                OnClick(link);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The position is worked out anew at each show. For an available area of 1920 by 1080 the centre
// is (959, 539); less (172, 83) the dialog goes to (787, 456).
void TAboutForm::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the main window.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    // OK is the cancel button as well: Escape closes with OK.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() runs the connected accept; QDialog's own handling of Escape would reject
        // instead.
        ButtonOk->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
