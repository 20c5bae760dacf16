#include "document/CorvalenDelegate.h"
#include "document/EasterEggController.h"
#include "panes/PaneRegistration.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvalen"));
    QApplication::setOrganizationName(QStringLiteral("Corvalen"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));
    registerPanes();
    EasterEggController::install();

    // The only thing read from the command line: documents to open. Each is opened like any other
    // file, so one that is missing or is a folder gets the same message as any file refused.
    QStringList files;
    for (const QString &argument : QApplication::arguments().mid(1))
        if (!argument.startsWith(u'-'))
            files.append(argument);

    CorvalenDelegate delegate;
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.applicationDidBecomeActive();
                     });
    delegate.applicationDidFinishLaunching(files);
    return app.exec();
}
