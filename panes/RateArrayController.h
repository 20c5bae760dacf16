#pragma once

#include "panes/ArrayController.h"

// The list controller of a line item's rate periods: its default order is by start date,
// earliest first.
class RateArrayController : public ArrayController
{
    Q_OBJECT
public:
    RateArrayController(ObjectContext *context, PaneHost *document, QObject *parent = nullptr);

    static const QList<SortDescriptor> &defaultSortDescriptors();
    QList<SortDescriptor> classDefaultSortDescriptors() const override { return defaultSortDescriptors(); }
};
