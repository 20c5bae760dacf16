#pragma once

#include "platform/store/SortDescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a stored class gives the tab-separated export and the HTML print tables of its entity.
// The headers, the section title and the print order belong to the class, not to one object: the
// layout asks them of a bare instance made from the data model, so they must not read stored values.
class ExportableObject
{
public:
    virtual ~ExportableObject() = default;

    virtual QStringList exportHeaders() const = 0;
    virtual QString exportSectionHeader() const = 0;
    // The print order; the export always lists by `order`.
    virtual QList<SortDescriptor> exportSortDescriptors() const;

    // The rows of this object, each a list of cell texts; by default its main row alone.
    virtual QList<QStringList> exportRows() const { return {exportColumns()}; }
    virtual QStringList exportColumns() const = 0;
};
