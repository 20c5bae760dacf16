/*
 * Turns header clicks into sort descriptors on a controller and shows the first descriptor as the
 * header's arrow. A click is translated from section to key path through the arranged model's
 * header data, and the arrow is placed by searching the sections for that key path. Layout changes
 * and resets of the model refresh the arrow.
 */
#include "widgets/HeaderSortBinding.h"

#include "widgets/ObjectItemRoles.h"
#include "widgets/RowObjectController.h"

#include <QAbstractItemModel>
#include <QHeaderView>

// Parented to the header, so the binding is destroyed along with it.
HeaderSortBinding::HeaderSortBinding(QHeaderView *header) : QObject(header), m_header(header)
{
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &HeaderSortBinding::sectionClicked);
}

void HeaderSortBinding::setController(RowObjectController *controller)
{
    // The old model's connections are cut first, or its changes would go on refreshing the arrow
    // after the controller is replaced.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_controller = controller;
    if (controller) {
        QAbstractItemModel *model = controller->arrangedModel();
        m_modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this,
                                      &HeaderSortBinding::updateSortIndicator)
                           << connect(model, &QAbstractItemModel::modelReset, this,
                                      &HeaderSortBinding::updateSortIndicator);
    }
    updateSortIndicator();
}

QString HeaderSortBinding::keyPathOfSection(int section) const
{
    const QAbstractItemModel *model = m_controller ? m_controller->arrangedModel() : nullptr;
    return model ? model->headerData(section, Qt::Horizontal, ObjectItemRoles::KeyPathRole).toString()
                 : QString();
}

void HeaderSortBinding::sectionClicked(int section)
{
    const QString key = keyPathOfSection(section);
    if (!m_controller || key.isEmpty())
        return;
    // The proposal starts from the current descriptors, so the result can depend on the sort
    // already in force.
    m_controller->setSortDescriptors(
        RowObjectController::proposedSortForHeaderClick(m_controller->sortDescriptors(), key));
    updateSortIndicator();
}

void HeaderSortBinding::updateSortIndicator()
{
    const QList<SortDescriptor> sort =
        m_controller ? m_controller->sortDescriptors() : QList<SortDescriptor>();
    // Stays -1 when no section shows the first sort key, which hides the arrow. If several
    // sections share the key path, the last one is marked.
    int section = -1;
    if (!sort.isEmpty())
        for (int column = 0; column < m_header->count(); ++column)
            if (keyPathOfSection(column) == sort.first().keyPath())
                section = column;
    m_header->setSortIndicatorShown(section >= 0);
    if (section >= 0)
        m_header->setSortIndicator(section,
                                   sort.first().ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}
