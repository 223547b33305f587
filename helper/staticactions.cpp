// The static interface's debug actions.

#include "helper/debugactions.h"

#include <cmath>

#include "core/RefHolder.h"
#include "core/browse.h"
#include "core/classinstances.h"
#include "core/errors.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/pathutil.h"
#include "core/settings.h"
#include "core/tempfolders.h"
#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/actionsupport.h"
#include "helper/mtleditorstate.h"
#include "helper/recordmaintenance.h"
#include "helper/smecalls.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/euler.h"
#include "sdk/layer.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/ui.h"

namespace {

using namespace actions;

constexpr Interface_ID kAnimationLayerInterface{0x434D7627, 0xA25E6E26};
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

void DumpInterface(FPInterface* iface) {
    FPInterfaceDesc* desc = iface->GetDesc();
    const Interface_ID id = iface->GetID();
    WStr text;
    text.printf(L"\n\nInterface_ID(%lu,%lu)", static_cast<unsigned long>(id.PartA()),
                static_cast<unsigned long>(id.PartB()));
    text += L"\n\nProperties:\n";
    for (int i = 0; desc && i < desc->NumProperties(); ++i) {
        const FPPropertyDef& p = desc->GetProperty(i);
        WStr line;
        line.printf(L"%d - %s (%d,%d)\n", i, p.name.c_str(), static_cast<int>(p.getterID),
                    static_cast<int>(p.setterID));
        text += line;
    }
    text += L"\nFunctions:\n";
    for (int i = 0; desc && i < desc->NumFunctions(); ++i) {
        const FPFunctionDef& f = desc->GetFunction(i);
        WStr line;
        line.printf(L"%d - %s (%d)\n", i, f.name.c_str(), static_cast<int>(f.id));
        text += line;
    }
    Print(text);
}

void ListCoreInterfaces() {
    WStr text;
    for (int i = 0; i < NumCOREInterfaces(); ++i) {
        FPInterface* iface = GetCOREInterfaceAt(i);
        FPInterfaceDesc* desc = iface ? iface->GetDesc() : nullptr;
        if (!desc) continue;
        const Interface_ID id = desc->GetID();
        WStr line;
        line.printf(L"%d: %s - Interface_ID(%d,%d)\n", i, desc->InternalName(),
                    static_cast<int>(id.PartA()), static_cast<int>(id.PartB()));
        text += line;
    }
    Print(text);
}

// Calls the published function name of the animation-layer interface with layer 0 (and value).
void CallLayerFunction(FPInterface* layers, const wchar_t* name, const FPValue* value) {
    const FPFunctionDef* f = layers->GetDesc() ? layers->GetDesc()->FindFunction(name) : nullptr;
    if (!f) return;
    FPParams params;
    params.Append(FPValue::Int(0));
    if (value) params.Append(*value);
    FPValue result;
    layers->Invoke(f->id, result, &params);
}

void AnimationLayerTest(ReferenceTarget* ref, bool set) {
    auto* layers =
        ref ? dynamic_cast<FPInterface*>(ref->GetInterface(kAnimationLayerInterface)) : nullptr;
    if (!layers) return;
    if (set) {
        const FPValue one = FPValue::Float(1.0f);
        const FPValue on = FPValue::Bool(TRUE);
        CallLayerFunction(layers, L"SetLayerWeight", &one);
        CallLayerFunction(layers, L"SetLayerMute", &on);
    } else {
        CallLayerFunction(layers, L"GetLayerWeight", nullptr);
        CallLayerFunction(layers, L"GetLayerMute", nullptr);
    }
}

void ParticleViewTiming() {
    OperationTimer timer;
    for (int i = 0; i < 100000; ++i)
        RunMAXScript(L"particleFlow.resetParticleView();particleFlow.resetParticleView();", 1,
                     nullptr, 0);
    const double a = timer.Seconds();
    timer.Start();
    for (int i = 0; i < 100000; ++i)
        CloseParticleView();
    const double b = timer.Seconds();
    WStr line;
    line.printf(L"\nTimeA: %f - TimeB: %f\n", a, b);
    Print(line);
}

void ShowTestText() {
    WStr text;
    for (int i = 1; i <= 50; ++i) {
        WStr line;
        line.printf(L"Test line %d of the reference error dialog.\n", i);
        text += line;
    }
    ShowErrorDialog(text);
}

void QuietModeTest() {
    Interface* ip = GetCOREInterface();
    const BOOL wasQuiet = ip->GetQuietMode(FALSE);
    ip->SetQuietMode(TRUE);
    MessageBoxW(ip->GetMAXHWnd(), L"A message box while the host is quiet.", L"Test",
                MB_OK | MB_ICONERROR);
    ip->SetQuietMode(wasQuiet);
    MessageBoxW(ip->GetMAXHWnd(), L"A message box after the quiet mode.", L"Test",
                MB_OK | MB_ICONERROR);
}

void ReadLayerProperties() {
    INode* node = Node(L"Sphere001");
    auto* props =
        node ? static_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE))
             : nullptr;
    if (!props) return;
    props->GetDisplayByLayer();
    props->GetRenderByLayer();
    props->GetMotionByLayer();
}

void TempFolderTest() {
    IsInTempFolder(WStr(L"C:\\Temp\\scene.max"));
    IsInTempFolder(GetTempFolder() + L"scene.max");
    IsInTempFolder(WStr(L"scenes/scene.max"));
}

void OpenOrMerge(bool merge) {
    WStr file;
    if (!BrowseForMaxFiles(file, merge ? L"Merge Max File" : L"Open Max File")) return;
    OperationTimer timer;
    if (merge)
        GetCOREInterface()->MergeFromFile(file.data(), TRUE);
    else
        GetCOREInterface()->LoadFromFile(file.data());
    PrintTime(merge ? L"\nMerge Max File Time: %f\n" : L"\nOpen Max File Time: %f\n",
              timer.Seconds());
}

void SaveUnderCurrentName() {
    Interface* ip = GetCOREInterface();
    const WStr name = ip->GetCurFileName();
    if (name.isNull()) return;
    const WStr file = JoinPath(GetFolderOfPath(ip->GetCurFilePath()), name);
    OperationTimer timer;
    ip->SaveToFile(file.data());
    PrintTime(L"\nSave Max File Time: %f\n", timer.Seconds());
}

void MaterialEditorViewTest() {
    FPInterface* view = SmeGetView(GetMtlEditorInterface(), 0);
    if (!view) return;
    SmeViewFindNode(view, nullptr);
    SmeViewFindNode(view, GetCOREInterface()->GetRootNode());
}

// Every record of one list of every reference is dropped, then the list is released.
void DropAllRecords(bool nodes) {
    const INodeTab helpers = GetTorvaneNodes();
    for (int h = 0; h < helpers.Count(); ++h) {
        TorvanesHelper* helper = GetTorvanesHelperOf(helpers[h]);
        if (!helper) continue;
        if (nodes) {
            for (int i = 0; i < helper->NumRefNodes(); ++i)
                if (helper->GetRefNode(i)) helper->DeleteReference(helper->NodeRefIndex(i));
            helper->ReleaseUnusedRefNodes();
        } else {
            for (int j = 0; j < helper->NumRefMaterials(); ++j)
                if (helper->GetRefMaterial(j)) helper->DeleteReference(helper->MaterialRefIndex(j));
            helper->ReleaseUnusedRefMaterials();
        }
    }
}

void DropOneRecord(bool node, int reference, int record) {
    const INodeTab helpers = GetTorvaneNodes();
    if (reference < 0 || reference >= helpers.Count()) return;
    TorvanesHelper* helper = GetTorvanesHelperOf(helpers[reference]);
    if (!helper || record < 0) return;
    if (node && record < helper->NumRefNodes() && helper->GetRefNode(record))
        helper->DeleteReference(helper->NodeRefIndex(record));
    if (!node && record < helper->NumRefMaterials() && helper->GetRefMaterial(record))
        helper->DeleteReference(helper->MaterialRefIndex(record));
}

void ResetSelectedNodes(DWORD mask) {
    INodeTab selected;
    GetCOREInterface()->GetSelNodeTab(selected);
    for (int i = 0; i < selected.Count(); ++i)
        if (RefNode* record = selected[i] ? GetRefNodeOf(selected[i]) : nullptr)
            record->Reset(mask);
}

void QueryTiming() {
    INode* node = Node(L"Sphere001");
    if (!node) return;
    OperationTimer timer;
    int sum = 0;
    for (int i = 0; i < 1000000; ++i) {
        Object* object = node->GetObjectRef();
        sum += object ? static_cast<int>(object->SuperClassID()) : 0;
        sum += node->IsHidden() ? 1 : 0;
        sum += node->NumberOfChildren();
    }
    PrintTime(L"\nthe Time: %f\n", sum >= 0 ? timer.Seconds() : 0.0);
}

void LookUpTiming() {
    OperationTimer timer;
    Node(L"Sphere001");
    Node(L"Sphere002");
    timer.Start();
    PrintTime(L"\nthe Time: %f\n", timer.Seconds());
}

Quat AboutY(float degrees) {
    return Quat(AngAxis(Point3(0.0f, 1.0f, 0.0f), degrees * kDegreesToRadians));
}

void BipedRotationTest() {
    IBipMaster* master = BipMaster(L"Bip001");
    INode* node = Node(L"Bip001");
    if (!master) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    float angles[3];
    for (BOOL local : {FALSE, TRUE}) {
        QuatToEuler(master->GetBipedRot(t, node, local), angles);
        for (float& a : angles)
            a /= kDegreesToRadians;
    }
}

void BipedTurn(int index, float value) {
    IBipMaster* master = BipMaster(L"Bip001");
    INode* node = Node(L"Bip001");
    if (!master) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    switch (index) {
    case 37: {
        INode* reference = master->GetNode(15, 0);
        const Quat base = master->GetBipedRot(t, reference ? reference : node);
        master->SetBipedRot(AboutY(value) * base, t, node, TRUE);
        master->SetBipedPos(Point3(0.0f, 0.0f, 0.0f), t, node, TRUE);
        break;
    }
    case 38:
        master->SetBipedRot(AboutY(value) * master->GetBipedRot(t, node, TRUE), t, node, FALSE);
        break;
    case 39:
        master->SetBipedPos(Point3(value, 0.0f, 0.0f), t, node, TRUE);
        break;
    case 40: {
        Matrix3 tm = RotateYMatrix(value * kDegreesToRadians) * node->GetNodeTM(t);
        master->SetBipedTM(t, tm, node, TRUE);
        break;
    }
    default:
        break;
    }
}

} // namespace

void RunStaticAction(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3,
                     float value) {
    if (iface) {
        DumpInterface(iface);
        return;
    }
    Interface* ip = GetCOREInterface();
    switch (index) {
    case 0:
        ip->CreateObjectNode(new RefHolder(10));
        break;
    case 1:
    case 2:
        AnimationLayerTest(ref, index == 2);
        break;
    case 4:
        ListCoreInterfaces();
        break;
    case 5:
        ParticleViewTiming();
        break;
    case 7:
        if (INode* node = Node(L"Sphere001")) {
            Tab<RefAnim*> records;
            FindRefAnimsOf(node->GetTMController(), records);
        }
        break;
    case 9:
        ShowTestText();
        break;
    case 10:
        QuietModeTest();
        break;
    case 11:
        ReadLayerProperties();
        break;
    case 12:
        TempFolderTest();
        break;
    case 15:
        GetClassInstances(SCLASS_CTRL_MATRIX3, Class_ID(0x2005, 0));
        break;
    case 16:
    case 17:
        OpenOrMerge(index == 17);
        break;
    case 18:
        SaveUnderCurrentName();
        break;
    case 19: {
        int number = 0;
        GetIniInt(WStr(L"DebugActionTest"), &number);
        break;
    }
    case 20:
        CaptureMaterialEditorState();
        break;
    case 21:
        RestoreMaterialEditorState();
        break;
    case 22:
        MaterialEditorViewTest();
        break;
    case 23:
        GetCOREInterface13()->GetLayerManager()->GetLayer(WStr(L"0"));
        break;
    case 24:
        DropObsoleteAttributeRecords();
        break;
    case 25:
    case 26:
        DropAllRecords(index == 25);
        break;
    case 27:
    case 28:
        DropOneRecord(index == 27, index2, index3);
        break;
    case 29:
        DropObsoleteAttributes();
        break;
    // Every category with one parameter group each.
    case 30:
        ResetSelectedNodes(0x25F8);
        break;
    case 31:
        ResetSelectedNodes(0xDF8);
        break;
    case 32:
        ResetSelectedNodes(0x85F8);
        break;
    case 33:
        QueryTiming();
        break;
    case 35:
        LookUpTiming();
        break;
    case 36:
        BipedRotationTest();
        break;
    case 37:
    case 38:
    case 39:
    case 40:
        BipedTurn(index, value);
        break;
    case 51:
        RunMAXScript(L"print \"Torvanes\"", 0, nullptr, 0);
        break;
    default:
        break;
    }
}
