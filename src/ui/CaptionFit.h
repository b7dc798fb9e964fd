#pragma once

#include <QObject>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

// The room a caption needs in the fonts this platform has. The window keeps its design sizes and
// lets a control grow only where its font would cut the caption: the design fonts' stand-ins
// (DejaVu Sans for MS Sans Serif and Arial on a plain desktop) are wider than the originals,
// and the Style tab or the desktop may choose larger ones.
class CaptionFit : public QObject
{
    Q_OBJECT

public:
    // The width that shows a tool button's caption whole, its picture beside or above it.
    static int toolButtonWidth(const QToolButton &button);
    // The height that shows it whole, the caption under the picture at the style's picture size
    // (a desktop with larger fonts often has larger pictures too).
    static int toolButtonHeight(const QToolButton &button);
    // The width that shows the widest of texts whole in the label, margins and indent included.
    static int labelWidth(const QLabel &label, const QStringList &texts);
    // The height that shows one line of the label whole, frame and margins included.
    static int labelHeight(const QLabel &label);

    // Runs refit now and again whenever one of widgets gets another font or style; lives as long
    // as the first of widgets.
    static void follow(const QList<QWidget *> &widgets, std::function<void()> refit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CaptionFit(std::function<void()> refit, QObject *parent);

    std::function<void()> m_refit;
};
