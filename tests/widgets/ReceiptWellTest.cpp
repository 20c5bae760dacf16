/*
 * Drives the receipt well the way a user does, with drops, clicks and answers to sheets, and
 * checks what the transaction stores, which files exist and what is drawn. The fixture opens a new
 * document in a real window, adds two transactions and replaces the opener, so that opened
 * receipts are recorded and not launched. A test selects a transaction, acts on the well, then
 * reads the result from the transaction, the well and the current sheet. Redraws matter: the well
 * notices a present or missing file while drawing, so several tests grab it before they look at
 * its state.
 */
#include "widgets/ReceiptWell.h"
#include "document/DocumentFixture.h"
#include "document/ReceiptStore.h"
#include "document/SheetQueue.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DataModel.h"
#include "platform/UndoManager.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct ReceiptWellTest : DocumentFixture
{
    // The steps build on each other: the receipts folder is set before the document exists, the
    // transactions need the document's context and account, and the well needs the window.
    ReceiptWellTest()
    {
        UserDefaults::standard().setValue(path(QStringLiteral("receipts")),
                                          QStringLiteral("receiptsDirectory"));
        // Two source folders let two different files share one name.
        QDir().mkpath(path(QStringLiteral("scans")));
        QDir().mkpath(path(QStringLiteral("phone")));
        Error error;
        document = CorvalenDocument::newDocument(&error);
        document->makeWindow();
        context = document->managedObjectContext();
        // Relies on a new document having at least one account; first() must not be called on an
        // empty list.
        auto *account = static_cast<ManagedAccountObject *>(context->fetch(DataModel::Account).first());
        first = transaction(account, QStringLiteral("Hardware store"));
        second = transaction(account, QStringLiteral("Pharmacy"));
        well = new ReceiptWell(document->window());
        well->setDocument(document.get());
        well->resize(240, 180);
        document->window()->setCentralWidget(well);
        document->window()->resize(260, 200);
        document->window()->show();
        // Answers true, as if the desktop had opened the file, and keeps the URL for the test to
        // compare.
        ReceiptWell::setOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    // The opener is static and its lambda holds this fixture's pointer, so it has to go before the
    // fixture does.
    ~ReceiptWellTest() override { ReceiptWell::setOpener({}); }

    // Pending changes are processed here, so the set-up does not mix with the changes a test makes
    // later.
    ManagedTransactionObject *transaction(ManagedAccountObject *account, const QString &name)
    {
        auto *t = static_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
        t->setName(name);
        t->setEnvelope(account->primaryBudget());
        t->setType(TransactionType::Withdrawal);
        t->setAmount(Decimal(12));
        context->processPendingChanges();
        return t;
    }
    // The format is given explicitly, so the file is a PNG whatever its name ends in; receipt.dat
    // below depends on that. The folder must exist already.
    QString image(const QString &name, QColor color, QSize size = {60, 30})
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        const QString file = path(name);
        EXPECT_TRUE(picture.save(file, "PNG"));
        return file;
    }
    static std::unique_ptr<QMimeData> files(const QStringList &paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &file : paths)
            urls.append(QUrl::fromLocalFile(file));
        data->setUrls(urls);
        return data;
    }
    // Sends the enter event before the drop, as a real drag would. Both events only point to the
    // data, which therefore lives until the end of the function. The result is the drop's own
    // answer, not the enter's.
    bool drop(const QStringList &paths)
    {
        const auto data = files(paths);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &enter);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &event);
        QCoreApplication::processEvents();
        return event.isAccepted();
    }
    QDialog *sheet() const { return SheetQueue::forWindow(document->window())->currentSheet(); }
    // Empty when there is no sheet or the sheet is not a message box, for instance a file chooser.
    QString sheetText() const
    {
        auto *box = qobject_cast<QMessageBox *>(sheet());
        if (!box)
            return {};
        // Alerts are shown as rich text; compare what the user reads.
        QTextDocument text;
        text.setHtml(box->text() + QStringLiteral("<br>") + box->informativeText());
        return text.toPlainText();
    }
    // Asking for "OK" also matches any button with the accept role, because that label can vary.
    // One button is clicked at most, and the function returns at once. A failed assertion leaves
    // only this function; the calling test goes on.
    void answer(const QString &button)
    {
        auto *box = qobject_cast<QMessageBox *>(sheet());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == button || box->buttonRole(b) == QMessageBox::AcceptRole && button == u"OK") {
                b->click();
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "no button " << button.toStdString();
    }
    // Each document has its own subfolder, named after its identifier, inside the receipts folder.
    QString folder() const
    {
        return QDir(path(QStringLiteral("receipts"))).filePath(document->metadata().documentIdentifier());
    }

    std::shared_ptr<CorvalenDocument> document;
    ObjectContext *context = nullptr;
    ManagedTransactionObject *first = nullptr, *second = nullptr;
    ReceiptWell *well = nullptr;
    QList<QUrl> opened;
};

} // namespace

// The two files differ in content, so comparing bytes shows that the second copy got a new name,
// "scan 2.png", and did not replace the first.
TEST_F(ReceiptWellTest, TwoScansOfOneNameAreBothCopiedAndNeitherIsOverwritten)
{
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    const QString blue = image(QStringLiteral("phone/scan.png"), Qt::blue);
    well->setTransaction(first);
    ASSERT_TRUE(drop({red}));
    well->setTransaction(second);
    ASSERT_TRUE(drop({blue}));

    EXPECT_EQ(first->receipt(), QDir(folder()).filePath(QStringLiteral("scan.png")));
    EXPECT_EQ(second->receipt(), QDir(folder()).filePath(QStringLiteral("scan 2.png")));
    EXPECT_EQ(bytesOf(first->receipt()), bytesOf(red));
    EXPECT_EQ(bytesOf(second->receipt()), bytesOf(blue));
    EXPECT_TRUE(QFileInfo::exists(red) && QFileInfo::exists(blue)) << "the originals stay";
    EXPECT_EQ(sheet(), nullptr) << sheetText().toStdString();
    EXPECT_EQ(well->value(), second->receipt());
    EXPECT_TRUE(ReceiptStore::isStoredCopy(first->receipt()));
}

TEST_F(ReceiptWellTest, WithoutCopyingTheChosenFileItselfIsKept)
{
    UserDefaults::standard().setValue(false, QStringLiteral("copyReceipts"));
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    well->setTransaction(first);
    ASSERT_TRUE(drop({red}));
    EXPECT_EQ(first->receipt(), red);
    // Not even the document's subfolder is created when nothing is copied.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(ReceiptWellTest, AFailedCopyKeepsTheOriginalsPathAndSaysSo)
{
    // A plain file stands where the receipts folder should be, so no subfolder can be made in it
    // and the copy must fail. The drop still counts as accepted.
    QFile blocker(path(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults::standard().setValue(path(QStringLiteral("blocked")), QStringLiteral("receiptsDirectory"));
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    well->setTransaction(first);
    ASSERT_TRUE(drop({red}));
    EXPECT_EQ(first->receipt(), red);
    EXPECT_TRUE(sheetText().contains(ReceiptWell::CopyFailedTitle)) << sheetText().toStdString();
    EXPECT_TRUE(sheetText().contains(ReceiptWell::CopyFailedMessage)) << sheetText().toStdString();
}

// The content decides, not the extension: notes.png holds text and is refused, receipt.dat holds a
// PNG and is taken. acceptsDrop() judges only the data; the missing transaction is the well's own
// reason to refuse.
TEST_F(ReceiptWellTest, OnlyOneLocalImageFileIsTakenWhateverItsName)
{
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    const QString oddName = image(QStringLiteral("scans/receipt.dat"), Qt::green);
    const QString text = path(QStringLiteral("scans/notes.png"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an image at all");
    notes.close();

    const auto remote = std::make_unique<QMimeData>();
    remote->setUrls({QUrl(QStringLiteral("https://example.com/scan.png"))});
    EXPECT_FALSE(ReceiptWell::acceptsDrop(remote.get()));
    EXPECT_FALSE(ReceiptWell::acceptsDrop(files({red, oddName}).get()));
    EXPECT_FALSE(ReceiptWell::acceptsDrop(files({text}).get()));
    EXPECT_TRUE(ReceiptWell::acceptsDrop(files({oddName}).get()));

    EXPECT_FALSE(drop({red})) << "no transaction selected";
    well->setTransaction(first);
    EXPECT_FALSE(drop({red, oddName}));
    EXPECT_FALSE(drop({text}));
    // Checked before the valid drop, to show that the refused ones stored nothing.
    EXPECT_TRUE(first->receipt().isEmpty());
    EXPECT_TRUE(drop({oddName}));
    EXPECT_EQ(QFileInfo(first->receipt()).fileName(), QStringLiteral("receipt.dat"));
}

TEST_F(ReceiptWellTest, DeletingForgetsTheReceiptAfterAskingAndKeepsTheFile)
{
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    well->setTransaction(first);
    ASSERT_TRUE(drop({red}));
    const QString copy = first->receipt();
    well->grab(); // a redraw that finds the file shows the delete button
    EXPECT_TRUE(well->deleteButton()->isVisibleTo(well));

    well->deleteButton()->click();
    EXPECT_TRUE(sheetText().contains(ReceiptWell::ConfirmDeletionMessage)) << sheetText().toStdString();
    answer(QStringLiteral("Cancel"));
    EXPECT_EQ(first->receipt(), copy);

    // Empties the undo stack, so that the single undo below can only take back the deletion.
    context->undoManager()->removeAllActions();
    well->deleteButton()->click();
    answer(QStringLiteral("Delete"));
    EXPECT_TRUE(first->receipt().isEmpty());
    EXPECT_TRUE(well->value().isEmpty());
    // Only the path is forgotten. The copy stays on disk, so undoing the deletion leads back to a
    // file that exists.
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The button's visibility follows the redraw, so the well is drawn again before the check.
    well->grab();
    EXPECT_FALSE(well->deleteButton()->isVisibleTo(well));

    context->undoManager()->undo();
    // The undo's changes have to be processed before the well is expected to show them.
    context->processPendingChanges();
    EXPECT_EQ(first->receipt(), copy);
    EXPECT_EQ(well->value(), copy) << "the well follows an undo";
}

TEST_F(ReceiptWellTest, AClickOpensTheReceiptAsALocalFileOrChoosesOne)
{
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    well->setTransaction(first);
    ASSERT_TRUE(drop({red}));
    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(40, 120));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(first->receipt()));
    EXPECT_EQ(sheet(), nullptr);

    // A receipt whose file has gone: the red note, then a click chooses a new file.
    QFile::remove(first->receipt());
    const QImage drawn = well->grab().toImage();
    // The well reports no value for a missing file, while the transaction still holds the path;
    // the two are meant to differ here.
    EXPECT_TRUE(well->value().isEmpty());
    EXPECT_FALSE(first->receipt().isEmpty()) << "the transaction keeps its path";
    // Looks for one strongly red pixel in the upper rows, inside a margin of 10, and stops at the
    // first hit. The wording of the note is not checked.
    bool red_text = false;
    for (int y = 10; y < 40 && !red_text; ++y)
        for (int x = 10; x < drawn.width() - 10 && !red_text; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            red_text = pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
        }
    EXPECT_TRUE(red_text);
    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(40, 120));
    // The count is still one, so the second click went to the chooser and not to the opener.
    EXPECT_EQ(opened.size(), 1);
    auto *chooser = qobject_cast<QFileDialog *>(sheet());
    ASSERT_NE(chooser, nullptr);

    // Not an image: said so, nothing stored. An image: stored.
    const QString text = path(QStringLiteral("scans/notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("text");
    notes.close();
    const QString before = first->receipt();
    // Emitting the signal stands in for the user's choice. Rejecting the chooser then closes it,
    // which lets the message about the invalid file become the current sheet.
    emit chooser->fileSelected(text);
    chooser->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetText().contains(ReceiptWell::InvalidImageMessage.arg(text)))
        << sheetText().toStdString();
    EXPECT_EQ(first->receipt(), before);
    answer(QStringLiteral("OK"));
}

TEST_F(ReceiptWellTest, CancellingTheChooserStoresNothingAndShowsNoSheet)
{
    well->setTransaction(first);
    // Calls the click's action directly; with no receipt stored it leads to the chooser.
    well->activate();
    auto *chooser = qobject_cast<QFileDialog *>(sheet());
    ASSERT_NE(chooser, nullptr);
    chooser->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(first->receipt().isEmpty());
}

TEST_F(ReceiptWellTest, ASmallImageIsEnlargedToTheInnerAreaAndCentred)
{
    // A wide image in a taller inner area (the well less 10 on each side): it touches the sides
    // and has equal margins above and below.
    const QString blue = image(QStringLiteral("scans/wide.png"), Qt::blue, {60, 30});
    well->setTransaction(first);
    ASSERT_TRUE(drop({blue}));
    const QImage drawn = well->grab().toImage();
    EXPECT_TRUE(drawn.save(path(QStringLiteral("receipt-well.png"))));
    const QRectF inner = QRectF(well->rect()).adjusted(10, 10, -10, -10);
    ASSERT_LT(inner.width() / 60, inner.height() / 30) << "the test needs a well taller than the image";
    // In a well of 260 by 200 the inner area is 240 by 180. The width allows a factor of 4, the
    // height 6, so the smaller one wins and the picture is 120 high, from row 40 to row 160.
    const qreal height = 30 * inner.width() / 60;
    const int top = qRound(inner.center().y() - height / 2);
    const int bottom = qRound(inner.center().y() + height / 2);
    const int middle = qRound(inner.center().x());
    const auto isBlue = [&](int x, int y) {
        const QColor pixel = drawn.pixelColor(x, y);
        return pixel.blue() > 200 && pixel.red() < 50 && pixel.green() < 50;
    };
    // The samples keep a few pixels away from the computed edges, inside and outside, so rounding
    // and smoothing cannot tip the result.
    EXPECT_TRUE(isBlue(qRound(inner.left()) + 1, qRound(inner.center().y())));
    EXPECT_TRUE(isBlue(qRound(inner.right()) - 2, qRound(inner.center().y())));
    EXPECT_TRUE(isBlue(middle, top + 2));
    EXPECT_TRUE(isBlue(middle, bottom - 3));
    EXPECT_FALSE(isBlue(middle, top - 3));
    EXPECT_FALSE(isBlue(middle, bottom + 2));
}

TEST_F(ReceiptWellTest, AStoredPathThatIsNoImageIsNeverHandedToTheDesktop)
{
    const QString script = path(QStringLiteral("scans/launch.desktop"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=sh -c true\n");
    file.close();
    // Set directly on the transaction, which bypasses the check a drop goes through.
    first->setReceipt(script); // as a document written elsewhere may hold it
    well->setTransaction(first);
    // The well does report the path, since the file exists; the refusal comes only when it is
    // activated.
    EXPECT_EQ(well->value(), script);
    well->activate();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReceiptWellTest, ANarrowWellShrinksItsPromptInsteadOfCuttingItOff)
{
    // The prompt's text is drawn in the window's text colour; the dashed border is grey. No text
    // may reach the strip between the border and the inner area, where a cut-off line would run.
    well->setTransaction(first);
    // Leaves an inner area only 60 wide, so the prompt cannot keep its usual size.
    well->resize(80, 240);
    const QImage drawn = well->grab().toImage();
    const QColor text = well->palette().color(QPalette::WindowText);
    // Each channel may differ by less than 40, which still counts slightly blended glyph pixels as
    // text.
    const auto isText = [&](int x, int y) {
        const QColor pixel = drawn.pixelColor(x, y);
        return std::abs(pixel.red() - text.red()) < 40 && std::abs(pixel.green() - text.green()) < 40 &&
               std::abs(pixel.blue() - text.blue()) < 40;
    };
    int inside = 0;
    for (int y = 12; y < drawn.height() - 12; ++y) {
        // Columns 4 to 8 are the strip on the left; the mirrored index checks the same strip on
        // the right, columns 71 to 75 at a width of 80.
        for (int x = 4; x < 9; ++x) {
            EXPECT_FALSE(isText(x, y)) << "text at the left edge, row " << y;
            EXPECT_FALSE(isText(drawn.width() - 1 - x, y)) << "text at the right edge, row " << y;
        }
        for (int x = 10; x < drawn.width() - 10; ++x)
            inside += isText(x, y);
    }
    // Without this count the test would also pass if no prompt were drawn at all.
    EXPECT_GT(inside, 100) << "the prompt is drawn";
}

TEST_F(ReceiptWellTest, EnteringAndMovingOverTheWellAnswerAlike)
{
    const QString red = image(QStringLiteral("scans/scan.png"), Qt::red);
    const QString text = path(QStringLiteral("scans/notes.png"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an image at all");
    notes.close();
    // The cases only hover and never drop, so no case changes a receipt the next one relies on.
    const struct
    {
        const char *what;
        ManagedTransactionObject *transaction;
        QString file;
        bool taken;
    } cases[] = {
        {"no transaction selected", nullptr, red, false},
        {"a file that is no image", first, text, false},
        {"an image for the selected transaction", first, red, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        well->setTransaction(c.transaction);
        const auto data = files({c.file});
        // The source offers both copy and move, so an accepted event has to settle on copy itself.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(well, &enter);
        QDragMoveEvent move(QPoint(60, 60), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(well, &move);
        // QDragEnterEvent derives from QDragMoveEvent, so one loop can hold both answers to the
        // same expectation.
        const QDragMoveEvent *const answered[] = {&enter, &move};
        for (const QDragMoveEvent *event : answered) {
            EXPECT_EQ(event->isAccepted(), c.taken);
            if (c.taken)
                EXPECT_EQ(event->dropAction(), Qt::CopyAction) << "a receipt is copied, never moved";
        }
    }
}
