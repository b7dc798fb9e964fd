/*
 * Answers the root media player interface, giving the application title and handing Raise to the
 * service.
 */
#include "desktop/MprisRootAdaptor.h"

#include "base/AppTitle.h"
#include "desktop/MprisService.h"

MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(*service)
{
}

QString MprisRootAdaptor::identity() const
{
    return appTitle();
}

void MprisRootAdaptor::Raise()
{
    m_service.raise();
}
