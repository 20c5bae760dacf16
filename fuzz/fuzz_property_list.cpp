// Toolbar files and other property lists: any bytes are read or refused, never a crash or hang.
#include "platform/PropertyListReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Error error;
    (void)PropertyListReader::read(bytes, &error);
    return 0;
}
