/*
 * Builds the controls for one custom repeat rule and ties each to a key of the shared controller.
 * User input goes from a control's signal to the controller's setValue; showValues carries values
 * the other way. The constructor decides which controls exist, and the pointers it leaves null
 * tell showValues what to skip. Plain month days and weekday codes are kept under the same key, so
 * that number has a meaning only together with the rule.
 */
#include "widgets/editors/RepeatRuleView.h"

#include "foundation/RepeatDateObject.h"
#include "foundation/repeat/MonthIntToArrayTransformer.h"
#include "foundation/repeat/RepeatRule.h"
#include "foundation/repeat/RepeatTitles.h"
#include "foundation/repeat/WeekIntToArrayTransformer.h"
#include "foundation/repeat/YearIntToArrayTransformer.h"
#include "widgets/editors/MaskToggleGrid.h"
#include "widgets/editors/RepeatObjectController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// After "Every N", in custom-rule order.
const char *const UnitWords[] = {
    "day(s)", "week(s) on:", "month(s) on the:", "year(s) in:", "month(s) on the:", "month(s) on the:"};

// An entry without a name gives an empty string instead of being dropped, so positions still match
// the input.
QStringList namesOf(const QVariantList &entries)
{
    QStringList names;
    for (const QVariant &entry : entries)
        names.append(entry.toMap().value(QStringLiteral("name")).toString());
    return names;
}
} // namespace

// The controller is held by reference and must outlive the view. A rule with no case in the switch
// gets only the multiplier row.
RepeatRuleView::RepeatRuleView(int customRule, RepeatObjectController &controller, QWidget *parent)
    : QWidget(parent), m_rule(customRule), m_controller(controller), m_multiplier(new QSpinBox)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *every = new QHBoxLayout;
    every->addWidget(new QLabel(QStringLiteral("Every")));
    // A rule repeats at least every one unit; the field cannot go below it.
    m_multiplier->setRange(1, 999);
    every->addWidget(m_multiplier);
    // Clamped so that a rule out of range still finds a text: 9 reads entry 5 and -1 reads entry
    // 0.
    every->addWidget(new QLabel(QString::fromLatin1(UnitWords[qBound(0, customRule, 5)])));
    every->addStretch();
    layout->addLayout(every);
    // Connected only after setRange, because raising the minimum to 1 moves the spin box off its
    // initial 0, which would be reported as an edit.
    connect(m_multiplier, &QSpinBox::valueChanged, this, [this](int value) {
        m_controller.setValue(value, RepeatDateObject::RepeatMultiplierKey.name());
    });

    switch (customRule) {
    case RepeatRule::WeeklyOnDays: {
        QList<MaskToggleGrid::Cell> cells;
        // The loop index is both the cell's number and its place in the names, so at least seven
        // names are needed, in the order of the cells.
        const QStringList names = namesOf(RepeatTitles::allDaysInWeek());
        for (int day = 0; day < 7; ++day)
            cells.append({day, names[day], 0, day});
        m_weekdays = new MaskToggleGrid(WeekIntToArrayTransformer::shared(), cells);
        layout->addWidget(m_weekdays);
        watch(m_weekdays, RepeatDateObject::DaysOfWeekKey.name());
        break;
    }
    case RepeatRule::MonthlyOnDays:
        addDays(layout);
        addWeekendChoice(layout);
        break;
    case RepeatRule::YearlyOnDays: {
        QList<MaskToggleGrid::Cell> cells;
        const QStringList names = namesOf(RepeatTitles::allMonthsInYear());
        // Months count from 0 and fill two rows of six: 7 goes to row 1, column 1.
        for (int month = 0; month < 12; ++month)
            cells.append({month, names[month], month / 6, month % 6});
        m_months = new MaskToggleGrid(YearIntToArrayTransformer::shared(), cells);
        layout->addWidget(m_months);
        watch(m_months, RepeatDateObject::MonthsOfYearKey.name());
        layout->addWidget(new QLabel(QStringLiteral("on the:")));
        addDays(layout);
        addWeekendChoice(layout);
        break;
    }
    case RepeatRule::MonthlyOnWeekdays:
        addWeekdayCodes(layout, false);
        break;
    case RepeatRule::MonthlyOnLastWeekdays:
        addWeekdayCodes(layout, true);
        break;
    default:
        break;
    }
    // Measured after all controls are in the layout; the fixed height would not grow for one added
    // later.
    setFixedWidth(Width);
    adjustSize();
    setFixedHeight(sizeHint().height());
}

void RepeatRuleView::addDays(QVBoxLayout *layout)
{
    QList<MaskToggleGrid::Cell> cells;
    // Days count from 1, seven to a row: 31 gives 30 / 7 and 30 % 7, so row 4, column 2. The
    // columns do not stand for weekdays.
    for (int day = 1; day <= 31; ++day)
        cells.append({day, QString::number(day), (day - 1) / 7, (day - 1) % 7});
    m_days = new MaskToggleGrid(MonthIntToArrayTransformer::shared(), cells);
    layout->addWidget(m_days);
    watch(m_days, RepeatDateObject::DaysOfMonthKey.name());
}

void RepeatRuleView::addWeekdayCodes(QVBoxLayout *layout, bool fromEnd)
{
    // Code c is weekday c mod 7 of week c / 7, counted from the start of the month or from its
    // end; the grid shows the weeks in the order people say them ("last" first from the end).
    QList<MaskToggleGrid::Cell> cells;
    QStringList rowTitles;
    for (int week = 0; week < 4; ++week)
        rowTitles.append(fromEnd ? RepeatTitles::makeReverseOrdinal(unsigned(week + 1))
                                 : RepeatTitles::makeOrdinal(unsigned(week + 1)));
    // Code 9 has 9 / 7 = 1 and 9 % 7 = 2: it sits in column 2, in row 1 from the start or row 2
    // from the end, and is cell 10 in both. Adding 1 matches addDays, whose cells for the same
    // transformer also begin at 1.
    for (int code = 0; code < 28; ++code) {
        const int row = fromEnd ? 3 - code / 7 : code / 7;
        cells.append({code + 1, QString(), row, code % 7});
    }
    // Kept in m_days like the plain day grid, so showValues fills either one alike; a view must
    // not build both.
    m_days = new MaskToggleGrid(MonthIntToArrayTransformer::shared(), cells, rowTitles,
                                namesOf(RepeatTitles::allDaysInWeek()));
    layout->addWidget(m_days);
    watch(m_days, RepeatDateObject::DaysOfMonthKey.name());
}

void RepeatRuleView::addWeekendChoice(QVBoxLayout *layout)
{
    m_weekend = new QComboBox;
    // In the order of the item's closestWeekday values.
    m_weekend->addItems({QStringLiteral("On a weekend: keep the day"),
                         QStringLiteral("On a weekend: the closest weekday"),
                         QStringLiteral("On a weekend: the weekday before"),
                         QStringLiteral("On a weekend: the weekday after"),
                         QStringLiteral("On a weekend: the closest weekday in the month")});
    layout->addWidget(m_weekend);
    // Connected after addItems, since the first item added moves the index from -1 to 0, which
    // would count as an edit.
    connect(m_weekend, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller.setValue(index, RepeatDateObject::ClosestWeekdayKey.name()); });
}

void RepeatRuleView::watch(MaskToggleGrid *grid, const QString &key)
{
    // Passing through qint32 makes bit 31 the sign: 0x80000000 reaches the controller as
    // -2147483648, not 2147483648. The quint32 cast in showValues restores the mask.
    connect(grid, &MaskToggleGrid::maskChanged, this,
            [this, key](quint32 mask) { m_controller.setValue(qint64(qint32(mask)), key); });
}

// The view does not listen to valuesChanged itself, so its owner must call this when the values
// change.
void RepeatRuleView::showValues()
{
    // An unset multiplier reads 0 and is shown as 1; with signals blocked, that does not become a
    // pending edit.
    const QSignalBlocker quiet(m_multiplier);
    m_multiplier->setValue(std::max(1, m_controller.intValue(RepeatDateObject::RepeatMultiplierKey.name())));
    const auto maskOf = [this](const PropertyKey &key) {
        return quint32(m_controller.value(key.name()).toLongLong());
    };
    if (m_weekdays)
        m_weekdays->setMask(maskOf(RepeatDateObject::DaysOfWeekKey));
    if (m_months)
        m_months->setMask(maskOf(RepeatDateObject::MonthsOfYearKey));
    if (m_days)
        m_days->setMask(maskOf(RepeatDateObject::DaysOfMonthKey));
    if (m_weekend) {
        // The clamp is for display only: a stored 7 shows entry 4, and the blocked signal leaves
        // the 7 in the controller.
        const QSignalBlocker quietWeekend(m_weekend);
        m_weekend->setCurrentIndex(
            qBound(0, m_controller.intValue(RepeatDateObject::ClosestWeekdayKey.name()), 4));
    }
}
