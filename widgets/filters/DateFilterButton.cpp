/*
 * Edits one named filter map in the document's metadata, holding a period number and optional
 * start and end dates. Each edit fetches the map, changes it, stores it whole, then refreshes the
 * status text and calls the pane's callback. The button keeps no filter of its own, so without
 * metadata and a key nothing is stored, though the callback still runs.
 */
#include "widgets/filters/DateFilterButton.h"

#include "document/DocumentMetadata.h"
#include "platform/ShortDateFormatter.h"
#include "widgets/editors/DateRangeEditor.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {
// One end is enough, so a range open at the other end counts. The test is whether an entry exists,
// not whether it holds a real date.
bool hasExplicitRange(const QVariantMap &filter)
{
    return filter.value(DateFilterButton::StartDateKey).isValid() ||
           filter.value(DateFilterButton::EndDateKey).isValid();
}
} // namespace

DateFilterButton::DateFilterButton(QWidget *parent) : MenuButton(parent) {}

void DateFilterButton::setDateFilterKey(const QString &key)
{
    m_dateFilterKey = key;
    // Put off to the event loop, so a status view or metadata set right after the key is still
    // used. The call is dropped if the button is destroyed first.
    QTimer::singleShot(0, this, [this] { updateStatusViewer(); });
}

QVariantMap DateFilterButton::filterDictionary() const
{
    if (!m_metadata || m_dateFilterKey.isEmpty())
        return {};
    return m_metadata->dateFilterDictionaryForKey(m_dateFilterKey);
}

void DateFilterButton::storeFilter(const QVariantMap &filter)
{
    if (m_metadata && !m_dateFilterKey.isEmpty())
        m_metadata->setDateFilterDictionary(filter, m_dateFilterKey);
}

void DateFilterButton::changed()
{
    updateStatusViewer();
    if (m_callback)
        m_callback(*this);
}

QMenu *DateFilterButton::dateFilterMenu()
{
    const QVariantMap filter = filterDictionary();
    // A missing period reads as 0, the value the chart button, for one, gives to all time.
    const int rangeFilter = filter.value(RangeFilterKey).toInt();
    const bool ranged = hasExplicitRange(filter);

    auto *menu = new QMenu(MenuTitle, this);
    for (const FilterMenuItem &period : filterMenuContents()) {
        QAction *item = menu->addAction(period.label);
        item->setData(period.value);
        item->setCheckable(true);
        item->setChecked(period.value == rangeFilter && !ranged);
        // The value is copied because the list that period refers to is gone by the time the user
        // picks an entry.
        connect(item, &QAction::triggered, this, [this, value = period.value] { changeFilter(value); });
    }
    menu->addSeparator();
    QAction *range = menu->addAction(RangeItemTitle);
    range->setCheckable(true);
    range->setChecked(ranged);
    connect(range, &QAction::triggered, this, [this] { changeDateRange(); });
    if (ranged) {
        QAction *clear = menu->addAction(ClearItemTitle);
        connect(clear, &QAction::triggered, this, [this] { clearDateRangeFilter(); });
    }
    return menu;
}

void DateFilterButton::changeFilter(int rangeFilter)
{
    QVariantMap filter = filterDictionary();
    filter.remove(StartDateKey);
    filter.remove(EndDateKey);
    filter.insert(RangeFilterKey, rangeFilter);
    storeFilter(filter);
    changed();
}

void DateFilterButton::changeDateRange()
{
    DateRangeEditor *editor = PopUpEditor::editor<DateRangeEditor>(this);
    if (!editor)
        return;
    // An open editor is closed while its earlier callbacks are still set; only then does this
    // button put in its own.
    if (editor->poppedUp())
        editor->popDownEditorFor(this);
    editor->clearCallbacks();
    editor->setParentWindow(window());
    editor->setAcceptCallback(
        [this](PopUpEditor &range) { dateRangeChanged(static_cast<DateRangeEditor &>(range)); });
    const QVariantMap filter = filterDictionary();
    editor->setStartDate(filter.value(StartDateKey).toDate());
    editor->setEndDate(filter.value(EndDateKey).toDate());
    editor->popUpEditorFor(this);
}

void DateFilterButton::dateRangeChanged(const DateRangeEditor &editor)
{
    QVariantMap filter = filterDictionary();
    // An invalid date removes its key, because hasExplicitRange would count even an empty date
    // stored there as a range.
    const auto put = [&filter](const QString &key, const QDate &date) {
        if (date.isValid())
            filter.insert(key, date);
        else
            filter.remove(key);
    };
    put(StartDateKey, editor.startDate());
    put(EndDateKey, editor.endDate());
    storeFilter(filter);
    changed();
}

// The period number is left alone here and in dateRangeChanged, so it returns when the range goes:
// choose 30, set a range, clear it, and 30 is ticked again.
void DateFilterButton::clearDateRangeFilter()
{
    QVariantMap filter = filterDictionary();
    filter.remove(StartDateKey);
    filter.remove(EndDateKey);
    storeFilter(filter);
    changed();
}

QString DateFilterButton::statusText(const QVariantMap &filter)
{
    if (!hasExplicitRange(filter))
        return QString();
    const ShortDateFormatter &formatter = ShortDateFormatter::shared();
    const QDate start = filter.value(StartDateKey).toDate();
    const QDate end = filter.value(EndDateKey).toDate();
    // With only an end date the text runs from "Beginning of time" to that date. Both texts go
    // into one arg call, so a percent sign in the first cannot be taken for a place marker.
    return QStringLiteral(" Displaying %1 through %2")
        .arg(start.isValid() ? formatter.format(start) : QStringLiteral("Beginning of time"),
             end.isValid() ? formatter.format(end) : QStringLiteral("end of time"));
}

void DateFilterButton::updateStatusViewer()
{
    if (m_statusViewer)
        m_statusViewer->setText(statusText(filterDictionary()));
}
