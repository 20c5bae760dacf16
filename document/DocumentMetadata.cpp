/*
 * Holds a document's settings in one map and converts that map to and from CBOR. Methods that
 * touch the stored map take the mutex for the whole of their access and hand out copies, so a
 * caller's changes count only once they are written back. Date filters are maps nested under a
 * single key, which is why changing one means rewriting the outer map too.
 */
#include "document/DocumentMetadata.h"

#include "platform/CborArchive.h"

#include <QRegularExpression>
#include <QUuid>

// A missing key gives an invalid QVariant, which converts to an empty string or 0.
QVariant DocumentMetadata::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_dictionary.value(key);
}

// An invalid value removes the key, so setValue({}, key) is the way to clear a setting.
void DocumentMetadata::setValue(const QVariant &value, const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (value.isValid())
        m_dictionary.insert(key, value);
    else
        m_dictionary.remove(key);
}

// Reading also creates: an unknown name is stored as an empty filter before it is returned.
QVariantMap DocumentMetadata::dateFilterDictionaryForKey(const QString &name)
{
    std::lock_guard lock(m_mutex);
    QVariantMap filters = m_dictionary.value(DateFilterDictionaryKey).toMap();
    if (!filters.contains(name)) {
        filters.insert(name, QVariantMap());
        m_dictionary.insert(DateFilterDictionaryKey, filters);
    }
    return filters.value(name).toMap();
}

void DocumentMetadata::setDateFilterDictionary(const QVariantMap &filter, const QString &name)
{
    std::lock_guard lock(m_mutex);
    QVariantMap filters = m_dictionary.value(DateFilterDictionaryKey).toMap();
    filters.insert(name, filter);
    m_dictionary.insert(DateFilterDictionaryKey, filters);
}

// Takes no lock itself, since both calls do. The named filter exists afterwards even if it did not
// before.
void DocumentMetadata::removeDateFilterValue(const QString &name, const QString &key)
{
    QVariantMap filter = dateFilterDictionaryForKey(name);
    filter.remove(key);
    setDateFilterDictionary(filter, name);
}

// Resets these three entries and leaves other keys alone.
void DocumentMetadata::initializeMetadataDictionary()
{
    QVariantMap rows;
    for (const char *kind : {"Account", "Debt", "Expense", "Budget", "Income", "Transfer", "dna"})
        rows.insert(QString::fromLatin1(kind), QVariantMap());
    std::lock_guard lock(m_mutex);
    m_dictionary.insert(VersionKey, CurrentVersion);
    m_dictionary.insert(QStringLiteral("includedReportRows"), rows);
    m_dictionary.insert(QStringLiteral("rowLevelFiltration"), QVariantMap());
}

bool DocumentMetadata::isUsableIdentifier(const QString &identifier)
{
    // It becomes a folder name: letters, digits and hyphens only, so a file can never point its
    // backups somewhere else.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return pattern.match(identifier).hasMatch();
}

// A missing or unusable identifier is replaced and stored under the same lock, so threads asking
// at once get the same one. A UUID without braces has 36 characters, hex digits and hyphens, and
// so passes the check.
QString DocumentMetadata::documentIdentifier()
{
    std::lock_guard lock(m_mutex);
    QString identifier = m_dictionary.value(IdentifierKey).toString();
    if (!isUsableIdentifier(identifier)) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_dictionary.insert(IdentifierKey, identifier);
    }
    return identifier;
}

QVariantMap DocumentMetadata::dictionary() const
{
    std::lock_guard lock(m_mutex);
    return m_dictionary;
}

void DocumentMetadata::replaceDictionary(const QVariantMap &dictionary)
{
    std::lock_guard lock(m_mutex);
    m_dictionary = dictionary;
}

QByteArray DocumentMetadata::archive(Error *error) const
{
    // Encodes a copy, so the mutex is not held during the encoding.
    return CborArchive::encode(dictionary(), error);
}

// Empty data is an empty dictionary, not an error. When strict decoding fails, the caller gets
// both the strict error and whatever the lenient pass could recover, so a set error does not mean
// the result is empty.
QVariantMap DocumentMetadata::unarchive(const QByteArray &data, Error *error)
{
    if (data.isEmpty())
        return {};
    Error strictError;
    if (std::optional<QVariantMap> decoded = CborArchive::decode(data, &strictError))
        return *decoded;
    if (error)
        *error = strictError;
    return CborArchive::decodeLenient(data, nullptr);
}
