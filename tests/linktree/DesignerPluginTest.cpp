// The Qt Designer plugin, loaded as Designer and QUiLoader load it.
#include "linkarbor/Linkarbor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <gtest/gtest.h>

namespace {

// The build passes the directory in as a string literal. The first test appends the library's name
// to it, the second hands the bare directory to QUiLoader.
const QString PluginDir = QStringLiteral(LINKARBOR_DESIGNER_DIR);
const QString PluginFile = PluginDir + "/liblinkarbor_designer.so";

TEST(LinkarborDesignerPlugin, OffersTLinkarborOnThePageSamples)
{
    QPluginLoader loader(PluginFile);
    // QPluginLoader reads the metadata from the file without loading the library, so the IID and
    // description are checked before instance() runs any plugin code.
    EXPECT_EQ(loader.metaData().value("IID").toString(),
              "org.qt-project.Qt.QDesignerCustomWidgetInterface");
    EXPECT_EQ(loader.metaData().value("MetaData").toObject().value("Description").toString(),
              "Linkarbor Classes");
    QObject *plugin = loader.instance();
    ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
    auto *widgets = qobject_cast<QDesignerCustomWidgetInterface *>(plugin);
    ASSERT_NE(widgets, nullptr);

    EXPECT_EQ(widgets->name(), "TLinkarbor");
    const QImage icon = widgets->icon().pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(icon.isNull()) << "the widget box shows an empty icon";
    // A pixmap can have a size and still be fully transparent, so one pixel inside the picture is
    // checked for opacity as well.
    EXPECT_GT(icon.pixelColor(6, 8).alpha(), 0);
    // uic writes this include into forms: it must resolve in the build tree as after install.
    EXPECT_TRUE(
        QFileInfo::exists(QStringLiteral(LINKARBOR_INCLUDE_DIR "/") + widgets->includeFile()))
        << widgets->includeFile().toStdString();
    EXPECT_EQ(widgets->group(), "Samples");
    EXPECT_EQ(widgets->toolTip(), "Linkarbor Classes");
    EXPECT_FALSE(widgets->isContainer());
    EXPECT_TRUE(widgets->domXml().contains("class=\"TLinkarbor\""));
    EXPECT_FALSE(widgets->isInitialized());
    // No form editor exists here, so initialize has to cope with null and still mark the plugin as
    // initialized.
    widgets->initialize(nullptr);
    EXPECT_TRUE(widgets->isInitialized());

    // Created without a parent, the widget belongs to the test and not to the plugin.
    std::unique_ptr<QWidget> widget(widgets->createWidget(nullptr));
    auto *tree = qobject_cast<TLinkarbor *>(widget.get());
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *root = tree->AddFolder("r", "", 0, TLocationType::LOCAL, nullptr);
    EXPECT_EQ(tree->AddBookMark("u", "", 0, TLocationType::LOCAL, root)->parent(), root);
    // The widget goes before the library is unloaded, because its code may live there and a later
    // destructor call would jump into unmapped memory.
    widget.reset();
    EXPECT_TRUE(loader.unload());
}

TEST(LinkarborDesignerPlugin, UiLoaderBuildsAFormThatUsesTLinkarbor)
{
    QUiLoader loader;
    // With the default paths gone, TLinkarbor can come only from the directory added next and not
    // from a copy installed on the machine.
    loader.clearPluginPaths();
    loader.addPluginPath(PluginDir);
    EXPECT_TRUE(loader.availableWidgets().contains("TLinkarbor"));

    // Relative file names in the form, such as those of images, resolve against this directory.
    loader.setWorkingDirectory(QDir(QStringLiteral(LINKARBOR_TEST_DATA)));
    QFile form(QStringLiteral(LINKARBOR_TEST_DATA "/form.ui"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    std::unique_ptr<QWidget> widget(loader.load(&form));
    ASSERT_NE(widget, nullptr) << loader.errorString().toStdString();
    auto *tree = widget->findChild<TLinkarbor *>("Links");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->indentation(), 12);
    EXPECT_FALSE(tree->linkImage().isNull()) << "the images are Designer properties";
    for (const char *image :
         {"folderImage", "selectedFolderImage", "linkImage", "selectedLinkImage"}) {
        // An unknown name gives index -1 and an invalid QMetaProperty, which is not writable, so a
        // renamed property fails the check below instead of crashing.
        const QMetaProperty property =
            tree->metaObject()->property(tree->metaObject()->indexOfProperty(image));
        EXPECT_TRUE(property.isWritable() && property.isDesignable()) << image;
    }

    // Items made with Designer's "Edit Items..." are folders named by their text.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *folder = tree->topLevelItem(0);
    const TLinkNode *data = TLinkarbor::LinkData(folder);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Kind, TKind::FolderType);
    EXPECT_EQ(data->Name, "Designer folder");
    // The parent is an item that came from the form. A child count of 1 shows that it was empty
    // before and that the link went inside it.
    tree->AddBookMark("u", "link", 0, TLocationType::LOCAL, folder->child(0));
    EXPECT_EQ(folder->child(0)->childCount(), 1);
}

} // namespace
