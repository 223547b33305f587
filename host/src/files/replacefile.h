#pragma once
// Writing a whole file in place of another through a temporary file beside it, as scene saves
// do: a failed or killed write leaves an existing file as it was.
//
// The temporary file has a short name of its own whatever the length of the target's
// ("~<hash of the target's name>.<unique part>.tvhsave"), so a name at the file system's length
// limit can still be saved. While it is written the temporary file is locked; one left behind
// by a write that was killed is unlocked, and the next write to the same target removes it.
// A read-only target is refused, as the host refuses to save over it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host::files {

// Writes bytes as the file at target; answers false with the reason in error.
bool ReplaceFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
                 std::wstring& error);

// The start of the names of the temporary files of writes to target (in target's folder).
std::string TemporaryPrefix(const std::filesystem::path& target);

} // namespace host::files
