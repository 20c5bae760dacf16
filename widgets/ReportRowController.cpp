/*
 * Binds a selection model to the row model and hands out that model as arranged.
 */
#include "widgets/ReportRowController.h"

#include "widgets/ReportRowModel.h"

ReportRowController::ReportRowController(ReportRowModel &model, PaneHost &host)
    : m_model(model), m_host(host), m_selection(&model)
{
}

QAbstractItemModel *ReportRowController::arrangedModel()
{
    return &m_model;
}
