#pragma once

// Whoever shows the progress of a payment-plan save or refresh. Called on the main thread only;
// workers post to it without waiting because they may hold a context lock.
class ProgressRecorder
{
public:
    virtual ~ProgressRecorder() = default;
    // `fraction` is the share of the whole job that one step took (0..1).
    virtual void recordPlanChangeProgress(double fraction) = 0;
};
