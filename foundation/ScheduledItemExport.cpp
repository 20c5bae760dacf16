/*
 * Turns the stored objects of an entity into one string, either tab-separated lines or HTML
 * tables. Both paths first build a bare instance of the entity's class to ask it for the titles,
 * then fetch the real objects through ActionObject and append the rows each one supplies. Text
 * cells pass through exportCell and HTML cells through htmlEscaped, so the layout characters come
 * from this code alone. No state is kept between calls.
 */
#include "foundation/ScheduledItemExport.h"

#include "foundation/ActionObject.h"
#include "foundation/ExportableObject.h"
#include "platform/AbstractMethodException.h"
#include "platform/store/ObjectContext.h"

#include <memory>

namespace {

// The message of the exception that exportable() throws when an object's class is not an
// ExportableObject.
const QString NoPrintHeaders = QStringLiteral("ActionObjects do not have printHeaders. Please subclass");

// Keeps order and count, so escaped cells still line up with their column titles.
QStringList escapedAll(const QStringList &texts)
{
    QStringList escaped;
    escaped.reserve(texts.size());
    for (const QString &text : texts)
        escaped.append(ScheduledItemExport::htmlEscaped(text));
    return escaped;
}

} // namespace

// Replaces one character by one space, so the length stays the same: "a\r\nb" becomes "a", two
// spaces, "b".
QString ScheduledItemExport::exportCell(const QString &text)
{
    QString cell = text;
    for (QChar &c : cell) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return cell;
}

// Double quotes are put back after escaping, which suits text between tags, the only place it is
// used here. Inside a double-quoted attribute such a quote would end the value. A literal "&quot;"
// in the input survives, because its ampersand has already become "&amp;".
QString ScheduledItemExport::htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

std::unique_ptr<ManagedObject> ScheduledItemExport::prototypeForEntity(const QString &entityName,
                                                                       ObjectContext *context)
{
    if (!context)
        return nullptr;
    const EntityDescription *entity = context->model().entity(entityName);
    if (!entity)
        return nullptr;
    std::unique_ptr<ManagedObject> prototype(context->model().instantiate(entity));
    // Called only for its check: a class without export support throws here, before any object is
    // fetched, and the unique_ptr frees the instance.
    exportable(*prototype);
    return prototype;
}

// The cast goes by the object's runtime class, since ManagedObject itself offers no export
// methods. The reference points into the object passed in and is valid only as long as that
// object.
const ExportableObject &ScheduledItemExport::exportable(const ManagedObject &object)
{
    const auto *exportable = dynamic_cast<const ExportableObject *>(&object);
    if (!exportable)
        throw AbstractMethodException(NoPrintHeaders);
    return *exportable;
}

QString ScheduledItemExport::allExportStringForEntity(const QString &entityName, ObjectContext *context,
                                                      bool withSectionHeader, const Predicate &predicate)
{
    const std::unique_ptr<ManagedObject> prototype = prototypeForEntity(entityName, context);
    QString text;
    // With no context or no such entity, empty lines take the place of the headings: two line
    // breaks with a section header, one without.
    if (!prototype) {
        if (withSectionHeader)
            text += u'\n';
        return text + u'\n';
    }
    // A reference into the prototype, which therefore has to stay alive until the titles have been
    // read.
    const ExportableObject &kind = exportable(*prototype);
    if (withSectionHeader)
        text += kind.exportSectionHeader() + u'\n';
    text += kind.exportHeaders().join(u'\t') + u'\n';

    // No sort descriptors are passed here, unlike in the print version, so the two outputs may
    // list the objects in different orders.
    for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(entityName, context, predicate)) {
        // An object may supply several rows or none; each becomes a line of its own.
        for (const QStringList &row : exportable(*object).exportRows()) {
            QStringList cells;
            cells.reserve(row.size());
            for (const QString &cell : row)
                cells.append(exportCell(cell));
            text += cells.join(u'\t') + u'\n';
        }
    }
    return text;
}

// The opening must hold %1 for the column count and %2 for the section title. Both are filled in
// by a single arg() call, so a "%1" inside the section title is left as it is.
QString ScheduledItemExport::printHeading(const QString &opening, const QStringList &headers,
                                          const QString &section)
{
    // The body opens right after the headings, in the first table as in every continuation.
    QString heading = opening.arg(QString::number(headers.size()), htmlEscaped(section));
    // Joining an empty list would still leave one blank title cell between the fixed tags, so the
    // title row is skipped altogether.
    if (headers.isEmpty())
        return heading + QStringLiteral("</thead><tbody>\n");
    return heading + QStringLiteral("<tr><td class = 'header'>") +
           escapedAll(headers).join(QStringLiteral("</td><td class = 'header'>")) +
           QStringLiteral("</td></tr></thead><tbody>\n");
}

QString ScheduledItemExport::allPrintStringForEntity(const QString &entityName, ObjectContext *context,
                                                     const Predicate &predicate)
{
    static const QString FirstOpening = QStringLiteral(
        "<table style = 'page-break-before : avoid'><thead><tr><td class = 'sectionHeader' colspan = "
        "'%1'>%2</td></tr>\n");
    static const QString ContinuationOpening =
        QStringLiteral("<table><thead><tr><td class = 'header' colspan = '%1'>%2</td></tr>\n");
    static const QString TableEnd = QStringLiteral("</tbody></table>\n");

    const std::unique_ptr<ManagedObject> prototype = prototypeForEntity(entityName, context);
    // An unknown entity still gives a well-formed table, with an empty section title and no rows.
    if (!prototype)
        return printHeading(FirstOpening, {}, {}) + TableEnd;
    const ExportableObject &kind = exportable(*prototype);
    const QStringList headers = kind.exportHeaders();
    const QString section = kind.exportSectionHeader();
    QString text = printHeading(FirstOpening, headers, section);
    // Without column titles there is nothing to repeat.
    const QString continuation =
        headers.isEmpty() ? QString() : printHeading(ContinuationOpening, headers, section);

    const QList<ManagedObject *> objects =
        ActionObject::retrieveEntitiesNamed(entityName, context, predicate, kind.exportSortDescriptors());
    // Counts rows across all objects and tables and is never reset, so both the striping and the
    // table breaks ignore where one object ends.
    int row = 0;
    for (ManagedObject *object : objects) {
        for (const QStringList &cells : exportable(*object).exportRows()) {
            // Uses the count before it is raised: row 0 is "normal", row 1 "alternate". As 76 is
            // even, the first row of a continuation table is "normal" again; an odd table size
            // would flip the striping from table to table.
            text += QStringLiteral("<tr class = \"%1\"><td>").arg(row % 2 == 0 ? u"normal" : u"alternate");
            text += escapedAll(cells).join(QStringLiteral("</td><td>")) + QStringLiteral("</td></tr>");
            ++row;
            if (row % RowsPerPrintTable == 0)
                text += TableEnd + continuation;
        }
    }
    return text + TableEnd;
}
