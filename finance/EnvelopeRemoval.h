#pragma once

class ManagedEnvelopeObject;

// What an envelope leaves behind when it is deleted: transfers between it and its payment
// source's primary envelope disappear, and every other transaction moves to the primary envelope
// with its amount, date, type and counterpart unchanged. One undo group; the touched envelopes
// are frozen while the transactions move and counted again afterwards.
class EnvelopeRemoval
{
public:
    static bool carryTransactionsToPrimary(ManagedEnvelopeObject &envelope);
};
