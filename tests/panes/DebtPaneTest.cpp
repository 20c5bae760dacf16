/*
 * Drives the debt pane as a user would, through its fields, buttons, menus and tables, and checks
 * the stored debts, the labels and the window. A debt's balance, rates and minimum payments sit on
 * its line items, so the tests follow envelopes() to reach them. The simple view edits a debt with
 * one line item, and the complex view lists several. Many actions finish on a later pass of the
 * event loop, so tests process events before they look at the result. The later tests put the pane
 * into the document's window, where switching views also resizes that window.
 */
#include "ColumnsShownWhole.h"
#include "PaneEditing.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "foundation/DataModel.h"
#include "panes/DebtViewController.h"
#include "panes/amortization/AmortizationTableController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UserDefaults.h"
#include "widgets/DebtSplitView.h"
#include "widgets/MoneyCellDelegate.h"
#include "widgets/filters/DebtGearButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
struct DebtPane : PaneEditing
{
    // The pane of a test, which waits for its amortization job before it goes: a job still
    // running when the test ends would hand its result to a pane half destroyed, or run on into
    // the next test.
    struct Pane : DebtViewController
    {
        using DebtViewController::DebtViewController;
        // Runs before the base class destructor, so the pane is still whole while events are
        // processed. It waits up to 30 seconds and reports a failure if the job is still running
        // then.
        ~Pane() override
        {
            EXPECT_TRUE(
                QTest::qWaitFor([this] { return !amortization()->runningAmortizationTable(); }, 30000))
                << "the amortization job did not end";
        }
    };

    // Creates a debt with one line item of the same name. The balance is set on the item, after
    // the item has joined the debt, and the pending changes are processed so that lists can show
    // the debt.
    ManagedDebtObject *debt(const QString &name, const char *balance)
    {
        auto *debt = static_cast<ManagedDebtObject *>(context->insertNewObject(DataModel::Debt));
        debt->setName(name);
        auto *item = static_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
        item->setName(name);
        debt->addEnvelopesObject(item);
        item->setAdjustingBalance(Decimal::parse(QString::fromLatin1(balance)));
        context->processPendingChanges();
        return debt;
    }
    // Finds a button by its object name, and gives null if there is none.
    static QPushButton *button(DebtViewController &pane, const QString &name)
    {
        return pane.view()->findChild<QPushButton *>(name);
    }
    // Formats an expected amount with the shared formatter, so that the tests do not spell out a
    // currency format.
    static QString money(const char *amount)
    {
        return CurrencyFormatter::shared().format(Decimal::parse(QString::fromLatin1(amount)));
    }
};
} // namespace

TEST_F(DebtPane, TotalsTheListedDebtsAndTheirUpcomingMinimums)
{
    auto *card = debt("Visa", "1200.40");
    auto *loan = debt("Car loan", "8000");
    card->setValue(QVariant::fromValue(Decimal(35)), "amountToEndOfMonth");
    loan->setValue(QVariant::fromValue(Decimal(250)), "amountToEndOfMonth");
    // Set before the pane is built, so the label starts with the wording for one day, "today".
    UserDefaults::standard().setValue(1, QStringLiteral("snapshotDuration"));
    Pane pane(*document);
    show(pane);
    // 1200.40 and 8000 make 9200.40, and the upcoming minimums of 35 and 250 make 285.
    EXPECT_EQ(pane.totalLabel()->text(), "Total debts: " + money("9200.40"));
    EXPECT_EQ(pane.view()->findChild<QLabel *>("upcomingPayments")->text(),
              "Minimum payments for today: " + money("285"));
    // The card drops from 1200.40 to 200, so the total must follow to 8200 without a call to
    // processPendingChanges().
    card->envelopes().first()->setAdjustingBalance(Decimal(200));
    EXPECT_EQ(pane.totalLabel()->text(), "Total debts: " + money("8200"));
    UserDefaults::standard().setValue(30, QStringLiteral("snapshotDuration"));
    EXPECT_EQ(pane.debtSnapshotString(), QStringLiteral("Minimum payments for next 30 days:"));
}

// A new user enters a card in the simple view: name, balance, rate and minimum payment.
TEST_F(DebtPane, EntersADebtInTheSimpleView)
{
    Pane pane(*document);
    show(pane);
    pane.addButton()->click();
    // The controller hands a new object over on the next pass of the event loop, so events are
    // processed before the selected debt is read.
    QCoreApplication::processEvents();
    ASSERT_NE(pane.selectedDebt(), nullptr);
    EXPECT_FALSE(pane.displayingComplexView());
    type(pane.simpleNameField(), QStringLiteral("Visa"));
    type(pane.simpleBalanceField(), QStringLiteral("1500.25"));
    // Typed with a percent sign, which must be dropped: the stored rate is 19.99.
    type(pane.simpleAprField(), QStringLiteral("19.99 %"));
    type(pane.simpleMinimumPercentField(), QStringLiteral("3"));
    type(pane.simpleMinimumFeeField(), QStringLiteral("25"));
    ManagedDebtObject *visa = pane.selectedDebt();
    EXPECT_EQ(visa->name(), QStringLiteral("Visa"));
    // The test adds no line item itself: the debt entered in the simple view has one to hold the
    // balance, the rate and the minimum.
    ASSERT_EQ(visa->envelopes().size(), 1);
    ManagedLineItem *item = visa->envelopes().first();
    EXPECT_EQ(item->adjustingBalance(), Decimal::parse(u"1500.25"));
    ASSERT_EQ(item->rates().size(), 1);
    EXPECT_EQ(item->rates().first()->apr(), Decimal::parse(u"19.99"));
    ASSERT_EQ(item->minimumFees().size(), 1);
    // Both minimum fields end up in one object, the percentage in apr and the amount in
    // monthlyFee.
    EXPECT_EQ(item->minimumFees().first()->apr(), Decimal(3));
    EXPECT_EQ(item->minimumFees().first()->monthlyFee(), Decimal(25));
    EXPECT_EQ(pane.totalLabel()->text(), "Total debts: " + money("1500.25"));
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("debt-simple.png"))));
}

// The pane can go while a field of its simple view holds the focus and text not yet committed:
// the field loses the focus only as the view is destroyed, after the rest of the pane, and
// commits nothing then.
TEST_F(DebtPane, GoingWhileAFieldHoldsTheFocusCommitsNothing)
{
    auto *visa = debt("Visa", "100");
    {
        Pane pane(*document);
        show(pane);
        pane.associatedObjectsController()->setSelectedObjects({visa});
        QCoreApplication::processEvents();
        ASSERT_FALSE(pane.displayingComplexView());
        // A widget has the keyboard focus only while its window is active, so the window has to be
        // active before the field can take it.
        pane.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pane.view()));
        QLineEdit *name = pane.simpleNameField();
        name->setFocus();
        ASSERT_TRUE(name->hasFocus());
        // Setting the text in code neither presses Return nor moves the focus, so the edit stays
        // uncommitted when the block ends and the pane is destroyed.
        name->setText(QStringLiteral("Mastercard"));
    }
    EXPECT_EQ(visa->name(), QStringLiteral("Visa"));
    EXPECT_EQ(visa->envelopes().first()->adjustingBalance(), Decimal(100));
}

TEST_F(DebtPane, RefusesARateThatIsNotANumber)
{
    auto *visa = debt("Visa", "100");
    Pane pane(*document);
    show(pane);
    pane.associatedObjectsController()->setSelectedObjects({visa});
    QCoreApplication::processEvents();
    // Taken before typing, because the field must go back to this text once the input is refused,
    // and the list of rates must stay the same.
    const QString shown = pane.simpleAprField()->text();
    const auto rates = visa->envelopes().first()->rates();
    type(pane.simpleAprField(), QStringLiteral("high"));
    EXPECT_EQ(visa->envelopes().first()->rates(), rates);
    EXPECT_TRUE(sheetText().contains(QStringLiteral("is not a number"))) << sheetText().toStdString();
    EXPECT_EQ(pane.simpleAprField()->text(), shown);
}

// A card with a purchase line item and a balance transfer at a promotional rate: entered in the
// complex view; from then on the simple view is refused.
TEST_F(DebtPane, EntersACardWithTwoLineItemsAndAPromotionalRate)
{
    auto *visa = debt("Visa", "1000");
    Pane pane(*document);
    show(pane);
    pane.associatedObjectsController()->setSelectedObjects({visa});
    QCoreApplication::processEvents();
    pane.chooseComplex();
    EXPECT_TRUE(pane.displayingComplexView());

    button(pane, "Line items add")->click();
    QCoreApplication::processEvents();
    // One line item comes from debt() and one from the button.
    ASSERT_EQ(pane.lineItemsController()->rowCount(), 2);
    // Adding opens an editor on the new row. The editor is a child of the table's viewport, which
    // is why it is looked up there.
    QLineEdit *editor = pane.lineItemsTable()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Balance transfer"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ManagedLineItem *transfer = visa->envelopes().last();
    EXPECT_EQ(transfer->name(), QStringLiteral("Balance transfer"));
    // The second line item is enough to make the debt complex.
    EXPECT_TRUE(visa->isComplex());

    // The rate periods list shows the periods of the selected line item, so the transfer has to be
    // selected before a period is added.
    pane.lineItemsController()->setSelectedObjects({transfer});
    // Counted first and compared by difference, so the test does not depend on how many periods a
    // new line item starts with.
    const qsizetype periods = transfer->rates().size();
    button(pane, "Rate periods add")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(transfer->rates().size(), periods + 1);
    // Searched under the widget named "Rate periods", so that an editor in another table of the
    // pane cannot be picked up.
    editor = pane.view()->findChild<QWidget *>("Rate periods")->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("0"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The entered 0 is expected in the last arranged row, as the zero Decimal.
    EXPECT_EQ(pane.ratesController()
                  ->arrangedObjectAt(pane.ratesController()->rowCount() - 1)
                  ->value("apr")
                  .value<Decimal>(),
              Decimal());
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("debt-complex.png"))));
    // In a window of a usual size the amortization table is in sight under the complex view.
    pane.view()->resize(900, 640);
    // Activated again after the resize, so that the pane lays itself out for the new size before
    // the table is measured.
    pane.activateView();
    QCoreApplication::processEvents();
    EXPECT_GT(pane.amortization()->tableView()->height(), 60);
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("amort-debt-complex.png"))));

    // The refusal shows in two ways: the complex view stays, and a sheet gives the reason.
    pane.chooseSimple();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.displayingComplexView());
    EXPECT_TRUE(sheetText().contains(DebtViewController::ComplexDebtTitle)) << sheetText().toStdString();
}

TEST_F(DebtPane, KeepsTheChosenViewAndHonoursAlwaysComplex)
{
    auto *visa = debt("Visa", "100");
    Pane pane(*document);
    show(pane);
    pane.associatedObjectsController()->setSelectedObjects({visa});
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.displayingComplexView());
    pane.chooseComplex();
    // Activating the pane again must not fall back to the simple view, even though this debt would
    // fit it.
    pane.activateView();
    EXPECT_TRUE(pane.displayingComplexView());
    // True under this key means that the complex view was chosen last.
    EXPECT_TRUE(document->metadataValueForKey(DebtViewController::LastSelectedViewKey).toBool());
    pane.chooseSimple();
    EXPECT_FALSE(pane.displayingComplexView());
    // Written straight to the metadata, the setting takes effect at the next activation. It then
    // wins over the simple view chosen just before.
    document->setMetadataValue(true, DebtViewController::AlwaysUseComplexKey);
    pane.activateView();
    EXPECT_TRUE(pane.displayingComplexView());
}

namespace {
// The pane inside its document window, as the pane switcher installs it.
struct DebtPaneInWindow : DebtPane
{
    ~DebtPaneInWindow() override
    {
        // The pane owns its view; the window must not delete it.
        if (document->window())
            document->window()->takeCentralWidget();
    }
    // Activates the pane only after the window is sized and shown, so that the pane works with
    // real sizes.
    void install(DebtViewController &pane)
    {
        QMainWindow *window = document->window();
        window->setCentralWidget(pane.view());
        window->resize(800, 600);
        window->show();
        pane.activateView();
        QCoreApplication::processEvents();
    }
    // The same at the size the pane opens at.
    void installAtItsOwnSize(DebtViewController &pane)
    {
        // Read before install(), which resizes the window to 800 by 600 and the view with it.
        const QSize own = pane.view()->size();
        install(pane);
        QMainWindow *window = document->window();
        // Keeps the space the window needs around its central widget. If a window of 800 by 600
        // held a widget of 800 by 560, a view of 700 by 500 would give a window of 700 by 540.
        window->resize(window->size() - window->centralWidget()->size() + own);
        QCoreApplication::processEvents();
        pane.activateView();
        QCoreApplication::processEvents();
    }
    // Waits up to 5 seconds for a running animation to end, and accepts that there is none. Window
    // sizes are final only after this.
    static void finishResize(DebtViewController &pane)
    {
        if (pane.resizeAnimation()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return pane.resizeAnimation() == nullptr; }, 5000));
        }
        QCoreApplication::processEvents();
    }
    // Gives an empty string when no size is stored under the key.
    QString storedSize(const QString &key) const
    {
        return document->metadataValueForKey(ViewController::ViewSizesKey).toMap().value(key).toString();
    }
};
} // namespace

TEST_F(DebtPaneInWindow, SwitchingViewsFitsTheWindowToTheStoredSizeKeepingItsTop)
{
    auto *visa = debt("Visa", "100");
    Pane pane(*document);
    install(pane);
    pane.associatedObjectsController()->setSelectedObjects({visa});
    QCoreApplication::processEvents();
    ASSERT_FALSE(pane.displayingComplexView());
    QMainWindow *window = document->window();
    const QRect before = window->geometry();
    const QSize slot = pane.currentDebtViewSize();
    QVariantMap sizes;
    // The same width and 120 more in height, so the window is expected to grow by exactly 120 and
    // keep its width.
    sizes.insert(DebtViewController::ComplexSizeKey,
                 ViewController::sizeText(QSize(slot.width(), slot.height() + 120)));
    document->setMetadataValue(sizes, ViewController::ViewSizesKey);

    pane.chooseComplex();
    EXPECT_TRUE(pane.displayingComplexView());
    // Checked before events are processed, while the resize is still under way. The document
    // counts as autosizing just for that time.
    ASSERT_NE(pane.resizeAnimation(), nullptr);
    EXPECT_TRUE(document->autosizing());
    finishResize(pane);
    EXPECT_FALSE(document->autosizing());
    EXPECT_EQ(window->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(window->geometry().height(), before.height() + 120);
    EXPECT_EQ(window->geometry().width(), before.width());
    // Leaving the simple view stored the size it had, which is what the way back relies on.
    EXPECT_EQ(storedSize(DebtViewController::SimpleSizeKey), ViewController::sizeText(slot));
    EXPECT_EQ(pane.currentDebtViewSize().height(), slot.height() + 120);

    // Back to the simple view: the window takes the simple view's size again.
    pane.chooseSimple();
    // The window shrinks by the same 120, and the complex view's size is stored in its turn.
    finishResize(pane);
    EXPECT_EQ(window->geometry().height(), before.height());
    EXPECT_EQ(storedSize(DebtViewController::ComplexSizeKey),
              ViewController::sizeText(QSize(slot.width(), slot.height() + 120)));
}

TEST_F(DebtPaneInWindow, TheDebtListKeepsTheWidthItWasDraggedTo)
{
    debt("Visa", "100");
    Pane pane(*document);
    install(pane);
    DebtSplitView *split = pane.debtSplitView();
    split->moveDividerTo(230);
    QCoreApplication::processEvents();
    // The stored text is parsed back into a frame, and an empty optional would mean that the drag
    // was not recorded.
    const std::optional<QRect> stored =
        DebtSplitView::frameFromText(storedSize(DebtViewController::DebtSplitViewFrameKey));
    ASSERT_TRUE(stored.has_value());
    // Compared with the frame the list really has, not with the 230 asked for.
    EXPECT_EQ(stored->width(), split->firstSubviewFrame().width());
    const int width = split->firstSubviewFrame().width();

    // The extra 150 in width must go to the other side of the divider.
    document->window()->resize(document->window()->width() + 150, document->window()->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(split->firstSubviewFrame().width(), width);

    // A new pane on the same document lays its list out at the remembered width.
    DebtViewController again(*document);
    // A different size from the first pane's, so an equal list width must come from the document
    // and not from equal proportions.
    again.view()->resize(900, 500);
    again.view()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.debtSplitView()->firstSubviewFrame().width(), width);
}

TEST_F(DebtPane, TheGearSwitchesViewsAndRecordsAlwaysComplex)
{
    auto *visa = debt("Visa", "100");
    Pane pane(*document);
    show(pane);
    pane.associatedObjectsController()->setSelectedObjects({visa});
    QCoreApplication::processEvents();
    // Finds a menu entry by its exact title, and gives null if the menu has none.
    const auto actionTitled = [](QMenu *menu, const QString &title) -> QAction * {
        for (QAction *action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    };
    // The caller owns the menu that contextMenu() returns, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(pane.gearButton()->contextMenu());
    QAction *toComplex = actionTitled(menu.get(), DebtGearButton::SwitchToComplexTitle);
    ASSERT_NE(toComplex, nullptr);
    toComplex->trigger();
    EXPECT_TRUE(pane.displayingComplexView());

    // Fetched anew after the switch, because the entry now has to offer the way back to the simple
    // view. Resetting also deletes the first menu together with its actions.
    menu.reset(pane.gearButton()->contextMenu());
    ASSERT_NE(actionTitled(menu.get(), DebtGearButton::SwitchToSimpleTitle), nullptr);
    QAction *always = actionTitled(menu.get(), DebtGearButton::AlwaysComplexTitle);
    ASSERT_NE(always, nullptr);
    always->trigger();
    EXPECT_TRUE(document->metadataValueForKey(DebtViewController::AlwaysUseComplexKey).toBool());
    // Activation reads the recorded setting, so the complex view must still be there afterwards.
    pane.activateView();
    EXPECT_TRUE(pane.displayingComplexView());
}

TEST_F(DebtPaneInWindow, OpensWithEveryColumnOfItsListsWhole)
{
    // A long name, amounts with thousands and cents, and full dates give the columns wide contents
    // to fit.
    auto *card = debt("Everyday Rewards Card", "12345.67");
    card->setValue(QVariant::fromValue(Decimal::parse(QStringLiteral("1234.56"))), "amountToEndOfMonth");
    auto *item = static_cast<ManagedLineItem *>(card->envelopes().first());
    auto *rate = static_cast<ManagedRateObject *>(context->insertNewObject(DataModel::Rate));
    item->addRatesObject(rate);
    rate->setStartDate(QDate(2026, 12, 19));
    rate->setApr(Decimal::parse(QStringLiteral("22.99")));
    auto *minimum = static_cast<ManagedRateObject *>(context->insertNewObject(DataModel::MinimumPayment));
    item->addMinimumFeesObject(minimum);
    minimum->setStartDate(QDate(2026, 12, 19));
    minimum->setApr(Decimal::parse(QStringLiteral("2.5")));
    minimum->setMonthlyFee(Decimal::parse(QStringLiteral("1234.56")));
    context->processPendingChanges();
    debt("Car loan", "8000");
    Pane pane(*document);
    // The size the pane opens at is the one that matters here, since a wider window could hide a
    // column that is too narrow.
    installAtItsOwnSize(pane);
    EXPECT_EQ(columnsCutShort(pane.tableView()), "");

    pane.associatedObjectsController()->setSelectedObjects({card});
    QCoreApplication::processEvents();
    pane.chooseComplex();
    // The widths are measured once the window has reached the size of the complex view, not during
    // the animation.
    finishResize(pane);
    // Each list is checked on its own, and its name is printed on failure beside the titles of the
    // columns that are cut short.
    for (const char *list : {"Line items", "Rate periods", "Minimum payments"}) {
        auto *table = pane.view()->findChild<QTableView *>(QString::fromLatin1(list));
        ASSERT_NE(table, nullptr) << list;
        EXPECT_EQ(columnsCutShort(table), "") << list;
    }
}
