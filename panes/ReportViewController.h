#pragma once

#include "finance/plans/ReportRow.h"
#include "foundation/ProgressRecorder.h"
#include "panes/PaneWorker.h"
#include "panes/RunControl.h"
#include "panes/ViewController.h"

#include <QDate>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CorvalenDocument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Report;
class ReportIncludeButton;
class ReportSelectorButton;
class ReportView;
class StackedBarchartView;
class StatusField;

// The scenario pane: the user picks one of the plans, may give an end date and two run options,
// and runs it on a worker while the window stays responsive. The rows come back into the report
// table, filtered by the document's row choices, with the debt snapshot bar under it; a finished
// run can be saved as the payment plan and exported or printed.
class ReportViewController : public ViewController, public ProgressRecorder
{
    Q_OBJECT
public:
    // The run whose rows the pane holds, with what it was run with: what a save records.
    struct RunRecord
    {
        std::shared_ptr<const ReportRows> rows;
        int plan = 1;
        QVariantMap options;
        QDate endDate;
        QDate outtaDebtOnDate;
        std::optional<Decimal> totalInterestPaid;
        bool cancelled = false;
        bool failed = false;
    };

    ReportViewController(CorvalenDocument &document);
    ~ReportViewController() override;

    void activateView() override;
    bool deactivateView() override;
    // Cancels a run under way; the document sends it when it closes.
    void stopRunningReport();

    // The Go control: starts a run, or cancels the one under way.
    void runReport();
    void setReportIndex(int plan);
    int reportIndex() const { return m_reportIndex; }
    bool isRunning() const { return m_running; }
    const RunRecord &lastRun() const { return m_run; }
    // Applies the row choices to the rows in hand.
    void displayAppropriateRows();
    QList<const ReportRow *> visibleReportRows() const;
    QString combinedDisplayString() const;

    // Saving the run as the payment plan.
    void savePaymentPlan();
    void startSavingPlan();
    bool savingPaymentPlan() const { return m_savingPaymentPlan; }
    bool canSavePaymentPlan() const;
    bool canRunReport() const;
    void recordPlanChangeProgress(double fraction) override;
    // The confirmation's question, which names a run that stopped before the debts were paid.
    QString saveConfirmationMessage() const;

    // Exports and printing.
    static QStringList scenarioExportOptions();
    void exportItems() override;
    bool canChangeFileType() const override { return true; }
    void changeFileType() override;
    bool writeExport(const QString &path, int tag, Error *error) const;
    QString printHtml() const override;
    void print() override;

    // Asked before a run is abandoned by leaving the pane; the default asks with a modal alert.
    void setTerminateQuestion(std::function<bool()> ask) { m_worker.setTerminateQuestion(std::move(ask)); }

    ReportView *reportView() const { return m_table; }
    StackedBarchartView *snapshotBar() const { return m_snapshotBar; }
    ReportSelectorButton *planChooser() const { return m_planChooser; }
    ReportIncludeButton *includeButton() const { return m_includeButton; }
    QPushButton *goButton() const { return m_runControl.goButton(); }
    QPushButton *savePlanButton() const { return m_savePlanButton; }
    QLineEdit *endDateField() const;
    QCheckBox *payItOffBox() const { return m_payItOff; }
    QCheckBox *mapToPaydayBox() const { return m_mapToPayday; }
    QProgressBar *savePlanIndicator() const { return m_savePlanIndicator; }
    QLabel *totalsLabel() const { return m_totals; }

signals:
    void runFinished();
    // Whether the plan was written and the document with it reached its file.
    void planSaveFinished(bool saved);

private:
    void buildView();
    void startRun(bool useCache);
    void finishRun(std::shared_ptr<Report> report, ReportRows rows, const QString &failure, bool cancelled);
    void finishPlanSave(const QString &failure);
    void setIdle();
    void updateControls();
    void showSelectedSnapshot();
    QDate endDateFromField() const;

    CorvalenDocument &m_document;
    PaneWorker m_worker;
    RunControl m_runControl;
    ReportView *m_table = nullptr;
    StackedBarchartView *m_snapshotBar = nullptr;
    ReportSelectorButton *m_planChooser = nullptr;
    ReportIncludeButton *m_includeButton = nullptr;
    QPushButton *m_savePlanButton = nullptr;
    QLineEdit *m_endDateField = nullptr;
    StatusField *m_statusField = nullptr;
    QCheckBox *m_payItOff = nullptr;
    QCheckBox *m_mapToPayday = nullptr;
    QCheckBox *m_colorCodeButton = nullptr;
    QProgressBar *m_savePlanIndicator = nullptr;
    QLabel *m_totals = nullptr;

    RunRecord m_run;
    std::shared_ptr<Report> m_currentReport;
    int m_reportIndex = 1;
    bool m_running = false;
    bool m_cancelRequested = false;
    bool m_canSavePaymentPlan = false;
    bool m_savingPaymentPlan = false;
    double m_saveProgress = 0;
};
