#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <mutex>

// A document's dictionary of settings and window state. Workers read and write a few keys while
// they hold a context lock, so every access takes a small lock of its own and waits for nothing
// else while holding it. Changes never mark the document edited; they reach the file with the
// next save.
class DocumentMetadata
{
public:
    static constexpr int CurrentVersion = 13;
    static inline const QString VersionKey = QStringLiteral("version");
    static inline const QString DateFilterDictionaryKey = QStringLiteral("dateFilterDictionary");
    static inline const QString IdentifierKey = QStringLiteral("documentIdentifier");

    QVariant value(const QString &key) const;
    // An invalid value removes the key.
    void setValue(const QVariant &value, const QString &key);

    // The named date filter, created empty (with the entry holding it) when missing. Answered by
    // value: store a changed filter back with setDateFilterDictionary.
    QVariantMap dateFilterDictionaryForKey(const QString &name);
    void setDateFilterDictionary(const QVariantMap &filter, const QString &name);
    // Removes one key of a date filter, creating the filter when missing.
    void removeDateFilterValue(const QString &name, const QString &key);

    // The seed of a new document.
    void initializeMetadataDictionary();
    // The identifier that names the document's backup folder, made when missing or unusable.
    QString documentIdentifier();
    static bool isUsableIdentifier(const QString &identifier);

    QVariantMap dictionary() const;
    void replaceDictionary(const QVariantMap &dictionary);

    // The stored form. Empty data reads as an empty dictionary. Anything the strict decoder
    // refuses is reported in *error; what could be read is answered all the same.
    QByteArray archive(Error *error) const;
    static QVariantMap unarchive(const QByteArray &data, Error *error);

private:
    mutable std::mutex m_mutex;
    QVariantMap m_dictionary;
};
