#pragma once

#include "base/ProgressGauge.h"

class QFrame;
class QProgressBar;

// The progress gauge under the available songs list: its strip is shown while a long list
// operation runs.
class GaugeStrip : public ProgressGauge
{
public:
    // Both outlive this object.
    GaugeStrip(QFrame &panel, QProgressBar &gauge) : m_panel(panel), m_gauge(gauge) {}

    void showGauge() override;
    void setPercent(int percent) override;
    void hideGauge() override;

private:
    QFrame &m_panel;
    QProgressBar &m_gauge;
};
