#pragma once

#include "widgets/RowObjectController.h"

#include <QItemSelectionModel>

class ReportRowModel;

// Feeds the report table as the list controllers feed the other tables, so that it copies its
// selected rows like them. Report rows are the run's own, not stored objects: none of them
// stands for an object, and the table keeps the engine's order (no header sort).
class ReportRowController : public RowObjectController
{
public:
    ReportRowController(ReportRowModel &model, PaneHost &host);

    QAbstractItemModel *arrangedModel() override;
    QItemSelectionModel *arrangedSelectionModel() override { return &m_selection; }
    ManagedCorvalenObject *rowObject(const QModelIndex &) const override { return nullptr; }
    QList<ManagedCorvalenObject *> selectedRowObjects() const override { return {}; }
    QList<SortDescriptor> sortDescriptors() const override { return {}; }
    void setSortDescriptors(const QList<SortDescriptor> &) override {}
    void rearrangeObjects() override {}
    PaneHost *document() const override { return &m_host; }

private:
    ReportRowModel &m_model;
    PaneHost &m_host;
    QItemSelectionModel m_selection;
};
