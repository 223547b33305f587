#pragma once
// XRef items: the XRef object (superclass 0x60, (0x92AAB38C, 0)), the XRef controller (a
// transform controller, (0x32FB4637, 0x65FD482B)) and the XRef material ((0x272C0D4B,
// 0x432A414B)) answer three function-publishing interfaces, whose functions are
// numbered by their declaration order:
//   item  (0x5FA551F4, 0x442F057C): 1 source file (the asset's file name as text), 2 source item
//         name, 3 set the source (file, item), 4 needs refresh (boolean; set by a source change,
//         cleared by the core interface's refresh);
//   proxy (0x030D59DF, 0x2F06322B): 1 proxy file, 2 proxy item name, 3 set the proxy (file,
//         item), 4 set viewport proxy, 5 viewport proxy on, 6 set render proxy, 7 render proxy on;
//   third (0x72C913B1, 0x6C3D2940): function id 256 answers the use-local switch (low 16 bits),
//         257 sets it.
// The core interface (0x38575E56, 0x3B852A63) "XRefCore" has 1 `UpdateChangedXRefs` (refreshes
// every item that needs it; each call logged) and 2 `RefreshCount`.

#include "sdk/fp.h"

inline constexpr Interface_ID XREF_ITEM_INTERFACE{0x5fa551f4, 0x442f057c};
inline constexpr Interface_ID XREF_PROXY_INTERFACE{0x030d59df, 0x2f06322b};
inline constexpr Interface_ID XREF_THIRD_INTERFACE{0x72c913b1, 0x6c3d2940};
inline constexpr Interface_ID XREF_CORE_INTERFACE{0x38575e56, 0x3b852a63};
inline constexpr Class_ID XREF_OBJECT_CLASS_ID{0x92aab38c, 0};
inline constexpr Class_ID XREF_CONTROLLER_CLASS_ID{0x32fb4637, 0x65fd482b};
inline constexpr Class_ID XREF_MATERIAL_CLASS_ID{0x272c0d4b, 0x432a414b};

namespace host {
// How often the core interface's refresh ran since the process started.
int XRefRefreshCount();
} // namespace host
