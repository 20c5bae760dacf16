#pragma once

#include "panes/ViewController.h"
#include "widgets/ListColumn.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <functional>

class ArrayController;
class ColoredTableView;
class CorvalenDocument;
class MoneyCellDelegate;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class RepeatDateObject;

// The shared frame of the panes that edit one kind of item in a list: the styled table over the
// pane's list controller (sorting, archive menu, copy), add and remove buttons, a line for the
// pane's totals above the table, and the export and printout of the listed columns.
class ListPaneController : public ViewController
{
    Q_OBJECT
public:
    ListPaneController(CorvalenDocument &document, const QString &className, const QString &entity);
    ~ListPaneController() override;

    CorvalenDocument &corvalenDocument() const { return m_document; }
    ArrayController *associatedObjectsController() const { return m_controller.get(); }
    ColoredTableView *tableView() const { return m_table; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QLabel *totalLabel() const { return m_totalLabel; }

    QString governedEntity() const override { return m_entity; }
    ExportTable exportTable(const QString &entityName) const override;
    ManagedObject *firstSelectedObject() const override;

    // Starts editing the name cell of the new last row, its text selected.
    void addedNewObjectToController(ArrayController *controller) override;

    // The number of days the snapshot texts look ahead (a user setting, 30 unless set).
    static int snapshotDuration();
    // Money as the shared currency formatter writes it.
    static QString currencyText(const QVariant &value);
    static ListColumn moneyColumn(const QString &keyPath, const QString &title, bool editable = true);

    // A double click on a cell of that column runs the action for the row's object instead of
    // editing the cell as text (dates open the calendar, repeat rules their editor).
    using CellAction = std::function<void(ManagedObject *object, const QModelIndex &cell)>;
    void setCellAction(const QString &keyPath, CellAction action);
    void runCellAction(const QModelIndex &cell);
    // Offers the candidates by name in a menu at the cell; the chosen one goes to `choose`.
    void popUpChoices(const QModelIndex &cell, const QList<ManagedObject *> &candidates,
                      std::function<void(ManagedObject *)> choose);
    QMenu *choiceMenu() const { return m_choiceMenu; }
    // Offers the item's repeat rules in a menu at the cell; the custom one then opens its editor.
    void popUpRepeatRules(const QModelIndex &cell, RepeatDateObject *item);
    // The usual cell actions of a scheduled item's next date and repeat rule.
    void setScheduleCellActions();
    static ListColumn dateColumn(const QString &keyPath, const QString &title);
    static ListColumn repeatRuleColumn();

protected:
    // Call once from the subclass constructor: the list's columns (the first one named "name" is
    // where a new row starts editing).
    void setColumns(const QList<ListColumn> &columns);
    QVBoxLayout *paneLayout() const { return m_layout; }
    // Runs `refresh` with undo registration off, so that refreshing shown values records nothing.
    void withoutUndo(const std::function<void()> &refresh) const;

private:
    void showRefusal(const QString &message);

    CorvalenDocument &m_document;
    QString m_entity;
    std::unique_ptr<ArrayController> m_controller;
    ColoredTableView *m_table = nullptr;
    MoneyCellDelegate *m_delegate = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QLabel *m_totalLabel = nullptr;
    QHash<QString, CellAction> m_cellActions;
    QPointer<QMenu> m_choiceMenu;
    QVBoxLayout *m_layout = nullptr;
};
