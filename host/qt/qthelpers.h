#pragma once
// The host's Qt helpers that plug-ins call.

#include "sdk/maxtypes.h"

namespace QtHelpers {

// The icon handles of a multi-resolution icon of the host's icon system ("Folder/Name"), and
// their number in count. The caller owns the array (delete[]) and the handles. The stand-in's
// icon system holds no icons: it notes the name and answers null with a count of 0.
HICON* CreateHIconsFromMultiResIcon(const wchar_t* iconName, int& count);

} // namespace QtHelpers

#include <string>
#include <vector>

namespace host::test {
// The names CreateHIconsFromMultiResIcon was asked for since the last clear.
const std::vector<std::wstring>& HostIconRequests();
void ClearHostIconRequests();
} // namespace host::test
