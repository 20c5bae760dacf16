/*
 * Carries out transfers between two accounts and describes them to lists, exports and reports. In
 * a run, initializeForReportWithSortOrder empties the memo of income dates, dateAfter ties
 * occurrences to those dates, and performActionOnDate takes an amount from outcomeForOccurrence,
 * hands it to transferFunds and returns one row per side. advancingCallbackWithDateInfo asks the
 * same rules for a preview and moves nothing. Either account may be unset, so the code here checks
 * for null before it reads one.
 */
#include "finance/ManagedTransferObject.h"

#include "finance/BalanceSummary.h"
#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ReportRowBuilder.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorAdditions.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"

namespace {
const QString AccountKey = QStringLiteral("account");
const QString UnarchiveFormat = QStringLiteral("Cannot unarchive %1: Please unarchive account %2 first.");

// A null object yields a null string, so callers can pass an unset account straight in.
QString nameOf(const ManagedCorvalenObject *object)
{
    return object ? object->name() : QString();
}
} // namespace

QString ManagedTransferObject::entityName()
{
    return DataModel::Transfer;
}

ManagedAccountObject *ManagedTransferObject::fromAccount() const
{
    return toOneOf<ManagedAccountObject>(FromAccountKey);
}

void ManagedTransferObject::setFromAccount(ManagedAccountObject *account)
{
    // The account key is answered from fromAccount, so its observers are told by hand. The two
    // calls must enclose the write: the first while the old source is still in place, the second
    // once the new one can be read.
    willChangeValueForKey(AccountKey);
    setToOneOf(FromAccountKey, account);
    didChangeValueForKey(AccountKey);
}

ManagedAccountObject *ManagedTransferObject::toAccount() const
{
    return toOneOf<ManagedAccountObject>(ToAccountKey);
}

void ManagedTransferObject::setToAccount(ManagedAccountObject *account)
{
    setToOneOf(ToAccountKey, account);
}

QString ManagedTransferObject::accountName() const
{
    return nameOf(fromAccount());
}

QStringList ManagedTransferObject::associatedAccounts() const
{
    // The list has two entries, source first, even when a side is unset; that side is then an
    // empty string, so positions keep their meaning.
    return {nameOf(fromAccount()), nameOf(toAccount())};
}

void ManagedTransferObject::setDefaultOrder()
{
    ActionObject::setDefaultOrder();
    setFromAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

bool ManagedTransferObject::dueBeforeNextIncome() const
{
    const QDate income = nextDateForAccount(DataModel::Income, fromAccount(), context());
    // With no coming income the answer is true, and a tie counts as before: with income on the
    // 15th, a transfer due on the 15th is flagged, one due on the 16th is not.
    return !income.isValid() || income >= nextDate();
}

std::optional<QColor> ManagedTransferObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    if (!isArchivedObject() && context() && dueBeforeNextIncome())
        return ColorPalette::warningColorAtIndex(row);
    return ActionObject::rowColorAtIndex(row, inOutlineView);
}

QString ManagedTransferObject::tooltip() const
{
    if (!isArchivedObject() && context() && dueBeforeNextIncome())
        return isActive() ? EarlyDueTooltip : NotActiveTooltip;
    return ActionObject::tooltip();
}

QColor ManagedTransferObject::activeColor() const
{
    if (recentAction())
        return QColor::fromRgbF(0.5f, 0.0f, 0.5f);
    return ActionObject::activeColor();
}

QStringList ManagedTransferObject::exportHeaders() const
{
    // exportColumns fills these headings by position, so an added, dropped or moved heading needs
    // the same change there.
    return {QStringLiteral("Memo"),        QStringLiteral("Amount"),   QStringLiteral("Rule"),
            QStringLiteral("From"),        QStringLiteral("To"),       QStringLiteral("Next date"),
            QStringLiteral("Repeat Rule"), QStringLiteral("Ending on")};
}

QStringList ManagedTransferObject::exportColumns() const
{
    QString ending = QStringLiteral("never");
    // An end setting of 0 exports as never; any other exports the end date, or an empty cell when
    // that date is not valid.
    if (ends() != 0)
        ending = endDate().isValid() ? endDate().toString(Qt::ISODate) : QString();
    // A missing amount gives an empty cell, which keeps it apart from a stored amount of zero.
    return {name(),
            isMissing(AmountKey) ? QString() : CurrencyFormatter::shared().format(amount()),
            transferRule(),
            nameOf(fromAccount()),
            nameOf(toAccount()),
            nextDate().isValid() ? ShortDateFormatter::shared().format(nextDate()) : QString(),
            repeatRules().value(repeatRule()),
            ending};
}

// ---- in a run ----

namespace {
const QString PerEventAmountOption = QStringLiteral("amount");
const QString MinimumWord = QStringLiteral("minimum");
} // namespace

TransferRules::Outcome ManagedTransferObject::outcomeForOccurrence(const QVariantMap &options)
{
    ManagedAccountObject *source = fromAccount();
    ManagedAccountObject *destination = toAccount();
    // An unset account contributes default Decimals, so the rule can still be evaluated with one
    // side or none.
    const TransferRules::Balances balances{source ? source->balance() : Decimal(),
                                           source ? source->minimumBalance() : Decimal(),
                                           destination ? destination->balance() : Decimal()};
    std::optional<Decimal> cap;
    const QVariant perEvent = options.value(PerEventAmountOption);
    // The option counts only as the exact word minimum or as a Decimal. Another type, or another
    // string such as 25, leaves the cap empty.
    if (perEvent.typeId() == QMetaType::QString && perEvent.toString() == MinimumWord)
        cap = minimumAmount();
    else if (perEvent.userType() == qMetaTypeId<Decimal>())
        cap = perEvent.value<Decimal>();
    return TransferRules::outcome(overtransfer(), amount(), balances, cap);
}

Decimal ManagedTransferObject::transferFunds(const Decimal &amount, const QDate &date)
{
    if (ManagedAccountObject *source = fromAccount())
        source->transfer(amount, toAccount(), date);
    return amount;
}

ActionObject::ReportRows ManagedTransferObject::performActionOnDate(const QDate &date, int,
                                                                    const QVariantMap &options)
{
    ManagedAccountObject *source = fromAccount();
    ManagedAccountObject *destination = toAccount();
    // The outcome and both starting balances are taken before the transfer changes the accounts.
    // Read later, they would describe the state after the move.
    const TransferRules::Outcome outcome = outcomeForOccurrence(options);
    const std::optional<Decimal> sourceStart = source ? std::optional(source->balance()) : std::nullopt;
    const std::optional<Decimal> destinationStart =
        destination ? std::optional(destination->balance()) : std::nullopt;
    // Funds move before any row is built, so an exception raised here leaves the caller without
    // rows.
    transferFunds(outcome.amount, date);

    // Fields shared by the two rows. A zero amount still yields both rows, marked as not visible.
    const auto common = [&](ReportRowBuilder &row) {
        row.set(QStringLiteral("date"), date)
            .set(QStringLiteral("associatedAccounts"), QVariant(associatedAccounts()))
            .set(QStringLiteral("originalEvent"), eventName())
            .set(QStringLiteral("amount"), outcome.amount)
            .set(QStringLiteral("isDebt"), false)
            .set(QStringLiteral("isTransfer"), true)
            .set(QStringLiteral("isVisible"), !outcome.amount.isZero())
            .set(QStringLiteral("entity"), QStringLiteral("Transfer"))
            .set(QStringLiteral("nameLookup"), name())
            .unmappedEventDateFrom(options);
    };
    const QString sourceName = nameOf(source);
    const QString destinationName = nameOf(destination);
    ReportRowBuilder withdrawal;
    common(withdrawal);
    // The calendar texts pass their values to a single arg call, which substitutes them in one
    // pass, so a percent sign and digit in an account name are not taken for another placeholder.
    withdrawal.set(QStringLiteral("account"), source ? sourceName : QString())
        .set(QStringLiteral("event"), QStringLiteral("%1/withdrawal").arg(eventName()))
        .set(QStringLiteral("startBalance"), sourceStart)
        .set(QStringLiteral("accountStartBalance"), sourceStart)
        .set(QStringLiteral("amountColor"), QVariant(ColorAdditions::redColor()))
        .set(QStringLiteral("debtPayment"), outcome.amount)
        .set(QStringLiteral("overpayment"), outcome.overpayment)
        .set(QStringLiteral("hasOverpayment"), !outcome.overpayment.isZero())
        .set(QStringLiteral("isTransferWithdrawal"), true)
        .set(QStringLiteral("icalString"),
             QStringLiteral("%1 - Transfer from %2 to %3").arg(eventName(), sourceName, destinationName))
        .set(QStringLiteral("icalAmntString"),
             QStringLiteral("%1 - Transfer %2 from %3 to %4")
                 .arg(eventName(), CurrencyFormatter::shared().format(outcome.amount), sourceName,
                      destinationName));
    if (source)
        withdrawal.set(QStringLiteral("finalBalance"), source->balance())
            .set(QStringLiteral("accountFinalBalance"), source->balance());

    ReportRowBuilder deposit;
    common(deposit);
    deposit.set(QStringLiteral("account"), destination ? destinationName : QString())
        .set(QStringLiteral("event"), QStringLiteral("%1/deposit").arg(eventName()))
        .set(QStringLiteral("startBalance"), destinationStart)
        .set(QStringLiteral("accountStartBalance"), destinationStart)
        .set(QStringLiteral("amountColor"), QVariant(ColorAdditions::greenColor()))
        .set(QStringLiteral("isTransferDeposit"), true)
        // The calendar export lists the withdrawal only.
        .set(QStringLiteral("icalString"), QString(""))
        .set(QStringLiteral("icalAmntString"), QString(""));
    if (destination)
        deposit.set(QStringLiteral("finalBalance"), destination->balance())
            .set(QStringLiteral("accountFinalBalance"), destination->balance());
    return {withdrawal.row(), deposit.row()};
}

Decimal ManagedTransferObject::balanceOnDay(ManagedAccountObject *account, const QDate &day)
{
    if (!account)
        return {};
    if (account->inReportMode())
        return account->balance();
    // The ledger's running balance at the end of that day.
    const SharedBalanceSummary summary = account->unfilteredCachedBalanceInfo();
    if (!summary || summary->dateDetails.isEmpty())
        return account->balance();
    // upperBound finds the first entry later than the day, and the step back gives the last one on
    // or before it. With entries on the 3rd and 10th, the 7th reads the 3rd, the 10th reads the
    // 10th, and the 2nd lands on the beginning and returns a default Decimal. The check is needed
    // because stepping back from the beginning is undefined.
    auto after = summary->dateDetails.upperBound(day);
    if (after == summary->dateDetails.begin())
        return {};
    return *(--after);
}

AdvancingRows ManagedTransferObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    ManagedAccountObject *source = fromAccount();
    ManagedAccountObject *destination = toAccount();
    const TransferRules::Balances balances{balanceOnDay(source, dateInfo.date),
                                           source ? source->minimumBalance() : Decimal(),
                                           balanceOnDay(destination, dateInfo.date)};
    // No cap is passed, so the preview shows the rule's amount without the per-event limit that a
    // run may apply.
    const Decimal offered = TransferRules::outcome(overtransfer(), amount(), balances).amount;
    QVariantMap row{{AdvancingProxyDictionary::ObjectKey, QVariant::fromValue<ManagedObject *>(this)},
                    {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(offered)},
                    {AdvancingProxyDictionary::EventKey,
                     QStringLiteral("%1 : %2 -> %3").arg(eventName(), nameOf(source), nameOf(destination))},
                    {AdvancingProxyDictionary::ColorKey, QColor(Qt::black)},
                    {AdvancingProxyDictionary::CreditKey, true}};
    // The date and account keys are left out when there is nothing valid to put in them, so
    // readers must allow for their absence.
    if (dateInfo.date.isValid())
        row.insert(AdvancingProxyDictionary::DateKey, dateInfo.date);
    if (source)
        row.insert(AdvancingProxyDictionary::AccountKey, source->name());
    return {AdvancingProxyDictionary::proxyDictionaryWithDictionary(row)};
}

void ManagedTransferObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    ActionObject::initializeForReportWithSortOrder(sortOrder, options);
    // The memo is emptied even when mapping does not apply, because dates gathered in an earlier
    // run must not carry over. This has to happen before mapFirstOccurrence, which receives the
    // memo.
    m_incomeDates.clear();
    if (IncomeDateMapping::applies(*this, options) && fromAccount())
        IncomeDateMapping::mapFirstOccurrence(*this, fromAccount(), &m_incomeDates);
}

DateInfoPtr ManagedTransferObject::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                             const QVariantMap &options)
{
    DateInfoPtr record = ActionObject::dateAfter(date, dayIndex, repeatTimes, options);
    const ManagedAccountObject *source = fromAccount();
    // A null record, an unset source or a transfer outside income mapping takes the base result as
    // it is.
    if (!record || !source || !IncomeDateMapping::applies(*this, options))
        return record;
    // The occurrence this one follows in the chain is the one just before it.
    const QDate previous = cachedDateInfoForDate(date, dayIndex) ? date : QDate();
    // The record is changed in place. The callback looks up the income date before a due day and
    // hands on the member memo, so lookups within one run share what was already found.
    IncomeDateMapping::mapRecord(*record, previous, [this, source](const QDate &due) {
        return IncomeDateMapping::lastIncomeDateBefore(source, due, &m_incomeDates);
    });
    return record;
}

bool ManagedTransferObject::validateBankAccount(QVariant &value, const QString &key, Error *error) const
{
    const auto *proposed = dynamic_cast<const ManagedAccountObject *>(value.value<ManagedObject *>());
    // The value being validated replaces the stored account on its own side, and the other side is
    // read from the transfer. With A to B stored, proposing A for toAccount compares A with A and
    // is refused.
    const ManagedAccountObject *source = key == FromAccountKey.name() ? proposed : fromAccount();
    const ManagedAccountObject *destination = key == ToAccountKey.name() ? proposed : toAccount();
    // An unset side passes, so the accounts can be filled in one after the other. Sameness is
    // judged by pointer.
    if (!source || !destination || source != destination)
        return true;
    Error::errorByAppendingDictionary(
        {{Error::LocalizedDescriptionKey,
          QStringLiteral("Must transfer money to different account (Tried to set to %1 -> %2)")
              .arg(source->name(), destination->name())},
         {Error::ValidationObjectKey,
          QVariant::fromValue<ManagedObject *>(const_cast<ManagedTransferObject *>(this))}},
        error);
    return false;
}

bool ManagedTransferObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    if ((key == FromAccountKey.name() || key == ToAccountKey.name()) &&
        !validateBankAccount(value, key, error))
        return false;
    return ActionObject::validateValue(value, key, error);
}

bool ManagedTransferObject::canBeUnarchivedWithReason(QString *reason) const
{
    if (isArchivedObject()) {
        // The source is checked before the destination, so when both are archived the reason names
        // the source; once that is unarchived, a second attempt names the destination.
        for (const ManagedAccountObject *account : {fromAccount(), toAccount()}) {
            if (account && account->isArchivedObject()) {
                if (reason)
                    *reason = UnarchiveFormat.arg(name(), account->name());
                return false;
            }
        }
    }
    return ActionObject::canBeUnarchivedWithReason(reason);
}

const KeyTable<ManagedTransferObject> &ManagedTransferObject::keyTable()
{
    using T = ManagedTransferObject;
    static const KeyTable<T> table{
        {AccountKey, [](const T &t) { return QVariant::fromValue<ManagedObject *>(t.fromAccount()); }},
        // What the run and the lists read by name.
        {QStringLiteral("minimumAmount"), [](const T &t) { return QVariant::fromValue(t.minimumAmount()); }},
        {QStringLiteral("transferRule"), [](const T &t) { return QVariant(t.transferRule()); }},
        {QStringLiteral("transferRules"), [](const T &t) { return QVariant(t.transferRules()); }},
    };
    return table;
}

QVariant ManagedTransferObject::value(const QString &key) const
{
    QVariant result;
    // Keys in this table win over the base class, which answers the rest.
    if (keyTable().read(*this, key, result))
        return result;
    return ActionObject::value(key);
}

void ManagedTransferObject::setUpFetched()
{
    ActionObject::setUpFetched();
    // A fetched transfer with no rule stored gets rule 0, written as a 64-bit integer; a stored
    // rule is kept.
    if (isMissing(OvertransferKey))
        setPrimitive(OvertransferKey, QVariant::fromValue(qint64(0)));
}
