#pragma once

#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/CorvalenDocument.h"
#include "document/Resources.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

// What a benchmark of a pane needs before its first document: the program's resources from the
// source tree, settings, defaults and cached runs in a folder of its own (so a measurement never
// reads or writes the user's), the delegate, and a fixed today so runs are the same each time.
struct PaneBenchFixture
{
    PaneBenchFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        Resources::addSearchFolder(QStringLiteral(CORVALEN_SOURCE_DIR "/resources"));
        UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
        CorvalenDelegate::registerDefaults();
        CachedReports::setFolder(dir.filePath(QStringLiteral("cache")));
        Clock::setToday(QDate(2027, 1, 1));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A document filled by `fill`, saved under `name` and opened again with its window, as a user
    // opens a file: what is measured then reads from the store as it does in use.
    std::shared_ptr<CorvalenDocument> savedAndReopened(const QString &name,
                                                       const std::function<void(CorvalenDocument &)> &fill)
    {
        Error error;
        {
            auto fresh = CorvalenDocument::newDocument(&error);
            fill(*fresh);
            fresh->saveDocumentAs(path(name), &error);
        }
        auto document = CorvalenDocument::openDocument(path(name), &error);
        document->makeWindow();
        return document;
    }

    QTemporaryDir dir;
    CorvalenDelegate delegate;
};

// The main() of a pane benchmark: a real application, offscreen unless told otherwise.
inline int runPaneBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
