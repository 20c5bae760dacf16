/*
 * Offers the payment plan filters as a menu made from one fixed table, and writes the picked
 * entry's value to the document.
 */
#include "widgets/filters/PaymentPlanFilterButton.h"

#include "document/CorvalenDocument.h"

#include <QMenu>

const FilterMenuContents &PaymentPlanFilterButton::filterMenuContents()
{
    static const FilterMenuContents choices = {
        {QStringLiteral("Include entire payment plan"), 99},
        {QStringLiteral("Include payment plan items past due"), 50},
        {QStringLiteral("Include payment plan items payable now"), 1},
        {QStringLiteral("Include payment plan items that are short"), -1},
    };
    return choices;
}

QMenu *PaymentPlanFilterButton::contextMenu()
{
    auto *menu = new QMenu(MenuTitle, this);
    // With no document set, 99 ticks the entire-plan entry; a value absent from the table ticks
    // none.
    const int present = m_document ? m_document->paymentPlanFilter() : 99;
    for (const FilterMenuItem &choice : filterMenuContents()) {
        QAction *item = menu->addAction(choice.label);
        item->setData(choice.value);
        item->setCheckable(true);
        item->setChecked(choice.value == present);
        // The lambda runs after the loop has ended, so it holds its own copy of the value.
        connect(item, &QAction::triggered, this, [this, value = choice.value] { changeFilter(value); });
    }
    return menu;
}

void PaymentPlanFilterButton::changeFilter(int paymentPlanFilter)
{
    if (m_document)
        m_document->setPaymentPlanFilter(paymentPlanFilter);
}
