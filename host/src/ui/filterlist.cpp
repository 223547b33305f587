#include "sdk/filedialogs.h"

void FilterList::Append(const wchar_t* text) {
    texts_.emplace_back(text ? text : L"");
}

FilterList::operator const wchar_t*() {
    joined_.clear();
    for (const auto& text : texts_) {
        joined_ += text;
        joined_ += L'\0';
    }
    // The final null of the list; c_str adds the terminator after it.
    joined_ += L'\0';
    return joined_.c_str();
}
