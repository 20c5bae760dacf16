#pragma once

#include "panes/ControllerObservation.h"
#include "panes/DeletionConfirmation.h"
#include "platform/NotificationCenter.h"
#include "platform/Observable.h"
#include "platform/store/Predicate.h"
#include "widgets/ListColumn.h"
#include "widgets/RowObjectController.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <functional>
#include <memory>

class ArrangedObjectsProxy;
class ManagedObject;
class ObjectContext;
class PaneHost;
class ViewController;

// The list controller behind every table of the panes: a Qt item model over stored objects (its
// content, in content order) with an arranged model on top (sorted, filtered) that the views show,
// and one selection shared by the views. It follows the document live: inserted and deleted
// objects come and go row by row from the context's change notices, and edits of the shown keys
// update their rows through key observation; nothing rebuilds the model on an edit.
//
// Content is one of: every object of an entity (sub-entities included), the objects of an
// owner's to-many relationship, or a list the pane sets. Each class has a default order (`order`
// ascending here); a header click runs the sort cycle ascending, descending, back to the default.
// "archivedObjects" notices make every controller rearrange. Adding gives the new object its
// default order and hands it to the pane for editing; deleting asks first, on a sheet.
class ArrayController : public QAbstractTableModel, public RowObjectController, public Observer
{
    Q_OBJECT
public:
    // Which objects the arranged rows leave out by their archived state.
    enum class ArchivedItems {
        Shown,          // every object
        FollowDocument, // archived ones only while the document shows archived items
        Hidden,         // never archived ones
    };
    static inline const QString &ConfirmDeletionTitle = DeletionConfirmation::Title;
    static inline const QString &ConfirmDeletionMessage = DeletionConfirmation::Message;
    static inline const QString SortedDragMessage =
        QStringLiteral("Cannot drag 'n drop on a sorted table. Unsort, then try again");
    static constexpr int SortedDragErrorCode = 2048;

    // `document` may be null for a list outside a document window (then deletion needs no sheet).
    ArrayController(ObjectContext *context, PaneHost *document, QObject *parent = nullptr);
    ~ArrayController() override;

    // ---- content ----
    void setEntityName(const QString &entityName);
    void setContentRelationship(ManagedObject *owner, const QString &toManyKey);
    void setContent(const QList<ManagedObject *> &objects);
    QString entityName() const { return m_entityName; }
    ManagedObject *contentOwner() const { return m_owner; }
    const QList<ManagedObject *> &content() const { return m_content; }
    ObjectContext *context() const { return m_context; }

    void setColumns(const QList<ListColumn> &columns);
    const QList<ListColumn> &columns() const { return m_columns; }
    int columnForKeyPath(const QString &keyPath) const; // -1 when not shown

    // ---- arrangement ----
    void setFilterPredicate(const Predicate &predicate);
    const Predicate &filterPredicate() const { return m_filterPredicate; }
    void setArchivedItems(ArchivedItems mode);
    ArchivedItems archivedItems() const { return m_archivedItems; }

    // The class's default order; built once per thread.
    static const QList<SortDescriptor> &defaultSortDescriptors();
    // The default order of this controller's class (subclasses answer theirs).
    virtual QList<SortDescriptor> classDefaultSortDescriptors() const { return defaultSortDescriptors(); }
    // The sort cycle: the default order when the proposal repeats the first key ascending;
    // otherwise the proposal's first descriptor followed by the defaults with other keys; an empty
    // proposal removes all sorting.
    void setSortDescriptors(const QList<SortDescriptor> &proposed) override;
    QList<SortDescriptor> sortDescriptors() const override { return m_sortDescriptors; }
    // Removes every sort descriptor: the rows show in content order.
    void removeSort();
    // These objects changed in a way the shown keys do not tell (a key the filter reads): their
    // rows are sorted and filtered again, and the rest stay where they are.
    void objectsChanged(const QList<ManagedObject *> &objects);

    QList<ManagedObject *> arrangedObjects() const;
    ManagedObject *arrangedObjectAt(int row) const;
    int arrangedRowOf(const ManagedObject *object) const; // -1 when not shown
    QList<ManagedObject *> selectedObjects() const;
    // Selects exactly these objects (those shown); cancels open pop-up editors first.
    void setSelectedObjects(const QList<ManagedObject *> &objects);

    // ---- RowObjectController ----
    QAbstractItemModel *arrangedModel() override;
    QItemSelectionModel *arrangedSelectionModel() override { return &m_selection; }
    ManagedCorvalenObject *rowObject(const QModelIndex &arrangedIndex) const override;
    QList<ManagedCorvalenObject *> selectedRowObjects() const override;
    void rearrangeObjects() override;
    PaneHost *document() const override { return m_document; }

    // ---- the table and the pane ----
    QAbstractItemView *associatedTableView() const { return m_tableView; }
    void setAssociatedTableView(QAbstractItemView *view) { m_tableView = view; }
    ViewController *viewController() const { return m_viewController; }
    void setViewController(ViewController *pane) { m_viewController = pane; }

    // ---- adding and removing ----
    virtual bool validateAddOfObject(ManagedObject *object) const;
    // A new object of the entity (or for the owner's relationship), added as addObject does.
    ManagedObject *add();
    // Adds the object to the content, gives it its default order, rearranges, scrolls the table to
    // its last row and, on the next pass of the event loop, hands it to the pane for editing.
    bool addObject(ManagedObject *object);
    // Asks on a sheet first; only "Delete" removes. The sheet keeps the objects, not their rows,
    // so a list that rearranges meanwhile never loses an object the user did not confirm.
    void removeObjectsAtArrangedObjectIndexes(const QList<int> &rows);
    void remove(); // the selected rows
    // The removal itself, in one undo group with the objects' own clean-up.
    void localRemoveObjects(const QList<ManagedObject *> &objects);

    bool hasMoreThanOneUnarchivedItem() const;
    bool hasMoreThanOneUnarchivedSelectedItem() const;
    bool hasExactlyOneUnarchivedSelectedItem() const;

    // ---- row reordering ----
    // A drag may start with no sort or with `order` ascending alone; otherwise it is refused and,
    // when `reportRefusal`, the document shows why.
    bool canStartRowDrag(bool reportRefusal) const;
    // Moves the objects at the arranged rows to lie just above the row `insertionRow` showed
    // before the drag (the end when it equals the row count), then numbers every object of the
    // content 0, 1, 2... in one undo step; objects hidden from the rows keep their places among
    // the others.
    bool moveArrangedRows(const QList<int> &rows, int insertionRow);

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // For the arranged model.
    int compareContentRows(int left, int right) const;
    bool acceptsContentRow(int row) const;

    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

    // Closes every open pop-up editor as cancelled (PopUpEditor::cancelAllEditors); a test may
    // put another handler in its place, and an empty one restores it.
    static void setCancelAllEditorsHandler(std::function<void()> handler);
    static void cancelAllEditors();

signals:
    // After rows were added, removed or rearranged, or the selection changed: the counting values.
    void arrangedObjectsChanged();
    // The pane's cue to start editing a new object (sent on the next pass of the event loop).
    void addedNewObject(ManagedObject *object);

protected:
    // The pane's turn after an addition; the base tells the pane (addedNewObjectToController).
    virtual void handOverNewObject(ManagedObject *object);

private:
    // The stored order of a row's object; 0 for objects without one.
    static int orderOf(const ManagedObject *object);
    static bool hasAttribute(const ManagedObject *object, const QString &key);
    void observeContextChanges();
    void contextChanged(const NotificationCenter::Notification &notification);
    void resynchronize();
    void insertContentObjects(const QList<ManagedObject *> &objects);
    void removeContentObjects(const QList<ManagedObject *> &objects);
    void syncRelationshipContent();
    // Removes the rows of objects no longer wanted and appends the wanted ones not shown yet, in
    // the order given.
    void matchContent(const QList<ManagedObject *> &wanted);
    void replaceContent(const QList<ManagedObject *> &objects);
    void watch(ManagedObject *object, const QStringList &keys);
    void unwatch(ManagedObject *object);
    void reindexFrom(int row);
    QStringList watchedKeys() const;
    const QVariantList &sortKeysOfRow(int row) const;
    void rowChanged(ManagedObject *object);
    bool belongsInContent(ManagedObject *object) const;
    void sortContentByOrder();
    void scheduleContentOrderRefresh();

    ObjectContext *m_context;
    PaneHost *m_document;
    QString m_entityName;
    ManagedObject *m_owner = nullptr;
    QString m_toManyKey;
    QList<ManagedObject *> m_content;
    QHash<const ManagedObject *, int> m_rowOf;
    QList<ListColumn> m_columns;
    QList<SortDescriptor> m_sortDescriptors;
    mutable std::vector<QVariantList> m_sortKeys; // per content row; empty list: not read yet
    mutable std::vector<bool> m_sortKeysValid;
    Predicate m_filterPredicate;
    ArchivedItems m_archivedItems = ArchivedItems::Shown;
    std::unique_ptr<ArrangedObjectsProxy> m_arranged;
    QItemSelectionModel m_selection;
    QPointer<QAbstractItemView> m_tableView;
    ViewController *m_viewController = nullptr;
    bool m_contentOrderRefreshPending = false;
    // Last, so that its notices end before anything else of the controller goes.
    ControllerObservation m_observation{this};
};
