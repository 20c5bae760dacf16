/*
 * Throws seven exception kinds and catches them through one base type, so the table proves both
 * that the kinds derive from it and that the details survive the catch. A second test builds the
 * abstract-method kind through its factory and looks for the operation and its owner in the
 * reason. The wording between those two is left free.
 */
#include "platform/CorvalenException.h"
#include "platform/AbstractMethodException.h"
#include "platform/ChargeException.h"
#include "platform/DebtBudgetException.h"
#include "platform/EscrowException.h"
#include "platform/OutOfMoneyException.h"
#include "platform/OverpaymentException.h"

#include <functional>
#include <gtest/gtest.h>

TEST(CorvalenException, EachKindCarriesItsClassNameReasonAndUserInfo)
{
    const QVariantMap info{{QStringLiteral("amount"), 20}};
    const struct
    {
        const char *name;
        // A closure per row keeps the static type at the throw; rethrowing a stored object through
        // a base reference would slice it to the base.
        std::function<void()> raise;
    } cases[] = {
        {"CorvalenException", [&] { throw CorvalenException(QStringLiteral("why"), info); }},
        {"OutOfMoneyException", [&] { throw OutOfMoneyException(QStringLiteral("why"), info); }},
        {"ChargeException", [&] { throw ChargeException(QStringLiteral("why"), info); }},
        {"OverpaymentException", [&] { throw OverpaymentException(QStringLiteral("why"), info); }},
        {"EscrowException", [&] { throw EscrowException(QStringLiteral("why"), info); }},
        {"DebtBudgetException", [&] { throw DebtBudgetException(QStringLiteral("why"), info); }},
        {"AbstractMethodException", [&] { throw AbstractMethodException(QStringLiteral("why"), info); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            // Records a failure without leaving the test, so the remaining kinds are still tried.
            ADD_FAILURE() << "nothing raised";
        } catch (const CorvalenException &e) {
            EXPECT_EQ(e.name(), QString::fromLatin1(c.name));
            EXPECT_EQ(e.reason(), QStringLiteral("why"));
            EXPECT_EQ(e.userInfo(), info);
            // The text joins name and reason, as in "ChargeException: why".
            EXPECT_STREQ(e.what(), (std::string(c.name) + ": why").c_str());
        }
    }
}

TEST(CorvalenException, AbstractOperationReasonNamesTheOperation)
{
    const AbstractMethodException e = AbstractMethodException::forOperation(
        QStringLiteral("advanceToNextDate"), QStringLiteral("ActionObject"));

    EXPECT_EQ(e.name(), AbstractMethodException::Name);
    EXPECT_TRUE(e.reason().contains(QStringLiteral("advanceToNextDate"))) << e.reason().toStdString();
    EXPECT_TRUE(e.reason().contains(QStringLiteral("ActionObject"))) << e.reason().toStdString();
}
