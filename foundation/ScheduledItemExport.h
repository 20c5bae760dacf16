#pragma once

#include "platform/store/Predicate.h"

#include <QString>
#include <QStringList>

class ExportableObject;
class ManagedObject;
class ObjectContext;

// Lays out the objects of one entity as tab-separated text and as HTML print tables. The entity's
// class supplies the titles, the print order and each object's rows (ExportableObject).
class ScheduledItemExport
{
public:
    // A new print table, with the headings repeated, starts after this many rows.
    static constexpr int RowsPerPrintTable = 76;

    static QString allExportStringForEntity(const QString &entityName, ObjectContext *context,
                                            bool withSectionHeader, const Predicate &predicate = {});
    static QString allPrintStringForEntity(const QString &entityName, ObjectContext *context,
                                           const Predicate &predicate = {});

    // A tab or line break inside a cell would split the line it is written on.
    static QString exportCell(const QString &text);
    // So that a name cannot add markup to the page.
    static QString htmlEscaped(const QString &text);

private:
    // The entity's class as a bare instance; null when the model has no such entity. Raises
    // AbstractMethodException when the class supplies no export.
    static std::unique_ptr<ManagedObject> prototypeForEntity(const QString &entityName,
                                                             ObjectContext *context);
    static const ExportableObject &exportable(const ManagedObject &object);
    static QString printHeading(const QString &opening, const QStringList &headers, const QString &section);
};
