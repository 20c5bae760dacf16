#pragma once

#include "finance/TransactionTypeTransformer.h"
#include "finance/TransactionTypes.h"

#include <ostream>

// A failed comparison of transaction types shows the type's name and stored code, not its bytes.
inline void PrintTo(TransactionType type, std::ostream *out)
{
    const int code = TransactionTypes::stored(type);
    const QVariant name = TransactionTypeTransformer::shared().transformedValue(code);
    *out << (name.isValid() ? name.toString().toStdString() : std::string("unnamed type")) << " (" << code
         << ")";
}
