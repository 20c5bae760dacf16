#include "finance/ManagedExpenseObject.h"

#include "finance/ManagedAccountObject.h"
#include "foundation/DataModel.h"

QString ManagedExpenseObject::entityName()
{
    return DataModel::Expense;
}

ManagedPaymentSourceObject *ManagedExpenseObject::paymentSource() const
{
    return toOneOf<ManagedPaymentSourceObject>(PaymentSourceKey);
}

void ManagedExpenseObject::setPaymentSource(ManagedPaymentSourceObject *source)
{
    setToOneOf(PaymentSourceKey, source);
}

void ManagedExpenseObject::setDefaultOrder()
{
    MonthlyObject::setDefaultOrder();
    setPaymentSource(ManagedAccountObject::defaultAccountInContext(context()));
}

QVariant ManagedExpenseObject::value(const QString &key) const
{
    if (key == QLatin1String("account") || key == QLatin1String("debt"))
        return MonthlyObject::value(PaymentSourceKey);
    return MonthlyObject::value(key);
}
