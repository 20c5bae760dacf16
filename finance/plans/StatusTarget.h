#pragma once

#include <QString>

// Where a run shows how far it has come (the scenario pane's status field). Used on the main
// thread, but for postedFromRun.
class StatusTarget
{
public:
    virtual ~StatusTarget() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    // Called on the run's own thread right after it posted a new day for setText, before the run
    // goes on. Nothing by default; a test holds the run here to stop it at a point it knows.
    virtual void postedFromRun() {}
};
