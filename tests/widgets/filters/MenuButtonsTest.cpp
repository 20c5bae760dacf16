#include "document/DocumentFixture.h"
#include "document/PaneHost.h"
#include "widgets/filters/DebtGearButton.h"
#include "widgets/filters/DebtViewChooser.h"
#include "widgets/filters/PaymentPlanFilterButton.h"

#include <QMenu>
#include <QTest>
#include <memory>

namespace {
struct MenuLine
{
    QString text;
    bool enabled;
    bool checked;
    friend bool operator==(const MenuLine &, const MenuLine &) = default;
    // Prints a line for failed comparisons, for example "[ ] Include payment plan items past due",
    // with " (off)" added when the item is disabled.
    friend std::ostream &operator<<(std::ostream &out, const MenuLine &line)
    {
        return out << (line.checked ? "[x] " : "[ ] ") << line.text.toStdString()
                   << (line.enabled ? "" : " (off)");
    }
};

// Skips separators, unlike the direct menu->actions() lookups in the tests, whose indexes count
// them.
QList<MenuLine> linesOf(const QMenu &menu)
{
    QList<MenuLine> lines;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator())
            lines.append({action->text(), action->isEnabled(), action->isChecked()});
    }
    return lines;
}

// The debt pane as its gear sees it.
class DebtPaneStandIn : public DebtViewChooser, public PaneHost
{
public:
    bool displayingComplexView() const override { return complexShown; }
    bool debtIsComplex() const override { return complexDebt; }
    void chooseSimple() override { complexShown = false; }
    void chooseComplex() override { complexShown = true; }
    // The pane is its own document. The method is const but has to return a mutable host; the cast
    // is valid because the tests create their panes as non-const objects.
    PaneHost &chooserDocument() const override { return const_cast<DebtPaneStandIn &>(*this); }

    QMainWindow *window() const override { return nullptr; }
    // A key that was never set gives an invalid variant, which is how a pane without a recorded
    // choice looks to the gear.
    QVariant metadataValueForKey(const QString &key) const override { return metadata.value(key); }
    void setMetadataValue(const QVariant &value, const QString &key) override { metadata.insert(key, value); }
    QString displayName() const override { return {}; }
    ObjectContext *managedObjectContext() const override { return nullptr; }
    bool showsArchivedItems() const override { return false; }

    bool complexShown = false;
    bool complexDebt = false;
    QVariantMap metadata;
};
} // namespace

using PaymentPlanFilterButtonTest = DocumentFixture;

TEST_F(PaymentPlanFilterButtonTest, ANewDocumentListsTheWholePlanAndAChoiceIsStored)
{
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    ASSERT_TRUE(document);
    PaymentPlanFilterButton button;
    button.setDocument(document.get());
    struct Case
    {
        int stored;
        QList<MenuLine> expected;
    };
    // These are successive states of one document, not independent cases: the first is the new
    // document's 99, and the second is what the trigger at the end of the first pass stored. Their
    // order matters.
    const Case cases[] = {
        {99,
         {{"Include entire payment plan", true, true},
          {"Include payment plan items past due", true, false},
          {"Include payment plan items payable now", true, false},
          {"Include payment plan items that are short", true, false}}},
        {-1,
         {{"Include entire payment plan", true, false},
          {"Include payment plan items past due", true, false},
          {"Include payment plan items payable now", true, false},
          {"Include payment plan items that are short", true, true}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(document->paymentPlanFilter(), c.stored);
        std::unique_ptr<QMenu> menu(button.contextMenu());
        EXPECT_EQ(menu->title(), QStringLiteral("Contextual Menu"));
        EXPECT_EQ(linesOf(*menu), c.expected);
        QList<int> tags;
        // Separators are not filtered out here. One would add a 0 to the list, so the comparison
        // also fixes that the menu has none.
        for (QAction *action : menu->actions())
            tags.append(action->data().toInt());
        EXPECT_EQ(tags, (QList<int>{99, 50, 1, -1}));
        // The last item carries -1. Choosing it in the first pass sets up the second; in the
        // second pass it stores the same value again.
        menu->actions().last()->trigger();
    }
}

TEST_F(PaymentPlanFilterButtonTest, PressingTheButtonDropsTheMenu)
{
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    // Declared after the document, so the window and the button it owns are destroyed first, and
    // the button does not outlive the document it was given.
    QWidget window;
    auto *button = new PaymentPlanFilterButton(&window);
    button->setDocument(document.get());
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *menu = button->shownMenu();
    ASSERT_NE(menu, nullptr);
    // Index 1 is the item tagged 50, the value expected in the document afterwards.
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(document->paymentPlanFilter(), 50);
}

TEST(DebtGearButtonTest, TheMenuFollowsTheViewShownAndTheRecordedChoice)
{
    const QString toComplex = DebtGearButton::SwitchToComplexTitle;
    const QString toSimple = DebtGearButton::SwitchToSimpleTitle;
    const QString notice = DebtGearButton::ComplexNotice;
    const QString whenPossible = DebtGearButton::SimpleWhenPossibleTitle;
    const QString always = DebtGearButton::AlwaysComplexTitle;
    struct Case
    {
        const char *what;
        bool complexShown, complexDebt;
        // Left invalid to mean that no choice is recorded, which differs from a stored false,
        // though both check the "when possible" item.
        QVariant alwaysComplex;
        QList<MenuLine> expected;
    };
    // The first item depends on what is shown and on the debt: a simple view offers the complex
    // one, a complex view of a simple debt offers the way back, and a complex debt gets a disabled
    // notice instead. The two check marks depend on the recorded choice alone.
    const Case cases[] = {
        {"simple view",
         false,
         false,
         {},
         {{toComplex, true, false}, {whenPossible, true, true}, {always, true, false}}},
        {"complex view of a simple debt",
         true,
         false,
         false,
         {{toSimple, true, false}, {whenPossible, true, true}, {always, true, false}}},
        {"complex view of a complex debt",
         true,
         true,
         true,
         {{notice, false, false}, {whenPossible, true, false}, {always, true, true}}},
    };
    for (const Case &c : cases) {
        DebtPaneStandIn pane;
        pane.complexShown = c.complexShown;
        pane.complexDebt = c.complexDebt;
        // Inserting the invalid variant would create the key, so it is skipped to leave the choice
        // truly absent.
        if (c.alwaysComplex.isValid())
            pane.metadata.insert(DebtGearButton::AlwaysComplexKey, c.alwaysComplex);
        DebtGearButton button;
        button.setDebtViewController(&pane);
        std::unique_ptr<QMenu> menu(button.contextMenu());
        EXPECT_EQ(menu->title(), QStringLiteral("Contextual Menu")) << c.what;
        EXPECT_EQ(linesOf(*menu), c.expected) << c.what;
    }
}

TEST(DebtGearButtonTest, AlwaysComplexSwitchesAtOnceWhileSimpleWhenPossibleOnlyRecords)
{
    DebtPaneStandIn pane;
    DebtGearButton button;
    button.setDebtViewController(&pane);

    std::unique_ptr<QMenu> menu(button.contextMenu());
    menu->actions().last()->trigger(); // Always use complex view
    EXPECT_TRUE(pane.complexShown);
    EXPECT_EQ(pane.metadata.value(DebtGearButton::AlwaysComplexKey), QVariant(true));

    // The new menu is built before reset() deletes the old one.
    menu.reset(button.contextMenu());
    EXPECT_TRUE(menu->actions().last()->isChecked());
    // Counted from the end, so the lookup does not depend on what stands above the last two items.
    menu->actions()[menu->actions().size() - 2]->trigger(); // Use simple view when possible
    EXPECT_TRUE(pane.complexShown) << "the view stays";
    EXPECT_EQ(pane.metadata.value(DebtGearButton::AlwaysComplexKey), QVariant(false));

    menu.reset(button.contextMenu());
    // The switch back is offered because the pane's debt is simple; a complex debt would have the
    // disabled notice in this place.
    menu->actions().first()->trigger(); // Switch to simple view
    EXPECT_FALSE(pane.complexShown);
}
