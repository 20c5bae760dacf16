#pragma once

#include <QString>

// Where a run shows how far it has come (the scenario pane's status field). Used on the main
// thread only.
class StatusTarget
{
public:
    virtual ~StatusTarget() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};
