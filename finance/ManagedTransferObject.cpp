#include "finance/ManagedTransferObject.h"

#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"

namespace {
const QString AccountKey = QStringLiteral("account");
const QString UnarchiveFormat = QStringLiteral("Cannot unarchive %1: Please unarchive account %2 first.");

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
    return {QStringLiteral("Memo"),        QStringLiteral("Amount"),   QStringLiteral("Rule"),
            QStringLiteral("From"),        QStringLiteral("To"),       QStringLiteral("Next date"),
            QStringLiteral("Repeat Rule"), QStringLiteral("Ending on")};
}

QStringList ManagedTransferObject::exportColumns() const
{
    QString ending = QStringLiteral("never");
    if (ends() != 0)
        ending = endDate().isValid() ? endDate().toString(Qt::ISODate) : QString();
    return {name(),
            isMissing(AmountKey) ? QString() : CurrencyFormatter::shared().format(amount()),
            transferRule(),
            nameOf(fromAccount()),
            nameOf(toAccount()),
            nextDate().isValid() ? ShortDateFormatter::shared().format(nextDate()) : QString(),
            repeatRules().value(repeatRule()),
            ending};
}

void ManagedTransferObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    ActionObject::initializeForReportWithSortOrder(sortOrder, options);
    if (IncomeDateMapping::applies(*this, options) && fromAccount())
        IncomeDateMapping::mapFirstOccurrence(*this, fromAccount());
}

DateInfoPtr ManagedTransferObject::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                             const QVariantMap &options)
{
    DateInfoPtr record = ActionObject::dateAfter(date, dayIndex, repeatTimes, options);
    const ManagedAccountObject *source = fromAccount();
    if (!record || !source || !IncomeDateMapping::applies(*this, options))
        return record;
    IncomeDateMapping::mapRecord(*record, cachedDates(), [source](const QDate &due) {
        return IncomeDateMapping::lastIncomeDateBefore(source, due);
    });
    return record;
}

bool ManagedTransferObject::validateBankAccount(QVariant &value, const QString &key, Error *error) const
{
    const auto *proposed = dynamic_cast<const ManagedAccountObject *>(value.value<ManagedObject *>());
    const ManagedAccountObject *source = key == FromAccountKey.name() ? proposed : fromAccount();
    const ManagedAccountObject *destination = key == ToAccountKey.name() ? proposed : toAccount();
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

QVariant ManagedTransferObject::value(const QString &key) const
{
    if (key == AccountKey)
        return QVariant::fromValue<ManagedObject *>(fromAccount());
    return ActionObject::value(key);
}

void ManagedTransferObject::setUpFetched()
{
    ActionObject::setUpFetched();
    if (isMissing(OvertransferKey))
        setPrimitive(OvertransferKey, QVariant::fromValue(qint64(0)));
}
