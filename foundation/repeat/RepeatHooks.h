#pragma once

#include <QDate>

// What the next-date engine asks of the stored object that carries the rule. The defaults do
// nothing, as for an object in a simulation's scratch copy, which has no window to speak to.
class RepeatHooks
{
public:
    virtual ~RepeatHooks() = default;

    // The dates moved: items with an upcoming amount recompute it.
    virtual void refreshUpcomingAmount() {}

    // A next date before 2000 was met. `advanced` says whether the engine went on 2000 years later
    // (a two-digit year) or computed from the date as it stands. The object shows the sheet
    // titled NextDateEngine::pastDateTitle() with NextDateEngine::pastDateMessage(...), handed to
    // the main thread without waiting.
    virtual void nextDateTooFarInPast(const QDate &date, bool advanced) {}
};
