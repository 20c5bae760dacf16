#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

// How a pane test answers what a pane asks: the question before leaving the pane abandons the
// work under way, and the buttons of a sheet.
struct LeaveQuestion
{
    int asked = 0;
    bool answer = false; // true lets the work go

    // Any pane with a terminate question (the scenario and graph panes).
    template <class Pane> void answerFor(Pane &pane)
    {
        pane.setTerminateQuestion([this] {
            ++asked;
            return answer;
        });
    }
};

// Clicks the button of that title on the sheet, then lets what it started run; false without a
// sheet or such a button.
inline bool pressSheetButton(QMessageBox *sheet, const QString &title)
{
    if (!sheet)
        return false;
    for (QAbstractButton *button : sheet->buttons())
        if (button->text() == title) {
            button->click();
            QCoreApplication::processEvents();
            return true;
        }
    return false;
}
