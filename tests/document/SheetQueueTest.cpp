/*
 * Checks that a window's SheetQueue shows dialogs one after another and that alerts pass through
 * the same queue. Accepting or rejecting the current sheet brings up the next, and an alert raised
 * on another thread waits until the main thread processes its events.
 */
#include "document/SheetQueue.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <thread>

TEST(SheetQueue, ShowsOneSheetAtATimeInOrder)
{
    QMainWindow window;
    window.show();
    SheetQueue *queue = SheetQueue::forWindow(&window);
    EXPECT_EQ(SheetQueue::forWindow(&window), queue);

    auto *first = new QDialog;
    auto *second = new QDialog;
    queue->present(first);
    queue->present(second);
    EXPECT_EQ(queue->currentSheet(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    // The count leaves out the sheet on screen: two were presented, one is waiting.
    EXPECT_EQ(queue->pendingCount(), 1);

    first->accept();
    EXPECT_EQ(queue->currentSheet(), second);
    EXPECT_TRUE(second->isVisible());
    second->reject();
    EXPECT_EQ(queue->currentSheet(), nullptr);
}

TEST(SheetQueue, AlertShowsTheMessageAsPlainText)
{
    QMainWindow window;
    window.show();
    SheetQueue::showAlert(&window, QStringLiteral("Transfer failed"), QStringLiteral("<b>%@</b> & more"));
    auto *box = qobject_cast<QMessageBox *>(SheetQueue::forWindow(&window)->currentSheet());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Transfer failed"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Parsing the informative text as HTML and reading it back as plain text shows what the user
    // would see, so the markup must be stored escaped.
    QTextDocument shown;
    shown.setHtml(box->informativeText());
    EXPECT_EQ(shown.toPlainText().trimmed(), QStringLiteral("<b>%@</b> & more"));
    EXPECT_EQ(box->buttons().size(), 1);
    box->accept();
}

TEST(SheetQueue, AlertFromAWorkerArrivesOnTheMainThread)
{
    QMainWindow window;
    window.show();
    std::thread worker([&window] { SheetQueue::showAlert(&window, QStringLiteral("Late"), QString()); });
    worker.join();
    // The worker has finished, but its alert cannot appear before processEvents runs below.
    EXPECT_EQ(SheetQueue::forWindow(&window)->currentSheet(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(SheetQueue::forWindow(&window)->currentSheet(), nullptr);
    SheetQueue::forWindow(&window)->currentSheet()->accept();
}
