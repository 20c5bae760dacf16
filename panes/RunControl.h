#pragma once

#include "panes/PaneWorker.h"

#include <functional>

class QProgressBar;
class QPushButton;

// The Go control of a pane's long work (a scenario run, a graph run): one button that starts the
// work and cancels it while it is under way, and the bar beside it that shows the work going.
// The widgets are made here and laid out by the pane, which owns them from then on.
class RunControl
{
public:
    enum class Bar {
        Busy,     // an endless bar, shown only while work is under way
        Progress, // always shown, filled as the work reports, empty when idle
    };
    static constexpr int ProgressSteps = 1000;

    RunControl(QObject *pane, Bar bar, std::function<void()> pressed);

    QPushButton *goButton() const { return m_goButton; }
    QProgressBar *indicator() const { return m_indicator; }
    // The button offers to cancel: work was begun and the pane has not shown it finished.
    bool isUnderWay() const;

    // Shows the work as begun (with `shown` of it done on a progress bar), then saves a document
    // with a file and unsaved changes so the work reads what the file holds; a failed save was
    // shown and the control is idle again.
    PaneWorker::SaveFirst begin(PaneWorker &worker, double shown = 0);
    // Ignored once the control is idle: a late report from a cancelled run must not refill it.
    void setProgress(double fraction);
    void setIdle();

private:
    Bar m_bar;
    QPushButton *m_goButton = nullptr;
    QProgressBar *m_indicator = nullptr;
};
