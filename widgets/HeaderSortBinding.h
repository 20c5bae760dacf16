#pragma once

#include <QObject>

class QHeaderView;
class RowObjectController;

// Ties a view's column header to its controller's sort: a click on a section proposes a sort for
// the section's key path (ObjectItemRoles::KeyPathRole), and the sort indicator follows the
// controller's first sort key whenever the rows are rearranged.
class HeaderSortBinding : public QObject
{
    Q_OBJECT
public:
    explicit HeaderSortBinding(QHeaderView *header);

    void setController(RowObjectController *controller);
    void updateSortIndicator();

private:
    void sectionClicked(int section);
    QString keyPathOfSection(int section) const;

    QHeaderView *m_header;
    RowObjectController *m_controller = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
};
