/*
 * Looks up what was last kept under the row's event text, then hands it to an equal row or
 * replaces it with the row's own.
 */
#include "finance/plans/RowTextSharing.h"

void RowTextSharing::share(ReportRow &row)
{
    Kept &kept = m_kept[row.text(ReportRow::Text::Event)];
    const QSharedDataPointer<RowLabels> &labels = row.labels();
    if (labels && labels != kept.labels) {
        if (kept.labels.constData() && kept.labels.constData()->sameAs(*labels))
            row.shareLabels(kept.labels);
        else
            kept.labels = labels;
    }
    // An empty list, or one already sharing the kept copy, has nothing to gain.
    if (row.associatedAccounts.isEmpty() || row.associatedAccounts.isSharedWith(kept.accounts))
        return;
    if (row.associatedAccounts == kept.accounts)
        row.associatedAccounts = kept.accounts;
    else
        kept.accounts = row.associatedAccounts;
}
