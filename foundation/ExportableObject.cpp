/*
 * Exports use the sort descriptors that ManagedCorvalenObject already provides for ordering.
 */
#include "foundation/ExportableObject.h"

#include "foundation/ManagedCorvalenObject.h"

QList<SortDescriptor> ExportableObject::exportSortDescriptors() const
{
    return ManagedCorvalenObject::descriptorToSortInOrder();
}
