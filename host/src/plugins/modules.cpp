#include "src/plugins/modules.h"

#include "sdk/paths.h"
#include "sdk/textconv.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {
struct Module {
    std::string name;
    std::wstring path; // the library file, absolute; empty for none
    const host::ResourceTable* resources;
    // The string table by id, made on first use: scripts look class names up by their string
    // ids every time they name a class.
    std::unordered_map<UINT, const wchar_t*> strings = {};
};

// The handle of a module is the address of its record, so every plug-in gets a distinct handle
// that the host can map back.
std::vector<std::unique_ptr<Module>>& Modules() {
    static auto* list = new std::vector<std::unique_ptr<Module>>();
    return *list;
}

Module* FindModule(HINSTANCE handle) {
    for (const auto& m : Modules())
        if (reinterpret_cast<HINSTANCE>(m.get()) == handle) return m.get();
    return nullptr;
}
} // namespace

namespace host::detail {

HINSTANCE CreateModule(const std::string& name, const std::string& path,
                       const ResourceTable* table) {
    std::wstring file;
    if (!path.empty()) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        file = NormalizePath(FromUtf8((error ? std::filesystem::path(path) : absolute).string()));
    }
    Modules().push_back(std::make_unique<Module>(Module{name, file, table}));
    return reinterpret_cast<HINSTANCE>(Modules().back().get());
}

void DestroyModule(HINSTANCE handle) {
    auto& list = Modules();
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [&](const auto& m) { return reinterpret_cast<HINSTANCE>(m.get()) == handle; }),
               list.end());
}

bool IsModule(HINSTANCE handle) {
    return FindModule(handle) != nullptr;
}

namespace {
// The module when it has resources in the host's language, else null.
Module* WithResources(HINSTANCE handle) {
    Module* m = FindModule(handle);
    return m && m->resources && m->resources->language == kResourceLanguage ? m : nullptr;
}
} // namespace

const ResourceTable* ModuleResources(HINSTANCE handle) {
    const Module* m = WithResources(handle);
    return m ? m->resources : nullptr;
}

const wchar_t* ModuleString(HINSTANCE handle, UINT id) {
    Module* m = WithResources(handle);
    if (!m) return nullptr;
    if (m->strings.empty())
        for (int i = m->resources->numStrings - 1; i >= 0; --i) // the first entry of an id wins
            if (const auto& entry = m->resources->strings[i]; entry.text)
                m->strings[entry.id] = entry.text;
    const auto found = m->strings.find(id);
    return found == m->strings.end() ? nullptr : found->second;
}

} // namespace host::detail

namespace host {

const DialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id) {
    const ResourceTable* table = detail::ModuleResources(module);
    if (!table) return nullptr;
    for (int i = 0; i < table->numDialogs; ++i)
        if (table->dialogs[i].id == id) return &table->dialogs[i];
    return nullptr;
}

const wchar_t* FindStringResource(HINSTANCE module, UINT id) {
    return detail::ModuleString(module, id);
}

} // namespace host

int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int maxChars) {
    const wchar_t* text = host::FindStringResource(module, id);
    if (maxChars == 0) {
        if (buffer) *reinterpret_cast<const wchar_t**>(buffer) = text;
        return text ? static_cast<int>(std::wcslen(text)) : 0;
    }
    if (!buffer || maxChars < 0) return 0;
    if (!text) {
        buffer[0] = L'\0';
        return 0;
    }
    const int n =
        static_cast<int>(std::min<size_t>(std::wcslen(text), static_cast<size_t>(maxChars - 1)));
    std::wmemcpy(buffer, text, static_cast<size_t>(n));
    buffer[n] = L'\0';
    return n;
}

WStr GetResourceStringAsMSTR(HINSTANCE module, UINT id) {
    const wchar_t* text = host::FindStringResource(module, id);
    return text ? WStr(text) : WStr();
}

DWORD GetModuleFileNameW(HINSTANCE module, wchar_t* buffer, DWORD size) {
    const Module* m = FindModule(module);
    if (!m || m->path.empty() || !buffer || size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(m->path.size(), size - 1);
    std::wmemcpy(buffer, m->path.data(), n);
    buffer[n] = L'\0';
    return m->path.size() < size ? static_cast<DWORD>(n) : size;
}

BOOL DisableThreadLibraryCalls(HINSTANCE module) {
    return host::detail::IsModule(module) ? TRUE : FALSE;
}
