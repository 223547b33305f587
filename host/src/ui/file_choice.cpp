#include "file_choice.h"

namespace host::ui::detail {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

bool IsFullPath(const std::wstring& name) {
    return !name.empty() && (IsSeparator(name[0]) || (name.size() > 1 && name[1] == L':'));
}

FileChoice Split(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"/\\");
    if (separator == std::wstring::npos) return {L"", {path}};
    // The root folder keeps its separator.
    return {path.substr(0, separator == 0 ? 1 : separator), {path.substr(separator + 1)}};
}

} // namespace

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    if (IsSeparator(folder.back())) return folder + name;
    const bool backslashes =
        folder.find(L'\\') != std::wstring::npos && folder.find(L'/') == std::wstring::npos;
    return folder + (backslashes ? L'\\' : L'/') + name;
}

FileChoice ChoiceFromAnswer(const OpenFileAnswer& answer) {
    if (answer.names.empty()) throw RecorderError("open-file answer without a file name");
    if (answer.folder.empty() && answer.names.size() == 1) return Split(answer.names.front());
    return {answer.folder, answer.names};
}

std::wstring FieldText(const FileChoice& choice) {
    if (choice.names.size() == 1) return choice.names.front();
    std::wstring text;
    for (const auto& name : choice.names)
        text += (text.empty() ? L"\"" : L" \"") + name + L"\"";
    return text;
}

FileChoice ChoiceFromField(const std::wstring& folder, const std::wstring& field) {
    if (field.empty() || field.front() != L'"') {
        if (IsFullPath(field)) return Split(field);
        return {folder, {field}};
    }
    FileChoice choice{folder, {}};
    std::size_t i = 0;
    while ((i = field.find(L'"', i)) != std::wstring::npos) {
        const std::size_t end = field.find(L'"', i + 1);
        if (end == std::wstring::npos) break;
        choice.names.push_back(field.substr(i + 1, end - i - 1));
        i = end + 1;
    }
    return choice;
}

} // namespace host::ui::detail
