#include "ui/GaugeStrip.h"

#include <QFrame>
#include <QProgressBar>

void GaugeStrip::showGauge()
{
    m_gauge.setValue(0);
    m_panel.show();
}

void GaugeStrip::setPercent(int percent)
{
    // A progress bar paints at once on a new value, flushing whatever else waits to be painted;
    // in a long load that was most of the work. The gauge paints with the next event round.
    m_gauge.setUpdatesEnabled(false);
    m_gauge.setValue(percent);
    m_gauge.setUpdatesEnabled(true);
}

void GaugeStrip::hideGauge()
{
    m_panel.hide();
}
