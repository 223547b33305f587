// The record's debug text for dumps and error reports. Names come from referenced files: they
// are appended as data, never used as a format.

#include "core/errors.h"
#include "core/stringtable.h"
#include "refanim/RefAnim.h"
#include "sdk/mxs.h"

namespace {

constexpr struct {
    BYTE bit;
    const wchar_t* label;
} kStateLabels[] = {
    {REFANIM_REPLACED, L"Replaced, "}, {REFANIM_MODIFIED, L"Modified, "},
    {REFANIM_LOCDEP, L"LocDep, "},     {REFANIM_ADDED, L"Added, "},
    {REFANIM_REMOVED, L"Removed, "},   {REFANIM_RENAMED, L"Renamed, "},
    {REFANIM_TOGGLED, L"Toggled, "},
};

} // namespace

void RefAnim::PrintData() {
    the_listener->edit_stream->puts(L"\n");
    the_listener->edit_stream->puts(GetDataText().data());
    the_listener->edit_stream->flush();
}

WStr RefAnim::GetDataText() {
    WStr text;
    text += L"\nType: ";
    text += GetTypeName();
    text += L"\nThe Anim Ref: ";
    text += DescribeDependents(Anim);

    // Resolving the path is only looked at; the record's last step stays what it was.
    const int lastOperation = LastOperation;
    try {
        Animatable* found = nullptr;
        Animatable* parent = nullptr;
        int index = -1;
        int tabIndex = -1;
        Tab<int> numbers;
        GetAnimByPath(GetOwnerTarget(), &found, &parent, &index, &tabIndex, &numbers);
        LastOperation = lastOperation;
        if (parent) {
            text += L"\nAnim Owner: ";
            text += DescribeDependents(parent->IsRefMaker() ? static_cast<ReferenceMaker*>(parent)
                                                            : nullptr);
        }
    } catch (...) {
        LastOperation = lastOperation;
        text += L"\nGetAnimByPath failed.";
    }

    text += L"\nPath: ";
    for (int i = 0; i < Path.Count(); ++i) {
        text += Path[i];
        text += L",";
    }
    text += L"\nPathByN: ";
    for (int i = 0; i < PathByNumber.Count(); ++i) {
        text += std::to_wstring(PathByNumber[i]).c_str();
        text += L",";
    }
    text += L"\nOverridden State: ";
    if (OverriddenState == 0) text += L"None.";
    for (const auto& [bit, label] : kStateLabels)
        if (OverriddenState & bit) text += label;
    text += L"\nLast Operation: ";
    if (LastOperation >= 0) text += LoadResourceString(static_cast<UINT>(LastOperation));
    return text;
}

WStr RefAnim::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIM));
}
