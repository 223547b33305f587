// The helper interface's debug actions. None of them looks at the helper itself.

#include <algorithm>
#include <vector>

#include "core/EmptyBaseObject.h"
#include "core/RefHolder.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "helper/actionsupport.h"
#include "records/RefBase.h"
#include "resources/resource.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/ui.h"

namespace {

using namespace actions;

constexpr Interface_ID kTimedCoreInterface{0x77FF1709, 0x19186E96};
constexpr const wchar_t* kTimingTexts[2] = {L"TorvanesTimingA", L"TorvanesTimingB"};

void PrintBipedNodes() {
    IBipMaster* master = BipMaster(L"Bip001");
    if (!master) return;
    // Beyond the counts on purpose: the rig answers no node there.
    const int parts = master->GetMaxNodes() + 100;
    const int links = master->GetMaxLinks() + 100;
    WStr text;
    for (int i = 0; i < parts; ++i) {
        for (int j = 0; j < links; ++j) {
            INode* node = master->GetNode(i, j);
            if (!node) continue;
            WStr line;
            line.printf(L"BipNode: %d, %d, ", i, j);
            text += line + node->GetName() + L"\n";
        }
    }
    Print(text);
}

void PrintBipedIdLinks() {
    IBipMaster* master = BipMaster(L"Bip001");
    if (!master) return;
    WStr text;
    for (const wchar_t* name : {L"Sphere001", L"Box001", L"Camera001"}) {
        INode* node = Node(name);
        if (!node) continue;
        int part = 0;
        int link = 0;
        const BOOL found = master->GetIdLink(node, part, link);
        WStr line;
        line.printf(L"theNode: %d, %d, %d, ", found, part, link);
        text += line + node->GetName() + L"\n";
    }
    Print(text);
}

void PrintDependentClasses() {
    INode* node = GetCOREInterface()->GetSelNode(0);
    if (!node) return;
    WStr text;
    DependentIterator it(node);
    while (ReferenceMaker* maker = it.Next()) {
        WStr name;
        maker->GetClassName(name);
        text += name + L"\n";
    }
    Print(text);
}

void PrintBipedModes() {
    IBipMaster* master = BipMaster(L"Bip001");
    if (!master) return;
    const DWORD modes = master->GetActiveModes();
    WStr text;
    text.printf(L"\nModes: %d, ", static_cast<int>(modes));
    if (modes & BMODE_FIGURE) text += L" - FIGURE ON";
    Print(text);
}

void LookUpHeadNub() {
    IBipMaster* master = BipMaster(L"Bip001");
    INode* nub = Node(L"Bip001 HeadNub");
    int part = 0;
    int link = 0;
    if (master && nub && master->GetIdLink(nub, part, link)) master->GetNode(part, link);
}

void PrintBipedLinks() {
    IBipMaster* master = BipMaster(L"Bip001");
    if (!master) return;
    WStr text;
    for (int i = 0; i < 30; ++i) {
        WStr line;
        line.printf(L"\nLink: %d, ", master->NumLinks(i));
        text += line;
    }
    Print(text);
}

void CreateHelperNode() {
    Interface* ip = GetCOREInterface();
    auto* placeholder = static_cast<Object*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, PF_ENGINE_CLASS_ID)));
    INode* node = ip->CreateObjectNode(placeholder);
    auto* helper = static_cast<Object*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    node->SetObjectRef(helper);
    WStr name(LoadResourceString(3));
    ip->MakeNameUnique(name);
    node->SetName(name.data());
}

void ParticleFlowTest(bool event) {
    const std::vector<const wchar_t*> names =
        event ? std::vector<const wchar_t*>{L"Event 001"}
              : std::vector<const wchar_t*>{L"PF Source 001", L"PF Source 002", L"Render 001"};
    for (const wchar_t* name : names) {
        INode* node = Node(name);
        if (!node) continue;
        GetPFObject(node->GetObjectRef());
        IPFActionList::IsAction(node);
        IPFActionList::IsTest(node);
    }
    if (event) GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
}

// What action 17 took from the bones' controllers, kept alive until action 18 puts it back.
RefHolder*& KeptBoneReferences() {
    static RefHolder* kept = nullptr;
    return kept;
}

constexpr const wchar_t* kBones[3] = {L"Bone001", L"Bone002", L"Bone003"};

void UnlinkBones() {
    INode* bones[3] = {Node(kBones[0]), Node(kBones[1]), Node(kBones[2])};
    RefHolder*& kept = KeptBoneReferences();
    for (int i = 0; i < 3; ++i) {
        Control* control = bones[i] ? bones[i]->GetTMController() : nullptr;
        ReferenceTarget* target =
            control && control->NumRefs() > 4 ? control->GetReference(4) : nullptr;
        if (!target) continue;
        if (!kept) kept = new RefHolder(3);
        kept->ReplaceReference(i, target);
        control->DeleteReference(4);
    }
    const TimeValue t = GetCOREInterface()->GetTime();
    if (bones[1]) bones[1]->Detach(t);
    if (bones[2]) bones[2]->Detach(t);
}

void RelinkBones() {
    INode* bones[3] = {Node(kBones[0]), Node(kBones[1]), Node(kBones[2])};
    if (bones[0] && bones[1]) bones[0]->AttachChild(bones[1]);
    if (bones[1] && bones[2]) bones[1]->AttachChild(bones[2]);
    RefHolder*& kept = KeptBoneReferences();
    if (!kept) return;
    for (int i = 0; i < 3; ++i) {
        Control* control = bones[i] ? bones[i]->GetTMController() : nullptr;
        ReferenceTarget* target = kept->GetReference(i);
        if (control && target && control->NumRefs() > 4) control->ReplaceReference(4, target);
    }
    kept->DeleteMe();
    kept = nullptr;
}

void ShareObject(const wchar_t* from, const wchar_t* to) {
    INode* source = Node(from);
    INode* target = Node(to);
    if (source && target && source->GetObjectRef()) target->SetObjectRef(source->GetObjectRef());
}

// Exchanges the references of two objects of one class, slot by slot.
void ExchangeObjectReferences() {
    INode* first = Node(L"Plane001");
    INode* second = Node(L"Plane002");
    Object* a = first ? first->GetObjectRef() : nullptr;
    Object* b = second ? second->GetObjectRef() : nullptr;
    if (!a || !b || a == b || a->ClassID() != b->ClassID()) return;
    const int count = std::min(a->NumRefs(), b->NumRefs());
    // Holds both sides while they change hands, so neither is freed on the way.
    auto* both = new RefHolder(2);
    for (int i = 0; i < count; ++i) {
        ReferenceTarget* ra = a->GetReference(i);
        ReferenceTarget* rb = b->GetReference(i);
        both->ReplaceReference(0, ra);
        both->ReplaceReference(1, rb);
        a->ReplaceReference(i, rb);
        b->ReplaceReference(i, ra);
    }
    both->DeleteMe();
}

void MakeNodes(INodeTab& nodes) {
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < 10000; ++i) {
        INode* node = ip->CreateObjectNode(new EmptyBaseObject(), L"Chango");
        nodes.Append(1, &node);
    }
}

void NodeTiming(int index) {
    Interface13* ip = GetCOREInterface13();
    INodeTab nodes;
    OperationTimer timer;
    if (index == 22) theHold.Suspend();
    MakeNodes(nodes);
    if (index != 22) timer.Start();
    if (index == 25) theHold.Suspend();
    if (index == 22 || index == 24) {
        ip->DeleteNodes(nodes);
    } else {
        for (int i = 0; i < nodes.Count(); ++i) {
            ip->DeleteNode(nodes[i]);
            if (index == 26) ip->RedrawViews(ip->GetTime());
        }
    }
    if (index == 22 || index == 25) theHold.Resume();
    PrintTime(L"\nTimeA: %f\n", timer.Seconds());
}

void CoreInterfaceTiming() {
    FPInterface* iface = GetCOREInterface(kTimedCoreInterface);
    FPInterfaceDesc* desc = iface ? iface->GetDesc() : nullptr;
    const FPFunctionDef* call = nullptr;
    for (int i = 0; desc && i < desc->NumFunctions() && !call; ++i) {
        const FPFunctionDef& f = desc->GetFunction(i);
        if (f.NumPositional() == 1 && f.params[0].type == TYPE_STRING) call = &f;
    }
    if (!call) return;
    OperationTimer timer;
    for (int i = 0; i < 2000; ++i) {
        FPParams params{FPValue::String(kTimingTexts[i % 2])};
        FPValue result;
        iface->Invoke(call->id, result, &params);
    }
    PrintTime(L"\nTimeA: %f\n", timer.Seconds());
}

void LayerTiming() {
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    ILayer* layer = manager->GetLayerCount() > 1 ? manager->GetLayer(1) : nullptr;
    if (!layer) return;
    const WStr name = layer->GetName();
    OperationTimer timer;
    for (int i = 0; i < 2000; ++i)
        layer->SetName(WStr(kTimingTexts[i % 2]));
    const double seconds = timer.Seconds();
    layer->SetName(name);
    PrintTime(L"\nTimeA: %f\n", seconds);
}

void RecordTiming() {
    std::vector<RefBase*> records;
    records.reserve(100000);
    OperationTimer timer;
    for (int i = 0; i < 100000; ++i) {
        auto* record = new RefBase();
        for (int k = 0; k < 10; ++k)
            record->AppendRefAnim(new RefAnim());
        records.push_back(record);
    }
    PrintTime(L"\nTimeA: %f\n", timer.Seconds());
    // Everything made here goes again: a record takes its RefAnim records with it.
    for (RefBase* record : records)
        record->DeleteMe();
}

void ManipulatorTest() {
    MessageBoxW(GetCOREInterface()->GetMAXHWnd(), L"A slider manipulator is made next.",
                L"Torvanes", MB_OK);
    RunMAXScript(L"sliderManipulator name:\"TorvanesSlider\" sldName:\"A slider with a long "
                 L"caption that goes on and on across the view\"",
                 1, nullptr, 0);
}

// Gives anim the temporary schematic name "!!!" and puts its old name back.
void NameTest(Animatable* anim) {
    if (!anim) return;
    const WStr old = anim->SvGetName(nullptr, nullptr, false);
    if (!anim->SvSetName(nullptr, nullptr, WStr(L"!!!"))) return;
    anim->SvSetName(nullptr, nullptr, old);
}

void ObjectNameTest() {
    if (INode* node = Node(L"Sphere001")) NameTest(node->GetObjectRef());
}

void ControllerNameTest() {
    if (INode* node = Node(L"Sphere001")) NameTest(node->GetTMController());
}

void CopyNames() {
    INode* a = Node(L"Sphere001");
    INode* b = Node(L"Sphere002");
    const WStr first = a ? WStr(a->GetName()) : WStr();
    const WStr second = b ? WStr(b->GetName()) : WStr();
    (void)first;
    (void)second;
}

void PrintMaterialFlags() {
    INode* node = Node(L"Sphere001");
    Mtl* material = node ? node->GetMtl() : nullptr;
    if (!material) return;
    WStr text(L"\n\n");
    for (int bit = 0; bit < 32; ++bit)
        text += material->TestAFlag(DWORD(1) << bit) ? L"1" : L"0";
    text += L"\n\n";
    Print(text);
}

void QueryTransformLocks() {
    INode* node = Node(L"Sphere001");
    if (!node) return;
    for (int i = 0; i < 12; ++i)
        node->GetTransformLock((i / 3) % 3, i % 3);
}

} // namespace

int TorvanesHelper::Action(int index, ReferenceTarget*) {
    switch (index) {
    case 0:
        PrintBipedNodes();
        break;
    case 2:
        PrintBipedIdLinks();
        break;
    case 3:
        PrintDependentClasses();
        break;
    case 4:
        PrintBipedModes();
        break;
    case 5:
        if (IBipMaster* master = BipMaster(L"Bip001")) master->BeginModes(BMODE_FIGURE, 1);
        break;
    case 6:
        LookUpHeadNub();
        break;
    case 7:
        PrintBipedLinks();
        break;
    case 9:
        CreateHelperNode();
        break;
    case 14:
    case 15:
        ParticleFlowTest(index == 15);
        break;
    case 17:
        UnlinkBones();
        break;
    case 18:
        RelinkBones();
        break;
    case 19:
        ShareObject(L"Plane001", L"Plane002");
        break;
    case 20:
        ShareObject(L"Plane003", L"Plane001");
        break;
    case 21:
        ExchangeObjectReferences();
        break;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        NodeTiming(index);
        break;
    case 27:
        CoreInterfaceTiming();
        break;
    case 28:
        LayerTiming();
        break;
    case 29:
        RecordTiming();
        break;
    case 31:
        ManipulatorTest();
        break;
    case 32:
        ObjectNameTest();
        break;
    case 33:
        ControllerNameTest();
        break;
    case 35:
        CopyNames();
        break;
    case 36:
        PrintMaterialFlags();
        break;
    case 37:
        QueryTransformLocks();
        break;
    default:
        break;
    }
    return 0;
}
