// The open-file dialog's responder: the answer (or the field as a hook left it) goes into the
// caller's buffer the way the system dialog writes it.

#include "openfile.h"
#include "file_choice.h"
#include "recorder.h"
#include "sdk/textconv.h"

#include <algorithm>
#include <cwchar>

namespace host::ui::detail {

namespace {

DWORD lastError = 0;

// The filter's name and pattern pairs, separated by "|".
std::wstring FilterText(const wchar_t* filter) {
    std::wstring out;
    if (!filter) return out;
    for (const wchar_t* p = filter; *p; p += std::wcslen(p) + 1) {
        if (!out.empty()) out += L'|';
        out += p;
    }
    return out;
}

int TemplateId(const OPENFILENAMEW& ofn) {
    if (!(ofn.Flags & OFN_ENABLETEMPLATE) || !IS_INTRESOURCE(ofn.lpTemplateName)) return 0;
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(ofn.lpTemplateName));
}

// The strings the buffer receives: one full path, or the folder followed by the names.
std::vector<std::wstring> BufferStrings(const FileChoice& choice, bool multi, std::size_t index) {
    if (choice.names.empty() || choice.names.front().empty())
        throw RecorderError("open-file choice without a file name");
    if (choice.names.size() == 1) return {JoinPath(choice.folder, choice.names.front())};
    if (!multi)
        throw RecorderError("several files answered to a single-selection " +
                            host::ToUtf8(Describe(At(index))));
    std::vector<std::wstring> strings{choice.folder};
    strings.insert(strings.end(), choice.names.begin(), choice.names.end());
    return strings;
}

// Writes the strings null-separated, with a second null after the last one in multi-selection
// mode; answers the characters needed, or 0 when they do not fit.
std::size_t Write(OPENFILENAMEW& ofn, const std::vector<std::wstring>& strings, bool multi) {
    std::size_t needed = multi ? 1 : 0;
    for (const auto& s : strings)
        needed += s.size() + 1;
    if (needed > ofn.nMaxFile) return needed;
    wchar_t* out = ofn.lpstrFile;
    for (const auto& s : strings) {
        out = std::copy(s.begin(), s.end(), out);
        *out++ = L'\0';
    }
    if (multi) *out = L'\0';

    std::size_t nameStart = 0;
    std::size_t dot = std::wstring::npos;
    if (strings.size() == 1) {
        const std::size_t separator = strings.front().find_last_of(L"/\\");
        nameStart = separator == std::wstring::npos ? 0 : separator + 1;
        dot = strings.front().find_last_of(L'.');
        if (dot != std::wstring::npos && dot < nameStart) dot = std::wstring::npos;
    } else {
        nameStart = strings.front().size() + 1;
        dot = strings[1].find_last_of(L'.');
        if (dot != std::wstring::npos) dot += nameStart;
    }
    ofn.nFileOffset = static_cast<WORD>(nameStart);
    ofn.nFileExtension = dot == std::wstring::npos ? 0 : static_cast<WORD>(dot + 1);
    return 0;
}

Request Describing(const OPENFILENAMEW* ofn) {
    Request request{.kind = RequestKind::OpenFile};
    if (!ofn) return request;
    request.owner = ofn->hwndOwner;
    request.templateId = TemplateId(*ofn);
    request.style = ofn->Flags;
    request.caption = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
    request.parameters = FilterText(ofn->lpstrFilter);
    request.folder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
    return request;
}

// Ends the request: the hook (if any) hears WM_DESTROY, the printer sees the outcome.
BOOL Conclude(std::size_t index, std::optional<HookedDialog>& hook, BOOL result, DWORD error) {
    if (hook) hook->End();
    lastError = error;
    At(index).result = result;
    At(index).error = error;
    Finish(index);
    return result;
}

BOOL Respond(std::size_t index, OPENFILENAMEW& ofn, const OpenFileAnswer& answer) {
    std::optional<HookedDialog> hook;
    if ((ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook) hook.emplace(index, ofn);
    if (answer.type == OpenFileAnswer::Type::Cancel) return Conclude(index, hook, FALSE, 0);
    if (answer.type == OpenFileAnswer::Type::Failure)
        return Conclude(index, hook, FALSE, answer.error);

    std::optional<FileChoice> choice = ChoiceFromAnswer(answer);
    if (hook) choice = hook->Choose(*choice, answer.hookActions);
    if (!choice) return Conclude(index, hook, FALSE, 0);

    const bool multi = (ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    const std::vector<std::wstring> strings = BufferStrings(*choice, multi, index);
    if (const std::size_t needed = Write(ofn, strings, multi)) {
        ofn.lpstrFile[0] = static_cast<wchar_t>(std::min<std::size_t>(needed, 0xFFFF));
        return Conclude(index, hook, FALSE, FNERR_BUFFERTOOSMALL);
    }
    std::wstring chosen;
    for (const auto& s : strings)
        chosen += (chosen.empty() ? L"" : L"\n") + s;
    At(index).text = chosen;
    if (hook) hook->FileOk();
    return Conclude(index, hook, TRUE, 0);
}

} // namespace

void ResetOpenFile() {
    lastError = 0;
}

} // namespace host::ui::detail

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
    using namespace host::ui;
    using namespace host::ui::detail;
    lastError = 0;
    const std::size_t index = Record(Describing(ofn));
    std::optional<HookedDialog> none;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW))
        return Conclude(index, none, FALSE, CDERR_STRUCTSIZE);
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
        return Conclude(index, none, FALSE, CDERR_INITIALIZATION);

    std::optional<OpenFileAnswer> answer = TakeOpenFileAnswer();
    if (!answer) {
        NoteUnanswered(index);
        answer = DefaultOpenFileAnswer();
    }
    return Respond(index, *ofn, *answer);
}

DWORD CommDlgExtendedError() {
    return host::ui::detail::lastError;
}
