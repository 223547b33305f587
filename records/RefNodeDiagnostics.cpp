// How a node record describes itself: the description that error reports embed, the dump to
// the MAXScript listener, and the one reporter through which every guarded operation of the
// record ends a failure. Names from the referenced file are appended as text, never used as a
// format: only the record's own numbers go through a format.

#include "core/errors.h"
#include "core/modstack.h"
#include "core/stringtable.h"
#include "records/RefNode.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"

namespace {

WStr ClassNameOf(ReferenceTarget* target) {
    WStr name;
    target->GetClassName(name, true);
    return name;
}

} // namespace

void RefNode::AppendStateLines(WStr& text) {
    text += NodeLoaded ? L"\nNode Loaded: TRUE" : L"\nNode Loaded: FALSE";
    text += FormatNumber(L"\nOverridden Flags: %d", static_cast<int>(OverriddenFlags));
    if (OverriddenFlags & OvrMaterial)
        text += FormatNumber(L"\nOverridden Material: %d", AddressNumber(OverriddenMaterial));
    else
        text += L"\nOverridden Material: None";

    text += L"\nWSRefMods: ";
    for (int i = 0; i < WSRefMods.Count(); ++i) {
        const RefModifier* m = WSRefMods[i];
        if (!m) {
            text += L"\nNull RefMod: ";
            continue;
        }
        text += L"\nName: ";
        text += m->Name;
        text += FormatNumber(L", Index: %d", m->Index);
        text += FormatNumber(L", State: %d", m->State);
        text += FormatNumber(L", Toggles: %d", m->Toggles);
        text += FormatNumber(L", Modifier: %d", AddressNumber(m->Mod));
    }

    text += L"\nOSRefMods: ";
    for (int i = 0; i < OSRefMods.Count(); ++i) {
        const RefModifier* m = OSRefMods[i];
        if (!m) {
            text += L"\nNull RefMod: ";
            continue;
        }
        text += L"\nName: ";
        text += m->Name;
        text += FormatNumber(L", Index: %d", m->Index);
        text += FormatNumber(L", State: %d", m->State);
        text += FormatNumber(L", Toggles: %d", m->Toggles);
        text += FormatNumber(L" - %d", AddressNumber(m->Mod));
        if (m->Mod) text += WStr(L" (") + ClassNameOf(m->Mod) + L")";
    }

    text += L"\nDeletedMods: ";
    for (int i = 0; i < DeletedMods.Count(); ++i) {
        const ModDeleted* m = DeletedMods[i];
        if (!m) {
            text += L"\nNull DeletedMod: ";
            continue;
        }
        text += L"\nName: ";
        text += m->Name;
        text += FormatNumber(L", Index: %d", m->Index);
    }

    text += L"\nRenamedMods: ";
    for (int i = 0; i < RenamedMods.Count(); ++i) {
        const ModChangedName* m = RenamedMods[i];
        if (!m) {
            text += L"\nNull RenamedMod: ";
            continue;
        }
        text += L"\nName: ";
        text += m->Name;
        text += FormatNumber(L", Index: %d", m->Index);
        text += L", NewName: ";
        text += m->NewName;
    }

    text += L"\nToggledMods: ";
    for (int i = 0; i < ToggledMods.Count(); ++i) {
        const ModChangedToggles* m = ToggledMods[i];
        if (!m) {
            text += L"\nNull toggledMod: ";
            continue;
        }
        text += L"\nName: ";
        text += m->Name;
        text += FormatNumber(L", Index: %d", m->Index);
        text += FormatNumber(L", Toggles: %d", m->Toggles);
    }
}

WStr RefNode::GetDataString() {
    INode* node = GetNode();
    WStr text(L"Node: ");
    text += NodeName;
    text += FormatNumber(L" - %d", AddressNumber(node));
    if (node) {
        try {
            text += L"\nBase Object: ";
            text += DescribeDependents(GetNodeBaseObject(node));
            text += L"\nController: ";
            text += DescribeDependents(node->GetTMController());
        } catch (...) {
            text += L"\nFailed to retrieve Node Info";
        }
    }
    AppendStateLines(text);
    text += L"\n";
    text += RefBase::GetDataString();
    return text;
}

void RefNode::PrintData(int level) {
    maxscript::ListenerStream* out = the_listener->edit_stream;
    const int address = AddressNumber(GetNode());
    if (level != 1) {
        WStr text(L"\nRefNode: ");
        text += NodeName;
        text += FormatNumber(L" - %d\n", address);
        out->puts(text.data());
    } else {
        WStr text(L"\n\n***************************\nRefNode: ");
        text += NodeName;
        text += FormatNumber(L" - %d\n\n", address);
        AppendStateLines(text);
        text += L"\n";
        out->puts(text.data());
        out->flush();
    }
    RefBase::PrintData(level);
}

void RefNode::ReportError(INode* node, WStr message, int step, const MAXException* inner) {
    message += L"\n";
    WStr text;
    try {
        text = GetDataString();
    } catch (...) {
        text = node ? WStr(node->GetName()) : WStr(L"Unknown Name");
    }
    message += text;
    if (step >= 0) {
        // Copied at once: the string table's buffer is shared.
        const WStr stepText(LoadResourceString(static_cast<UINT>(step)));
        message += L"\nLastOperation: ";
        message += stepText;
    }
    Busy = 0;
    NodeLoaded = 0;
    SavedNodeLoaded = 0;
    try {
        DeleteReference(0);
    } catch (...) {
        // The report goes on with whatever the record still holds.
    }
    ThrowWithCause(message, inner);
}
