#pragma once

#include "panes/ListPaneController.h"
#include "widgets/filters/DebtViewChooser.h"

#include <QRect>

class AmortizationTableController;
class ArrangedSum;
class DebtGearButton;
class DebtSplitView;
class ManagedDebtObject;
class ManagedLineItem;
class MoneyCellDelegate;
class QLineEdit;
class QPropertyAnimation;
class QSplitter;
class QStackedWidget;

// The household's debts and the editing of the selected one, in one of two views: the simple
// view for a debt with one plain line item (name, balance, rate, minimum payment), and the
// complex view with every line item, its rate periods and its minimum-payment rules. The pane
// remembers the last choice, shows the total of the debts and the minimum payments falling due.
class DebtViewController : public ListPaneController, public DebtViewChooser
{
    Q_OBJECT
public:
    static inline const QString ComplexDebtTitle = QStringLiteral("This debt is complex");
    static inline const QString ComplexDebtMessage =
        QStringLiteral("This debt has multiple line items and cannot be edited in the simple view. Please "
                       "remove all but one line item to use the simple view.");
    static inline const QString AlwaysUseComplexKey = QStringLiteral("alwaysUseComplexDebtView");
    static inline const QString LastSelectedViewKey = QStringLiteral("debtLastSelectedView");
    static inline const QString SimpleSizeKey = QStringLiteral("DebtViewSimpleSizeKey");
    static inline const QString ComplexSizeKey = QStringLiteral("DebtViewComplexSizeKey");
    static inline const QString DebtSplitViewFrameKey = QStringLiteral("DebtSplitViewFrame");
    static inline const QString EnvelopeSplitViewFrameKey = QStringLiteral("EnvelopeSplitViewFrame");
    // How long the window takes to fit another debt view.
    static constexpr int ResizeAnimationMilliseconds = 200;
    static inline const QString StartDateKey = QStringLiteral("startDate");

    explicit DebtViewController(CorvalenDocument &document);
    ~DebtViewController() override;

    void activateView() override;
    bool displayingComplexView() const override;
    bool debtIsComplex() const override;
    // Refuses (with the sheet) while the selected debt is complex.
    void chooseSimple() override;
    void chooseComplex() override;
    PaneHost &chooserDocument() const override { return document(); }
    ManagedDebtObject *selectedDebt() const;

    QString totalDebtString() const;
    QString debtSnapshotString() const;
    QString upcomingPaymentsString() const;
    void refreshDebtValue();

    // ---- sizes: each debt view keeps its own, and the split views their first side ----
    // The size of the shown debt view; 0 by 0 when none is shown.
    QSize currentDebtViewSize() const;
    void saveViewSize() override;
    void loadSavedViewSize() override;
    bool keepsRememberedSize() const override;
    void loadSavedViewSizeForDebtView(QWidget *debtView);
    QString sizeKeyFor(const QWidget *debtView) const;
    bool choosingDebtView() const { return m_choosingDebtView; }
    // The window's fitting to a new debt view, while it runs.
    QPropertyAnimation *resizeAnimation() const { return m_resizeAnimation; }

    QWidget *simpleView() const { return m_simpleView; }
    DebtSplitView *debtSplitView() const { return m_debtSplitView; }
    DebtSplitView *lineItemSplitView() const { return m_lineItemSplitView; }
    DebtGearButton *gearButton() const { return m_gearButton; }
    QWidget *complexView() const { return m_complexView; }
    QLineEdit *simpleNameField() const { return m_nameField; }
    QLineEdit *simpleBalanceField() const { return m_balanceField; }
    QLineEdit *simpleAprField() const { return m_aprField; }
    QLineEdit *simpleMinimumPercentField() const { return m_minimumPercentField; }
    QLineEdit *simpleMinimumFeeField() const { return m_minimumFeeField; }
    ArrayController *lineItemsController() const { return m_lineItems.get(); }
    ArrayController *ratesController() const { return m_rates.get(); }
    ArrayController *minimumsController() const { return m_minimums.get(); }
    QAbstractItemView *lineItemsTable() const;

    void addedNewObjectToController(ArrayController *controller) override;

    // ---- the amortization table of the selected debt ----
    AmortizationTableController *amortization() const { return m_amortization.get(); }
    // Asks for the table with that tag (0 the minimum-payment projection, 1 the saved plan).
    void chooseAmortizationTableWithTag(int tag);

private:
    struct SubList;
    QWidget *buildSimpleView();
    QWidget *buildComplexView();
    QWidget *subList(const QString &title, ArrayController *controller, const QList<ListColumn> &columns,
                     const QList<int> &moneyColumns, const QList<int> &numberColumns);
    // The calendar at a rate period's or minimum rule's start.
    void popUpStartDateEditor(QAbstractItemView *table, ArrayController *controller, const QModelIndex &cell);
    void showAmortizationTable();
    // Until the user sets the divider, the debt list opens wide enough for its columns.
    void widenDebtList();
    void chooseDebtView(QWidget *view);
    // Fits the window around the debt view about to be shown, keeping its top edge.
    void resizeWindowFor(QWidget *debtView);
    QVariantMap viewSizes() const;
    // The split views' first sides as the document remembers them.
    void loadSplitFrames();
    void rememberSplitFrame(DebtSplitView *split, const QRect &frame);
    void selectionChanged();
    void lineItemSelectionChanged();
    void loadSimpleFields();
    // The simple view edits the debt's only line item and its first rate and minimum rule.
    ManagedLineItem *simpleLineItem() const;
    void commitSimpleField(QLineEdit *field);
    void refuse(const QString &message);
    // A balance or an upcoming amount changed: the totals and, unless a job runs, the table.
    void debtValuesChanged();

    std::unique_ptr<ArrangedSum> m_totalDebt;
    std::unique_ptr<ArrangedSum> m_upcoming;
    std::unique_ptr<ArrayController> m_lineItems;
    std::unique_ptr<ArrayController> m_rates;
    std::unique_ptr<ArrayController> m_minimums;
    std::unique_ptr<AmortizationTableController> m_amortization;
    QLabel *m_upcomingLabel = nullptr;
    DebtSplitView *m_debtSplitView = nullptr;
    DebtSplitView *m_lineItemSplitView = nullptr;
    QSplitter *m_amortizationSplitView = nullptr;
    DebtGearButton *m_gearButton = nullptr;
    QPropertyAnimation *m_resizeAnimation = nullptr;
    QStackedWidget *m_debtViewSlot = nullptr;
    QWidget *m_simpleView = nullptr;
    QWidget *m_complexView = nullptr;
    QWidget *m_selectedView = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_balanceField = nullptr;
    QLineEdit *m_aprField = nullptr;
    QLineEdit *m_minimumPercentField = nullptr;
    QLineEdit *m_minimumFeeField = nullptr;
    QList<QAbstractItemView *> m_subTables;
    bool m_activationPending = false;
    bool m_debtListWidened = false;
    bool m_choosingDebtView = false;
};
