// Archives read from documents and cache files: strict and lenient decoding never crash, and what
// decodes strictly archives again to an equal dictionary.
#include "document/DocumentMetadata.h"
#include "platform/CborArchive.h"

#include <QCoreApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Error error;
    const std::optional<QVariantMap> strict = CborArchive::decode(bytes, &error);
    Error lenientError;
    const QVariantMap lenient = CborArchive::decodeLenient(bytes, &lenientError);
    if (strict) {
        // Compared by their encoding: a NaN is never equal to itself as a value.
        Error again;
        const QByteArray encoded = CborArchive::encode(*strict, &again);
        if (!again.isNull())
            std::abort();
        if (CborArchive::encode(lenient, &again) != encoded)
            std::abort(); // the lenient reading of a sound archive is the archive
        const std::optional<QVariantMap> back = CborArchive::decode(encoded, &again);
        if (!back || CborArchive::encode(*back, &again) != encoded)
            std::abort();
    }
    Error metadataError;
    (void)DocumentMetadata::unarchive(bytes, &metadataError);
    return 0;
}
