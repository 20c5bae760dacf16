#pragma once

// Whether the bank has seen a transaction. Each value is the integer a document stores for it.
// Mixed is a transfer or payment whose two sides clear apart and only one has so far; balances
// count it as cleared, as they count every state but NotCleared.
enum class ClearedState : int {
    Mixed = -1,
    NotCleared = 0,
    Cleared = 1,
};
