/*
 * Measures the pixels that a tool button or a label needs to show its text uncut, and reruns a
 * caller's sizing function when a font or style changes. The measuring functions only read the
 * widget and return a number; applying it is up to the caller. follow() sets one CaptionFit as the
 * event filter of all the widgets it is given, so they share a single refit.
 */
#include "ui/CaptionFit.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace {

// The caption as drawn: "&x" is an underlined x, "&&" one ampersand.
QString shown(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Taking the next character at once keeps a second "&" from counting as a new mark: "&Up
        // && down" becomes "Up & down". A single "&" at the very end is dropped.
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size())
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

} // namespace

// 0 means that no caption is drawn; taken as a minimum it changes nothing.
int CaptionFit::toolButtonWidth(const QToolButton &button)
{
    if (button.text().isEmpty() || button.toolButtonStyle() == Qt::ToolButtonIconOnly)
        return 0;
    QStyleOptionToolButton opt;
    opt.initFrom(&button);
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &button);
    int width = button.fontMetrics().horizontalAdvance(shown(button.text()));
    // Only a picture beside the caption takes width from it. A caption of 40, an icon of 16 and a
    // frame of 2 need 40 + 16 + 4 + 2 * 2 = 64.
    if (button.toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button.icon().isNull())
        width += button.iconSize().width() + 4;
    // The style draws the caption inside the frame; no wider than it needs, so a caption that
    // fits leaves the design width alone.
    return width + 2 * frame;
}

int CaptionFit::toolButtonHeight(const QToolButton &button)
{
    if (button.text().isEmpty() || button.toolButtonStyle() == Qt::ToolButtonIconOnly)
        return 0;
    QStyleOptionToolButton opt;
    opt.initFrom(&button);
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &button);
    const int text = button.fontMetrics().height();
    if (button.toolButtonStyle() != Qt::ToolButtonTextUnderIcon || button.icon().isNull())
        return text + 2 * frame;
    // The style gives the picture its height + 4 and the caption the rest, less one pixel.
    const int picture = button.icon().actualSize(button.iconSize()).height();
    // With a frame of 1, a picture of 16 and text of 13 this is 2 + 16 + 4 - 1 + 13 + 1 = 35.
    return 2 * frame + picture + 4 - 1 + text + 1;
}

int CaptionFit::labelWidth(const QLabel &label, const QStringList &texts)
{
    const QFontMetrics fm = label.fontMetrics();
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, fm.horizontalAdvance(text));
    int indent = label.indent();
    // A negative indent means automatic: a framed QLabel then indents by half an "x" less the
    // margin. An "x" of 7 and a margin of 5 give 3 - 5 = -2, which the max below turns into 0.
    if (indent < 0 && label.frameWidth() > 0)
        indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
    const int frame = label.width() - label.contentsRect().width();
    return widest + 2 * label.margin() + std::max(0, indent) + frame;
}

int CaptionFit::labelHeight(const QLabel &label)
{
    const int frame = label.height() - label.contentsRect().height();
    return label.fontMetrics().height() + 2 * label.margin() + frame;
}

CaptionFit::CaptionFit(std::function<void()> refit, QObject *parent)
    : QObject(parent), m_refit(std::move(refit))
{
}

void CaptionFit::follow(const QList<QWidget *> &widgets, std::function<void()> refit)
{
    if (widgets.isEmpty())
        return;
    // The first widget owns the filter. The others may go earlier while refit still runs, so
    // whatever refit uses must live as long as the first.
    auto *fit = new CaptionFit(std::move(refit), widgets.first());
    for (QWidget *w : widgets)
        w->installEventFilter(fit);
    fit->m_refit();
}

bool CaptionFit::eventFilter(QObject *watched, QEvent *event)
{
    // A refit that sets another font on a followed widget would lead back here, so it should
    // change sizes only.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_refit();
    return QObject::eventFilter(watched, event);
}
