#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QVariantMap>
#include <memory>

class Pane;
class QAction;
class QActionGroup;
class QMainWindow;
class QWidget;
class ViewMasterOwner;

// Builds a window's toolbar from a toolbar file and switches the pane shown in the window.
class ViewMaster : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canChooseNextView READ canChooseNextView NOTIFY selectionChanged)
    Q_PROPERTY(bool canChoosePreviousView READ canChoosePreviousView NOTIFY selectionChanged)
public:
    static inline const QString SeparatorItem = QStringLiteral("NSToolbarSeparatorItemIdentifier");
    static inline const QString SpaceItem = QStringLiteral("NSToolbarSpaceItemIdentifier");
    static inline const QString FlexibleSpaceItem = QStringLiteral("NSToolbarFlexibleSpaceItemIdentifier");
    static inline const QString CustomizeItem = QStringLiteral("NSToolbarCustomizeToolbarItemIdentifier");

    static std::unique_ptr<ViewMaster> viewMasterWithToolbarFile(const QString &toolbarFile,
                                                                 ViewMasterOwner *owner);
    ViewMaster(const QString &toolbarFile, ViewMasterOwner *owner);
    ~ViewMaster() override;

    // Builds the toolbar items and the toolbar; with `display` puts it in the owner's window.
    void setupToolbarAndDisplay(bool display);
    // The file's contents, read once; empty when the file is missing or unreadable.
    const QVariantMap &toolbarFileDictionary();
    // One of the identifier lists of the file.
    QStringList toolbarItemsOfType(const QString &key);

    void chooseDefaultView();
    // The pane switch; false when the shown pane refused to be left or nothing was switched.
    bool chooseViewWithIdentifier(const QString &identifier);
    void chooseNextView();
    void choosePreviousView();
    bool canChooseNextView();
    bool canChoosePreviousView();
    bool hasItem(const QString &identifier) const { return m_toolbarItems.contains(identifier); }
    // The file of a toolbar image named in a toolbar file; empty when none is shipped.
    static QString imagePath(const QString &imageName);
    // Puts the toolbar's selection on the item without switching.
    void selectToolbarItem(const QString &identifier);

    void windowDidResize();
    // Widens the window, keeping its top-left corner, until the shown pane's lists show every
    // column whole or the window reaches the right edge of its screen's free area. It measures
    // the laid-out pane, so it does nothing while the window is not on screen.
    void fitWindowToView();

    Pane *selectedViewController() const { return m_selectedViewController; }
    QString selectedItemIdentifier() const { return m_selectedItemIdentifier; }
    QString toolbarFile() const { return m_toolbarFile; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *toolbarItem(const QString &identifier) const { return m_toolbarItems.value(identifier); }
    QWidget *blankView() const { return m_blankView.get(); }
    const QHash<QString, QVariantMap> &viewsDictionary() const { return m_viewsDictionary; }
    ViewMasterOwner *owner() const { return m_owner; }

signals:
    void selectionChanged();

private:
    QVariantList itemList();
    QString neighbourIdentifier(int step);
    void addToolbarEntry(const QString &identifier);
    void installView(Pane *pane);
    // The widening itself, for a caller that has the owner's autosizing on already.
    void widenWindowForView();
    void putContentView(QWidget *view);
    QSize chromeSize(QMainWindow *window);
    static void layOut(QMainWindow *window);
    static void takeContentView(QMainWindow *window);

    QString m_toolbarFile;
    ViewMasterOwner *m_owner;
    bool m_fileRead = false;
    QVariantMap m_toolbarFileDictionary;
    QHash<QString, QVariantMap> m_viewsDictionary;
    QHash<QString, QAction *> m_toolbarItems;
    QPointer<QToolBar> m_toolbar;
    QActionGroup *m_group = nullptr;
    std::unique_ptr<QWidget> m_blankView;
    Pane *m_selectedViewController = nullptr;
    QString m_selectedItemIdentifier;
};
