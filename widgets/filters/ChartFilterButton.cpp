/*
 * Builds the period labels from the chart selector's current text, each value being a number of
 * days, with 0 for all time; without a selector the chart's name is left blank.
 */
#include "widgets/filters/ChartFilterButton.h"

#include <QComboBox>

FilterMenuContents ChartFilterButton::filterMenuContents() const
{
    const QString chart = m_chartSelector ? m_chartSelector->currentText() : QString();
    return {
        {QStringLiteral("%1 for last week").arg(chart), 7},
        {QStringLiteral("%1 for last 30 days").arg(chart), 30},
        {QStringLiteral("%1 for last 60 days").arg(chart), 60},
        {QStringLiteral("%1 for last 90 days").arg(chart), 90},
        {QStringLiteral("%1 for all time").arg(chart), 0},
    };
}
