/*
 * Shows report rows in a table whose column visibility, order and widths are kept in the host's
 * metadata. Changes by the user go from the header's signals or the column menu into the metadata,
 * and redisplayColumns() applies the metadata to the header. m_adjusting marks header changes made
 * by this class, so that they are not stored as the user's. While no widths are stored, the
 * columns share the viewport's width anew after model resets and resizes. setUpColumns() has to
 * run before redisplayColumns(), which works on the model's columns.
 */
#include "widgets/ReportView.h"

#include "document/PaneHost.h"
#include "finance/plans/ReportRow.h"
#include "widgets/ReportCornerView.h"
#include "widgets/ReportRowController.h"
#include "widgets/ReportRowDelegate.h"
#include "widgets/ReportRowModel.h"

#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSet>

// Shades out of 255, one per pixel line from the top: 212 keeps about 0.83 of each colour channel,
// 179 about 0.70.
const int ReportView::BandShades[19] = {212, 210, 208, 207, 205, 203, 202, 199, 197, 196,
                                        194, 192, 190, 188, 185, 184, 182, 179, 179};

namespace {
QString defaultKey(const QString &identifier)
{
    return identifier + QStringLiteral("-Visibility");
}
} // namespace

// Members are initialised in the order the class declares them, so m_model exists by the time the
// controller is built on it.
ReportView::ReportView(PaneHost &host, QWidget *parent)
    : CopyableTableView(parent), m_host(host), m_model(new ReportRowModel(this)),
      m_controller(std::make_unique<ReportRowController>(*m_model, host)),
      m_corner(new ReportCornerView(*this, this))
{
    setAssociatedArrayController(m_controller.get());
    setItemDelegate(new ReportRowDelegate(*this, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // moveSection() emits this signal as well; without the flag, redisplayColumns() would
    // overwrite the stored order while still applying it.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!m_adjusting)
            storeNewColumnOrder();
    });
    // Resizes made by code arrive here too. Storing them would make the even spread look like
    // widths the user chose, and the spreading would stop for good.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_adjusting)
            storeNewColumnWidth();
    });
    // New rows may need wider columns, until the user has chosen widths.
    verticalHeader()->setResizeContentsPrecision(RowsMeasured);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_host.metadataValueForKey(ColumnWidthsKey).toMap().isEmpty()) {
            m_adjusting = true;
            spreadColumnsEvenly();
            m_adjusting = false;
        }
        // As the platform's array controllers do, new rows come with the first one selected, so
        // what follows the selection (the debt snapshot bar) shows something from the start.
        if (!selectionModel()->hasSelection() && m_model->rowCount() > 0)
            selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
    });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = contextMenu(this);
        // popup() returns while the menu is still open, so the menu has to live on the heap and
        // delete itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(horizontalHeader()->mapToGlobal(at));
    });
    // The corner button sits above the vertical scroll bar, beside the header.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addScrollBarWidget(m_corner, Qt::AlignTop);
}

// Defined here because the header only forward-declares ReportRowController, and the unique_ptr
// needs the complete type to delete it.
ReportView::~ReportView() = default;

const QList<ReportColumn> &ReportView::allTableColumns() const
{
    return m_model->columns();
}

QVariantMap ReportView::visibility() const
{
    return m_host.metadataValueForKey(VisibleColumnsKey).toMap();
}

bool ReportView::colorCodedRows() const
{
    // A document without this key reads as false.
    return m_host.metadataValueForKey(ColorCodedRowsKey).toBool();
}

void ReportView::setUpColumns(const QList<ReportColumn> &columns)
{
    m_model->setColumns(columns);
    // Only missing identifiers are added: a document holding a = 0, given columns a and b that are
    // both visible by default, ends with a = 0 and b = 1.
    QVariantMap shown = visibility();
    for (const ReportColumn &column : columns)
        if (!shown.contains(column.identifier))
            shown.insert(column.identifier, column.visible ? 1 : 0);
    m_host.setMetadataValue(shown, VisibleColumnsKey);
}

// Works out the wanted sequence of model columns first, then applies visibility, places and widths
// to the header, in that order.
void ReportView::redisplayColumns()
{
    const QVariantMap shown = visibility();
    const QStringList order = m_host.metadataValueForKey(ColumnOrderKey).toStringList();
    const QVariantMap widths = m_host.metadataValueForKey(ColumnWidthsKey).toMap();
    const QList<ReportColumn> &all = allTableColumns();

    // Columns the stored order does not name all land while the first named one is placed:
    // those listed before it come before it, the rest right after it.
    QList<int> candidates;
    if (order.isEmpty()) {
        for (int i = 0; i < all.size(); ++i)
            candidates.append(i);
    } else {
        const QSet<QString> named(order.begin(), order.end());
        // Keeps a column from being listed twice, both when the stored order repeats a name and
        // when an unnamed column is met again on a later pass.
        QSet<int> placed;
        // With columns A, B, C, D and the stored order C, A, the pass for C takes B, C and D, and
        // the pass for A adds A, which gives B, C, D, A.
        for (const QString &identifier : order) {
            for (int i = 0; i < all.size(); ++i) {
                const bool isIt = all[i].identifier == identifier;
                if ((isIt || !named.contains(all[i].identifier)) && !placed.contains(i)) {
                    candidates.append(i);
                    placed.insert(i);
                }
            }
        }
        for (int i = 0; i < all.size(); ++i)
            if (!placed.contains(i))
                candidates.append(i); // unreachable once any name matched; kept for an order of strangers
    }

    m_adjusting = true;
    QHeaderView *header = horizontalHeader();
    QList<int> visual;
    for (int column : candidates)
        if (shown.value(all[column].identifier).toBool())
            visual.append(column);
    for (int i = 0; i < all.size(); ++i)
        if (!visual.contains(i))
            header->setSectionHidden(i, true);
    // Places are filled from the left, so a column always comes from this place or one further
    // right and those already filled do not shift. The hidden columns end up behind the shown
    // ones.
    for (int place = 0; place < visual.size(); ++place) {
        header->setSectionHidden(visual[place], false);
        header->moveSection(header->visualIndex(visual[place]), place);
    }
    // Stretching is off for the even spread, which sizes the last column itself; with stored
    // widths the last column fills what they leave over.
    header->setStretchLastSection(!widths.isEmpty());
    if (widths.isEmpty()) {
        spreadColumnsEvenly();
    } else {
        // A shown column with no stored width keeps the size its section already has.
        for (int column : visual)
            if (widths.contains(all[column].identifier))
                header->resizeSection(column, int(widths.value(all[column].identifier).toDouble()));
    }
    m_adjusting = false;
    placeCorner();
}

// The resizes here emit sectionResized, so callers raise m_adjusting around the call.
void ReportView::spreadColumnsEvenly()
{
    QList<int> sharing;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!horizontalHeader()->isSectionHidden(i))
            sharing.append(i);
    if (sharing.isEmpty())
        return;
    // Equal shares of the width; a column whose title or rows need more than a share gets what
    // it needs and the others share what is left, so no text is cut off while there is room.
    QHash<int, int> need;
    for (int column : std::as_const(sharing))
        need.insert(column, std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column)));
    double room = viewport()->width();
    double share = 0;
    // Each round fixes the columns that need more than a share and divides the rest again, since a
    // smaller share can make further columns needy. With 600 of room and needs of 300, 100 and
    // 100, the share is 197.1; the first column gets 300, and the others share 297.1, which is
    // 145.65 each. A round that goes on removes some columns but not all, so the loop ends and the
    // division never meets an empty list.
    for (;;) {
        share = room / double(sharing.size()) - WidthAllowance;
        QList<int> needy;
        for (int column : std::as_const(sharing))
            if (need.value(column) > share)
                needy.append(column);
        if (needy.isEmpty() || needy.size() == sharing.size())
            break;
        for (int column : std::as_const(needy)) {
            horizontalHeader()->resizeSection(column, need.value(column));
            room -= need.value(column) + WidthAllowance;
            sharing.removeOne(column);
        }
    }
    // If the loop stopped because each remaining column needs more than its share, the need counts
    // here, up to 400, and the columns may together be wider than the viewport. No column goes
    // below 20.
    for (int column : std::as_const(sharing))
        horizontalHeader()->resizeSection(column,
                                          std::max({20, int(share), std::min(need.value(column), 400)}));
    // The allowance stands for the gap the platform's tables leave between columns; ours leave
    // none, so the last column takes what is left rather than showing an empty strip.
    int lastShown = -1;
    // Searched by place from the right, because after a move the highest column number need not be
    // the rightmost column.
    for (int place = horizontalHeader()->count() - 1; place >= 0 && lastShown < 0; --place)
        if (!horizontalHeader()->isSectionHidden(horizontalHeader()->logicalIndex(place)))
            lastShown = horizontalHeader()->logicalIndex(place);
    // In the example above, 300 + 145 + 145 leaves 10 for the last column. Columns that already
    // fill or exceed the viewport are left alone.
    const int left = viewport()->width() - horizontalHeader()->length();
    if (left > 0 && lastShown >= 0)
        horizontalHeader()->resizeSection(lastShown, horizontalHeader()->sectionSize(lastShown) + left);
}

QList<ReportColumn> ReportView::currentColumns() const
{
    QList<ReportColumn> columns;
    const QHeaderView *header = horizontalHeader();
    for (int place = 0; place < header->count(); ++place) {
        const int column = header->logicalIndex(place);
        if (!header->isSectionHidden(column))
            columns.append(allTableColumns().at(column));
    }
    return columns;
}

// Walks the header exactly as currentColumns() does, so entry i of both lists belongs to the same
// column; storeNewColumnWidth() pairs them on that basis.
QList<int> ReportView::currentWidths() const
{
    QList<int> widths;
    const QHeaderView *header = horizontalHeader();
    for (int place = 0; place < header->count(); ++place) {
        const int column = header->logicalIndex(place);
        if (!header->isSectionHidden(column))
            widths.append(header->sectionSize(column));
    }
    return widths;
}

void ReportView::storeNewColumnOrder()
{
    // Only shown columns are named. When a hidden one is shown again, redisplayColumns() treats it
    // as unnamed and places it by its position in the column list.
    QStringList order;
    for (const ReportColumn &column : currentColumns())
        order.append(column.identifier);
    m_host.setMetadataValue(order, ColumnOrderKey);
}

void ReportView::storeNewColumnWidth()
{
    // Built from empty, so widths stored earlier for columns that are now hidden are not carried
    // over.
    QVariantMap widths;
    const QList<ReportColumn> columns = currentColumns();
    const QList<int> sizes = currentWidths();
    for (int i = 0; i < columns.size(); ++i)
        widths.insert(columns[i].identifier, sizes[i]);
    m_host.setMetadataValue(widths, ColumnWidthsKey);
    // Stored widths end the even spreading, so from here on the last column has to take up the
    // remaining width.
    horizontalHeader()->setStretchLastSection(true);
}

QMenu *ReportView::contextMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Contextual Menu"), parent);
    const QVariantMap shown = visibility();
    for (int i = 0; i < allTableColumns().size(); ++i) {
        const ReportColumn &column = allTableColumns()[i];
        QAction *action = menu->addAction(QStringLiteral("   %1").arg(column.title));
        action->setCheckable(true);
        action->setChecked(shown.value(column.identifier).toBool());
        // Captures the column's index in the list, not its place in the header, so moving columns
        // does not affect it. The menu is good only for the column list it was built from.
        connect(action, &QAction::triggered, this, [this, i] { toggleVisible(MenuChoice::Column, i); });
    }
    menu->addSeparator();
    const std::pair<const char *, MenuChoice> commands[] = {
        {"Include all", MenuChoice::IncludeAll},
        {"Include none", MenuChoice::IncludeNone},
        {"Include default columns", MenuChoice::IncludeDefaults}};
    // The init-capture is there because a structured binding cannot be captured by name before
    // C++20. The -1 is not looked at for these choices.
    for (const auto &[title, choice] : commands)
        connect(menu->addAction(QString::fromLatin1(title)), &QAction::triggered, this,
                [this, choice = choice] { toggleVisible(choice, -1); });
    return menu;
}

void ReportView::toggleVisible(MenuChoice choice, int column)
{
    QVariantMap shown = visibility();
    for (int i = 0; i < allTableColumns().size(); ++i) {
        const ReportColumn &c = allTableColumns()[i];
        switch (choice) {
        case MenuChoice::IncludeAll:
            shown.insert(c.identifier, 1);
            break;
        case MenuChoice::IncludeNone:
            shown.insert(c.identifier, 0);
            break;
        case MenuChoice::IncludeDefaults:
            shown.insert(c.identifier, c.visible ? 1 : 0);
            break;
        case MenuChoice::Column:
            // A column with no entry reads as hidden, so toggling it shows it.
            if (i == column)
                shown.insert(c.identifier, shown.value(c.identifier).toBool() ? 0 : 1);
            break;
        }
    }
    // The order of these three calls matters: redisplayColumns() reads the visibility back from
    // the metadata, and storeNewColumnOrder() reads the new sequence from the header that
    // redisplayColumns() has just arranged.
    m_host.setMetadataValue(shown, VisibleColumnsKey);
    redisplayColumns();
    storeNewColumnOrder();
}

// The first matching case wins. Without colour coding, a row flagged both paid off and out of
// money is blue; with it, the paid-off flag is passed over and the same row is red. A debt row
// gets its own colour only if neither case applied.
std::optional<ReportView::Bar> ReportView::barFor(const ReportRow &row, bool colorCoded)
{
    using Flag = ReportRow::Flag;
    // The run writes these flags as NO on other rows too; only a true one marks the row.
    if (row.flag(Flag::PaidOff) && !colorCoded)
        return Bar{QColor::fromRgbF(0, 0, 1), 1.0};
    if (row.flag(Flag::OutOfMoney))
        return Bar{QColor::fromRgbF(1, 0, 0), 1.0};
    if (row.flag(Flag::IsDebt) && colorCoded) {
        const std::optional<QColor> color = row.debtColor();
        const std::optional<Decimal> outstanding = row.money(ReportRow::Money::PercentOutstanding);
        // Lacking either its colour or its outstanding share, a debt row gets no bar.
        if (!color || !outstanding)
            return std::nullopt;
        // A share of 0.35 covers 35 percent of the row and 1.2 is cut to the full row. At 0 the
        // bar has no width and the delegate paints none.
        return Bar{*color, std::clamp(outstanding->toDouble(), 0.0, 1.0)};
    }
    return std::nullopt;
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The even shares depend on the viewport's width, so they are worked out again. Stored widths
    // are left as they are.
    if (m_host.metadataValueForKey(ColumnWidthsKey).toMap().isEmpty()) {
        m_adjusting = true;
        spreadColumnsEvenly();
        m_adjusting = false;
    }
    placeCorner();
}

bool ReportView::copiesColumn(int column) const
{
    // Expects the model's column number, which stays the same when the user moves the column.
    return !horizontalHeader()->isSectionHidden(column);
}

void ReportView::placeCorner()
{
    // Follows the header's height, but never below 16, so the corner keeps a usable size beside a
    // very low header.
    m_corner->setFixedHeight(std::max(16, horizontalHeader()->height()));
}
