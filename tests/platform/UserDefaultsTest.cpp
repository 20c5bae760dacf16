/*
 * Checks a settings store with two layers: values saved in an INI file, and registered defaults
 * that answer only where nothing is saved. Each test works in its own temporary folder, which is
 * deleted with the fixture, so no user settings are touched. The last test points the shared
 * instance at such a file.
 */
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class UserDefaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("settings.ini")); }
};

TEST_F(UserDefaultsTest, StoredValueWinsOverRegisteredDefault)
{
    UserDefaults defaults(path());
    defaults.registerDefaults({{"backupFrequency", 3}, {"copyReceipts", true}, {"appVersion", QVariant()}});

    EXPECT_EQ(defaults.intValue("backupFrequency"), 3);
    EXPECT_TRUE(defaults.boolValue("copyReceipts"));
    EXPECT_FALSE(defaults.value("iCalEmailAddress").isValid());

    // The value comes first and the key second.
    defaults.setValue(1, "backupFrequency");
    defaults.setValue(false, "copyReceipts");
    EXPECT_EQ(defaults.intValue("backupFrequency"), 1);
    // A stored false is a value like any other and wins over the registered true.
    EXPECT_FALSE(defaults.boolValue("copyReceipts"));

    defaults.removeValue("backupFrequency");
    EXPECT_EQ(defaults.intValue("backupFrequency"), 3);
}

TEST_F(UserDefaultsTest, StoredValuesSurviveAReopenButDefaultsDoNot)
{
    {
        // The inner scope ends this instance before the file is opened again, so the values can
        // only come from disk.
        UserDefaults defaults(path());
        defaults.registerDefaults({{"snapshotDuration", 30}});
        defaults.setValue(false, "showSplashScreen");
        defaults.setValue(QStringLiteral("me@example.org"), "iCalEmailAddress");
        defaults.synchronize();
    }
    UserDefaults reopened(path());
    EXPECT_FALSE(reopened.boolValue("showSplashScreen"));
    EXPECT_EQ(reopened.stringValue("iCalEmailAddress"), QStringLiteral("me@example.org"));
    EXPECT_FALSE(reopened.value("snapshotDuration").isValid());
}

TEST_F(UserDefaultsTest, SharedInstanceCanBePointedAtAFile)
{
    UserDefaults &shared = UserDefaults::standard();
    // Switching files keeps the same instance, so references taken earlier stay valid.
    UserDefaults::useFile(path());
    shared.registerDefaults({{"promptToAdvance", true}});
    shared.setValue(false, "promptToAdvance");
    shared.synchronize();

    EXPECT_EQ(&UserDefaults::standard(), &shared);
    EXPECT_FALSE(UserDefaults(path()).boolValue("promptToAdvance"));
    UserDefaults::useFile(folder.filePath(QStringLiteral("other.ini")));
    // The switch drops both the stored value and the default registered above; either one would
    // make this valid.
    EXPECT_FALSE(shared.value("promptToAdvance").isValid());
}
