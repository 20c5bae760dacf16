#pragma once

#include "widgets/filters/DateFilterButton.h"

#include <QComboBox>
#include <QPointer>

// Limits the period of the ledger's charts; its periods are named after the chart chosen in the
// chart selector, so they are made afresh at every opening.
class ChartFilterButton : public DateFilterButton
{
    Q_OBJECT
public:
    using DateFilterButton::DateFilterButton;

    QComboBox *chartSelectorButton() const { return m_chartSelector; }
    void setChartSelectorButton(QComboBox *selector) { m_chartSelector = selector; }

    FilterMenuContents filterMenuContents() const override;

private:
    QPointer<QComboBox> m_chartSelector;
};
