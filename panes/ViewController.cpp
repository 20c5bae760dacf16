#include "panes/ViewController.h"

#include "document/PaneHost.h"
#include "document/Resources.h"
#include "document/SheetQueue.h"
#include "foundation/RepeatDateObject.h"
#include "platform/AbstractMethodException.h"
#include "platform/Error.h"
#include "widgets/ColumnFitting.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/RepeatDateEditor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStringConverter>
#include <QTableView>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

QString ViewController::sizeText(QSize size)
{
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

// Reads "{w, h}" as written above; anything else is no size.
QSize ViewController::sizeFromText(const QString &text)
{
    QString inner = text.trimmed();
    if (!inner.startsWith(u'{') || !inner.endsWith(u'}'))
        return QSize(-1, -1);
    const QStringList parts = inner.mid(1, inner.size() - 2).split(u',');
    if (parts.size() != 2)
        return QSize(-1, -1);
    bool okW = false, okH = false;
    const double w = parts[0].trimmed().toDouble(&okW);
    const double h = parts[1].trimmed().toDouble(&okH);
    return okW && okH ? QSize(int(w), int(h)) : QSize(-1, -1);
}

ViewController::ViewController(PaneHost &host, QString className, QString governedEntity)
    : m_host(host), m_className(std::move(className)), m_governedEntity(std::move(governedEntity)),
      m_view(std::make_unique<QWidget>())
{
    m_view->resize(720, 480);
}

ViewController::~ViewController() = default;

void ViewController::setView(std::unique_ptr<QWidget> view)
{
    // A pane that gives its view no size of its own opens at the size every pane starts with.
    if (view && m_view && !view->testAttribute(Qt::WA_Resized))
        view->resize(m_view->size());
    m_view = std::move(view);
}

bool ViewController::deactivateView()
{
    // Editors opened for this pane's items must not stay over the next pane, and they are gone
    // at once: the switch resizes the window, which a shown editor keeps at its size.
    QWidget *window = m_host.window();
    if (auto *repeatEditor = PopUpEditor::existingEditor<RepeatDateEditor>(window)) {
        repeatEditor->closeForDeactivation();
        repeatEditor->finishAnimation();
    }
    if (auto *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(window)) {
        calendar->cancelValue();
        calendar->finishAnimation();
    }
    return true;
}

// ---- the shared pop-up editors ----

void ViewController::selectRepeatRule(QComboBox *repeatRulePopUp)
{
    auto *item = dynamic_cast<RepeatDateObject *>(firstSelectedObject());
    if (!repeatRulePopUp || !item)
        return;
    RepeatDateEditor *editor = PopUpEditor::editor<RepeatDateEditor>(repeatRulePopUp);
    editor->setRepeatDateObject(item);
    editor->setParentWindow(repeatRulePopUp->window());
    editor->selectRepeatRule(repeatRulePopUp);
}

void ViewController::selectRepeatRule(QAbstractItemView *view, const QModelIndex &cell)
{
    auto *item = dynamic_cast<RepeatDateObject *>(firstSelectedObject());
    if (!view || !item || !cell.isValid())
        return;
    RepeatDateEditor *editor = PopUpEditor::editor<RepeatDateEditor>(view);
    editor->setRepeatDateObject(item);
    editor->setParentWindow(view->window());
    editor->selectRepeatRule(view, cell, item->repeatRule());
}

void ViewController::popUpNextCalendarEditor(QWidget *sender)
{
    popUpCalendarEditor(sender, RepeatDateObject::NextDateKey.name());
}

void ViewController::popUpEndCalendarEditor(QWidget *sender)
{
    popUpCalendarEditor(sender, RepeatDateObject::EndDateKey.name());
}

void ViewController::popUpCalendarEditor(QWidget *sender, const QString &key)
{
    if (CalendarDateEditor *calendar = calendarFor(sender, key))
        calendar->popUpEditorFor(sender);
}

void ViewController::popUpCalendarEditor(QAbstractItemView *view, const QModelIndex &cell, const QString &key)
{
    if (CalendarDateEditor *calendar = calendarFor(view, key))
        calendar->popUpEditorFor(view, cell);
}

CalendarDateEditor *ViewController::calendarFor(QWidget *sender, const QString &key)
{
    ManagedObject *object = firstSelectedObject();
    QWidget *window = m_host.window();
    if (!object || !sender || !window)
        return nullptr;
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popDownEditorFor(sender);
    calendar->clearCallbacks();
    calendar->setParentWindow(window);
    auto *item = dynamic_cast<RepeatDateObject *>(object);
    const bool isNext = key == RepeatDateObject::NextDateKey.name();
    if (item && (isNext || key == RepeatDateObject::EndDateKey.name())) {
        // The day goes through the item's own checks first (a next date must fit its rule).
        calendar->setAcceptCheck([item, key](const QDate &date) {
            QVariant value(date);
            Error error;
            return item->validateValue(value, key, &error) ? QString() : error.localizedDescription();
        });
        calendar->setAcceptCallback([item, isNext](const QDate &date) {
            if (isNext)
                item->setNextDate(date);
            else
                item->setEndDate(date);
        });
    }
    calendar->setDate(object->value(key).toDate());
    return calendar;
}

QSize ViewController::currentViewSize() const
{
    QMainWindow *window = m_host.window();
    if (!window)
        return QSize(0, 0);
    if (QWidget *content = window->centralWidget())
        return content->size();
    return window->size();
}

QSize ViewController::savedViewSize() const
{
    const QVariantMap sizes = m_host.metadataValueForKey(ViewSizesKey).toMap();
    if (!sizes.contains(viewKey()))
        return QSize(-1, -1);
    return sizeFromText(sizes.value(viewKey()).toString());
}

void ViewController::saveViewSize()
{
    QVariantMap sizes = m_host.metadataValueForKey(ViewSizesKey).toMap();
    sizes.insert(viewKey(), sizeText(currentViewSize()));
    m_host.setMetadataValue(sizes, ViewSizesKey);
}

bool ViewController::keepsRememberedSize() const
{
    const QSize saved = savedViewSize();
    return saved.width() >= 100 && saved.height() >= 100;
}

int ViewController::missingContentWidth() const
{
    if (!m_view || keepsRememberedSize())
        return 0;
    int missing = 0;
    for (const QTableView *table : m_view->findChildren<QTableView *>())
        if (table->isVisible() && table->model() && table->model()->columnCount() > 0)
            missing = std::max(missing, ColumnFitting::neededWidth(table) - table->width());
    return missing;
}

void ViewController::loadSavedViewSize()
{
    const QSize saved = savedViewSize();
    if (m_view && saved.width() >= 100 && saved.height() >= 100)
        m_view->resize(saved);
}

QStringList ViewController::exportOptions()
{
    return {QStringLiteral("ASCII tab delimited text file"), QStringLiteral("UTF-8 tab delimited text file")};
}

QString ViewController::governedEntity() const
{
    if (!m_governedEntity.isEmpty())
        return m_governedEntity;
    throw AbstractMethodException(QStringLiteral("ViewControllers do not govern entities. Please subclass"));
}

QStringList ViewController::exportableEntities() const
{
    return {QStringLiteral("Account"), QStringLiteral("Transfer"), QStringLiteral("Income"),
            QStringLiteral("Expense"), QStringLiteral("Debt")};
}

ViewController::ExportTable ViewController::exportTable(const QString &entityName) const
{
    // The columns of each kind belong to the kinds themselves; until a pane supplies them a
    // section has its title and no rows.
    return ExportTable{entityName, {}, {}};
}

QString ViewController::proposedExportName(int include) const
{
    QString name = m_host.displayName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return QStringLiteral("%1 - %2").arg(name, include != GovernedItems ? QStringLiteral("user entered data")
                                                                        : governedEntity());
}

QString ViewController::tabSeparatedLine(const QStringList &cells)
{
    QStringList clean;
    clean.reserve(cells.size());
    // A tab or line break inside a cell would start a new column or row for the reader.
    for (QString cell : cells) {
        cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        clean.append(cell);
    }
    return clean.join(u'\t') + u'\n';
}

QString ViewController::exportText(int include) const
{
    const QStringList kinds =
        include == UserEnteredData ? exportableEntities() : QStringList{governedEntity()};
    QString text;
    for (const QString &kind : kinds) {
        const ExportTable table = exportTable(kind);
        if (include != GovernedItems)
            text += tabSeparatedLine({table.sectionTitle});
        text += tabSeparatedLine(table.headers);
        for (const QStringList &row : table.rows)
            text += tabSeparatedLine(row);
    }
    return text;
}

bool ViewController::exportToFile(const QString &path, int encoding, int include, Error *error) const
{
    return writeText(path, exportText(include), encoding, error);
}

bool ViewController::writeText(const QString &path, const QString &text, int encoding, Error *error)
{
    QByteArray bytes;
    if (encoding == Ascii) {
        for (QChar c : text) {
            if (c.unicode() > 0x7f) {
                if (error)
                    *error = Error::withMessage(
                        QStringLiteral("The text cannot be saved as ASCII: it contains the character \"%1\". "
                                       "Choose UTF-8 instead.")
                            .arg(c),
                        513);
                return false;
            }
        }
        bytes = text.toLatin1();
    } else {
        bytes = text.toUtf8();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = Error::withMessage(
                QStringLiteral("The file \"%1\" could not be written: %2").arg(path, file.errorString()),
                512);
        return false;
    }
    return true;
}

QString ViewController::htmlTable(const ExportTable &table)
{
    // Every cell is user text: escaped, so a name never becomes markup.
    QString html = QStringLiteral("<div class=\"sectionHeader\">%1</div>\n<table>\n")
                       .arg(table.sectionTitle.toHtmlEscaped());
    auto row = [](const QStringList &cells, const QString &cls) {
        QString line = QStringLiteral("<tr class=\"%1\">").arg(cls);
        for (const QString &cell : cells)
            line += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        return line + QStringLiteral("</tr>\n");
    };
    html += row(table.headers, QStringLiteral("header"));
    for (int i = 0; i < table.rows.size(); ++i) {
        // Long lists repeat their column titles, so every printed page can be read alone.
        if (i > 0 && i % 76 == 0)
            html += QStringLiteral("</table>\n<table>\n") + row(table.headers, QStringLiteral("header"));
        html += row(table.rows[i], i % 2 ? QStringLiteral("alternate") : QStringLiteral("normal"));
    }
    return html + QStringLiteral("</table>\n");
}

QString ViewController::printHeader()
{
    QFile header(Resources::path(QStringLiteral("printHeader"), QStringLiteral("txt")));
    return header.open(QIODevice::ReadOnly) ? QString::fromLatin1(header.readAll()) : QString();
}

QString ViewController::printHtml() const
{
    QString html = printHeader();
    for (const QString &kind : exportableEntities())
        html += htmlTable(exportTable(kind)) + QStringLiteral("<br/>\n");
    return html + QStringLiteral("</body></html>");
}

QUrl ViewController::webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    return url;
}

bool ViewController::openURL(const QString &text)
{
    const QUrl url = webAddress(text);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

void ViewController::printHtmlTo(QPrinter &printer) const
{
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    QTextDocument page;
    page.setHtml(printHtml());
    page.print(&printer);
}

void ViewController::print()
{
    presentPrintDialog(QPageLayout::Portrait, [this](QPrinter &printer) { printHtmlTo(printer); });
}

void ViewController::presentPrintDialog(QPageLayout::Orientation orientation,
                                        std::function<void(QPrinter &)> print)
{
    auto printer = std::make_shared<QPrinter>();
    printer->setPageOrientation(orientation);
    printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    auto *dialog = new QPrintDialog(printer.get());
    connect(dialog, &QDialog::accepted, this, [printer, print = std::move(print)] { print(*printer); });
    SheetQueue::forWindow(m_host.window())->present(dialog);
}

void ViewController::exportItems()
{
    // Named before anything is built: a pane that governs no kind of item stops here.
    const QString proposedName = proposedExportName(GovernedItems);
    QFileDialog *panel = newExportPanel(QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"));
    auto *encoding = new QComboBox(panel);
    encoding->setObjectName(QStringLiteral("exportEncodingButton"));
    const QStringList options = exportOptions();
    for (int tag = 0; tag < options.size(); ++tag)
        encoding->addItem(options[tag], tag);
    auto *include = new QComboBox(panel);
    include->setObjectName(QStringLiteral("exportIncludeButton"));
    include->addItem(QStringLiteral("This list"), int(GovernedItems));
    include->addItem(QStringLiteral("All user entered data"), int(UserEnteredData));
    addExportChoice(panel, QStringLiteral("Format:"), encoding);
    addExportChoice(panel, QStringLiteral("Include:"), include);
    setupExportPanel(panel);
    presentExportPanel(panel, proposedName, [this, encoding, include](const QString &path) {
        Error error;
        if (!exportToFile(path, encoding->currentData().toInt(), include->currentData().toInt(), &error))
            alertExportFailure(error);
    });
}

QFileDialog *ViewController::newExportPanel(const QString &nameFilter, const QString &suffix)
{
    auto *panel = new QFileDialog;
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setNameFilter(nameFilter);
    panel->setDefaultSuffix(suffix);
    return panel;
}

void ViewController::addExportChoice(QFileDialog *panel, const QString &label, QComboBox *choice)
{
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(choice, row, 1);
    }
}

void ViewController::presentExportPanel(QFileDialog *panel, const QString &name,
                                        std::function<void(const QString &)> chosen)
{
    panel->selectFile(name);
    m_exportPanel = panel;
    connect(panel, &QFileDialog::fileSelected, this, std::move(chosen));
    connect(panel, &QDialog::finished, this, [this] { m_exportPanel = nullptr; });
    SheetQueue::forWindow(m_host.window())->present(panel);
}

void ViewController::alertExportFailure(const Error &error) const
{
    SheetQueue::showAlert(m_host.window(), QStringLiteral("Export failed"), error.localizedDescription());
}

void ViewController::addedNewObjectToController(ArrayController *)
{
    if (m_addedObjectEditField)
        m_addedObjectEditField->setFocus(Qt::OtherFocusReason);
}
