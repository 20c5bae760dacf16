#pragma once

#include "panes/ControllerObservation.h"
#include "platform/NotificationCenter.h"
#include "platform/Observable.h"
#include "widgets/ListColumn.h"
#include "widgets/RowObjectController.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>
#include <memory>
#include <vector>

class ManagedObject;
class ObjectContext;
class PaneHost;
class ViewController;

// The tree controller behind every outline of the panes: a Qt item model over a tree of nodes
// (stored objects, or balance proxies in the budget tree), each level sorted by the controller's
// sort descriptors, with one selection shared by its outlines. It follows the document live: a
// node whose children key changes gets its children added and removed row by row, and edits of
// shown keys update their rows; archive changes ("archivedObjects") rearrange it.
//
// The base shows the objects of an entity as roots and the objects of a to-many key as children;
// subclasses answer other trees through rootNodes() and childNodes().
class TreeController : public QAbstractItemModel, public RowObjectController, public Observer
{
    Q_OBJECT
public:
    using Node = Observable *;
    static inline const QString NameColumn = QStringLiteral("name");

    TreeController(ObjectContext *context, PaneHost *document, QObject *parent = nullptr);
    ~TreeController() override;

    // Roots: every object of the entity; children: the objects of the to-many key (may be empty).
    void setContent(const QString &rootEntity, const QString &childrenKey);
    void setColumns(const QList<ListColumn> &columns);
    const QList<ListColumn> &columns() const { return m_columns; }
    ObjectContext *context() const { return m_context; }

    static const QList<SortDescriptor> &defaultSortDescriptors();
    virtual QList<SortDescriptor> classDefaultSortDescriptors() const { return defaultSortDescriptors(); }
    // The sort cycle of the lists, except that an empty proposal gives the default order.
    void setSortDescriptors(const QList<SortDescriptor> &proposed) override;
    QList<SortDescriptor> sortDescriptors() const override { return m_sortDescriptors; }

    QTreeView *associatedOutlineView() const { return m_outline; }
    void setAssociatedOutlineView(QTreeView *outline) { m_outline = outline; }
    ViewController *viewController() const { return m_viewController; }
    void setViewController(ViewController *pane) { m_viewController = pane; }

    // ---- nodes ----
    Node nodeAt(const QModelIndex &index) const;
    QModelIndex indexOfNode(Node node, int column = 0) const; // invalid when not shown
    QList<Node> selectedNodes() const;
    void selectNodes(const QList<Node> &nodes);
    // The children of the root level (null parent) or of a node, in arranged order.
    QList<Node> arrangedChildren(Node parent) const;

    // Inserts the object into the children key of the parent node's object (or as a root), gives
    // it its default order, rearranges and, when its row shows, selects it and edits its name.
    void insertObject(ManagedObject *object, Node parent);
    // Asks on a sheet first; only "Delete" removes. The sheet keeps the chosen nodes' objects.
    void removeSelectedNodes();

    // ---- RowObjectController ----
    QAbstractItemModel *arrangedModel() override { return this; }
    QItemSelectionModel *arrangedSelectionModel() override { return &m_selection; }
    ManagedCorvalenObject *rowObject(const QModelIndex &arrangedIndex) const override;
    QList<ManagedCorvalenObject *> selectedRowObjects() const override;
    void rearrangeObjects() override;
    PaneHost *document() const override { return m_document; }

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

protected:
    // What the tree shows; the base answers the entity and children key of setContent().
    virtual QList<Node> rootNodes() const;
    virtual QList<Node> childNodes(Node node) const;
    virtual QVariant nodeValue(Node node, const QString &keyPath) const;
    virtual ManagedCorvalenObject *objectOfNode(Node node) const;
    // The keys whose change means a node's children changed.
    virtual QStringList childrenKeys() const { return {m_childrenKey}; }
    // The deletion after "Delete"; the base deletes the objects it was handed, in one undo group.
    virtual void deleteConfirmed(const QList<ManagedObject *> &objects);
    // Builds the tree again from rootNodes() where it differs, row by row.
    void synchronize();

private:
    struct Item;
    Item *itemOf(const QModelIndex &index) const;
    QModelIndex indexOfItem(const Item *item, int column = 0) const;
    void syncChildren(Item *item);
    void sortChildren(Item *item);
    int compareNodes(Node a, Node b) const;
    QStringList watchedKeys() const;
    void watch(Node node);
    // Watches every row under the item again, for keys added since it was first watched.
    void watchAgain(Item *item);
    void forget(Item *item);
    Item *findItem(Item *from, Node node) const;

    ObjectContext *m_context;
    PaneHost *m_document;
    QString m_rootEntity;
    QString m_childrenKey;
    QList<ListColumn> m_columns;
    QList<SortDescriptor> m_sortDescriptors;
    std::unique_ptr<Item> m_root;
    QItemSelectionModel m_selection;
    QPointer<QTreeView> m_outline;
    ViewController *m_viewController = nullptr;
    bool m_syncing = false;
    // Last, so that its notices end before anything else of the controller goes.
    ControllerObservation m_observation{this};
};
