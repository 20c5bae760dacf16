#pragma once

#include "document/Pane.h"

#include <QFileDialog>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class ArrayController;
class CalendarDateEditor;
class Error;
class ManagedObject;
class QAbstractItemView;
class QComboBox;
class QModelIndex;
class QPrinter;
class PaneHost;

// The base of every pane: the operations the pane switcher and the document drive, the pane's
// remembered window size, and the default export (tab-separated text) and printout (HTML).
class ViewController : public QObject, public Pane
{
    Q_OBJECT
public:
    // One section of an export or printout: a kind of item, its column titles and its rows.
    struct ExportTable
    {
        QString sectionTitle;
        QStringList headers;
        QList<QStringList> rows;
    };
    enum ExportEncoding { Ascii = 0, Utf8 = 1 };
    enum ExportInclude { GovernedItems = 0, UserEnteredData = 1 };

    // A pane that is only the base so far names its entity here; the bare base governs none.
    ViewController(PaneHost &host, QString className = QStringLiteral("ViewController"),
                   QString governedEntity = QString());
    ~ViewController() override;

    QWidget *view() const override { return m_view.get(); }
    void setView(std::unique_ptr<QWidget> view);
    PaneHost &document() const { return m_host; }
    ViewMaster *viewMaster() const { return m_viewMaster; }
    void setViewMaster(ViewMaster *viewMaster) override { m_viewMaster = viewMaster; }
    QVariantMap &interfaceDictionary() { return m_interfaceDictionary; }

    // A list controller added a row (on the next pass of the event loop): the base puts the
    // keyboard focus on addedObjectEditField; panes that edit in the row override it.
    virtual void addedNewObjectToController(ArrayController *controller);
    QWidget *addedObjectEditField() const { return m_addedObjectEditField; }
    void setAddedObjectEditField(QWidget *field) { m_addedObjectEditField = field; }

    void initializeView() override {}
    void activateView() override {}
    bool deactivateView() override;
    void viewDidResize() override {}

    // The metadata entry of the remembered sizes, and a size as it is kept there: "{w, h}";
    // -1 by -1 for text that is no size.
    static inline const QString ViewSizesKey = QStringLiteral("viewSizes");
    static QString sizeText(QSize size);
    static QSize sizeFromText(const QString &text);

    // The content size of the document window (the pane's area), 0 by 0 without a window.
    QSize currentViewSize() const;
    virtual QString viewKey() const { return m_className; }
    // -1 by -1 when nothing is stored.
    QSize savedViewSize() const;
    void saveViewSize() override;
    void loadSavedViewSize() override;
    // Whether the pane opens at a size the user gave it; such a size is never widened.
    virtual bool keepsRememberedSize() const;
    // What the widest shortfall of the view's shown lists asks for.
    int missingContentWidth() const override;

    static QStringList exportOptions();
    // The entity of the pane's list; the base governs none.
    virtual QString governedEntity() const;
    virtual QStringList exportableEntities() const;
    // The rows of one kind that the export and the printout show.
    virtual ExportTable exportTable(const QString &entityName) const;

    QString proposedExportName(int include) const;
    QString exportText(int include) const;
    // Writes atomically; nothing is written when the text does not fit the encoding.
    bool exportToFile(const QString &path, int encoding, int include, Error *error) const;
    static QString tabSeparatedLine(const QStringList &cells);
    // Writes the text atomically in ASCII or UTF-8; text that does not fit ASCII writes nothing.
    static bool writeText(const QString &path, const QString &text, int encoding, Error *error);
    // The print header resource; empty when missing.
    static QString printHeader();

    virtual QString printHtml() const;
    static QString htmlTable(const ExportTable &table);
    // Lays the printout out on the printer: portrait, 10 point margins.
    void printHtmlTo(QPrinter &printer) const;

    // A web address a user typed for an item, when it is one: http or https with a host.
    static QUrl webAddress(const QString &text);
    // Opens the address in the browser; anything else is not opened.
    static bool openURL(const QString &text);

    // ---- the shared pop-up editors ----
    // The first selected item of the pane's list, which the editors below edit; none in the base.
    virtual ManagedObject *firstSelectedObject() const { return nullptr; }
    // The selected item's repeat rule was just chosen in its pop-up or its table cell: the custom
    // entry opens the repeat-rule editor there.
    void selectRepeatRule(QComboBox *repeatRulePopUp);
    void selectRepeatRule(QAbstractItemView *view, const QModelIndex &cell);
    // Opens the calendar at `sender` on the selected item's date under `key`; a day the item
    // refuses keeps the calendar open with the reason.
    void popUpCalendarEditor(QWidget *sender, const QString &key);
    // The same at the item's cell in a list.
    void popUpCalendarEditor(QAbstractItemView *view, const QModelIndex &cell, const QString &key);
    void popUpNextCalendarEditor(QWidget *sender);
    void popUpEndCalendarEditor(QWidget *sender);

    bool canPrint() const override { return true; }
    void print() override;
    // The print dialog as the window's sheet, for a page of that orientation with the program's
    // margins; `print` draws on the printer the user accepted.
    void presentPrintDialog(QPageLayout::Orientation orientation, std::function<void(QPrinter &)> print);
    void exportItems() override;
    QFileDialog *exportPanel() const { return m_exportPanel; }
    // Hook sent before the export panel opens.
    virtual void setupExportPanel(QFileDialog *) {}

    // ---- export panels ----
    // A save panel for an export: the program's own dialog rather than the desktop's, so that it
    // opens as a sheet of the window like every other.
    static QFileDialog *newExportPanel(const QString &nameFilter, const QString &suffix);
    // A labelled choice under the panel's own fields (the format, what to include).
    static void addExportChoice(QFileDialog *panel, const QString &label, QComboBox *choice);
    // Proposes `name`, keeps the panel as exportPanel() while it is open and shows it as the
    // window's sheet; `chosen` gets the path the user picked.
    void presentExportPanel(QFileDialog *panel, const QString &name,
                            std::function<void(const QString &)> chosen);
    // The alert of an export that could not be written.
    void alertExportFailure(const Error &error) const;

private:
    // The window's calendar set up for the selected item's date under `key`; null without one.
    CalendarDateEditor *calendarFor(QWidget *sender, const QString &key);

    PaneHost &m_host;
    QString m_className;
    QString m_governedEntity;
    std::unique_ptr<QWidget> m_view;
    ViewMaster *m_viewMaster = nullptr;
    QVariantMap m_interfaceDictionary;
    QPointer<QFileDialog> m_exportPanel;
    QPointer<QWidget> m_addedObjectEditField;
};
