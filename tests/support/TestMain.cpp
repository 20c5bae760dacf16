#include <QtGlobal>
#include <gtest/gtest.h>

#ifdef CORVALEN_WIDGET_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Every suite runs inside a Qt application object so that fonts, images, locales and posted
// events work; suites run headless unless a platform is asked for.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName("CorvalenTests");
    TestApplication::setApplicationName("CorvalenTests");
    return RUN_ALL_TESTS();
}
