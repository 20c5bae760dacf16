#pragma once

#include <QObject>
#include <QVariantMap>
#include <atomic>

class CorvalenDocument;
class LedgerViewController;
class ManagedTransactionObject;

// Deleting and refreshing the payment plan from the ledger: the chosen planned transactions
// (optionally moving their scheduled items past them), the whole plan, or a refresh that runs the
// plan's saved parameters again on a worker and writes the new plan in place of the old one.
class LedgerPaymentPlanActions : public QObject
{
    Q_OBJECT
public:
    static inline const QString ConfirmDeletionTitle = QStringLiteral("Confirm Deletion");
    static inline const QString DeleteAndAdvanceTitle = QStringLiteral("Delete and advance to next date");
    static inline const QString DeleteTitle = QStringLiteral("Delete");
    static inline const QString DeleteSelectedMessage =
        QStringLiteral("Selected items will be permanently deleted. Continued?");
    static inline const QString DeletePlanMessage =
        QStringLiteral("This will permanently delete the current payment plan and may take a few minutes "
                       "to complete. Continue?");
    static inline const QString CannotRefreshTitle = QStringLiteral("Cannot refresh");
    static inline const QString NotCachedMessage = QStringLiteral(
        "This payment plan is not cached, please regenerate it manually on the Scenarios pane.");
    static inline const QString UnsavedMessage =
        QStringLiteral("The document could not be saved before the refresh, so the payment plan was left "
                       "as it is.\n%1");
    static inline const QString UntitledMessage =
        QStringLiteral("Please save the document before refreshing its payment plan.");
    static inline const QString ConfirmRefreshTitle = QStringLiteral("Confirm Refresh");
    static inline const QString RefreshTitle = QStringLiteral("Refresh");
    static inline const QString ConfirmRefreshMessage =
        QStringLiteral("This will delete the current payment plan and replace it with a fresh one created "
                       "with the same parameters.\nThis may take a few minutes to complete.\nContinue?");
    static inline const QString RefreshFailedTitle =
        QStringLiteral("The payment plan could not be refreshed");
    static constexpr int RefreshDelayMs = 500;

    explicit LedgerPaymentPlanActions(LedgerViewController &pane);
    ~LedgerPaymentPlanActions() override;

    // Ask first, on a sheet; the answers run the operations below.
    void deleteSelectedPaymentPlan();
    void deletePaymentPlan();
    void refreshPaymentPlan();

    // The selected planned transactions with their related ones; with `advance`, each creator
    // first moves past the transaction's event date (its date when it has none).
    void deleteSelected(bool advance);
    void deleteWholePlan();
    // Starts the refresh worker; false (with a sheet saying why) when it cannot start.
    bool startRefresh();

    // From the start of a refresh until it has been taken in.
    bool isRefreshing() const { return m_refreshing; }
    // While the refresh's simulation runs: the pane may not be left then.
    bool isSimulating() const { return m_simulating.load(); }

signals:
    void refreshFinished(bool replaced);

private:
    void finishRefresh(bool replaced, const QString &failure);

    LedgerViewController &m_pane;
    CorvalenDocument &m_document;
    bool m_refreshing = false;
    std::atomic<bool> m_simulating = false;
};
