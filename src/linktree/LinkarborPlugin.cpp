/*
 * Describes the TLinkarbor widget to Qt Designer and builds instances of it. Designer calls
 * initialize() after loading the plugin and reads the names, texts and icon for its widget box;
 * createWidget() and domXml() come into play when the widget is put on a form. The only state kept
 * is the flag that initialize() sets.
 */
#include "LinkarborPlugin.h"

#include "linkarbor/Linkarbor.h"

#include <QIcon>
#include <QWidget>

const QString TLinkarborPlugin::Description = QStringLiteral("Linkarbor Classes");

TLinkarborPlugin::TLinkarborPlugin(QObject *parent) : QObject(parent) {}

QString TLinkarborPlugin::name() const
{
    return QStringLiteral("TLinkarbor");
}

QString TLinkarborPlugin::group() const
{
    return QStringLiteral("Samples");
}

QString TLinkarborPlugin::toolTip() const
{
    return Description;
}

QString TLinkarborPlugin::whatsThis() const
{
    return QStringLiteral("%1: a tree of folders and links kept in a JavaScript tree file")
        .arg(Description);
}

QString TLinkarborPlugin::includeFile() const
{
    // This path ends up in the #include line of code generated from a form, so it must resolve on
    // the include path of projects using the widget.
    return QStringLiteral("linkarbor/Linkarbor.h");
}

QIcon TLinkarborPlugin::icon() const
{
    return QIcon(QStringLiteral(":/linkarbor/linkarbor.png"));
}

bool TLinkarborPlugin::isContainer() const
{
    return false;
}

QWidget *TLinkarborPlugin::createWidget(QWidget *parent)
{
    return new TLinkarbor(parent);
}

bool TLinkarborPlugin::isInitialized() const
{
    return FInitialized;
}

void TLinkarborPlugin::initialize(QDesignerFormEditorInterface *)
{
    // Nothing to prepare beyond what loading the library did.
    FInitialized = true;
}

QString TLinkarborPlugin::domXml() const
{
    // The class attribute must equal what name() returns, or Designer cannot match the XML to this
    // plugin. A newly dropped widget starts at 200 by 240 pixels.
    return QStringLiteral(R"(<ui language="c++">
 <widget class="TLinkarbor" name="Linkarbor">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>200</width><height>240</height></rect>
  </property>
 </widget>
</ui>
)");
}
