#pragma once

#include "widgets/filters/FilterMenuItem.h"
#include "widgets/filters/MenuButton.h"

class CorvalenDocument;

// Chooses which planned transactions of the payment plan the ledger lists: all, those past due,
// those payable now, or those short of funds.
class PaymentPlanFilterButton : public MenuButton
{
    Q_OBJECT
public:
    using MenuButton::MenuButton;

    CorvalenDocument *document() const { return m_document; }
    void setDocument(CorvalenDocument *document) { m_document = document; }

    static const FilterMenuContents &filterMenuContents();
    QMenu *contextMenu();
    QMenu *buildMenu() override { return contextMenu(); }
    void changeFilter(int paymentPlanFilter);

private:
    CorvalenDocument *m_document = nullptr;
};
