#pragma once

#include "platform/Error.h"
#include "widgets/editors/PopUpEditor.h"

#include <QDate>

class QLineEdit;
class QToolButton;

// Picks the start and end of a date range for the ledger's date filters. Either end may stay
// open (an invalid date); each can be typed or picked in the calendar, which opens above the
// range. A start after the end is refused however it is entered.
class DateRangeEditor : public PopUpEditor
{
    Q_OBJECT
public:
    static inline const QString StartKey = QStringLiteral("startDate");
    static inline const QString EndKey = QStringLiteral("endDate");
    static inline const QString OrderMessage = QStringLiteral("Start dates must be before end dates");

    explicit DateRangeEditor(QWidget *hostWindow);
    ~DateRangeEditor() override;

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    // Plain stores; the checks below guard what the user enters.
    void setStartDate(const QDate &date);
    void setEndDate(const QDate &date);

    // A start is valid when no end is set or it is not after the end; equal days are valid.
    bool validateStartDate(const QDate &proposed, Error *error) const;
    bool validateEndDate(const QDate &proposed, Error *error) const;

    // Closes the calendar opened from the range first.
    bool popDownEditorFor(QWidget *sender = nullptr) override;
    // Opens the window's calendar over the range on the date under `key`.
    void popUpCalendarEditor(QWidget *sender, const QString &key);
    void popUpStartCalendarEditor(QWidget *sender) { popUpCalendarEditor(sender, StartKey); }
    void popUpEndCalendarEditor(QWidget *sender) { popUpCalendarEditor(sender, EndKey); }

    QLineEdit *startField() const { return m_startField; }
    QLineEdit *endField() const { return m_endField; }
    QToolButton *startCalendarButton() const { return m_startButton; }
    QToolButton *endCalendarButton() const { return m_endButton; }

protected:
    bool commitEditing(QString *reason) override;

private:
    // Reads a field into its date when the text is a date that fits; answers why not otherwise.
    QString takeField(const QString &key);
    static void showDate(QLineEdit *field, const QDate &date);
    Error orderError() const;

    QDate m_startDate;
    QDate m_endDate;
    QLineEdit *m_startField;
    QLineEdit *m_endField;
    QToolButton *m_startButton;
    QToolButton *m_endButton;
};
