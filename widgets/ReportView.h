#pragma once

#include "widgets/CopyableTableView.h"
#include "widgets/ReportColumns.h"

#include <QColor>
#include <memory>
#include <optional>

class PaneHost;
class QAction;
class QMenu;
class ReportCornerView;
class ReportRow;
class ReportRowController;
class ReportRowModel;

// The table of a run's rows. Its columns come from the column list; which are shown, their
// order and their widths are the document's, kept in its metadata. Debt rows can carry a bar in
// the debt's colour as long as the share still owed; the row that pays a debt off is blue and a
// row where the money ran out red. It looks and copies like every other list: Copy puts the
// selected rows on the clipboard as tab text, with the shown columns in their shown order.
class ReportView : public CopyableTableView
{
    Q_OBJECT
public:
    static inline const QString VisibleColumnsKey = QStringLiteral("visibleReportColumns");
    static inline const QString ColumnOrderKey = QStringLiteral("reportColumnOrder");
    static inline const QString ColumnWidthsKey = QStringLiteral("reportColumnWidths");
    static inline const QString ColorCodedRowsKey = QStringLiteral("colorCodedRows");
    static constexpr double WidthAllowance = 2.9;
    // Rows read when a column's width is fitted to its text: the events of a run repeat.
    static constexpr int RowsMeasured = 300;

    struct Bar
    {
        QColor color;
        double fraction = 1.0; // of the row's width
    };

    // The host keeps the column choices; it must outlive the table.
    ReportView(PaneHost &host, QWidget *parent = nullptr);
    ~ReportView() override;

    ReportRowModel *reportModel() const { return m_model; }
    // Builds the columns from the list and fills in the default visibility of columns the
    // document has not chosen yet.
    void setUpColumns(const QList<ReportColumn> &columns);
    const QList<ReportColumn> &allTableColumns() const;
    // Shows the chosen columns in the stored order and widths.
    void redisplayColumns();
    // The shown columns in their shown order.
    QList<ReportColumn> currentColumns() const;
    QList<int> currentWidths() const;

    void storeNewColumnOrder();
    void storeNewColumnWidth();

    // The column menu behind the corner; its actions apply themselves.
    QMenu *contextMenu(QWidget *parent);
    ReportCornerView *cornerView() const { return m_corner; }

    // The bar behind a row, when it has one.
    static std::optional<Bar> barFor(const ReportRow &row, bool colorCoded);
    bool colorCodedRows() const;
    // The per-band shade of the bar, darkening towards the row's bottom.
    static const int BandShades[19];

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Columns the user has not chosen are out of the table, so out of a copy too.
    bool copiesColumn(int column) const override;

private:
    enum class MenuChoice { Column, IncludeAll, IncludeNone, IncludeDefaults };
    void toggleVisible(MenuChoice choice, int column);
    QVariantMap visibility() const;
    void placeCorner();
    void spreadColumnsEvenly();

    PaneHost &m_host;
    ReportRowModel *m_model;
    std::unique_ptr<ReportRowController> m_controller;
    ReportCornerView *m_corner;
    bool m_adjusting = false;
};
