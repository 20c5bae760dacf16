/*
 * Works out how large a part of some household total one debt makes up, and presents it either as
 * tooltip text or as a small PNG pie. The public methods pick a numerator and a denominator, drop
 * out early with an empty result when the figure would be meaningless, and hand the rest to
 * ratioText or pie. Pies over total debt, income and cash outflow start where the slices of
 * earlier listed debts end, so the rows of a list read as successive wedges of one circle. Totals
 * are fetched anew on each call; nothing is cached here.
 */
#include "finance/DebtShares.h"

#include "finance/ManagedDebtObject.h"
#include "finance/MonthlyObject.h"
#include "foundation/DataModel.h"
#include "foundation/colors/MicroPieWidget.h"

#include <QBuffer>
#include <QImage>

namespace {
// The share is a fraction of the circle, so 0.25 fills a quarter, and the start angle is in
// degrees. Callers that hold a percentage must divide it by 100 first.
QByteArray pie(double share, double startAngle, const QColor &color, const QString &label = {})
{
    const QImage image = MicroPieWidget::pieChartOfSize(
        QSize(23, 23), share, startAngle, label, QPointF(2, 2), color, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    // An empty array is also what the callers return when there is nothing to draw, so a missing
    // image needs no separate handling.
    if (image.isNull())
        return {};
    QByteArray data;
    // The buffer writes straight into the array, which therefore holds the encoded PNG once the
    // image is saved.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Tooltip text for a ratio; none when the denominator is too small to say anything.
QString ratioText(const Decimal &numerator, const Decimal &denominator, const QString &label)
{
    // The comparison also keeps the division below from meeting a zero or negative denominator.
    // Exactly 0.01 gives no text; 0.02 does.
    if (!(denominator > Decimal::parse(u"0.01")))
        return {};
    return MicroPieWidget::formatPercentage(float((numerator / denominator).toDouble()), label);
}
} // namespace

// Answers a percentage, not a fraction: a balance of 250 in a total of 1000 gives 25. No value
// means the debt is not loaded, whereas a total of zero or less gives 0.
std::optional<double> DebtShares::ofTotalDebt(const ManagedDebtObject &debt)
{
    if (!debt.loaded())
        return std::nullopt;
    const Decimal total = ManagedDebtObject::totalDebtInContext(debt.context());
    if (!total.isPositive())
        return 0.0;
    return float((debt.balance() / total * Decimal(100)).toDouble());
}

QString DebtShares::ofTotalToolTip(const ManagedDebtObject &debt)
{
    if (!debt.loaded())
        return {};
    return ratioText(debt.balance(), ManagedDebtObject::totalDebtInContext(debt.context()),
                     QStringLiteral("of debt"));
}

QString DebtShares::ofAvailableCreditToolTip(const ManagedDebtObject &debt)
{
    const std::optional<Decimal> limit = debt.creditLimit();
    if (!debt.isRevolving() || !limit || limit->isZero())
        return {};
    return ratioText(debt.balance(), *limit, QStringLiteral("of available credit"));
}

QString DebtShares::ofTotalCreditToolTip(const ManagedDebtObject &debt)
{
    if (!debt.isRevolving())
        return {};
    return ratioText(debt.balance(), debt.totalCreditLimits(), QStringLiteral("of total available credit"));
}

QByteArray DebtShares::ofTotalAsImageData(const ManagedDebtObject &debt)
{
    const std::optional<double> percentage = ofTotalDebt(debt);
    if (!percentage)
        return {};
    double before = 0;
    const Decimal total = ManagedDebtObject::totalDebtInContext(debt.context());
    // Adds up the fractions of the debts listed ahead of this one, so the result depends on the
    // order of the list. Archived debts and those without a positive balance take no room in the
    // circle.
    for (ManagedDebtObject *other : ManagedDebtObject::allDebtsInContext(debt.context())) {
        if (other == &debt)
            break;
        if (total.isPositive() && !other->archived() && other->balance().isPositive())
            before += (other->balance() / total).toDouble();
    }
    // With a total of 1000, earlier debts of 500 and this one at 250, the share is 25 / 100 = 0.25
    // and the slice starts at 90 - 360 * 0.5 = -90 degrees.
    return pie(*percentage / 100.0, 90.0 - 360.0 * before, debt.color(), QStringLiteral("of debt"));
}

Decimal DebtShares::yearlyMinimumFeesBefore(const ManagedDebtObject &debt)
{
    Decimal before;
    for (ManagedDebtObject *other : ManagedDebtObject::allDebtsInContext(debt.context())) {
        // The first debt listed gets zero. A debt that is absent from the list never stops the
        // loop and gets the sum of them all.
        if (other == &debt)
            break;
        before += other->yearlyMinimumFees();
    }
    return before;
}

Decimal DebtShares::yearlyCashOutput(const ManagedDebtObject &debt)
{
    return MonthlyObject::yearlyTotalInContext(debt.context(), DataModel::Expense) +
           ManagedDebtObject::totalYearlyMinimumFeesInContext(debt.context());
}

QString DebtShares::ofTotalIncomeToolTip(const ManagedDebtObject &debt)
{
    if (!debt.loaded())
        return {};
    return ratioText(debt.yearlyMinimumFees(),
                     MonthlyObject::yearlyTotalInContext(debt.context(), DataModel::Income),
                     QStringLiteral("of income"));
}

QString DebtShares::ofCashOutputToolTip(const ManagedDebtObject &debt)
{
    if (!debt.loaded())
        return {};
    return ratioText(debt.yearlyMinimumFees(), yearlyCashOutput(debt), QStringLiteral("of cash output"));
}

QByteArray DebtShares::ofTotalIncomeAsImageData(const ManagedDebtObject &debt)
{
    const Decimal total = MonthlyObject::yearlyTotalInContext(debt.context(), DataModel::Income);
    // Guards both divisions below, the one for the offset and the one for the share.
    if (!debt.loaded() || !(total > Decimal::parse(u"0.01")))
        return {};
    const double before = (yearlyMinimumFeesBefore(debt) / total).toDouble();
    return pie(float((debt.yearlyMinimumFees() / total).toDouble()), 90.0 - 360.0 * before, debt.color(),
               QStringLiteral("of income"));
}

QByteArray DebtShares::ofCashOutputAsImageData(const ManagedDebtObject &debt)
{
    const Decimal total = yearlyCashOutput(debt);
    if (!debt.loaded() || !(total > Decimal::parse(u"0.01")))
        return {};
    // After the expenses' slice and the slices of the debts listed before this one.
    const double expenses =
        (MonthlyObject::yearlyTotalInContext(debt.context(), DataModel::Expense) / total).toDouble();
    const double before = (yearlyMinimumFeesBefore(debt) / total).toDouble();
    // If expenses are half of the output and earlier debts a quarter, the slice starts at 90 - 180
    // - 90 = -180 degrees.
    return pie(float((debt.yearlyMinimumFees() / total).toDouble()), 90.0 - 360.0 * expenses - 360.0 * before,
               debt.color(), QStringLiteral("of cash outflow"));
}

QByteArray DebtShares::ofAvailableCredit(const ManagedDebtObject &debt)
{
    const std::optional<Decimal> limit = debt.creditLimit();
    // The limit is divided by directly here, without the check in ratioText, so a missing or zero
    // limit has to be turned away first.
    if (!debt.isRevolving() || !debt.loaded() || !limit || limit->isZero())
        return {};
    return pie(float((debt.balance() / *limit).toDouble()), 90.0, debt.color(),
               QStringLiteral("of available credit"));
}

QByteArray DebtShares::ofTotalCredit(const ManagedDebtObject &debt)
{
    if (!debt.isRevolving() || !debt.loaded())
        return {};
    const Decimal total = debt.totalCreditLimits();
    if (!(total > Decimal::parse(u"0.01")))
        return {};
    return pie(float((debt.balance() / total).toDouble()), 90.0, debt.color(),
               QStringLiteral("of available credit"));
}
