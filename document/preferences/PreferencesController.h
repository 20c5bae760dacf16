#pragma once

#include "document/PaneHost.h"
#include "document/ViewMasterOwner.h"

#include <QObject>
#include <QVariantMap>
#include <map>
#include <memory>

class QMainWindow;
class ViewMaster;

// The application's preferences window: its panes are chosen from a toolbar, as a document
// window's are. One lives as long as the application; closing the window only hides it, so the
// pane shown and its state are there when it is shown again.
class PreferencesController : public QObject, public ViewMasterOwner, public PaneHost
{
    Q_OBJECT
public:
    static inline const QString ToolbarFile = QStringLiteral("prefsBar");
    static inline const QString AdvanceViewControllerKey = QStringLiteral("advanceViewController");

    // Makes the window and awakens once: the toolbar and the default pane are in place before
    // the window is first shown.
    PreferencesController();
    ~PreferencesController() override;

    // The first awakening builds the pane switcher; later ones (each loaded pane awakens its
    // owner again) change nothing.
    void awakeFromNib();
    bool awoken() const { return m_awoken; }
    void chooseDefaultView();
    void showWindow();

    ViewMaster *viewMaster() const { return m_viewMaster.get(); }
    // The advanced pane; null until it was first shown.
    Pane *advanceViewController() const { return paneForKey(AdvanceViewControllerKey); }
    bool autosizing() const { return m_autosizing; }

    // ---- the pane switcher's owner ----
    QMainWindow *window() const override { return m_window.get(); }
    void chooseView(const QString &identifier) override;
    void setAutosizing(bool autosizing) override { m_autosizing = autosizing; }
    Pane *paneForKey(const QString &controllerKey) const override;
    void loadPane(const QString &paneFile, const QString &controllerKey) override;

    // ---- what the panes ask of their window ----
    // The window has no document: what panes keep here (their sizes) lasts for the session.
    QVariant metadataValueForKey(const QString &key) const override { return m_values.value(key); }
    void setMetadataValue(const QVariant &value, const QString &key) override;
    QString displayName() const override { return {}; }
    ObjectContext *managedObjectContext() const override { return nullptr; }
    bool showsArchivedItems() const override { return false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<ViewMaster> m_viewMaster;
    std::map<QString, std::unique_ptr<Pane>> m_panes;
    QVariantMap m_values;
    bool m_awoken = false;
    bool m_autosizing = false;
};
