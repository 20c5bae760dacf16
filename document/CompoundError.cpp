/*
 * Turns a save error into one whose description is ready to show. compoundMsgForError copies the
 * error's info and swaps in the text from messageForError, which writes a line for each distinct
 * detailed error, or one for the error itself when it has no details. Both line builders take the
 * failed object from the error's info and choose its label by entity name.
 */
#include "document/CompoundError.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/store/ManagedObject.h"

namespace {
QString textOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    return value.toString();
}

QVariant pathValue(const ManagedObject *object, const QString &path)
{
    // A key path that raises an Exception gives an invalid value, which ends as an empty label, so
    // the failure itself is still reported.
    try {
        return object->valueForKeyPath(path);
    } catch (const Exception &) {
        return {};
    }
}

QString transferLabel(const ManagedObject *object)
{
    // Orders count from zero: order 2 shows as #3. Text that is not a number parses as 0 and shows
    // as #1.
    const qlonglong order = textOf(pathValue(object, QStringLiteral("order"))).toLongLong();
    return QStringLiteral("#%1").arg(order + 1);
}
} // namespace

QString CompoundError::errorText(const Error &error)
{
    const QVariant described = error.userInfo().value(Error::LocalizedDescriptionKey);
    return described.isValid() ? described.toString() : error.localizedDescription();
}

ManagedObject *CompoundError::errorObject(const Error &error)
{
    return error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>();
}

QString CompoundError::detailedLine(const Error &error)
{
    const ManagedObject *object = errorObject(error);
    if (!object)
        return errorText(error) + u'\n';
    const QString entity = object->entity()->name();
    QString label;
    if (entity == u"Transfer")
        label = transferLabel(object);
    else if (entity == u"Rate" || entity == u"MinimumPayment")
        label = textOf(pathValue(object, QStringLiteral("envelope.debt.name")));
    else if (entity == u"TransactionLineItem")
        label = textOf(pathValue(object, QStringLiteral("transaction.name")));
    else
        label = textOf(pathValue(object, QStringLiteral("name")));
    if (label.isEmpty())
        label = QStringLiteral("Unknown");
    // One arg call with several strings fills the places in a single pass, so a "%1" inside a name
    // or message is left as it is.
    return QStringLiteral("%1 - %2: %3 %4\n")
        .arg(entity, label, errorText(error),
             object->isDeleted() ? QStringLiteral("(was deleted)") : QString());
}

QString CompoundError::singleLine(const Error &error)
{
    const ManagedObject *object = errorObject(error);
    QString label;
    QString entity;
    if (object) {
        entity = object->entity()->name();
        if (entity == u"Transfer")
            label = transferLabel(object);
        else if (entity == u"Rate" || entity == u"MinimumPayment")
            label = QStringLiteral("Debt");
        else if (entity == u"TransactionLineItem")
            label = QStringLiteral("Transaction Line Item");
        else
            label = textOf(pathValue(object, QStringLiteral("name")));
    }
    // With no object or an empty label, the bare message is returned, without the closing line
    // break.
    if (label.isEmpty())
        return errorText(error);
    return QStringLiteral("%1 - %2: %3\n").arg(entity, label, errorText(error));
}

QString CompoundError::messageForError(const Error &error)
{
    QString message = QStringLiteral("\n");
    const QList<Error> details = error.detailedErrors();
    if (details.isEmpty())
        return message + singleLine(error);
    QStringList seen;
    for (const Error &detail : details) {
        const QString line = detailedLine(detail);
        // Whole lines are compared, so the same message about two differently labelled items
        // appears twice.
        if (seen.contains(line))
            continue;
        seen.append(line);
        message += line;
    }
    return message;
}

Error CompoundError::compoundMsgForError(const Error &error)
{
    if (error.isNull())
        return {};
    QVariantMap info = error.userInfo();
    // Only the description is replaced; the domain and the other entries carry over.
    info.insert(Error::LocalizedDescriptionKey, messageForError(error));
    return Error(error.domain(), Code, info);
}
