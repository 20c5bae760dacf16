/*
 * Gives a test its own temporary folder and points the program's shared settings, backups, cache
 * and clock at values of its own. GoogleTest builds a new fixture for each test, so the
 * constructor runs before the test body and the destructor after it. The destructor resets the
 * clock, cache folder and settings file; Qt's test mode and the resource search folder stay set.
 */
#pragma once

#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/CorvalenDocument.h"
#include "document/Resources.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A delegate, settings, backup root and cache folder of the test's own, so no test sees
// another's documents, backups or cached results.
struct DocumentFixture : ::testing::Test
{
    DocumentFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        Resources::addSearchFolder(QStringLiteral(CORVALEN_FIXTURES "/../../resources"));
        // Has to come before the defaults are registered and the backup folder is set, so that
        // both land in this test's settings file.
        UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
        CorvalenDelegate::registerDefaults();
        UserDefaults::standard().setValue(dir.filePath(QStringLiteral("backups")),
                                          QStringLiteral("backupDirectory"));
        CachedReports::setFolder(dir.filePath(QStringLiteral("cache")));
        // Day and time are fixed, so results that depend on them are the same on every run.
        Clock::setToday(QDate(2026, 3, 10));
        Clock::setNowUtc(QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC));
    }
    ~DocumentFixture() override
    {
        Clock::resetToday();
        Clock::resetNowUtc();
        CachedReports::setFolder(QString());
        UserDefaults::useFile(QString());
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened reads the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QList<ManagedObject *> objects(CorvalenDocument &document, const QString &entity)
    {
        return document.managedObjectContext()->fetch(entity);
    }

    // A saved document with its seed, reopened fresh.
    std::shared_ptr<CorvalenDocument> savedDocument(const QString &name)
    {
        // Hands back the object that was just saved. A failed save is recorded as a test failure,
        // but the document is still returned.
        Error error;
        auto document = CorvalenDocument::newDocument(&error);
        EXPECT_TRUE(document->saveDocumentAs(path(name), &error))
            << error.localizedDescription().toStdString();
        return document;
    }

    // Declared before the delegate and therefore destroyed after it.
    QTemporaryDir dir;
    CorvalenDelegate delegate;
};
