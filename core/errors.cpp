#include "core/errors.h"

#include "core/dependents.h"
#include "core/module.h"
#include "core/stringtable.h"
#include "sdk/interface.h"
#include "sdk/ui.h"

#include <cstdint>

namespace {

WStr& DialogText() {
    static WStr text;
    return text;
}

// Every "\n" as "\r\n", the line breaks an edit control shows.
WStr WithCarriageReturns(const WStr& text) {
    std::wstring out;
    for (wchar_t c : text.str()) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return WStr(std::move(out));
}

// The superclass of the RefAnim records, whose dependence on a block is not described.
constexpr SClass_ID kRefAnimSuperClass = 0x8663dfa8;
constexpr Class_ID kListedDependentsClass(0x402c7c2d, 0x0f9c3c6d);

WStr Describe(ReferenceMaker* maker) {
    if (!maker) return WStr(L"NULL");
    WStr name;
    maker->GetClassName(name, true);
    const Class_ID cls = maker->ClassID();
    WStr line;
    // Addresses print as the low 32 bits, signed, the way "%d" shows them.
    line.printf(
        L"(%d) SuperClassID:%d ClassID:(%d,%d)",
        static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(maker))),
        static_cast<int>(maker->SuperClassID()), static_cast<int>(cls.PartA()),
        static_cast<int>(cls.PartB()));
    WStr text = name + line;
    if (maker->SuperClassID() == SCLASS_PARAMBLOCK2) {
        text += L"\n<Dependents:";
        DependentIterator it(static_cast<ReferenceTarget*>(maker));
        while (ReferenceMaker* dependent = it.Next())
            if (dependent->SuperClassID() != kRefAnimSuperClass)
                text += WStr(L"\n") + Describe(dependent);
        text += L"\n>";
    } else if (cls == kListedDependentsClass && maker->IsRefTarget()) {
        text += L"\n<Dependents:";
        RefMakerTab dependents;
        CollectDependents(static_cast<ReferenceTarget*>(maker), &dependents);
        // Entry 0 is the target itself.
        for (int i = 1; i <= 2 && i < dependents.Count(); ++i)
            text += WStr(L"\n") + Describe(dependents[i]);
        text += L"\n>";
    }
    return text;
}

} // namespace

void ThrowWithCause(const WStr& text, const MAXException* inner) {
    WStr full = text;
    if (inner) full += WStr(L"\n\n") + inner->message;
    throw MAXException(full.data(), 0);
}

void ReportError(const WStr& text, int opId, const MAXException* inner) {
    WStr full = text;
    if (opId >= 0) {
        // Copied at once: the string table's buffer is shared.
        const WStr step(LoadResourceString(static_cast<UINT>(opId)));
        full += WStr(L"\nLast Operation: ") + step;
    }
    if (inner) full += WStr(L"\n\n") + inner->message;
    ShowErrorDialog(full);
}

void ShowErrorDialog(const WStr& text) {
    if (!IsHostNotQuiet()) return;
    DialogText() = WithCarriageReturns(text);
    MessageBeep(MB_ICONERROR);
    DialogBoxParamW(hInstance, IDD_REFERENCE_ERROR, GetCOREInterface()->GetMAXHWnd(),
                    ErrorDialogProc, 0);
}

bool IsHostNotQuiet() {
    return !GetCOREInterface()->GetQuietMode(TRUE);
}

INT_PTR ErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetDlgItemTextW(dialog, IDC_TEXT, DialogText().data());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_OK) EndDialog(dialog, 1);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

const WStr& GetErrorDialogText() {
    return DialogText();
}

WStr DescribeDependents(ReferenceMaker* target) {
    try {
        return Describe(target);
    } catch (...) {
        return WStr(L"Unable To Retrieve Data");
    }
}
