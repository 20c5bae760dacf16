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
    static QLineEdit *openEditor(ListPaneController &pane)
    {
        QCoreApplication::processEvents();
        return pane.tableView()->viewport()->findChild<QLineEdit *>();
    }
    // Types the text into the cell of that row and key path and commits it; false when the cell
    // did not open an editor.
    static bool typeInto(ListPaneController &pane, int row, const QString &keyPath, const QString &text)
    {
        const int column = pane.associatedObjectsController()->columnForKeyPath(keyPath);
        const QModelIndex cell = pane.associatedObjectsController()->arrangedModel()->index(row, column);
        pane.tableView()->setCurrentIndex(cell);
        pane.tableView()->edit(cell);
        return commitEditor(pane, text);
    }
    static bool commitEditor(ListPaneController &pane, const QString &text)
    {
        QLineEdit *editor = openEditor(pane);
        if (!editor)
            return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    }
    QString sheetText() const
    {
        QMessageBox *box = sheet();
        // Sheets show their message as rich text, with non-breaking spaces.
        QString text = box ? box->text() + u'\n' + box->informativeText() : QString();
        return text.replace(QChar(0xA0), u' ');
    }
};
