#pragma once

// A transaction's type. Each value is the integer a document stores for it, so none may change.
// The side types (TransferSource to PaymentDestination) stand for how a transfer or payment looks
// from each of its two envelopes and are never stored. A stored integer that is none of these is
// kept as it was read: it has no direction, no side types and no name (see TransactionTypes).
enum class TransactionType : int {
    Deposit = 0,
    Withdrawal = 1,
    Transfer = 2,
    Payment = 3,
    Charge = 4,
    TransferSource = 5,
    TransferDestination = 6,
    PaymentSource = 7,
    PaymentDestination = 8,
    Invalid = 9,
    Interest = 10,
    CashbackBonus = 11,
};
