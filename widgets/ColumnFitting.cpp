#include "widgets/ColumnFitting.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {

// A column that gives way keeps at least this much, or its title if that is wider.
constexpr int NarrowestShrunkColumn = 60;
// Content this narrow (a date, a figure, a yes or no) always shows whole.
constexpr int ShortContent = 120;
// A little air beside the content, as the header's own hint leaves.
constexpr int Padding = 8;

} // namespace

QList<int> ColumnFitting::widths(const QList<int> &needed, const QList<int> &least, int available)
{
    QList<int> result = needed;
    qsizetype total = 0;
    for (int width : needed)
        total += width;
    if (total <= available || needed.isEmpty())
        return result;

    // Lower a common ceiling until the columns fit: a column narrower than the ceiling keeps its
    // width, a wider one is cut to the ceiling, never below its least width.
    std::vector<int> sorted(needed.begin(), needed.end());
    std::sort(sorted.begin(), sorted.end());
    int ceiling = sorted.back();
    qsizetype below = 0; // the sum of the columns narrower than the candidate ceiling
    for (size_t i = 0; i < sorted.size(); ++i) {
        const qsizetype above = qsizetype(sorted.size() - i);
        // Everything from sorted[i] up cut to one ceiling that just fits.
        const qsizetype room = available - below;
        const int candidate = room > 0 ? int(room / above) : 0;
        if (candidate < sorted[i]) {
            ceiling = candidate;
            break;
        }
        below += sorted[i];
    }
    for (qsizetype column = 0; column < result.size(); ++column) {
        const int floor = column < least.size() ? least.at(column) : 0;
        result[column] = std::max(std::min(needed.at(column), ceiling), std::min(needed.at(column), floor));
    }
    return result;
}

namespace {

struct ColumnNeeds
{
    QList<int> needed;
    QList<int> least;
    QList<int> shown;
};

ColumnNeeds columnNeeds(const QTableView *table)
{
    const QHeaderView *header = table->horizontalHeader();
    const QAbstractItemView *view = table; // the view's own content hint, protected in the table
    ColumnNeeds needs;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int title = header->sectionSizeHint(column);
        const int needed = std::max(view->sizeHintForColumn(column) + Padding, title);
        needs.needed.append(needed);
        needs.least.append(needed <= ShortContent ? needed : std::max(NarrowestShrunkColumn, title));
        needs.shown.append(column);
    }
    return needs;
}

} // namespace

int ColumnFitting::neededWidth(const QTableView *table)
{
    int width = 2 * table->frameWidth();
    if (table->verticalHeader()->isVisible())
        width += table->verticalHeader()->width();
    // Room for the scroll bar a longer list will show.
    if (table->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    for (int needed : columnNeeds(table).needed)
        width += needed;
    return width;
}

void ColumnFitting::fit(QTableView *table)
{
    QHeaderView *header = table->horizontalHeader();
    const ColumnNeeds needs = columnNeeds(table);
    if (needs.shown.isEmpty())
        return;
    const QList<int> fitted = widths(needs.needed, needs.least, table->viewport()->width());
    // A stretching last column still gets its width: the header never shrinks it below the
    // width it was last given, and stretches it over whatever is left.
    for (qsizetype i = 0; i < needs.shown.size(); ++i)
        header->resizeSection(needs.shown.at(i), fitted.at(i));
}
