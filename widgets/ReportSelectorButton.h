#pragma once

#include <QToolButton>

class PaneHost;

// The plan chooser of the scenario pane. Its face always reads the plan the next run simulates;
// its menu holds that plan first, then the plans grouped by how they tend to perform, and the
// minimum-payment plan on its own.
class ReportSelectorButton : public QToolButton
{
    Q_OBJECT
public:
    static inline const QString LastReportedKey = QStringLiteral("lastReported");
    static constexpr int DefaultPlan = 1;
    static constexpr int MinimumOnlyPlan = 21;

    // The host must outlive the button.
    explicit ReportSelectorButton(PaneHost &host, QWidget *parent = nullptr);

    // Rebuilds the menu around the document's latest plan and chooses it.
    void constructMenu();
    void chooseReport(int plan);
    int chosenPlan() const { return m_plan; }

signals:
    void planChosen(int plan);

private:
    PaneHost &m_host;
    QAction *m_selectedMenuItem = nullptr;
    int m_plan = DefaultPlan;
};
