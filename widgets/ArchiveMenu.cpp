/*
 * Builds the archive context menu and carries out its items. A click runs through menuForClickOn,
 * menuForObjects and popUp, and a triggered item ends in changeStatus or changeAutoArchive. Each
 * item carries what it acts on, an object pointer in its data and a number in a property, and an
 * item without an object is the filter item. The pointers are not owned, so the objects must stay
 * alive while the menu can be used.
 */
#include "widgets/ArchiveMenu.h"

#include "document/PaneHost.h"
#include "finance/UndoGroup.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/NotificationCenter.h"
#include "platform/store/ObjectContext.h"
#include "widgets/RowObjectController.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMenu>

namespace {

// The tag lives in a dynamic property because the action's data slot is taken by the object.
const char *const TagProperty = "corvalenTag";

QAction *addItem(QMenu *menu, const QString &title, int tag, ManagedCorvalenObject *object)
{
    QAction *item = menu->addAction(title);
    item->setProperty(TagProperty, tag);
    // Stored as a ManagedObject pointer, the exact type representedObject() asks the variant for;
    // another pointer type could come back as null.
    if (object)
        item->setData(QVariant::fromValue(static_cast<ManagedObject *>(object)));
    return item;
}

} // namespace

ManagedCorvalenObject *ArchiveMenu::representedObject(const QAction *item)
{
    return dynamic_cast<ManagedCorvalenObject *>(item->data().value<ManagedObject *>());
}

int ArchiveMenu::tag(const QAction *item)
{
    return item->property(TagProperty).toInt();
}

// A single object that is not archivable rules out the whole menu, and this is settled before
// anything is allocated. An empty list passes the check and yields a menu with the filter item
// alone.
QMenu *ArchiveMenu::menuForObjects(const QList<ManagedCorvalenObject *> &objects, PaneHost *document,
                                   QWidget *parent)
{
    for (const ManagedCorvalenObject *object : objects)
        if (!object->isArchivableObject())
            return nullptr;
    auto *menu = new QMenu(MenuTitle, parent);
    for (ManagedCorvalenObject *object : objects) {
        QString reason;
        const bool archived = object->isArchivedObject();
        const bool allowed =
            archived ? object->canBeUnarchivedWithReason(&reason) : object->canBeArchivedWithReason(&reason);
        const QString title =
            allowed ? QStringLiteral("%1 %2").arg(
                          archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"), object->name())
                    : reason;
        // The -1 is never read for this item: changeStatus() looks at the tag only when there is
        // no object.
        QAction *status = addItem(menu, title, -1, object);
        status->setEnabled(allowed);
        if (allowed)
            QObject::connect(status, &QAction::triggered, menu,
                             [status, document] { changeStatus(status, document); });
        menu->addSeparator();
        QAction *automatic = addItem(menu, AutoArchiveTitle, -1, object);
        // Triggering flips the check mark by itself while changeAutoArchive() flips the object's
        // flag; starting from the same value keeps them in step.
        automatic->setCheckable(true);
        automatic->setChecked(object->autoArchive());
        QObject::connect(automatic, &QAction::triggered, menu, [automatic] { changeAutoArchive(automatic); });
        menu->addSeparator();
    }
    // The item offers the opposite of the stored state: a stored 1 gives the "only unarchived"
    // title with tag 0, while 0, no value or no document gives "show all" with tag 1.
    const bool showingArchived =
        document && document->metadataValueForKey(ArchivedItemsFilterKey).toInt() != 0;
    QAction *filter = addItem(menu, showingArchived ? ShowOnlyUnarchivedTitle : ShowAllTitle,
                              showingArchived ? 0 : 1, nullptr);
    QObject::connect(filter, &QAction::triggered, menu,
                     [filter, document] { changeStatus(filter, document); });
    return menu;
}

void ArchiveMenu::changeStatus(QAction *item, PaneHost *document)
{
    if (ManagedCorvalenObject *object = representedObject(item)) {
        ObjectContext *context = object->context();
        // Opened before the change and still in scope when the pending changes are processed.
        UndoGroup group(context ? context->undoManager() : nullptr);
        object->setArchived(!object->isArchivedObject());
        if (context)
            context->processPendingChanges();
    } else if (document) {
        document->setMetadataValue(tag(item), ArchivedItemsFilterKey);
    }
    NotificationCenter::defaultCenter().post(ArchivedObjectsNotification);
}

void ArchiveMenu::changeAutoArchive(QAction *item)
{
    if (ManagedCorvalenObject *object = representedObject(item))
        object->setAutoArchive(!object->autoArchive());
}

QMenu *ArchiveMenu::menuForClickOn(QAbstractItemView *view, RowObjectController *controller,
                                   const QModelIndex &index)
{
    if (!controller)
        return nullptr;
    QList<ManagedCorvalenObject *> objects;
    if (index.isValid()) {
        // The selection must move first, because the controller is then asked for its selected
        // objects. ClearAndSelect drops a multiple selection, so the menu covers just the clicked
        // row.
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        objects = controller->selectedRowObjects();
    }
    return menuForObjects(objects, controller->document(), view);
}

void ArchiveMenu::popUp(QMenu *menu, const QPoint &globalPosition)
{
    if (!menu)
        return;
    // popup() returns at once, so the menu cannot be deleted here and has to delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}
