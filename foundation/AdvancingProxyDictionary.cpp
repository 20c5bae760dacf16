/*
 * Keeps the rows of one occurrence in step when any of them is edited. setValue stores the value
 * on its own row, then for a new date or authorization walks the advancing items of the document
 * that the row itself carries. A row without a document or an owner changes alone.
 */
#include "foundation/AdvancingProxyDictionary.h"

#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "platform/store/ManagedObject.h"

namespace {

ManagedObject *objectIn(const QVariant &value)
{
    return value.canConvert<ManagedObject *>() ? value.value<ManagedObject *>() : nullptr;
}

} // namespace

std::shared_ptr<AdvancingProxyDictionary>
AdvancingProxyDictionary::proxyDictionaryWithDictionary(QVariantMap dictionary)
{
    return std::make_shared<AdvancingProxyDictionary>(std::move(dictionary));
}

ManagedObject *AdvancingProxyDictionary::object() const
{
    return objectIn(value(ObjectKey));
}

DocumentServices *AdvancingProxyDictionary::document() const
{
    const QVariant held = value(DocumentKey);
    return held.canConvert<DocumentServices *>() ? held.value<DocumentServices *>() : nullptr;
}

ManagedObject *AdvancingProxyDictionary::owner() const
{
    ManagedObject *item = object();
    if (!item || !item->entity())
        return item;
    const QString &entity = item->entity()->name();
    // A transaction with no creator yields null, which ends setValue's cascade before any other
    // row is touched.
    if (entity == DataModel::Transaction)
        return objectIn(item->value(QStringLiteral("creator")));
    if (entity == DataModel::LineItem)
        return objectIn(item->value(QStringLiteral("debt")));
    return item;
}

void AdvancingProxyDictionary::setValue(const QVariant &value, const QString &key, bool cascade)
{
    const QVariant oldValue = m_dictionary.value(key);
    willChangeValueForKey(key);
    m_dictionary.insert(key, value);
    didChangeValueForKey(key);
    if (!cascade || (key != DateKey && key != AuthorizeKey))
        return;

    DocumentServices *offering = document();
    if (!offering)
        return;
    // The other rows still hold the old date, so moving the 5th to the 8th must look for rows on
    // the 5th; an authorization leaves the date as it was.
    const QVariant matchingDate = key == DateKey ? oldValue : m_dictionary.value(DateKey);
    ManagedObject *mine = owner();
    if (!mine)
        return;
    for (const std::shared_ptr<AdvancingProxyDictionary> &row : offering->advancingItems()) {
        if (!row || row.get() == this || row->owner() != mine || row->value(DateKey) != matchingDate)
            continue;
        // Written straight into the map, because setValue with its default argument would start
        // another cascade from that row.
        row->m_dictionary.insert(key, value);
        row->updateValueForKey(key);
    }
}
