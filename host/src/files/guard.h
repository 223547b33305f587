#pragma once
// Calls into plug-in code (Save, Load, class creation) with their exceptions turned into text.

#include <functional>
#include <string>

namespace host::files {

// Runs fn; answers "" when it returned, otherwise the text of what it threw.
std::wstring CallGuarded(const std::function<void()>& fn);

} // namespace host::files
