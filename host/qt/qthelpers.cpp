#include "qt/qthelpers.h"

namespace {

std::vector<std::wstring>& Requests() {
    static auto* requests = new std::vector<std::wstring>;
    return *requests;
}

} // namespace

namespace QtHelpers {

HICON* CreateHIconsFromMultiResIcon(const wchar_t* iconName, int& count) {
    Requests().push_back(iconName ? iconName : L"");
    count = 0;
    return nullptr;
}

} // namespace QtHelpers

namespace host::test {

const std::vector<std::wstring>& HostIconRequests() {
    return Requests();
}

void ClearHostIconRequests() {
    Requests().clear();
}

} // namespace host::test
