#pragma once

#include "platform/Error.h"

class ManagedObject;

// The error shown when a save fails: one line per distinct failure, each naming the kind and
// the item it concerns, so the user can find what to fix.
class CompoundError
{
public:
    static constexpr int Code = 1560;

    // The null error gives the null error.
    static Error compoundMsgForError(const Error &error);
    // The text the compound error shows (starts with a line break).
    static QString messageForError(const Error &error);

private:
    static QString errorText(const Error &error);
    static ManagedObject *errorObject(const Error &error);
    static QString detailedLine(const Error &error);
    static QString singleLine(const Error &error);
};
