#pragma once

#include "ListFixture.h"
#include "panes/ArrayController.h"
#include "panes/ListPaneController.h"
#include "widgets/ColoredTableView.h"

#include <QLineEdit>
#include <QTest>

// Drives a list pane as a user does: shows it, types into its cells and commits with Return.
struct PaneEditing : ListFixture
{
    static void show(ListPaneController &pane)
    {
        pane.view()->resize(720, 360);
        pane.view()->show();
        pane.activateView();
        QCoreApplication::processEvents();
    }
    static QLineEdit *openEditor(ListPaneController &pane) { return openEditor(pane.tableView()); }
    static QLineEdit *openEditor(QAbstractItemView *table)
    {
        QCoreApplication::processEvents();
        return table->viewport()->findChild<QLineEdit *>();
    }
    // Types the text into the cell of that row and key path and commits it; false when the cell
    // did not open an editor.
    static bool typeInto(ListPaneController &pane, int row, const QString &keyPath, const QString &text)
    {
        const int column = pane.associatedObjectsController()->columnForKeyPath(keyPath);
        return typeInto(pane.tableView(),
                        pane.associatedObjectsController()->arrangedModel()->index(row, column), text);
    }
    // The same in any table of the pane (the debt pane's line items and rate periods).
    static bool typeInto(QAbstractItemView *table, const QModelIndex &cell, const QString &text)
    {
        table->setCurrentIndex(cell);
        table->edit(cell);
        return commitEditor(table, text);
    }
    static bool commitEditor(ListPaneController &pane, const QString &text)
    {
        return commitEditor(pane.tableView(), text);
    }
    static bool commitEditor(QAbstractItemView *table, const QString &text)
    {
        QLineEdit *editor = openEditor(table);
        if (!editor)
            return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    }
    // Types into a field and commits with Return, as a user does.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString sheetText() const
    {
        QMessageBox *box = sheet();
        // Sheets show their message as rich text, with non-breaking spaces.
        QString text = box ? box->text() + u'\n' + box->informativeText() : QString();
        return text.replace(QChar(0xA0), u' ');
    }
};
