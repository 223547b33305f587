#include "types/CATBranchFile.h"

#include <string>

namespace {

void PutText(std::vector<std::uint8_t>& out, const std::wstring& text) {
    for (wchar_t c : text) {
        const auto unit = static_cast<std::uint16_t>(c);
        out.push_back(static_cast<std::uint8_t>(unit & 0xff));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

} // namespace

bool IsWritableBranchPath(const NamePath& path) {
    for (int k = 0; k < path.Count(); ++k)
        if (std::wstring(path[k].data()).find(L'"') != std::wstring::npos) return false;
    return true;
}

std::vector<std::uint8_t> CATBranchFileBytes(const std::vector<NamePath>& paths) {
    std::vector<std::uint8_t> out;
    for (const NamePath& path : paths) {
        if (!IsWritableBranchPath(path)) continue;
        for (int k = 0; k < path.Count(); ++k) {
            PutText(out, L"Branch \"");
            PutText(out, path[k].data());
            PutText(out, L"\" { ");
        }
        PutText(out, L"Value \"WeldedLeaves\" 0 ");
        for (int k = 0; k < path.Count(); ++k)
            PutText(out, L"} ");
    }
    return out;
}
