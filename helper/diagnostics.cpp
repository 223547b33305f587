#include "helper/diagnostics.h"

#include "core/errors.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/unloadreference.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/layer.h"
#include "sdk/mxs.h"

void TorvanesHelper::PrintData(int mode) {
    maxscript::ListenerStream* out = the_listener->edit_stream;
    out->printf(
        L"\nNum RefNodes: %d\nNum RefMaterials:%d\nNum RefLayers:%d\nNum NodesToDelete:%d\n\n",
        RefNodes.Count(), RefMaterials.Count(), RefLayers.Count(), NodesToDelete.Count());

    out->puts(L"\nNodesToDelete:\n");
    for (int i = 0; i < NodesToDelete.Count(); ++i) {
        out->puts(NodesToDelete[i] ? NodesToDelete[i]->data() : L"");
        out->puts(L",\n");
    }
    if (NodesToDelete.Count() == 0) out->puts(L"None\n");

    out->puts(L"\nRenamedLayers:\n");
    for (int i = 0; i < RenamedLayers.Count(); ++i) {
        const RenamedLayer* layer = RenamedLayers[i];
        if (!layer) continue;
        WStr line = layer->OldName + L" -> " + layer->NewName;
        if (layer->NoPrefix) line += L" (Full)";
        line += L"\n";
        out->puts(line.data());
    }
    if (RenamedLayers.Count() == 0) out->puts(L"None\n");
    out->puts(L"\n");
    out->flush();

    for (int i = 0; i < RefNodes.Count(); ++i) {
        if (RefNodes[i]) {
            RefNodes[i]->PrintData(mode);
        } else {
            out->puts(L"\nRefNode: NULL\n\n");
            out->flush();
        }
    }
    for (int i = 0; i < RefMaterials.Count(); ++i) {
        if (RefMaterials[i]) {
            RefMaterials[i]->PrintData(mode);
        } else {
            out->puts(L"\nRefMaterial: NULL\n\n");
            out->flush();
        }
    }
    for (int i = 0; i < RefLayers.Count(); ++i) {
        auto* layer = RefLayers[i] ? dynamic_cast<ILayer*>(RefLayers[i]->Layer) : nullptr;
        WStr line(L"\nRefLayer: ");
        line += layer ? layer->GetName() : WStr(L"NULL");
        line += L"\n\n";
        out->puts(line.data());
        out->flush();
    }
}

WStr TorvanesHelper::GetSummary() {
    WStr counts;
    counts.printf(L"\nRefNodes: %d, RefMaterials: %d, RefLayers: %d\nNodesToDelete: %d, "
                  L"RenamedLayers: %d",
                  RefNodes.Count(), RefMaterials.Count(), RefLayers.Count(), NodesToDelete.Count(),
                  RenamedLayers.Count());
    return WStr(L"Name: ") + GetNodeName() + counts;
}

void ReportHelperError(TorvanesHelper* helper, const WStr& message, BOOL unload, BOOL endBracket,
                       int lastOperation, const MAXException* inner) {
    WStr text = message + L"\n";
    try {
        text += helper ? helper->GetSummary() : WStr(L"Unknown Reference Data");
    } catch (...) {
        text += L"Unknown Reference Data";
    }
    if (lastOperation >= 0) {
        const wchar_t* step = LoadResourceString(static_cast<UINT>(lastOperation));
        text += L"\nLastOperation: ";
        text += step ? step : L"";
    }
    if (inner) {
        text += L"\n\n";
        text += inner->message;
    }
    SetOperationState(OpIdle);
    ShowErrorDialog(text);
    if (unload && helper) UnloadReference(helper);
    if (endBracket) EndOperation();
}
