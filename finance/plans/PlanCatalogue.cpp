/*
 * Answers questions about a payment plan from one fixed table indexed by plan number. Names and
 * speeds are checked with isPlan() before the table is read, so -1 and numbers past the end get a
 * neutral answer; the colour instead wraps round the palette.
 */
#include "finance/plans/PlanCatalogue.h"

#include "foundation/colors/ColorPalette.h"

namespace {

struct PlanEntry
{
    const char *name;
    int speed;
};

// The position is the plan number, so an entry cannot be moved without changing constants such as
// EvenSplit, which is 16 here. The second value is a PlanCatalogue::Speed.
constexpr PlanEntry Plans[PlanCatalogue::PlanCount] = {
    {"Lowest interest payment plan", 1},
    {"Highest interest payment plan", 0},
    {"Lowest possible interest payment plan", 1},
    {"Highest possible interest payment plan", 0},
    {"Lowest balance payment plan", 1},
    {"Highest balance payment plan", 0},
    {"Lowest fees payment plan", 1},
    {"Highest fees payment plan", 0},
    {"Lowest possible fees payment plan", 1},
    {"Highest possible fees payment plan", 0},
    {"Lowest minimum fees payment plan", 1},
    {"Highest minimum fees payment plan", 0},
    {"Lowest possible minimum fees payment plan", 1},
    {"Highest possible minimum fees payment plan", 0},
    {"User defined order payment plan", 2},
    {"User defined overpayment plan", 2},
    {"Even split payment plan", 1},
    {"Cash on hand payment plan", 2},
    {"Lowest Minimum Fee/balance ratio plan", 2},
    {"Lowest DOLP score payment plan", 1},
    {"Highest DOLP score payment plan", 0},
    {"Minimum fee only payment plan", 3},
};

} // namespace

const QStringList &PlanCatalogue::availableReports()
{
    // Immutable after construction, so one copy serves every thread.
    static const QStringList names = [] {
        QStringList list;
        for (const PlanEntry &entry : Plans)
            list << QString::fromLatin1(entry.name);
        return list;
    }();
    return names;
}

QString PlanCatalogue::nameOfReport(int plan)
{
    return isPlan(plan) ? availableReports().at(plan) : QString();
}

int PlanCatalogue::speedOfReport(int plan)
{
    return isPlan(plan) ? Plans[plan].speed : Indeterminate;
}

QColor PlanCatalogue::colorOfReport(int plan)
{
    // A negative number takes plan 0's colour; it is raised to 0 before the cast, which would
    // otherwise turn it into a huge index.
    return ColorPalette::colorAtIndex(static_cast<unsigned>(plan < 0 ? 0 : plan) % ColorPalette::Size);
}
