// The Qt bridge's requests: recorded, printed and answered like the Win32 ones, from the same
// queues and answers file.

#include "file_choice.h"
#include "recorder.h"
#include "sdk/textconv.h"
#include "sdk/ui.h"

namespace host::ui {

namespace {

std::wstring SinglePath(const OpenFileAnswer& answer, std::size_t index) {
    if (answer.type == OpenFileAnswer::Type::Failure)
        throw RecorderError("a failure answered to " + host::ToUtf8(Describe(detail::At(index))));
    if (answer.type == OpenFileAnswer::Type::Cancel) return L"";
    if (!answer.hookActions.empty())
        throw RecorderError("hook actions answered to " +
                            host::ToUtf8(Describe(detail::At(index))));
    const detail::FileChoice choice = detail::ChoiceFromAnswer(answer);
    if (choice.names.size() != 1)
        throw RecorderError("several files answered to " +
                            host::ToUtf8(Describe(detail::At(index))));
    return detail::JoinPath(choice.folder, choice.names.front());
}

// The entry at path ("&File/&Open") among entries, or null.
const MenuEntry* Find(const std::vector<MenuEntry>& entries, const std::wstring& path) {
    const std::size_t slash = path.find(L'/');
    const std::wstring head = path.substr(0, slash);
    for (const MenuEntry& entry : entries) {
        if (entry.separator || entry.text != head) continue;
        if (slash == std::wstring::npos) return &entry;
        return Find(entry.entries, path.substr(slash + 1));
    }
    return nullptr;
}

} // namespace

int AskQtMessageBox(const std::wstring& ownerTitle, const std::wstring& caption,
                    const std::wstring& text, std::uint32_t style) {
    return detail::AnswerMessageBox({.kind = RequestKind::MessageBox,
                                     .style = style,
                                     .caption = caption,
                                     .text = text,
                                     .fromQt = true,
                                     .ownerTitle = ownerTitle});
}

std::wstring AskQtFileName(RequestKind kind, const std::wstring& ownerTitle,
                           const std::wstring& caption, const std::wstring& start,
                           const std::wstring& filter) {
    if (kind != RequestKind::OpenFile && kind != RequestKind::SaveFile)
        throw RecorderError("a file dialog is an OpenFile or SaveFile request");
    const std::size_t index = detail::Record({.kind = kind,
                                              .caption = caption,
                                              .parameters = filter,
                                              .folder = start,
                                              .fromQt = true,
                                              .ownerTitle = ownerTitle});
    std::wstring path;
    if (kind == RequestKind::OpenFile) {
        std::optional<OpenFileAnswer> answer = detail::TakeOpenFileAnswer();
        if (!answer) {
            detail::NoteUnanswered(index);
            answer = detail::DefaultOpenFileAnswer();
        }
        path = SinglePath(*answer, index);
    } else if (std::optional<std::wstring> answer = detail::TakeSaveFileAnswer()) {
        path = *answer;
    } else {
        detail::NoteUnanswered(index);
    }
    detail::At(index).text = path;
    detail::At(index).result = path.empty() ? 0 : 1;
    detail::Finish(index);
    return path;
}

std::wstring AskQtMenu(const std::wstring& ownerTitle, std::vector<MenuEntry> menu) {
    const std::size_t index = detail::Record({.kind = RequestKind::Menu,
                                              .fromQt = true,
                                              .ownerTitle = ownerTitle,
                                              .menu = std::move(menu)});
    std::wstring path;
    if (std::optional<std::wstring> answer = detail::TakeMenuAnswer()) {
        path = *answer;
    } else {
        detail::NoteUnanswered(index);
    }
    if (!path.empty()) {
        const MenuEntry* entry = Find(detail::At(index).menu, path);
        const char* fault = !entry                    ? "an entry the menu lacks"
                            : !entry->enabled         ? "a disabled entry"
                            : !entry->entries.empty() ? "a submenu"
                                                      : nullptr;
        if (fault)
            throw RecorderError("menu answer \"" + host::ToUtf8(path) + "\" chooses " + fault +
                                ": " + host::ToUtf8(Describe(detail::At(index))));
    }
    detail::At(index).text = path;
    detail::At(index).result = path.empty() ? 0 : 1;
    detail::Finish(index);
    return path;
}

void NoteQtCall(RequestKind kind, const std::wstring& text,
                const std::vector<std::wstring>& arguments, const std::wstring& folder) {
    if (kind != RequestKind::StartProcess && kind != RequestKind::OpenUrl &&
        kind != RequestKind::RevealFile)
        throw RecorderError("an outside call is a StartProcess, OpenUrl or RevealFile request");
    const std::size_t index = detail::Record({.kind = kind,
                                              .text = text,
                                              .folder = folder,
                                              .result = 1,
                                              .fromQt = true,
                                              .arguments = arguments});
    detail::Finish(index);
}

} // namespace host::ui
