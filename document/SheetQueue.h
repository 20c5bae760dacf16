#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <deque>

class QWidget;

// Window-modal dialogs of one window, shown one after the other so that two never overlap.
// The queue lives as a child of its window and goes with it.
class SheetQueue : public QObject
{
    Q_OBJECT
public:
    static SheetQueue *forWindow(QWidget *window);

    // Takes the dialog; it is deleted once it has been answered or its window went away.
    void present(QDialog *dialog);
    QDialog *currentSheet() const { return m_current; }
    int pendingCount() const { return int(m_pending.size()); }

    // A one-button alert: the title as its text and the message shown as plain text, so nothing
    // in it is read as markup. Called off the main thread it goes to the main thread.
    static void showAlert(QWidget *window, const QString &title, const QString &message);

signals:
    void sheetShown(QDialog *dialog);

private:
    explicit SheetQueue(QWidget *window);
    void showNext();

    QPointer<QDialog> m_current;
    std::deque<QPointer<QDialog>> m_pending;
};
