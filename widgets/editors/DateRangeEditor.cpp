/*
 * Edits a start and an end day, either of which may be left open, and keeps entries from putting
 * the start after the end. A day comes in by typing, read when editing of a field finishes or when
 * the whole editor is committed, or through the window's calendar editor, which gets the same
 * order check. Both ways end in the setters, which store the day and rewrite its field. An invalid
 * QDate stands for an open end throughout.
 */
#include "widgets/editors/DateRangeEditor.h"

#include "platform/ShortDateFormatter.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/EditorWindow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

DateRangeEditor::DateRangeEditor(QWidget *hostWindow)
    : PopUpEditor(hostWindow), m_startField(new QLineEdit), m_endField(new QLineEdit),
      m_startButton(new QToolButton), m_endButton(new QToolButton)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *grid = new QGridLayout;
    const auto addRow = [grid](int row, const QString &title, QLineEdit *field, QToolButton *button) {
        field->setPlaceholderText(QStringLiteral("open"));
        field->setMinimumWidth(120);
        button->setText(QStringLiteral("\u25BE"));
        button->setToolTip(QStringLiteral("Choose in the calendar"));
        grid->addWidget(new QLabel(title), row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(button, row, 2);
    };
    addRow(0, QStringLiteral("From:"), m_startField, m_startButton);
    addRow(1, QStringLiteral("Through:"), m_endField, m_endButton);
    layout->addLayout(grid);
    layout->addWidget(messageLabel());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    setContent(content, m_startField);

    connect(m_startField, &QLineEdit::editingFinished, this, [this] { showRefusal(takeField(StartKey)); });
    connect(m_endField, &QLineEdit::editingFinished, this, [this] { showRefusal(takeField(EndKey)); });
    connect(m_startButton, &QToolButton::clicked, this, [this] { popUpStartCalendarEditor(m_startButton); });
    connect(m_endButton, &QToolButton::clicked, this, [this] { popUpEndCalendarEditor(m_endButton); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this, buttons] { acceptValue(buttons); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this, buttons] { cancelValue(buttons); });
}

// The fields go with the panel after this editor: one that loses the focus as it goes must not
// read itself into an editor that is no longer there.
DateRangeEditor::~DateRangeEditor()
{
    m_startField->disconnect(this);
    m_endField->disconnect(this);
}

void DateRangeEditor::setStartDate(const QDate &date)
{
    // The order is not checked here, so a caller loading a range may set its ends in either order;
    // entries are validated before they get this far.
    m_startDate = date;
    showDate(m_startField, date);
}

void DateRangeEditor::setEndDate(const QDate &date)
{
    m_endDate = date;
    showDate(m_endField, date);
}

// Only the field of the date set: the other may hold an entry not yet taken.
void DateRangeEditor::showDate(QLineEdit *field, const QDate &date)
{
    // setText does not emit editingFinished, so writing the field does not read it back in.
    field->setText(date.isValid() ? ShortDateFormatter::shared().format(date) : QString());
}

Error DateRangeEditor::orderError() const
{
    Error error = Error::withMessage(OrderMessage);
    // This map is a copy, so adding the editor to it takes a new Error with the same domain and
    // code.
    QVariantMap info = error.userInfo();
    info.insert(Error::ValidationObjectKey,
                QVariant::fromValue(static_cast<QObject *>(const_cast<DateRangeEditor *>(this))));
    return Error(error.domain(), error.code(), info);
}

bool DateRangeEditor::validateStartDate(const QDate &proposed, Error *error) const
{
    // An open end on either side passes, and so do equal days: a range may be one day long.
    if (!proposed.isValid() || !m_endDate.isValid() || proposed <= m_endDate)
        return true;
    if (error)
        *error = orderError();
    return false;
}

bool DateRangeEditor::validateEndDate(const QDate &proposed, Error *error) const
{
    if (!proposed.isValid() || !m_startDate.isValid() || m_startDate <= proposed)
        return true;
    if (error)
        *error = orderError();
    return false;
}

// Returns an empty string once the entry is stored, otherwise the reason for refusing it. A
// refused entry leaves the stored day and the typed text as they were.
QString DateRangeEditor::takeField(const QString &key)
{
    const bool isStart = key == StartKey;
    QLineEdit *field = isStart ? m_startField : m_endField;
    const QString text = field->text().trimmed();
    // Stays invalid for an empty field, which opens that end of the range.
    QDate proposed;
    if (!text.isEmpty()) {
        const std::optional<QDate> read = ShortDateFormatter::shared().parse(text);
        if (!read)
            return QStringLiteral("\"%1\" is not a date.").arg(text);
        proposed = *read;
    }
    Error error;
    // Compares with the other end as stored, not as typed.
    if (!(isStart ? validateStartDate(proposed, &error) : validateEndDate(proposed, &error)))
        return error.localizedDescription();
    // Shows the day as it was read, so "tomorrow" becomes a date.
    if (isStart)
        setStartDate(proposed);
    else
        setEndDate(proposed);
    return QString();
}

// Reads both fields again, because an entry refused earlier may fit by now. With 1 to 31 January
// stored, a start of 1 February is refused; once the end is 28 February, it passes here. A start
// taken stays taken if the end is then refused, and `reason` must point to a string.
bool DateRangeEditor::commitEditing(QString *reason)
{
    for (const QString &key : {StartKey, EndKey}) {
        const QString refusal = takeField(key);
        if (!refusal.isEmpty()) {
            *reason = refusal;
            return false;
        }
    }
    return true;
}

bool DateRangeEditor::popDownEditorFor(QWidget *sender)
{
    // The calendar goes first, since its callbacks act on this editor.
    if (CalendarDateEditor *calendar = editor<CalendarDateEditor>(window()); calendar->poppedUp())
        calendar->popDownEditorFor(sender);
    return PopUpEditor::popDownEditorFor(sender);
}

void DateRangeEditor::popUpCalendarEditor(QWidget *sender, const QString &key)
{
    CalendarDateEditor *calendar = editor<CalendarDateEditor>(window());
    // One calendar serves both fields, so if it is still open for the other end it is closed
    // before being set up anew.
    if (calendar->poppedUp())
        calendar->popDownEditorFor(sender);
    // Callbacks left from an earlier use could write the day to the other end.
    calendar->clearCallbacks();
    calendar->setParentWindow(window());
    const bool isStart = key == StartKey;
    if (isStart || key == EndKey) {
        calendar->setAcceptCallback([this, isStart](const QDate &date) {
            showRefusal(QString());
            isStart ? setStartDate(date) : setEndDate(date);
        });
        // The calendar is held to the same order as the fields.
        calendar->setAcceptCheck([this, isStart](const QDate &date) {
            Error error;
            const bool valid = isStart ? validateStartDate(date, &error) : validateEndDate(date, &error);
            return valid ? QString() : error.localizedDescription();
        });
    }
    // An open end starts on today, as setDate does with an invalid day. So does a key that is
    // neither end, and it gets no callbacks either.
    calendar->setDate(isStart ? m_startDate : key == EndKey ? m_endDate : QDate());
    calendar->popUpEditorFor(sender);
}
