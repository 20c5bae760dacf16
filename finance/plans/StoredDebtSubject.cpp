/*
 * Translates between the debt step's plain lists and the stored debt's line items. Interest goes
 * out as an ordered list of names, amounts and keys, and byLineItem turns such a list back into
 * amounts per item when the step asks for the minimum or applies the interest. Payments work by
 * position: lineItemBalances remembers the items it listed, and payLineItem pays the one at the
 * given index. A debt without an account reads as having no balance, and withdrawals from it do
 * nothing.
 */
#include "finance/plans/StoredDebtSubject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedLineItem.h"

#include <algorithm>

Decimal StoredDebtSubject::accountBalance() const
{
    ManagedAccountObject *account = m_debt.account();
    return account ? account->balance() : Decimal();
}

DebtStepSubject::InterestDictionary StoredDebtSubject::interestAndFeeDictionaryOnDate(const QDate &date)
{
    m_interest = m_debt.interestAndFeeDictionaryOnDate(date);
    m_interestOrder.clear();
    InterestDictionary interest;
    // In the line items' own order: cheap, and the same at every event.
    QList<ManagedLineItem *> items = m_debt.unarchivedEnvelopes();
    std::stable_sort(items.begin(), items.end(), [](const ManagedLineItem *a, const ManagedLineItem *b) {
        return a->order() < b->order();
    });
    // Items without an interest entry are skipped in both lists, so position i in m_interestOrder
    // is the item behind entry i of the returned list.
    for (ManagedLineItem *item : std::as_const(items)) {
        const auto found = m_interest.constFind(item);
        if (found == m_interest.cend())
            continue;
        m_interestOrder << item;
        interest.append({item->name(), found.value(), cachedKeyOf(item)});
    }
    return interest;
}

QString StoredDebtSubject::keyOf(const ManagedLineItem *item)
{
    return item->objectId().toString();
}

QString StoredDebtSubject::cachedKeyOf(const ManagedLineItem *item) const
{
    if (!m_keys)
        return keyOf(item);
    // One text per line item, shared by every row that names it.
    auto found = m_keys->constFind(item);
    if (found == m_keys->cend())
        found = m_keys->insert(item, keyOf(item));
    return *found;
}

ManagedDebtObject::LineItemAmounts StoredDebtSubject::byLineItem(const InterestDictionary &interest) const
{
    // The dictionary is the one handed out last, in the same order; a different one is matched by
    // the line items' keys, and an entry without a key by name.
    ManagedDebtObject::LineItemAmounts amounts;
    // Equal sizes only make a match by position worth trying; each entry's key is still compared
    // before the item is accepted, and a mismatch falls back to the search.
    const bool same = interest.size() == m_interestOrder.size();
    for (qsizetype i = 0; i < interest.size(); ++i) {
        const LineItemInterest &entry = interest.at(i);
        ManagedLineItem *item = nullptr;
        if (same && cachedKeyOf(m_interestOrder.at(i)) == entry.lineItem)
            item = m_interestOrder.at(i);
        else if (!entry.lineItem.isEmpty())
            for (ManagedLineItem *candidate : m_debt.unarchivedSortedEnvelopes())
                if (cachedKeyOf(candidate) == entry.lineItem)
                    item = candidate;
        // Names are tried only for entries without a key. A key that matches no unarchived item
        // leaves the entry out of the result.
        if (!item && entry.lineItem.isEmpty())
            item = m_debt.envelopeWithName(entry.name);
        // Entries that resolve to the same item are added up: 3 and 4 give 7, where a plain insert
        // would keep only the 4.
        if (item)
            amounts.insert(item, amounts.value(item) + entry.amount);
    }
    return amounts;
}

Decimal StoredDebtSubject::minimumFeeOnDate(const QDate &date, const InterestDictionary &pendingInterest)
{
    return m_debt.minimumFeeOnDate(date, byLineItem(pendingInterest));
}

void StoredDebtSubject::applyInterestAndFeeOnDate(const QDate &date, const InterestDictionary &interest)
{
    m_debt.applyInterestAndFeeOnDate(date, byLineItem(interest));
}

Decimal StoredDebtSubject::availableFundsForMinimumPayment(const Decimal &minimum)
{
    ManagedAccountObject *account = m_debt.account();
    // Without an account there is no balance to limit the payment, so the minimum itself is
    // granted.
    return account ? account->availableFundsForMinimumPayment(minimum) : minimum;
}

bool StoredDebtSubject::allowOverpaymentGivenSortOrder(int plan)
{
    return m_allowOverpayment && m_allowOverpayment(plan);
}

int StoredDebtSubject::outstandingDebtCount()
{
    return int(ManagedDebtObject::outstandingDebtsInContext(m_debt.context()).size());
}

void StoredDebtSubject::withdraw(const Decimal &amount, const QDate &date)
{
    if (ManagedAccountObject *account = m_debt.account())
        account->withdraw(amount, date);
}

QList<Decimal> StoredDebtSubject::lineItemBalances() const
{
    // Keeps the order behind the returned balances, so that later payments reach the items the
    // caller saw even if paying would change the sorting.
    m_paying = m_debt.unarchivedSortedEnvelopes();
    QList<Decimal> balances;
    for (ManagedLineItem *item : m_paying)
        balances << item->balance();
    return balances;
}

void StoredDebtSubject::payLineItem(qsizetype index, const Decimal &amount, const QDate &date)
{
    // Fills the list when no balances were asked for yet. The index must lie within the list, as
    // it is not checked here.
    if (m_paying.isEmpty())
        lineItemBalances();
    m_paying.at(index)->makePayment(amount, date);
}
