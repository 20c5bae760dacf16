#pragma once

#include "widgets/filters/FilterMenuItem.h"
#include "widgets/filters/MenuButton.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class DateRangeEditor;
class DocumentMetadata;

class QMenu;

// A button that drops down the periods one of the ledger's displays can be limited to, an item
// that opens the date-range editor and, while a range is chosen, one that clears it. It edits a
// named date filter of the document, shows the chosen range in its status view and tells its
// pane after every change. The kinds of button differ only in the periods they offer.
class DateFilterButton : public MenuButton
{
    Q_OBJECT
public:
    static inline const QString RangeFilterKey = QStringLiteral("rangeFilter");
    static inline const QString StartDateKey = QStringLiteral("startDate");
    static inline const QString EndDateKey = QStringLiteral("endDate");
    static inline const QString RangeItemTitle = QStringLiteral("Filter by date range");
    static inline const QString ClearItemTitle = QStringLiteral("Clear date range filter");

    using Callback = std::function<void(DateFilterButton &)>;

    explicit DateFilterButton(QWidget *parent = nullptr);

    // Where the document keeps its date filters.
    void setMetadata(DocumentMetadata *metadata) { m_metadata = metadata; }
    QString dateFilterKey() const { return m_dateFilterKey; }
    // The status view shows the stored range once the pane has been set up.
    void setDateFilterKey(const QString &key);
    QLabel *statusViewer() const { return m_statusViewer; }
    void setStatusViewer(QLabel *viewer) { m_statusViewer = viewer; }
    // Sent after every change of the filter.
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // The document's filter under dateFilterKey, made when missing.
    QVariantMap filterDictionary() const;
    // The periods offered; none here, so a plain button offers only the range.
    virtual FilterMenuContents filterMenuContents() const { return {}; }
    QMenu *dateFilterMenu();
    QMenu *buildMenu() override { return dateFilterMenu(); }

    void changeFilter(int rangeFilter);
    void changeDateRange();
    void dateRangeChanged(const DateRangeEditor &editor);
    void clearDateRangeFilter();
    void updateStatusViewer();
    // What the status view shows for the filter.
    static QString statusText(const QVariantMap &filter);

private:
    void storeFilter(const QVariantMap &filter);
    void changed();

    DocumentMetadata *m_metadata = nullptr;
    QString m_dateFilterKey;
    QPointer<QLabel> m_statusViewer;
    Callback m_callback;
};
