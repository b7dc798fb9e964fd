/*
 * Answers one style hint itself, SH_ScrollBar_LeftClickAbsolutePosition with 1; each other hint
 * goes to the wrapped style.
 */
#include "ui/SeekBarStyle.h"

int SeekBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    if (hint == QStyle::SH_ScrollBar_LeftClickAbsolutePosition)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
