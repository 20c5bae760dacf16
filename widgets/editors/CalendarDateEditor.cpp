/*
 * Wraps a calendar and two buttons in a pop-up and keeps the stored day in step with the
 * calendar's selection. The constructor wires selection changes to that day and the buttons to
 * accepting or cancelling. The setters wrap callbacks that take a date in ones that take the base
 * editor, and the day is read when they are called.
 */
#include "widgets/editors/CalendarDateEditor.h"

#include "platform/Clock.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CalendarDateEditor::CalendarDateEditor(QWidget *hostWindow)
    : PopUpEditor(hostWindow), m_date(Clock::today()), m_calendar(new QCalendarWidget)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setSelectedDate(m_date);
    layout->addWidget(m_calendar);
    layout->addWidget(messageLabel());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    setContent(content, m_calendar);

    // The day follows the selection at once, so a cancel callback gets the day last selected, not
    // the one the editor opened with.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            [this] { m_date = m_calendar->selectedDate(); });
    // A double click or Return on a day takes it.
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { acceptValue(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this, buttons] { acceptValue(buttons); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this, buttons] { cancelValue(buttons); });
}

void CalendarDateEditor::setDate(const QDate &date)
{
    m_date = date.isValid() ? date : Clock::today();
    m_calendar->setSelectedDate(m_date);
    // The calendar keeps its selection within its own date limits, so the day it really took is
    // read back.
    m_date = m_calendar->selectedDate().isValid() ? m_calendar->selectedDate() : m_date;
}

void CalendarDateEditor::setAcceptCallback(DateCallback callback)
{
    // The cast relies on the base passing the very editor this wrapper was installed on.
    PopUpEditor::setAcceptCallback([callback = std::move(callback)](PopUpEditor &editor) {
        if (callback)
            callback(static_cast<CalendarDateEditor &>(editor).date());
    });
}

void CalendarDateEditor::setCancelCallback(DateCallback callback)
{
    PopUpEditor::setCancelCallback([callback = std::move(callback)](PopUpEditor &editor) {
        if (callback)
            callback(static_cast<CalendarDateEditor &>(editor).date());
    });
}

void CalendarDateEditor::setAcceptCheck(DateCheck check)
{
    PopUpEditor::setAcceptCheck([check = std::move(check)](PopUpEditor &editor) {
        // An empty string means no objection, so a missing check accepts any day.
        return check ? check(static_cast<CalendarDateEditor &>(editor).date()) : QString();
    });
}
