#pragma once
// The container helper object (a helper that gathers scene nodes and can be unloaded and
// reloaded): its parameter block and its own function-publishing interface, whose calls the
// stand-in logs in call order.

#include <string>
#include <vector>

#include "sdk/fp.h"

inline constexpr Class_ID CONTAINER_HELPER_CLASS_ID{0x6e34b493, 0xe3c48e41};
inline constexpr Interface_ID CONTAINER_HELPER_INTERFACE{0xb314e0f8, 0x4b104959};

// Functions of the container interface: two operations without arguments, the second declared
// right after the first, and a boolean query without arguments.
enum : FunctionID {
    CONTAINER_FN_OP_A = 0,
    CONTAINER_FN_OP_B = 1,
    CONTAINER_FN_QUERY_C = 2,
};

// Parameters of the container's block 0: an int setting (an edit sends REFMSG_CHANGE) and the
// answer of the query.
enum : ParamID {
    CONTAINER_PARAM_SETTING = 0,
    CONTAINER_PARAM_QUERY_ANSWER = 1,
};

namespace host::test {
// Every call of the container interface since the last clear: "opA", "opB" or "queryC", each
// followed by " " and the container's setting at the call.
const std::vector<std::wstring>& ContainerHelperCalls();
void ClearContainerHelperCalls();
} // namespace host::test
