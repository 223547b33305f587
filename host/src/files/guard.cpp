#include "guard.h"

#include <exception>

#include "sdk/wstr.h"

namespace host::files {

std::wstring CallGuarded(const std::function<void()>& fn) {
    try {
        fn();
        return {};
    } catch (const MAXException& e) {
        return e.message.isNull() ? L"exception" : e.message.str();
    } catch (const std::exception& e) {
        WStr text;
        text.printf(L"%S", e.what());
        return text.str();
    } catch (...) {
        return L"unknown exception";
    }
}

} // namespace host::files
