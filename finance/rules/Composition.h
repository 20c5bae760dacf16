#pragma once

// How two or more minimums combine into one: a debt's line-item minimums, or a period's
// percentage and fixed parts. Each value is the integer a document stores for it. A debt also
// adds up under SumAlso; a period composes nothing under it, and both compose nothing under a
// stored value that is none of these (kept as it was read, never rejected).
enum class Composition : int {
    Sum = 0,
    Lesser = 1,
    Greater = 2,
    SumAlso = 3,
};
