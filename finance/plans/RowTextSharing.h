#pragma once

#include "finance/plans/ReportRow.h"

#include <QHash>

// An item's rows repeat the same labels event after event (its name, its account, its colours,
// the accounts it shows on), but each event builds them anew. Rows kept for a whole run share one
// copy instead: rows of the same event text that are alike take the copy the last one kept.
class RowTextSharing
{
public:
    void share(ReportRow &row);

private:
    struct Kept
    {
        QSharedDataPointer<RowLabels> labels;
        QStringList accounts;
    };

    QHash<QString, Kept> m_kept;
};
