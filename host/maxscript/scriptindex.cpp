#include "maxscript/scriptindex.h"

#include <limits>

#include "maxscript/maxscript.h"

namespace maxscript {

int ToIndex(const Value& v) {
    const int n = v.ToInteger();
    if (n == std::numeric_limits<int>::min())
        ThrowRuntimeError(L"index out of range: " + v.Print());
    return n - 1;
}

} // namespace maxscript
