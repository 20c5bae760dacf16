#pragma once

#include "panes/amortization/AmortizationRow.h"
#include "panes/amortization/AmortizationSnapshot.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class AmortizationTableModel;
class CorvalenDocument;
class GradientBarView;
class ManagedDebtObject;
class QComboBox;
class QTableView;
class QWidget;
class Report;

// The amortization table of the debt pane's selected debt: the minimum-payment projection
// (computed on a worker in a private in-memory store) or the saved payment plan's days. The
// latest request wins: one that comes while a job runs stops that job, and when it has ended
// the table is computed again for the latest request. Everything here runs on the main thread;
// the job only computes and hands its result back.
class AmortizationTableController : public QObject
{
    Q_OBJECT
public:
    static inline const QString SelectedTableKey = QStringLiteral("selectedAmortizationTable");
    static inline const QString EnableSetting = QStringLiteral("enableAmortizationTable");
    static inline const QString NoPlanTitle = QStringLiteral("No payment plan available");
    static inline const QString NoPlanMessage =
        QStringLiteral("You have not saved a payment plan yet. Please run a scenario and save it as a "
                       "payment plan first.");

    using DebtSource = std::function<ManagedDebtObject *()>;

    AmortizationTableController(CorvalenDocument &document, DebtSource selectedDebt,
                                QObject *parent = nullptr);
    // A job still running is told to stop; its result then finds no one to take it.
    ~AmortizationTableController() override;

    // The selector, the status line and the table, in one column.
    QWidget *view() const { return m_view; }
    QComboBox *selectorButton() const { return m_selector; }
    GradientBarView *statusView() const { return m_status; }
    QTableView *tableView() const { return m_table; }
    AmortizationTableModel *model() const { return m_model; }

    // The tag stored in the document (0 when none).
    int selectedTag() const;
    void chooseAmortizationTableWithTag(int tag);
    // Starts the job for the snapshot, unless the setting turns the table off.
    void chooseAmortizationTableWithUserInfo(AmortizationSnapshot snapshot);

    bool runningAmortizationTable() const { return m_running; }
    bool stoppedAmortizationTable() const { return m_stopped; }
    // False while nothing is shown (a request cleared it, or no job has ended since).
    bool hasTable() const { return m_hasTable; }
    const QList<AmortizationRow> &amortizationTable() const;
    // How many jobs were started, for tests and the benchmark.
    int startedJobs() const { return m_startedJobs; }

signals:
    // A job's result was taken in (shown, or dropped for a later request).
    void jobEnded();
    // The table or its status line changed.
    void tableChanged();

private:
    struct Job;
    struct Outcome;
    void buildView();
    void setTable(const QList<AmortizationRow> &rows, bool shown);
    void setStatus(const QString &title, bool red);
    void selectTag(int tag);
    void endRequest();
    void startJob(AmortizationSnapshot snapshot);
    void takeOutcome(const Outcome &outcome);

    CorvalenDocument &m_document;
    DebtSource m_selectedDebt;
    QWidget *m_view = nullptr;
    QComboBox *m_selector = nullptr;
    GradientBarView *m_status = nullptr;
    QTableView *m_table = nullptr;
    AmortizationTableModel *m_model = nullptr;
    bool m_running = false;
    bool m_stopped = false;
    bool m_hasTable = false;
    bool m_fittingColumns = false;
    bool m_userColumnWidths = false;
    int m_latestTag = 0;
    int m_startedJobs = 0;
    std::shared_ptr<Job> m_job;
};
