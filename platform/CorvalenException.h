#pragma once

#include "platform/Exception.h"

// The program's own failures. Money movements inside a simulation or an advance raise one of the
// subclasses; only the run and the open-time advance catch them, undo the step and report.
class CorvalenException : public Exception
{
public:
    static inline const QString Name = QStringLiteral("CorvalenException");

    explicit CorvalenException(QString reason, QVariantMap userInfo = {})
        : Exception(Name, std::move(reason), std::move(userInfo))
    {
    }

protected:
    // Subclasses pass their own class name so that a catcher can tell the kinds apart by name.
    CorvalenException(QString name, QString reason, QVariantMap userInfo)
        : Exception(std::move(name), std::move(reason), std::move(userInfo))
    {
    }
};
