// The pointer-drag tests need a platform that runs a real drag loop: offscreen's QDrag::exec
// returns at once. The minimal platform runs Qt's own drag loop and shows nothing on a screen;
// a real display (QT_QPA_PLATFORM=xcb under Xvfb, as ctest runs it too) serves as well.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
