#pragma once

#include <QMap>
#include <QPushButton>
#include <QVariantMap>

class ActionObject;
class CorvalenDocument;
class QMenu;

// The button beside the report table whose menu chooses which events the table shows: one switch
// per scheduled item's event and one per funding source (a liquid account or a revolving debt),
// grouped by kind, plus the overpayment-only and colour-coding switches. Switching a funding
// source switches the events that use it; switching events recomputes which funding sources
// count as shown. The choices live in the document's metadata.
class ReportIncludeButton : public QPushButton
{
    Q_OBJECT
public:
    static inline const QString IncludedRowsKey = QStringLiteral("includedReportRows");
    static inline const QString RowLevelKey = QStringLiteral("rowLevelFiltration");
    static inline const QString OverpaymentsOnlyKey = QStringLiteral("overpaymentsOnly");
    static inline const QString FundingSourcesKey = QStringLiteral("dna");

    enum class Choice {
        IncludeAll,
        IncludeOnlyDebts,
        OverpaymentsOnly,
        IncludeNone,
        Group,     // the group's own toggle
        GroupAll,  // "All" inside a group's submenu
        GroupNone, // "None" inside a group's submenu
        FundingSource,
        Event,
        ColorCode
    };

    // The document must outlive the button.
    explicit ReportIncludeButton(CorvalenDocument &document, QWidget *parent = nullptr);

    // Built afresh at every press; opening it writes the default (shown) for items never switched.
    QMenu *contextMenu(QWidget *parent);
    // The check state each group showed when the menu was last built, by group key.
    Qt::CheckState groupState(const QString &group) const
    {
        return m_groupStates.value(group, Qt::Unchecked);
    }

    // Applies a choice. `key` names the group or funding source; `item` is the event's item.
    void apply(Choice choice, const QString &key = {}, ActionObject *item = nullptr);
    // Whether the item may be switched and is switched on (a missing entry answers no here).
    bool isItemVisible(const ActionObject &item) const;

    static QString groupTitle(const QString &group);

signals:
    // The row choices or the colour coding changed: the pane filters its rows again.
    void choicesChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<ActionObject *> scheduledItems() const;
    QStringList fundingSourceNames() const;

    CorvalenDocument &m_document;
    QMap<QString, Qt::CheckState> m_groupStates;
};
