#include "openfile.h"
#include "recorder.h"
#include "sdk/bmmhistory.h"
#include "sdk/ui.h"
#include "windows.h"

#include <algorithm>
#include <map>

namespace host::ui::detail {

namespace {

struct Stored {
    std::vector<std::wstring> folders;
    std::wstring defaultFolder;
};

struct HistoryStore {
    std::map<std::wstring, Stored> byTitle;
    bool showPlus = true;
};

HistoryStore& TheStore() {
    static HistoryStore* store = new HistoryStore;
    return *store;
}

} // namespace

void ResetHistory() {
    TheStore() = {};
}

} // namespace host::ui::detail

using host::ui::detail::FindWindowEntry;
using host::ui::detail::TheStore;

void bmmHistoryList::Init(const wchar_t* initialFolder) {
    folders_.clear();
    default_ = initialFolder ? initialFolder : L"";
}

void bmmHistoryList::SetTitle(const wchar_t* title) {
    title_ = title ? title : L"";
}

void bmmHistoryList::LoadDefaults() {
    const auto& byTitle = TheStore().byTitle;
    auto found = byTitle.find(title_);
    if (found == byTitle.end()) return;
    folders_ = found->second.folders;
    if (default_.empty()) default_ = found->second.defaultFolder;
}

void bmmHistoryList::SetDefaultPath(const wchar_t* folder) {
    default_ = folder ? folder : L"";
}

void bmmHistoryList::SetDlgInfo(HWND dialog, HWND templateDialog, int comboId) {
    dialog_ = dialog;
    templateDialog_ = templateDialog;
    comboId_ = comboId;
}

void bmmHistoryList::LoadList() {
    host::ui::detail::Window* combo = FindWindowEntry(GetDlgItem(templateDialog_, comboId_));
    if (!combo) return;
    combo->items = folders_;
    combo->selection = folders_.empty() ? -1 : 0;
    combo->touched = true;
}

void bmmHistoryList::NewPath(const wchar_t* folder) {
    if (!folder || !*folder) return;
    std::erase(folders_, std::wstring(folder));
    folders_.insert(folders_.begin(), folder);
    if (folders_.size() > kMaxFolders) folders_.resize(kMaxFolders);
}

void bmmHistoryList::SaveList() {
    TheStore().byTitle[title_] = {folders_, default_};
}

void bmmHistoryList::SetPath() {
    const host::ui::detail::Window* combo = FindWindowEntry(GetDlgItem(templateDialog_, comboId_));
    if (!combo || combo->selection < 0 ||
        static_cast<std::size_t>(combo->selection) >= combo->items.size())
        return;
    const std::wstring& folder = combo->items[static_cast<std::size_t>(combo->selection)];
    SendMessageW(dialog_, host::ui::detail::kSetFolderMessage, 0,
                 reinterpret_cast<LPARAM>(folder.c_str()));
}

const wchar_t* bmmHistoryList::Path(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return folders_[static_cast<std::size_t>(i)].c_str();
}

bool bmmHistoryList::ShowPlusButton() const {
    return TheStore().showPlus;
}

namespace host::test {

std::vector<std::wstring> HistoryFolders(const std::wstring& title) {
    const auto& byTitle = TheStore().byTitle;
    auto found = byTitle.find(title);
    return found == byTitle.end() ? std::vector<std::wstring>{} : found->second.folders;
}

void SetHistoryPlusButton(bool show) {
    TheStore().showPlus = show;
}

} // namespace host::test
