#include "types/RefAnimTextPlus.h"

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "types/RefAnimRailClone.h"
#include "types/postsave.h"
#include "types/typechunks.h"

namespace {

constexpr Class_ID kTextPlusClassID{0x6c3600a5, 0x11634eb8};
constexpr int kElementsRef = 2;
constexpr ParamID kParam16 = 16;

// Block 0 of the text when it has parameter 16.
IParamBlock2* Param16Block(Animatable* text) {
    if (!text || text->NumParamBlocks() < 1) return nullptr;
    IParamBlock2* block = text->GetParamBlock(0);
    return block && block->IDtoIndex(kParam16) >= 0 ? block : nullptr;
}

int GetParam16(Animatable* text) {
    IParamBlock2* block = Param16Block(text);
    return block ? block->GetInt(kParam16, 0, 0) : 0;
}

void SetParam16(Animatable* text, int value) {
    if (IParamBlock2* block = Param16Block(text)) block->SetValue(kParam16, 0, value, 0);
}

INode* AsNode(ReferenceTarget* item) {
    return item && item->SuperClassID() == SCLASS_NODE ? dynamic_cast<INode*>(item) : nullptr;
}

void RemoveAllItems(IRefTargContainer* elements) {
    for (int i = elements->GetNumItems() - 1; i >= 0; --i)
        elements->RemoveItem(i);
}

} // namespace

RefAnimTextPlus::~RefAnimTextPlus() {
    RefAnimRailClone::ForgetAfterSave(this);
    DropFromDeferredList(this);
}

IRefTargContainer* RefAnimTextPlus::ElementsOf(Animatable* text) const {
    if (!text || !text->IsRefMaker()) return nullptr;
    auto* maker = static_cast<ReferenceMaker*>(text);
    if (maker->NumRefs() <= kElementsRef) return nullptr;
    return dynamic_cast<IRefTargContainer*>(maker->GetReference(kElementsRef));
}

void RefAnimTextPlus::CountElements() {
    IRefTargContainer* elements = ElementsOf(Anim);
    ElementCount = elements ? elements->GetNumItems() : 0;
}

bool RefAnimTextPlus::IsTaken(INode* node) const {
    for (const TakenNode& taken : ElementNodes)
        if (taken.node == node && host::IsLive(node, taken.serial)) return true;
    return false;
}

Tab<INode*> RefAnimTextPlus::GetElementNodes() const {
    Tab<INode*> nodes;
    for (const TakenNode& taken : ElementNodes)
        if (host::IsLive(taken.node, taken.serial))
            nodes.Append(1, const_cast<INode**>(&taken.node));
    return nodes;
}

RefResult RefAnimTextPlus::SetAnim(Animatable* a) {
    const RefResult res = RefAnim::SetAnim(a);
    if (Anim) CountElements();
    return res;
}

RefResult RefAnimTextPlus::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL propagate) {
    if (GetOperationState() == OpIdle && hTarget == Anim && Anim &&
        message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        const int before = ElementCount;
        CountElements();
        if (!IsUndoingOrRedoing() && ElementCount != before) {
            // The element nodes become referenced nodes as soon as the text has them.
            const std::uint64_t serial = HostSerial();
            if (IRefTargContainer* elements = ElementsOf(Anim))
                for (int i = 0; i < elements->GetNumItems() && host::IsLive(this, serial); ++i)
                    if (INode* node = AsNode(elements->GetItem(i)); node && !GetRefNodeOf(node))
                        AddRefNodeForNode(node, nullptr);
            if (!host::IsLive(this, serial)) return REF_STOP;
        }
    }
    return RefAnimWithRefs::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
}

RefTargetHandle RefAnimTextPlus::Clone(RemapDir& remap) {
    auto* copy = new RefAnimTextPlus();
    BaseClone(this, copy, remap);
    copy->ElementCount = ElementCount;
    copy->StoredParam16 = StoredParam16;
    return copy;
}

void RefAnimTextPlus::Collect(Animatable* root) {
    RefAnim::Collect(root);
    const int state = GetOperationState();
    // A reference kept in the scene file saves its content, elements included, as it is.
    if (IsOwnerPersistRef() && state == OpPreSaveCollect) return;
    if (!Anim || GetOverriddenState() == 0) return;
    // A second collect before the reset would find the elements out and parameter 16 at 0, and
    // store those.
    if (GetElementNodes().Count() > 0) return;
    StoredParam16 = GetParam16(Anim);
    IRefTargContainer* elements = ElementsOf(Anim);
    if (!elements) return;
    ElementCount = elements->GetNumItems();
    if (ElementCount == 0) return;
    SetParam16(Anim, 0);
    ClearElementNodes();
    for (int i = ElementCount - 1; i >= 0; --i) {
        ReferenceTarget* item = elements->GetItem(i);
        INode* node = AsNode(item);
        if (node && !IsTaken(node)) {
            ElementNodes.insert(ElementNodes.begin(), TakenNode{node, node->HostSerial()});
            RefNode* record = GetRefNodeOf(node);
            if (!record) record = AddRefNodeForNode(node, nullptr);
            if (record) {
                record->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
                record->StoreWireColor();
            }
        }
        elements->RemoveItem(i);
    }
    if (state == OpPreSaveCollect)
        RefAnimRailClone::ResetAfterSave(this);
    else if (state == OpDuplicate)
        AppendToDeferredList(this);
}

void RefAnimTextPlus::ResetStoredData() {
    if (!Anim) {
        ClearElementNodes();
        return;
    }
    if (IRefTargContainer* elements = ElementsOf(Anim))
        for (const TakenNode& taken : ElementNodes)
            if (host::IsLive(taken.node, taken.serial)) elements->AppendItem(taken.node);
    SetParam16(Anim, StoredParam16);
    ClearElementNodes();
}

void RefAnimTextPlus::Override(Animatable* root) {
    ReferenceTarget* local = Anim;
    if (!local) return;
    // Nodes taken out before the reload belong to the content that was replaced.
    ClearElementNodes();
    if (!TestOverriddenFlag(REFANIM_REPLACED | REFANIM_MODIFIED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != kTextPlusClassID)
        return;
    INode* owner = GetOwnerNodeData();
    if (!owner) return;
    IRefTargContainer* mine = ElementsOf(local);
    IRefTargContainer* reloaded = ElementsOf(found);
    if (!mine || !reloaded) return;
    RemoveAllItems(mine);
    const int reloadedCount = reloaded->GetNumItems();
    for (int i = 0; i < reloadedCount; ++i) {
        ReferenceTarget* item = reloaded->GetItem(i);
        if (!item) item = CreateElementNode(i, owner);
        mine->AppendItem(item);
    }
    RemoveAllItems(reloaded);
    if (ElementCount > reloadedCount)
        for (int i = reloadedCount; i < ElementCount; ++i)
            mine->AppendItem(CreateElementNode(i, owner));
    else
        ElementCount = reloadedCount;
    const std::uint64_t serial = HostSerial();
    RefAnim::Override(root);
    if (!host::IsLive(this, serial)) return;
    if (StoredParam16 != 0) SetParam16(local, StoredParam16);
    SetPathByNumber(numbers, FALSE);
}

IOResult RefAnimTextPlus::Save(ISave* isave) {
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    ULONG written = 0;
    isave->BeginChunk(kElementsChunk);
    IOResult out = isave->Write(&ElementCount, sizeof(ElementCount), &written);
    if (out == IO_OK) out = isave->Write(&StoredParam16, sizeof(StoredParam16), &written);
    isave->EndChunk();
    return out;
}

IOResult RefAnimTextPlus::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        if (id != kElementsChunk) return typechunks::ReadExtraChunk(*this, iload);
        int values[2] = {0, 0};
        ULONG read = 0;
        const IOResult res = iload->Read(values, sizeof(values), &read);
        if (res != IO_OK) return res;
        // The count sizes the nodes an override creates: one no holder could reference is
        // damaged.
        if (read != sizeof(values) || values[0] < 0 || values[0] > RefHolderInterface::kMaxRefs)
            return IO_ERROR;
        ElementCount = values[0];
        StoredParam16 = values[1];
        return IO_OK;
    });
}

WStr RefAnimTextPlus::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMTEXTPLUS));
}

namespace {

class RefAnimTextPlusClassDesc : public TorvanesClassDesc {
public:
    RefAnimTextPlusClassDesc()
        : TorvanesClassDesc(L"RefAnimTextPlus", IDS_CLASS_REFANIMTEXTPLUS, REFANIM_SUPERCLASS_ID,
                            RefAnimTextPlus::kClassID) {}
    void* Create(BOOL) override { return new RefAnimTextPlus(); }
};

} // namespace

ClassDesc2* GetRefAnimTextPlusDesc() {
    static RefAnimTextPlusClassDesc theDesc;
    return &theDesc;
}
