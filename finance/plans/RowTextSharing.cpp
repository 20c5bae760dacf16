#include "finance/plans/RowTextSharing.h"

void RowTextSharing::share(ReportRow &row)
{
    for (size_t i = 0; i < TextCount; ++i) {
        const auto key = ReportRow::Text(i);
        if (!row.hasText(key))
            continue;
        const QString &text = row.text(key);
        if (text.isSharedWith(m_texts[i]))
            continue;
        if (text == m_texts[i])
            row.setText(key, m_texts[i]);
        else
            m_texts[i] = text;
    }
    if (row.associatedAccounts.isEmpty() || row.associatedAccounts.isSharedWith(m_accounts))
        return;
    if (row.associatedAccounts == m_accounts)
        row.associatedAccounts = m_accounts;
    else
        m_accounts = row.associatedAccounts;
}
