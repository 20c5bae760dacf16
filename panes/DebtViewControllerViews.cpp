// Choosing between the debt pane's simple and complex views, and the sizes each one keeps.
#include "panes/DebtViewController.h"

#include "document/CorvalenDocument.h"
#include "panes/amortization/AmortizationTableController.h"
#include "widgets/ColoredTableView.h"
#include "widgets/ColumnFitting.h"
#include "widgets/DebtSplitView.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
void DebtViewController::chooseSimple()
{
    // The refusal leaves the shown view as it is. The sheet waits for the event loop, so this call
    // returns before it appears, and it is dropped if the pane is destroyed first.
    if (debtIsComplex()) {
        QTimer::singleShot(
            0, this, [this] { corvalenDocument().displaySheetWith(ComplexDebtTitle, ComplexDebtMessage); });
        return;
    }
    chooseDebtView(m_simpleView);
    setAddedObjectEditField(m_nameField);
}

void DebtViewController::chooseComplex()
{
    chooseDebtView(m_complexView);
    setAddedObjectEditField(lineItemsTable());
    // Runs even when the complex view was already showing, because chooseDebtView then returns
    // early.
    chooseAmortizationTableWithTag(m_amortization->selectedTag());
}

void DebtViewController::chooseDebtView(QWidget *view)
{
    if (view == m_selectedView)
        return;
    // Saved while m_selectedView and the slot still belong to the outgoing view; after the switch,
    // its size would be lost and the other view's entry written instead.
    if (m_selectedView)
        saveViewSize();
    // While this is set, rememberSplitFrame stores a frame without saving the view size, since
    // m_selectedView may still name the outgoing view.
    m_choosingDebtView = true;
    resizeWindowFor(view);
    m_debtViewSlot->setCurrentWidget(view);
    m_selectedView = view;
    const bool complex = view == m_complexView;
    // A missing value reads as false, so a first choice of the simple view writes nothing.
    if (document().metadataValueForKey(LastSelectedViewKey).toBool() != complex)
        document().setMetadataValue(complex, LastSelectedViewKey);
    m_choosingDebtView = false;
}

void DebtViewController::resizeWindowFor(QWidget *debtView)
{
    QMainWindow *window = document().window();
    // Only a pane shown in its document window fits the window to its views.
    if (!window || !window->isVisible() || !window->isAncestorOf(m_debtViewSlot))
        return;
    const QSize slot = m_debtViewSlot->size();
    QSize wanted = slot;
    if (const QVariantMap sizes = viewSizes(); sizes.contains(sizeKeyFor(debtView))) {
        const QSize stored = sizeFromText(sizes.value(sizeKeyFor(debtView)).toString());
        if (stored.width() > 0 && stored.height() > 0)
            wanted = stored;
    }
    // A list still at the width it was built with takes the width it was given last.
    int extraWidth = 0;
    const QRect left = m_debtSplitView->firstSubviewFrame();
    // A remembered width of 200 adds 46 to the window; at any current width but 154 nothing is
    // added.
    if (const std::optional<QRect> remembered = m_debtSplitView->rememberedFirstFrame();
        remembered && left.width() == 154)
        extraWidth = remembered->width() - 154;
    // What surrounds the slot keeps its size: a 900 by 600 window with a 400 by 300 slot and a
    // wanted 500 by 350 becomes 1000 by 650, before any extra width.
    const QRect content = window->geometry();
    const QRect target(content.topLeft(), QSize(wanted.width() + content.width() - slot.width() + extraWidth,
                                                wanted.height() + content.height() - slot.height()));
    if (target == content)
        return;
    // The program's own resize stores no size.
    auto &host = corvalenDocument();
    host.setAutosizing(true);
    // Stopping an animation midway does not emit finished, so autosizing stays on until the
    // replacement ends.
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    m_resizeAnimation = new QPropertyAnimation(window, "geometry", this);
    m_resizeAnimation->setDuration(ResizeAnimationMilliseconds);
    m_resizeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_resizeAnimation->setStartValue(content);
    m_resizeAnimation->setEndValue(target);
    QPropertyAnimation *animation = m_resizeAnimation;
    connect(animation, &QPropertyAnimation::finished, this, [this, animation, &host] {
        if (m_resizeAnimation == animation)
            m_resizeAnimation = nullptr;
        host.setAutosizing(false);
        animation->deleteLater();
    });
    animation->start();
}

// Gives a copy, empty when nothing is stored. View sizes and split frames share this one map, so a
// writer must read it, insert its entry and store the whole map again.
QVariantMap DebtViewController::viewSizes() const
{
    return document().metadataValueForKey(ViewSizesKey).toMap();
}

// Any pointer but the simple view, null included, gives the complex key, so null has to be ruled
// out before the call.
QString DebtViewController::sizeKeyFor(const QWidget *debtView) const
{
    return debtView == m_simpleView ? SimpleSizeKey : ComplexSizeKey;
}

QSize DebtViewController::currentDebtViewSize() const
{
    return m_selectedView ? m_debtViewSlot->size() : QSize(0, 0);
}

void DebtViewController::saveViewSize()
{
    // The window's size for the pane, as every pane keeps it, and the shown view's own.
    ListPaneController::saveViewSize();
    if (!m_selectedView)
        return;
    // Read after the base call, so that whatever that stored in the map is kept.
    QVariantMap sizes = viewSizes();
    sizes.insert(sizeKeyFor(m_selectedView), sizeText(currentDebtViewSize()));
    document().setMetadataValue(sizes, ViewSizesKey);
}

void DebtViewController::loadSavedViewSize()
{
    // A size stored for the whole pane wins; the shown debt view's own size is only the fallback.
    if (viewSizes().contains(viewKey()))
        ListPaneController::loadSavedViewSize();
    else if (m_selectedView)
        loadSavedViewSizeForDebtView(m_selectedView);
}

bool DebtViewController::keepsRememberedSize() const
{
    return ListPaneController::keepsRememberedSize() ||
           (m_selectedView && viewSizes().contains(sizeKeyFor(m_selectedView)));
}

void DebtViewController::loadSavedViewSizeForDebtView(QWidget *debtView)
{
    const QVariantMap sizes = viewSizes();
    if (!sizes.contains(sizeKeyFor(debtView)))
        return;
    // For example, a 700 by 500 pane with a 400 by 300 slot and a stored 450 by 320 becomes 750 by
    // 520.
    const QSize stored = sizeFromText(sizes.value(sizeKeyFor(debtView)).toString());
    if (stored.width() < 0 || stored.height() < 0)
        return;
    // The pane grows or shrinks by what the debt view gains, so the window fits it.
    view()->resize(view()->size() + stored - m_debtViewSlot->size());
}

void DebtViewController::loadSplitFrames()
{
    const QVariantMap sizes = viewSizes();
    for (const auto &[split, key] : {std::pair{m_debtSplitView, DebtSplitViewFrameKey},
                                     std::pair{m_lineItemSplitView, EnvelopeSplitViewFrameKey}})
        if (const std::optional<QRect> frame = DebtSplitView::frameFromText(sizes.value(key).toString()))
            split->setRememberedFirstFrame(*frame);
}

void DebtViewController::rememberSplitFrame(DebtSplitView *split, const QRect &frame)
{
    QVariantMap sizes = viewSizes();
    sizes.insert(split == m_lineItemSplitView ? EnvelopeSplitViewFrameKey : DebtSplitViewFrameKey,
                 DebtSplitView::frameText(frame));
    document().setMetadataValue(sizes, ViewSizesKey);
    if (!m_choosingDebtView)
        saveViewSize();
}

void DebtViewController::widenDebtList()
{
    if (m_debtListWidened || m_debtSplitView->rememberedFirstFrame())
        return;
    const QList<int> sizes = m_debtSplitView->sizes();
    // Without any width to share out, this returns with the flag unset, so a later call can try
    // again.
    if (sizes.size() != 2 || sizes[0] + sizes[1] <= 0)
        return;
    const int total = sizes[0] + sizes[1];
    // The debt's own view keeps at least half the width.
    const int wanted = std::min(ColumnFitting::neededWidth(tableView()), total / 2);
    // The list only ever grows here: with sides of 154 and 446 and columns needing 350, half of
    // 600 caps it and both sides get 300.
    if (wanted > sizes[0])
        m_debtSplitView->setSizes({wanted, total - wanted});
    // A list without rows is only as wide as its titles: it widens again once it has some.
    m_debtListWidened = tableView()->model() && tableView()->model()->rowCount() > 0;
}
