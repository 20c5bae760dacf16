#pragma once

#include "widgets/editors/PopUpEditor.h"

#include <QDate>

class QCalendarWidget;

// Picks one calendar day: the dates of scheduled items and transactions, the reconciliation date,
// and each end of a date range. It holds its day by value and never opens empty.
class CalendarDateEditor : public PopUpEditor
{
    Q_OBJECT
public:
    using DateCallback = std::function<void(const QDate &)>;
    using DateCheck = std::function<QString(const QDate &)>;

    explicit CalendarDateEditor(QWidget *hostWindow);

    QDate date() const { return m_date; }
    // An invalid date stands for today.
    void setDate(const QDate &date);

    // The callbacks receive the chosen day rather than the editor.
    using PopUpEditor::setAcceptCallback;
    using PopUpEditor::setAcceptCheck;
    using PopUpEditor::setCancelCallback;
    void setAcceptCallback(DateCallback callback);
    void setCancelCallback(DateCallback callback);
    void setAcceptCheck(DateCheck check);

    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QDate m_date;
    QCalendarWidget *m_calendar;
};
