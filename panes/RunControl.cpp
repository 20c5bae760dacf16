/*
 * Keeps the button and bar of a pane's long work in step, with the button's title serving as the
 * record of whether work is under way.
 */
#include "panes/RunControl.h"

#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

RunControl::RunControl(QObject *pane, Bar bar, std::function<void()> pressed) : m_bar(bar)
{
    m_goButton = new QPushButton(PaneWorker::GoTitle);
    m_goButton->setObjectName(QStringLiteral("goButton"));
    QObject::connect(m_goButton, &QPushButton::clicked, pane, std::move(pressed));
    m_indicator = new QProgressBar;
    m_indicator->setTextVisible(false);
    if (m_bar == Bar::Busy) {
        // A range of 0 to 0 makes Qt draw a moving bar with no percentage.
        m_indicator->setRange(0, 0);
        m_indicator->hide();
    } else {
        m_indicator->setRange(0, ProgressSteps);
        m_indicator->setValue(0);
    }
}

bool RunControl::isUnderWay() const
{
    return m_goButton->text() != PaneWorker::GoTitle;
}

PaneWorker::SaveFirst RunControl::begin(PaneWorker &worker, double shown)
{
    // The title changes first because setProgress ignores reports until isUnderWay sees it.
    m_goButton->setText(PaneWorker::CancelTitle);
    if (m_bar == Bar::Busy)
        m_indicator->show();
    else
        setProgress(shown);
    const PaneWorker::SaveFirst saved = worker.saveDocumentFirst();
    if (saved == PaneWorker::SaveFirst::Failed)
        setIdle();
    return saved;
}

void RunControl::setProgress(double fraction)
{
    if (m_bar == Bar::Busy || !isUnderWay())
        return;
    // A fraction of 0.25 becomes step 250; values outside 0 to 1 stop at the nearer end.
    m_indicator->setValue(qRound(std::clamp(fraction, 0.0, 1.0) * ProgressSteps));
}

void RunControl::setIdle()
{
    m_goButton->setText(PaneWorker::GoTitle);
    if (m_bar == Bar::Busy)
        m_indicator->hide();
    else
        m_indicator->setValue(0);
}
