#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Error;

// One column of the report table as the column list describes it. The identifier is the row key
// whose value the column shows.
struct ReportColumn
{
    enum class Formatter { None, Date, Currency };

    QString identifier;
    QString title;
    Formatter formatter = Formatter::None;
    bool visible = false;

    // The text a cell, the copy, the tab text and the printout show for a row's value.
    QString text(const QVariant &value) const;
};

// The report column list the program carries ("reportColumns"), in its default order.
class ReportColumns
{
public:
    // Entries without an identifier are skipped; an unreadable list gives no columns and the
    // reason in *error.
    static QList<ReportColumn> fromPropertyList(const QVariant &list);
    static QList<ReportColumn> load(Error *error = nullptr);
};
