#pragma once
// The plug-in loader's view of the registrations: a mark, and the removal of everything
// registered after it (what a plug-in that refused to load left behind).

#include <cstdint>

namespace host::detail {

std::uint64_t NotificationMark();
void UnregisterNotificationsSince(std::uint64_t mark);

} // namespace host::detail
