#pragma once

#include "panes/ListPaneController.h"

class ArrangedSum;

// The bank accounts of the household, with the total of the money available in the accounts the
// list shows.
class AccountViewController : public ListPaneController
{
    Q_OBJECT
public:
    static inline const QString AvailableFundsFormat = QStringLiteral("Total available funds: %1");

    explicit AccountViewController(CorvalenDocument &document);
    ~AccountViewController() override;

    void activateView() override;
    // Reads the total again into the pane's text (recording nothing in the undo history).
    void refreshAvailableFunds();
    QString availableFundsString() const;
    QAbstractItemView *accountsTableView() const;

private:
    ArrangedSum *m_availableFunds;
};
