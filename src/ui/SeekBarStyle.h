#pragma once

#include <QProxyStyle>

// The position bar's style: a left click in the trough puts the thumb under the mouse and lets
// it be dragged from there, so a click jumps to that point of the song instead of a page step.
class SeekBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
