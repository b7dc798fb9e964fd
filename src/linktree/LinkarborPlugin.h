#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// Puts TLinkarbor on Qt Designer's widget box, page "Samples". Loading the plugin and its
// initialize() stand for the package's initialisation; unloading it for its finalisation.
class TLinkarborPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface" FILE
                          "linkarbor_designer.json")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    static const QString Description;

    explicit TLinkarborPlugin(QObject *parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    bool FInitialized = false;
};
