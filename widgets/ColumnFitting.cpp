#include "widgets/ColumnFitting.h"

#include <QHeaderView>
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

void ColumnFitting::fit(QTableView *table)
{
    QHeaderView *header = table->horizontalHeader();
    const QAbstractItemView *view = table; // the view's own content hint, protected in the table
    QList<int> needed;
    QList<int> least;
    QList<int> shown;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int title = header->sectionSizeHint(column);
        needed.append(std::max(view->sizeHintForColumn(column) + Padding, title));
        least.append(needed.last() <= ShortContent ? needed.last() : std::max(NarrowestShrunkColumn, title));
        shown.append(column);
    }
    if (shown.isEmpty())
        return;
    const QList<int> fitted = widths(needed, least, table->viewport()->width());
    // The last column stretches over whatever is left.
    const bool stretches = header->stretchLastSection();
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (!stretches || i + 1 < shown.size())
            header->resizeSection(shown.at(i), fitted.at(i));
}
