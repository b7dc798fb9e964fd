/*
 * Finds captions that do not fit the widgets showing them. check() lets the layout settle and has
 * a Walker measure the visible widgets, then repeats this for each visible page of the tab
 * widgets. For each text the Walker works out the size it needs and the room its widget gives it;
 * place() aligns the one in the other, and record() lists the text as cut when it leaves the
 * visible part of that room. expectNothingCut() turns the report into test expectations.
 */
#include "TextRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What a caption shows: "&x" is x underlined, "&&" one ampersand.
QString shownText(const QString &text)
{
    // The character after an ampersand is copied unread, so "Save && &Quit" becomes "Save & Quit".
    // An ampersand at the very end is dropped.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size())
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// Width: the widest line's advance; height: the lines as the font sets them.
QSize plainSize(const QFontMetrics &fm, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // Only the lines after the first add the line spacing: three lines with height 16 and spacing
    // 18 need 16 + 2 * 18 = 52.
    return {width, fm.height() + int(lines.size() - 1) * fm.lineSpacing()};
}

// A widget without a name goes by its nearest named ancestor, so a nameless label on "page" reads
// "page/… (QLabel)".
QString describe(const QWidget *w)
{
    QString name = w->objectName();
    for (const QWidget *p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            name = p->objectName() + QStringLiteral("/…");
    return QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(w->metaObject()->className()));
}

// One Walker must serve all passes over a window: report and m_seen add up across calls of
// measureAll().
class Walker
{
public:
    explicit Walker(QWidget *window) : m_window(window) {}

    void measureAll()
    {
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            // Leaves out widgets of child dialogs, which have a window of their own, and those on
            // hidden pages. isVisibleTo() does not need the window itself to be on screen.
            if (w->window() != m_window || !w->isVisibleTo(m_window))
                continue;
            if (auto *label = qobject_cast<QLabel *>(w))
                measureLabel(label);
            else if (auto *box = qobject_cast<QCheckBox *>(w))
                measureCheck(box, QStyle::SE_CheckBoxContents);
            else if (auto *radio = qobject_cast<QRadioButton *>(w))
                measureCheck(radio, QStyle::SE_RadioButtonContents);
            else if (auto *push = qobject_cast<QPushButton *>(w))
                measurePush(push);
            else if (auto *tool = qobject_cast<QToolButton *>(w))
                measureTool(tool);
            else if (auto *tabs = qobject_cast<QTabBar *>(w))
                measureTabs(tabs);
            else if (auto *group = qobject_cast<QGroupBox *>(w))
                measureGroup(group);
            else if (auto *combo = qobject_cast<QComboBox *>(w))
                measureCombo(combo);
        }
    }

    TextRoom::Report report;

private:
    // The part of w that its parents up to the window leave visible, in w's coordinates.
    QRect visibleRect(const QWidget *w) const
    {
        // Each ancestor's area is moved into w's coordinates and intersected. A widget 100 wide at
        // x = 80 in a parent 150 wide sees the parent span -80 to 69, so 70 of its columns stay
        // visible.
        QRect r = w->rect();
        for (const QWidget *p = w; p != m_window && p->parentWidget(); p = p->parentWidget()) {
            const QWidget *parent = p->parentWidget();
            r &= QRect(w->mapFrom(parent, QPoint(0, 0)), parent->size());
        }
        return r;
    }

    // drawn is where the text goes; room is what the widget gives it.
    void record(const QWidget *w, const QString &text, const QRect &drawn, const QRect &room)
    {
        // Widget and text together make the key, so later passes skip what was measured, while a
        // text that has changed since counts anew.
        const QString key = QString::number(quintptr(w)) + QLatin1Char('|') + text;
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        ++report.texts;
        const QRect shown = room & visibleRect(w);
        if (shown.contains(drawn))
            return;
        // The position counts as well as the size, so an entry can show enough room in both
        // directions for a text that lies partly outside it.
        report.cut << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                          .arg(describe(w), text)
                          .arg(drawn.width())
                          .arg(drawn.height())
                          .arg(shown.width())
                          .arg(shown.height());
    }

    // A text larger than its room sticks out where the alignment puts it: 120 centred in 100
    // starts 10 before the room, while left-aligned it overruns the right edge by 20.
    void place(const QWidget *w, const QString &text, QSize need, const QRect &room,
               Qt::Alignment alignment)
    {
        const QRect drawn = QStyle::alignedRect(w->layoutDirection(), alignment, need, room);
        record(w, text, drawn, room);
    }

    void measureLabel(QLabel *l)
    {
        const QString text = l->text();
        if (text.isEmpty())
            return;
        const QFontMetrics fm = l->fontMetrics();
        QRect room = l->contentsRect();
        const int margin = l->margin();
        room.adjust(margin, margin, -margin, -margin);
        // The result is marked as absolute, so alignedRect() in place() does not mirror it a
        // second time in a right-to-left layout.
        const Qt::Alignment align =
            QStyle::visualAlignment(l->layoutDirection(), QFlag(int(l->alignment())));
        int indent = l->indent();
        // Follows QLabel's rule for an unset indent: with an "x" 8 wide and a margin of 1 it is 3.
        // Without a frame the value stays negative and no indent applies.
        if (indent < 0 && l->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
        if (indent > 0) {
            // The indent takes room only on the sides the text is aligned to; a centred text loses
            // none.
            if (align & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            if (align & Qt::AlignRight)
                room.setRight(room.right() - indent);
            if (align & Qt::AlignTop)
                room.setTop(room.top() + indent);
            if (align & Qt::AlignBottom)
                room.setBottom(room.bottom() - indent);
        }
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QSize need;
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            // The document's default margin would otherwise be added to the size needed.
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            // The width must be set before the size is read, since the height follows from the
            // line breaks; -1 means no wrapping.
            doc.setTextWidth(l->wordWrap() ? room.width() : -1);
            need = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
        } else {
            // QLabel takes an ampersand as a shortcut mark only when it has a buddy; without one
            // "R&D" is shown as it stands.
            const QString shown = l->buddy() ? shownText(text) : text;
            // The height given is practically unbounded, so wrapped lines show up as a need for
            // height. A single word wider than the room still makes the result too wide.
            need = l->wordWrap() ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                   Qt::TextWordWrap | int(align), shown)
                                       .size()
                                 : plainSize(fm, shown);
        }
        place(l, text, need, room, align);
    }

    void measureCheck(QAbstractButton *b, QStyle::SubElement contents)
    {
        if (b->text().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QRect room = b->style()->subElementRect(contents, &opt, b);
        // An icon 16 wide and the gap of 4 leave 80 of a room of 100.
        if (!opt.icon.isNull())
            room.setLeft(room.left() + opt.iconSize.width() + 4);
        place(b, b->text(), plainSize(b->fontMetrics(), shownText(b->text())), room,
              QStyle::visualAlignment(b->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter));
    }

    void measurePush(QPushButton *b)
    {
        if (b->text().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        // The features must be set before the style is asked for the contents, as it may size them
        // by these.
        if (b->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (b->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (b->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        if (b->menu())
            room.setRight(room.right() -
                          b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b));
        // The picture and the text, 4 apart, are centred together.
        QSize need = plainSize(b->fontMetrics(), shownText(b->text()));
        // Text of 60x16 with an icon of 24x24 needs 88x24, so the sizes in an entry include the
        // icon.
        if (!opt.icon.isNull()) {
            const QSize icon = opt.icon.actualSize(opt.iconSize);
            need = QSize(need.width() + icon.width() + 4, std::max(need.height(), icon.height()));
        }
        place(b, b->text(), need, room, Qt::AlignCenter);
    }

    void measureTool(QToolButton *b)
    {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        QStyleOptionToolButton opt;
        opt.initFrom(b);
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        QRect room = b->rect().adjusted(frame, frame, -frame, -frame);
        const QSize icon = b->icon().isNull()
                               ? QSize()
                               : b->icon().actualSize(room.size().boundedTo(b->iconSize()));
        Qt::Alignment align = Qt::AlignCenter;
        // Without an icon, or with a style that shows only text, the text is centred in the whole
        // room. An icon 16 high above the text leaves 20 of 40: 19 go at the top and 1 at the
        // bottom. Beside the text, an icon 16 wide takes 20 from the left.
        if (icon.isValid()) {
            switch (b->toolButtonStyle()) {
            case Qt::ToolButtonTextUnderIcon:
                room.adjust(0, icon.height() + 4 - 1, 0, -1);
                break;
            case Qt::ToolButtonTextBesideIcon:
                room.setLeft(room.left() + icon.width() + 4);
                align = Qt::AlignLeft | Qt::AlignVCenter;
                break;
            default:
                break;
            }
        }
        place(b, b->text(), plainSize(b->fontMetrics(), shownText(b->text())), room, align);
    }

    void measureTabs(QTabBar *bar)
    {
        const QFontMetrics fm = bar->fontMetrics();
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            // The tab rectangle includes the style's padding, so the need must too: text 50,
            // padding 24 and an icon of 16 make 94.
            QSize need = plainSize(fm, shownText(bar->tabText(i)));
            need.rwidth() += space;
            if (!bar->tabIcon(i).isNull())
                need.rwidth() += bar->iconSize().width() + 4;
            place(bar, bar->tabText(i), need, bar->tabRect(i), Qt::AlignCenter);
        }
    }

    void measureGroup(QGroupBox *g)
    {
        if (g->title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        // The style places the title by its text's width; it must lie inside the box.
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The left edge stays and any extra width goes to the right: a title at x = 8 that needs
        // 70 ends at 77 and is cut by a box 75 wide.
        QRect drawn = label;
        drawn.setWidth(
            std::max(label.width(), g->fontMetrics().horizontalAdvance(shownText(g->title()))));
        record(g, g->title(), drawn, g->rect());
    }

    void measureCombo(QComboBox *c)
    {
        const QString text = c->currentText();
        if (text.isEmpty())
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.currentText = text;
        opt.currentIcon = c->itemIcon(c->currentIndex());
        opt.iconSize = c->iconSize();
        QRect room =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        if (!opt.currentIcon.isNull())
            room.setLeft(room.left() + opt.iconSize.width() + 4);
        // The text is measured as it stands, since an ampersand in an item is no shortcut mark.
        place(c, text, plainSize(c->fontMetrics(), text), room,
              QStyle::visualAlignment(c->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter));
    }

    QWidget *m_window;
    QSet<QString> m_seen;
};

// Delivers pending layout requests first, then the events that follow from them. Without this the
// Walker would measure positions from before a page change.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

} // namespace

namespace TextRoom {

Report check(QWidget *window)
{
    Walker walker(window);
    settle();
    walker.measureAll();
    // Every page of every tab widget, one after the other.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (tabs->window() != window || !tabs->isVisibleTo(window))
            continue;
        // Remembered so that the window is left on the page it was found on.
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            // A page has to be current to be measured, because widgets on the other pages fail the
            // visibility test in measureAll().
            tabs->setCurrentIndex(i);
            settle();
            walker.measureAll();
        }
        tabs->setCurrentIndex(shown);
        settle();
    }
    return walker.report;
}

void expectNothingCut(QWidget *window, int atLeastTexts)
{
    const Report report = check(window);
    const std::string name = window->objectName().toStdString();
    // Guards against a pass that measured nothing and so found nothing cut.
    EXPECT_GE(report.texts, atLeastTexts) << name;
    EXPECT_TRUE(report.cut.isEmpty()) << name << " cuts " << report.cut.size() << " texts:\n  "
                                      << report.cut.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace TextRoom
