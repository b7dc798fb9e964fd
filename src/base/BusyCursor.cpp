/*
 * Each object remembers whether its own show call took effect and takes back only that.
 */
#include "base/BusyCursor.h"

namespace {

BusyCursor::Show g_show = nullptr;

} // namespace

void BusyCursor::setShow(Show show)
{
    g_show = show;
}

BusyCursor::BusyCursor()
{
    if (g_show)
        m_shown = g_show(true);
}

BusyCursor::~BusyCursor()
{
    if (m_shown && g_show)
        g_show(false);
}
