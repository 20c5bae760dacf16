#pragma once

#include <QList>
#include <QString>

class ManagedCorvalenObject;
class PaneHost;
class QAbstractItemView;
class QAction;
class QMenu;
class QModelIndex;
class QPoint;
class QWidget;
class RowObjectController;

// The context menu of colour-coded lists and outlines: for each selected object an item that
// archives or unarchives it (disabled, titled with the reason, when its rules refuse) and its
// "archive automatically" switch, then the item that shows or hides archived items in the whole
// document. Every archive change posts "archivedObjects", on which every list rearranges.
class ArchiveMenu
{
public:
    static inline const QString ArchivedObjectsNotification = QStringLiteral("archivedObjects");
    static inline const QString ArchivedItemsFilterKey = QStringLiteral("archivedItemsFilter");
    static inline const QString MenuTitle = QStringLiteral("Contextual Menu");
    static inline const QString AutoArchiveTitle =
        QStringLiteral("Automatically archive this item if it becomes inactive");
    static inline const QString ShowOnlyUnarchivedTitle = QStringLiteral("Show only unarchived items");
    static inline const QString ShowAllTitle = QStringLiteral("Show archived and unarchived items");

    // The menu for these objects (in selection order), owned by the caller. Null when one of
    // them cannot be archived at all: such lists have no menu. `document` decides the filter item.
    static QMenu *menuForObjects(const QList<ManagedCorvalenObject *> &objects, PaneHost *document,
                                 QWidget *parent = nullptr);
    // The menu of a right click on `index` of the view's rows: the row clicked becomes the
    // selection, and the menu is for it; a click beside the rows gets the menu without objects.
    // Null without a controller.
    static QMenu *menuForClickOn(QAbstractItemView *view, RowObjectController *controller,
                                 const QModelIndex &index);
    // Shows a menu made for one click at the click; it deletes itself once closed. Null shows
    // nothing.
    static void popUp(QMenu *menu, const QPoint &globalPosition);

    // The actions of the menu's items: an item with an object archives or unarchives it; the
    // filter item stores its tag (1 show archived items, 0 hide them) in the document.
    static void changeStatus(QAction *item, PaneHost *document);
    static void changeAutoArchive(QAction *item);

    // The object an item acts on; null for the filter item.
    static ManagedCorvalenObject *representedObject(const QAction *item);
    static int tag(const QAction *item);
};
