/*
 * Checks the picture window, first with a small image handed to it directly and then as it appears
 * when a new item is given the hidden name. Both window tests call EasterEggController::install
 * before asking ImageWindow::egg() for the controller, and clear the factory at the end so that
 * later tests do not inherit it.
 */
#include "DocumentFixture.h"

#include "document/EasterEggController.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>
#include <thread>

TEST(EasterEggController, ShowsTheImageItIsGivenOnTheMainThreadOnly)
{
    EasterEggController::install();
    auto *egg = dynamic_cast<EasterEggController *>(ImageWindow::egg());
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(ImageWindow::egg(), egg);

    // Width and height differ, so a picture turned on its side would be noticed.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    egg->setImageData(data);
    egg->showWindow();
    EXPECT_TRUE(egg->window()->isVisible());
    EXPECT_EQ(egg->window()->pixmap().size(), QSize(8, 6));

    // Starts as the real window, so a null afterwards can only come from the worker's own call.
    ImageWindow *fromWorker = egg;
    std::thread worker([&fromWorker] { fromWorker = ImageWindow::egg(); });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
    egg->window()->hide();
    ImageWindow::setFactory({});
}

namespace {
using HiddenPicture = DocumentFixture;
} // namespace

TEST_F(HiddenPicture, EveryKindOfItemShowsOurShippedPicture)
{
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    ObjectContext *context = document->managedObjectContext();
    for (const char *entity : {"Account", "Budget", "Debt", "LineItem", "Expense"}) {
        EasterEggController::install();
        auto *egg = dynamic_cast<EasterEggController *>(ImageWindow::egg());
        ASSERT_NE(egg, nullptr);
        context->insertNewObject(QString::fromLatin1(entity))
            ->setValue(ImageWindow::HiddenName, QStringLiteral("name"));
        EXPECT_TRUE(egg->window()->isVisible()) << entity;
        EXPECT_EQ(egg->window()->pixmap().size(), QSize(200, 240)) << entity;
        // Hidden again, so in the next round visibility has to come from that round's own item.
        egg->window()->hide();
    }
    ImageWindow::setFactory({});
}

// Decodes the picture data without a window, so a missing or unreadable picture shows up here by
// name.
TEST(HiddenPictureFiles, BothPictureNamesAreCompiledIn)
{
    for (const QString &name : {ImageWindow::ItemPicture, ImageWindow::ExpensePicture}) {
        QImage picture;
        EXPECT_TRUE(picture.loadFromData(ImageWindow::pictureData(name))) << name.toStdString();
        EXPECT_EQ(picture.size(), QSize(200, 240)) << name.toStdString();
    }
}
