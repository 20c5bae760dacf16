#pragma once

#include "finance/plans/ReportRow.h"

#include <array>

// An item's rows repeat the same texts event after event (its name, its account, the accounts it
// shows on), but each event builds them anew. Rows kept for a whole run share one copy instead.
class RowTextSharing
{
public:
    void share(ReportRow &row);

private:
    static constexpr size_t TextCount = size_t(ReportRow::Text::Count);

    std::array<QString, TextCount> m_texts;
    QStringList m_accounts;
};
