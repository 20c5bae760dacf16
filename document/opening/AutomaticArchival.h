#pragma once

#include <QString>
#include <QStringList>

class ObjectContext;

// Scheduled items that have ended and allow automatic archiving are archived at opening, once
// the balance audit is recorded and the file's format is recent enough to know the rule.
class AutomaticArchival
{
public:
    static inline const QString ArchivedObjectsNotification = QStringLiteral("archivedObjects");
    static constexpr int FirstArchivingVersion = 10;

    // "Entity - name" per archived item, in the scheduled-item order; empty when nothing was archived.
    static QStringList archiveOldObjects(ObjectContext &context, bool auditedBalances, int version);
    static QString title() { return QStringLiteral("Automatic archival"); }
    static QString message(const QStringList &lines);
};
