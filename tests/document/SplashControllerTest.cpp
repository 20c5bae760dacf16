/*
 * Drives the start window through its list of recent files, its failed opens and its demo, then
 * checks two text helpers on their own. Paths noted with the delegate reach a SplashController
 * when it is built; selecting a row fills the status bar, and opening either raises an alert with
 * the window kept or yields a document with the window closed. Several tests therefore prepare the
 * delegate's list before they construct the controller.
 */
#include "DocumentFixture.h"

#include "document/GradientBarView.h"
#include "document/start/FilePathCell.h"
#include "document/start/GradientDateTitleTransformer.h"
#include "document/start/SplashController.h"
#include "platform/ShortDateFormatter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>

using StartWindow = DocumentFixture;

namespace {

// Makes a file holding a single x and returns its path. That is enough for it to be listed as
// existing, but it is no valid document, which the failed open test relies on.
QString touch(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

// Replaces any earlier selection with the whole of one row through the selection model, so it
// works without showing the window or sending mouse events.
void select(SplashController &splash, int row)
{
    QTableView *table = splash.recentTable();
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

TEST_F(StartWindow, ListsTheRecentFilesThatStillExistNumberedWithoutGapsAndClears)
{
    const QString kept = touch(path(QStringLiteral("Home.cvl3")));
    const QString gone = touch(path(QStringLiteral("Old.cvl3")));
    const QString later = touch(path(QStringLiteral("Later.cvl3")));
    // Noted from oldest to newest, because the list shows the newest first. The file deleted below
    // sits in the middle, so the remaining rows must be numbered 1 and 2, not 1 and 3.
    delegate.noteRecentDocument(later);
    delegate.noteRecentDocument(gone);
    delegate.noteRecentDocument(kept);
    QFile::remove(gone);

    SplashController splash;
    ASSERT_EQ(splash.recentDocuments().size(), 2);
    EXPECT_EQ(splash.recentDocuments()[0].path, kept);
    EXPECT_EQ(splash.recentDocuments()[0].order, 1);
    EXPECT_EQ(splash.recentDocuments()[1].path, later);
    EXPECT_EQ(splash.recentDocuments()[1].order, 2);
    EXPECT_EQ(splash.recentTable()->model()->rowCount(), 2);

    EXPECT_TRUE(splash.statusBar()->title().isEmpty());
    select(splash, 1);
    EXPECT_EQ(splash.statusBar()->title(), QStringLiteral("Last modified:"));
    EXPECT_FALSE(splash.statusBar()->title2().isEmpty());

    splash.resize(640, 400);
    EXPECT_TRUE(splash.grab().save(path(QStringLiteral("start-window.png"))));
    // Clearing has to empty three places: the controller's list, the delegate's list and the table
    // model.
    splash.clearDocuments();
    EXPECT_TRUE(splash.recentDocuments().isEmpty());
    EXPECT_TRUE(delegate.recentDocuments().isEmpty());
    EXPECT_EQ(splash.recentTable()->model()->rowCount(), 0);
}

TEST_F(StartWindow, AFailedOpenIsShownAndTheWindowStays)
{
    const QString file = touch(path(QStringLiteral("Broken.cvl3")));
    delegate.noteRecentDocument(file);
    SplashController splash;
    splash.show();
    select(splash, 0);
    splash.openSelectedDocument();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(delegate.documents().empty());
    bool shown = false;
    // The alert is a top-level widget found by its object name. Closing it here keeps it from
    // staying open into later tests; topLevelWidgets returns its own list, so closing during the
    // loop does not disturb the iteration.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"OpenErrorAlert") {
            shown = true;
            widget->close();
        }
    EXPECT_TRUE(shown);
}

TEST_F(StartWindow, TheDemoOpensFromItsOwnCopyAndTheWindowCloses)
{
    delegate.showSplashScreen();
    SplashController *splash = delegate.splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    splash->openDemoFile();
    // Has to stop the test on failure, since front() on an empty container is undefined.
    ASSERT_EQ(delegate.documents().size(), 1);
    EXPECT_FALSE(splash->isVisible());
    const QString copy = delegate.documents().front()->filePath();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("demo.cvl3"));
    delegate.documents().front()->close();
    QFile::remove(copy);
}

// An empty variant gives no text, a value that is not a date gives the caption, and a date gives
// its short form. The expected date comes from the shared formatter, so the test does not depend
// on one regional date format.
TEST(GradientDateTitleTransformer, DatesBecomeTextOtherValuesTheCaptionNothingStaysEmpty)
{
    EXPECT_TRUE(GradientDateTitleTransformer::transformedValue({}).isEmpty());
    EXPECT_EQ(GradientDateTitleTransformer::transformedValue(QStringLiteral("/a/b.cvl3")),
              QStringLiteral("Last modified:"));
    EXPECT_EQ(GradientDateTitleTransformer::transformedValue(QDate(2026, 3, 10)),
              ShortDateFormatter::shared().format(QDate(2026, 3, 10)));
}

TEST(FilePathCell, ShortensByWholeFoldersFromTheEnd)
{
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/srv/user/Documents/Money/home.cvl3");
    // Widths are measured with the same metrics that reduceString receives, so the cases hold
    // whatever font the application uses.
    auto widthOf = [&](const char *text) { return metrics.horizontalAdvance(QString::fromLatin1(text)); };
    struct Case
    {
        int width;
        const char *expected;
    };
    // Text exactly as wide as the limit still fits, and one spare pixel changes nothing. When the
    // path is too wide, names are dropped from the end and replaced by three dots until it fits.
    // At width 1 nothing fits, and /... is the shortest form returned.
    const Case cases[] = {
        {metrics.horizontalAdvance(path), "/srv/user/Documents/Money/home.cvl3"},
        {widthOf("/srv/user/Documents/Money/..."), "/srv/user/Documents/Money/..."},
        {widthOf("/srv/user/Documents/...") + 1, "/srv/user/Documents/..."},
        {widthOf("/srv/..."), "/srv/..."},
        {1, "/..."},
    };
    for (const Case &each : cases)
        EXPECT_EQ(FilePathCell::reduceString(path, metrics, each.width), QString::fromLatin1(each.expected))
            << each.width;
    // With a single name there is no folder to cut back to, so the path comes back whole even
    // though it is too wide. The next check uses a width large enough to rule out shortening,
    // leaving only the replacement of the home folder by a tilde.
    EXPECT_EQ(FilePathCell::reduceString(QStringLiteral("/short"), metrics, 1), QStringLiteral("/short"));
    EXPECT_EQ(
        FilePathCell::reduceString(QDir::homePath() + QStringLiteral("/Money/home.cvl3"), metrics, 100000),
        QStringLiteral("~/Money/home.cvl3"));
}
