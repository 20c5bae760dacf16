/*
 * Models an expense paid from a bank account or charged to a debt, for both the document's lists
 * and the report simulation. For the lists it works out the expense's share of yearly income and
 * cash output, and warns when it falls due before money arrives. In a report, initialization
 * clears and refills the income dates, dateAfter() uses them to map occurrences to incomes, and
 * performActionOnDate() charges the payment source and returns the row. Keys it does not handle
 * itself fall through to MonthlyObject.
 */
#include "finance/ManagedExpenseObject.h"

#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/ReportRowBuilder.h"
#include "foundation/DataModel.h"
#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorAdditions.h"
#include "foundation/colors/ColorPalette.h"
#include "foundation/colors/MicroPieWidget.h"
#include "foundation/repeat/RepeatCalendar.h"
#include "platform/store/ObjectContext.h"

namespace {
const QString AccountKey = QStringLiteral("account");
const QString DebtKey = QStringLiteral("debt");
const QString NameKeyText = QStringLiteral("name");
const QString ToAccountKey = QStringLiteral("toAccount");

// Float precision is enough here because the results feed only percentages and pie charts, never a
// stored balance.
float yearlyOf(const Decimal &amount)
{
    return float(amount.toDouble());
}
} // namespace

QString ManagedExpenseObject::entityName()
{
    return DataModel::Expense;
}

const QStringList &ManagedExpenseObject::importantKeys()
{
    // Built once, on first use, and then shared by reference. The base list is copied first, so
    // removing the next date does not affect other kinds of object.
    static const QStringList keys = [] {
        QStringList all = MonthlyObject::importantKeys();
        all.removeAll(NextDateKey.name());
        return all;
    }();
    return keys;
}

ManagedPaymentSourceObject *ManagedExpenseObject::paymentSource() const
{
    return toOneOf<ManagedPaymentSourceObject>(PaymentSourceKey);
}

void ManagedExpenseObject::setPaymentSource(ManagedPaymentSourceObject *source)
{
    setToOneOf(PaymentSourceKey, source);
}

bool ManagedExpenseObject::paidFromBankAccount() const
{
    // The test is on the object's type, so a missing payment source gives false just as a debt
    // does.
    return dynamic_cast<const ManagedAccountObject *>(paymentSource()) != nullptr;
}

void ManagedExpenseObject::setDefaultOrder()
{
    MonthlyObject::setDefaultOrder();
    setDefaultAccount();
}

void ManagedExpenseObject::setDefaultAccount()
{
    // A payment source that is already set is never replaced. If the context has no default
    // account either, the expense simply stays without one.
    if (!context() || paymentSource())
        return;
    if (ManagedAccountObject *account = ManagedAccountObject::defaultAccountInContext(context()))
        setPaymentSource(account);
}

QString ManagedExpenseObject::percentageOfTotalIncomeToolTip() const
{
    if (!loaded())
        return {};
    const float total = yearlyOf(ManagedIncomeObject::yearlyTotalInContext(context()));
    const float own = yearlyOf(yearlyAmount());
    // The zero test avoids a division by zero when there is no income. An expense of 1,200 a year
    // against an income of 4,800 passes 0.25.
    return MicroPieWidget::formatPercentage(total == 0 ? 0.0 : double(own / total),
                                            QStringLiteral("of income"));
}

QByteArray ManagedExpenseObject::percentageOfTotalIncomeAsImageData() const
{
    float before = 0;
    float own = 0;
    // The image is empty when the object is not loaded or the amounts cannot be worked out; the
    // two floats are only used after that call succeeds.
    if (!loaded() || !yearlyAmountBeforeAndOwn(&before, &own))
        return {};
    const float total = yearlyOf(ManagedIncomeObject::yearlyTotalInContext(context()));
    return pieImageData(own, before, total, {QStringLiteral("of income"), 8});
}

float ManagedExpenseObject::yearlyCashOutput() const
{
    // Cash output is all expenses plus the debts' minimum fees for a year. The sum is made in
    // Decimal and converted once, so float rounding does not enter the addition.
    return yearlyOf(yearlyTotalInContext(context()) +
                    ManagedDebtObject::totalYearlyMinimumFeesInContext(context()));
}

QString ManagedExpenseObject::percentageOfTotalCashOutputToolTip() const
{
    if (!loaded())
        return {};
    const float total = yearlyCashOutput();
    const float own = yearlyOf(yearlyAmount());
    return MicroPieWidget::formatPercentage(total == 0 ? 0.0 : double(own / total),
                                            QStringLiteral("of cash output"));
}

QByteArray ManagedExpenseObject::percentageOfTotalCashOutputAsImageData() const
{
    float before = 0;
    float own = 0;
    if (!loaded() || !yearlyAmountBeforeAndOwn(&before, &own))
        return {};
    return pieImageData(own, before, yearlyCashOutput(), {QStringLiteral("of cash outflow"), 6});
}

void ManagedExpenseObject::colorChanged()
{
    MonthlyObject::colorChanged();
    // Both pies are images derived from the colour, so their observers must be told to fetch them
    // again.
    updateValueForKeys({QStringLiteral("percentageOfTotalIncomeAsImageData"),
                        QStringLiteral("percentageOfTotalCashOutputAsImageData")});
}

bool ManagedExpenseObject::dueBeforeNextIncome() const
{
    const QDate next = nextDate();
    const QDate income = nextDateForAccount(DataModel::Income, paymentSource(), context());
    // An income on the due date itself does not count as arriving in time. For an expense due on
    // the 10th, an income on the 8th gives false; one on the 10th or 12th, or none at all, gives
    // true.
    return !income.isValid() || income >= next;
}

std::optional<QColor> ManagedExpenseObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    if (isArchivedObject() || !context())
        return MonthlyObject::rowColorAtIndex(row, inOutlineView);
    const QDate next = nextDate();
    // The same rule as for incomes: a missing date passes, and so does one on or after the due
    // date.
    const auto passes = [&](const QDate &date) { return !date.isValid() || date >= next; };
    // Looked up by the receiving account, so only transfers that bring money into the payment
    // source are considered.
    const QDate transferIn =
        nextDateForAccount(DataModel::Transfer, paymentSource(), context(), ToAccountKey);
    // A debt is its own source of credit: it must not be due before the expense either.
    const bool debtPasses = paidFromBankAccount() || !paymentSource() || passes(paymentSource()->nextDate());
    // All three must hold for the warning colour. An expense due on the 10th with a transfer
    // arriving on the 9th keeps its ordinary row colour.
    if (dueBeforeNextIncome() && passes(transferIn) && debtPasses)
        return ColorPalette::warningColorAtIndex(row);
    return MonthlyObject::rowColorAtIndex(row, inOutlineView);
}

QString ManagedExpenseObject::tooltip() const
{
    if (!isArchivedObject() && context() && dueBeforeNextIncome())
        return isActive() ? EarlyDueTooltip : NotActiveTooltip;
    return MonthlyObject::tooltip();
}

QColor ManagedExpenseObject::activeColor() const
{
    if (recentAction())
        return QColor::fromRgbF(0.5f, 0.0f, 0.5f);
    return MonthlyObject::activeColor();
}

AdvancingRows ManagedExpenseObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    return advancingRowWithDateInfo(dateInfo, QColor(Qt::red), false);
}

Decimal ManagedExpenseObject::getBalance()
{
    return paymentSource() ? paymentSource()->balance() : Decimal();
}

ActionObject::ReportRows ManagedExpenseObject::performActionOnDate(const QDate &date, int,
                                                                   const QVariantMap &options)
{
    ManagedPaymentSourceObject *source = paymentSource();
    const bool fromBank = source && source->isBankAccount();
    ReportRowBuilder row;
    row.set(QStringLiteral("date"), date)
        .set(QStringLiteral("account"), accountName())
        .set(QStringLiteral("event"), eventName())
        .set(QStringLiteral("originalEvent"), eventName())
        .set(QStringLiteral("amount"), amount())
        .set(QStringLiteral("amountColor"), QVariant(ColorAdditions::redColor()))
        .set(QStringLiteral("isDebt"), false)
        .set(QStringLiteral("isExpense"), true)
        .set(QStringLiteral("isVisible"), true)
        .set(QStringLiteral("entity"), QStringLiteral("Expense"))
        .set(QStringLiteral("nameLookup"), name())
        .set(QStringLiteral("paidFromDebt"), !fromBank)
        .unmappedEventDateFrom(options);
    // Without a payment source there is nothing to charge, so the row goes out without any balance
    // columns.
    if (!source)
        return {row.row()};
    // The start balances must be read before processPayment(), which moves the source's balance;
    // the final ones are read after it. Swapping them would make both pairs show the same moment.
    row.set(QStringLiteral("startBalance"), source->balance())
        .set(QStringLiteral("accountStartBalance"), source->balance());
    source->processPayment(amount(), date);
    row.set(QStringLiteral("finalBalance"), source->balance())
        .set(QStringLiteral("accountFinalBalance"), source->balance());
    // Charging a debt raises what is owed and lowers the credit left by the same amount: a 50
    // expense gives a debts delta of 50 and an available credit delta of -50.
    if (!fromBank) {
        row.set(QStringLiteral("totalDebtsDelta"), amount())
            .set(QStringLiteral("totalAvailableCreditDelta"), Decimal() - amount());
        if (const auto *debt = dynamic_cast<const ManagedDebtObject *>(source))
            row.set(QStringLiteral("availableCredit"), debt->availableCredit());
    }
    return {row.row()};
}

void ManagedExpenseObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    MonthlyObject::initializeForReportWithSortOrder(sortOrder, options);
    // Emptied on every initialization, even when mapping does not apply, so that dates from an
    // earlier run cannot leak into this one.
    m_incomeDates.clear();
    if (IncomeDateMapping::applies(*this, options) && paidFromBankAccount())
        IncomeDateMapping::mapFirstOccurrence(*this, dynamic_cast<ManagedAccountObject *>(paymentSource()),
                                              &m_incomeDates);
}

DateInfoPtr ManagedExpenseObject::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                            const QVariantMap &options)
{
    // The base class finds the occurrence, and may find none. The mapping below then adjusts that
    // record in place, so the same pointer is returned either way.
    DateInfoPtr record = MonthlyObject::dateAfter(date, dayIndex, repeatTimes, options);
    const auto *account = dynamic_cast<const ManagedAccountObject *>(paymentSource());
    // A charge to a debt never maps: it is not paid from an income.
    if (!record || !account || !IncomeDateMapping::applies(*this, options))
        return record;
    // The occurrence this one follows in the chain is the one just before it.
    const QDate previous = cachedDateInfoForDate(date, dayIndex) ? date : QDate();
    // The lookup shares m_incomeDates with the mapping done at initialization, so that must have
    // run first for this report.
    IncomeDateMapping::mapRecord(*record, previous, [this, account](const QDate &due) {
        return IncomeDateMapping::lastIncomeDateBefore(account, due, &m_incomeDates);
    });
    return record;
}

void ManagedExpenseObject::setName(const QString &name)
{
    MonthlyObject::setName(name);
    // Runs on every rename, including those made by key, since the key table routes the name
    // through this setter.
    ImageWindow::revealForName(name, ImageWindow::ExpensePicture);
}

const KeyTable<ManagedExpenseObject> &ManagedExpenseObject::keyTable()
{
    using E = ManagedExpenseObject;
    // The qualified call goes straight to the base class. A virtual value() call would consult
    // this table again first. Both the account and debt keys answer with the one payment source,
    // whatever its type.
    const auto paymentSource = [](const E &e) { return e.MonthlyObject::value(PaymentSourceKey.name()); };
    static const KeyTable<E> table{
        {AccountKey, paymentSource},
        {DebtKey, paymentSource},
        {NameKeyText, nullptr, [](E &e, const QVariant &v) { e.setName(v.toString()); }, false},
        {QStringLiteral("percentageOfTotalIncomeToolTip"),
         [](const E &e) { return QVariant(e.percentageOfTotalIncomeToolTip()); }},
        {QStringLiteral("percentageOfTotalIncomeAsImageData"),
         [](const E &e) { return QVariant(e.percentageOfTotalIncomeAsImageData()); }},
        {QStringLiteral("percentageOfTotalCashOutputToolTip"),
         [](const E &e) { return QVariant(e.percentageOfTotalCashOutputToolTip()); }},
        {QStringLiteral("percentageOfTotalCashOutputAsImageData"),
         [](const E &e) { return QVariant(e.percentageOfTotalCashOutputAsImageData()); }},
    };
    return table;
}

QVariant ManagedExpenseObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return MonthlyObject::value(key);
}

void ManagedExpenseObject::setValue(const QVariant &value, const QString &key)
{
    // Keys the table does not write are stored by the base class, so the read-only percentages are
    // the table's concern and ordinary properties are not.
    if (!keyTable().write(*this, value, key))
        MonthlyObject::setValue(value, key);
}

bool ManagedExpenseObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    // Only an empty payment source is judged here; a non-null one goes on to the base class's
    // checks like any other value.
    if (key == PaymentSourceKey.name() && !value.value<ManagedObject *>()) {
        // Only a document's own items answer to it; a run's scratch copy lets everything pass.
        if (document()) {
            // The error carries this object under the validation key, so whoever receives it can
            // tell which expense was rejected.
            Error::errorByAppendingDictionary(
                {{Error::LocalizedDescriptionKey, QStringLiteral("No payment source specified")},
                 {Error::ValidationObjectKey, QVariant::fromValue<ManagedObject *>(this)}},
                error);
            return false;
        }
        return true;
    }
    return MonthlyObject::validateValue(value, key, error);
}
