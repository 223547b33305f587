/*
 * Records one referenced text-plus object whose element nodes sit in the container at the text's
 * reference 2. Collect takes the reference's own nodes out of their slots and sets parameter 16 to
 * zero, keeping the old value and the slots. ResetStoredData puts them back after a save or from
 * the deferred list. NotifyRefChanged watches the element count, takes reference helpers back out
 * and marks the text Modified. Override rebuilds the local container from the reloaded one,
 * filling empty slots with kept shot nodes or newly made nodes. Made and ElementNodes keep host
 * serials, so entries whose node is gone are skipped.
 */
#include "types/RefAnimTextPlus.h"

#include <algorithm>
#include <utility>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "types/RefAnimRailClone.h"
#include "types/postsave.h"
#include "types/typechunks.h"

namespace {

constexpr Class_ID kTextPlusClassID{0x6c3600a5, 0x11634eb8};
// The reference index where the text keeps its elements container.
constexpr int kElementsRef = 2;
constexpr ParamID kParam16 = 16;

// Block 0 of the text when it has parameter 16.
IParamBlock2* Param16Block(Animatable* text) {
    // Null without a block 0 or when that block lacks parameter 16, so reads then give 0 and
    // writes do nothing.
    if (!text || text->NumParamBlocks() < 1) return nullptr;
    IParamBlock2* block = text->GetParamBlock(0);
    return block && block->IDtoIndex(kParam16) >= 0 ? block : nullptr;
}

int GetParam16(Animatable* text) {
    IParamBlock2* block = Param16Block(text);
    // Read at time 0, tab index 0.
    return block ? block->GetInt(kParam16, 0, 0) : 0;
}

void SetParam16(Animatable* text, int value) {
    if (IParamBlock2* block = Param16Block(text)) block->SetValue(kParam16, 0, value, 0);
}

INode* AsNode(ReferenceTarget* item) {
    return item && item->SuperClassID() == SCLASS_NODE ? dynamic_cast<INode*>(item) : nullptr;
}

// Removes from the end so each removal leaves the indices still to visit in place.
void RemoveAllItems(IRefTargContainer* elements) {
    for (int i = elements->GetNumItems() - 1; i >= 0; --i)
        elements->RemoveItem(i);
}

void PrintLine(const WStr& text) {
    the_listener->edit_stream->printf(L"%s\n", text.data());
    the_listener->edit_stream->flush();
}

} // namespace

// Leaves both the after-save and the deferred lists, so neither keeps this record after it is
// destroyed.
RefAnimTextPlus::~RefAnimTextPlus() {
    RefAnimRailClone::ForgetAfterSave(this);
    DropFromDeferredList(this);
}

// Null unless the text is a reference maker with more than two references and reference 2 is a
// container.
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

// True only for a node this record made whose serial still matches.
bool RefAnimTextPlus::IsMade(INode* node) const {
    for (const KeptNode& made : Made)
        if (made.node == node && host::IsLive(node, made.serial)) return true;
    return false;
}

// Dead entries are pruned first. A made node is kept with its serial and slot index; a failed
// creation records nothing.
INode* RefAnimTextPlus::MakeElementNode(int i, INode* parent) {
    // Nodes made before an earlier reload went with the content it replaced.
    std::erase_if(Made, [](const KeptNode& made) { return !host::IsLive(made.node, made.serial); });
    INode* node = CreateElementNode(i, parent);
    if (node) Made.push_back({node, node->HostSerial(), i});
    return node;
}

// Only nodes that are still live with their stored serial are returned.
Tab<INode*> RefAnimTextPlus::GetElementNodes() const {
    Tab<INode*> nodes;
    for (const KeptNode& taken : ElementNodes)
        if (host::IsLive(taken.node, taken.serial))
            nodes.Append(1, const_cast<INode**>(&taken.node));
    return nodes;
}

// Refusing makes NotifyRefChanged ignore the messages the removals send. Returns whether any
// helper was removed.
bool RefAnimTextPlus::RefuseHelpers() {
    IRefTargContainer* elements = ElementsOf(Anim);
    if (!elements) return false;
    bool refused = false;
    Refusing = true;
    for (int i = elements->GetNumItems() - 1; i >= 0; --i) {
        INode* node = AsNode(elements->GetItem(i));
        if (!node || !GetTorvanesHelperOf(node)) continue;
        // Its reference's unload would delete it, and deleting a helper dismisses its reference.
        PrintLine(WStr(L"Torvanes: the reference helper ") + node->GetName() +
                  L" cannot be an element of a referenced text; it is taken out again");
        elements->RemoveItem(i);
        refused = true;
    }
    Refusing = false;
    return refused;
}

RefResult RefAnimTextPlus::SetAnim(Animatable* a) {
    const RefResult res = RefAnim::SetAnim(a);
    if (Anim) CountElements();
    return res;
}

RefResult RefAnimTextPlus::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL propagate) {
    // Messages caused by RefuseHelpers' own removals are ignored.
    if (Refusing) return REF_STOP;
    if (GetOperationState() == OpIdle && hTarget == Anim && Anim &&
        message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        // Only a structure change of the bound text while no operation runs is examined here.
        const int before = ElementCount;
        CountElements();
        if (!IsUndoingOrRedoing() && ElementCount != before) {
            // The serial lets the code stop if the record is deleted by what it calls below.
            const std::uint64_t serial = HostSerial();
            // A recount after a refusal means a helper taken straight back out is no change.
            // Example: 3 elements, a helper added gives 4, it is refused, the count is 3 again,
            // and nothing is marked.
            if (RefuseHelpers()) CountElements();
            // Elements added or removed by the user: the text is the shot's from now on. A node
            // the record made that has no node record yet gets one; a node of the shot gets none.
            if (host::IsLive(this, serial) && ElementCount != before &&
                !TestOverriddenFlag(REFANIM_MODIFIED))
                MarkModified();
            if (IRefTargContainer* elements = ElementsOf(Anim))
                for (int i = 0; i < elements->GetNumItems() && host::IsLive(this, serial); ++i)
                    if (INode* node = AsNode(elements->GetItem(i));
                        node && IsMade(node) && !GetRefNodeOf(node))
                        AddRefNodeForNode(node, nullptr);
            // A record deleted on the way forwards nothing more.
            if (!host::IsLive(this, serial)) return REF_STOP;
        }
    }
    // Every other message, and every structure change once handled above, goes on to the base.
    return RefAnimWithRefs::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
}

RefTargetHandle RefAnimTextPlus::Clone(RemapDir& remap) {
    auto* copy = new RefAnimTextPlus();
    BaseClone(this, copy, remap);
    copy->ElementCount = ElementCount;
    copy->StoredParam16 = StoredParam16;
    return copy;
}

// The content is taken apart only for an overridden record with a bound text.
void RefAnimTextPlus::Collect(Animatable* root) {
    RefAnim::Collect(root);
    const int state = GetOperationState();
    // A reference kept in the scene file saves its content, elements included, as it is.
    if (IsOwnerPersistRef() && state == OpPreSaveCollect) return;
    if (!Anim || GetOverriddenState() == 0) return;
    // A second collect before the reset would find parameter 16 at 0, and store that.
    if (TakenApart) return;
    // Example: stored 5, set to 0 below, and ResetStoredData writes 5 back.
    StoredParam16 = GetParam16(Anim);
    IRefTargContainer* elements = ElementsOf(Anim);
    if (!elements) return;
    ElementCount = elements->GetNumItems();
    if (ElementCount == 0) return;
    // A text without elements is left as it is, with only its count and parameter stored.
    SetParam16(Anim, 0);
    ClearElementNodes();
    TakenApart = true;
    TorvanesHelper* helper = GetHelper();
    for (int i = 0; i < ElementCount; ++i) {
        INode* node = AsNode(elements->GetItem(i));
        if (!node) continue;
        RefNode* record = GetRefNodeOf(node);
        // A node this record made gets a node record here, so it can be taken out like the others.
        if (!record && IsMade(node)) record = AddRefNodeForNode(node, nullptr);
        // A node of the shot (or of another reference) stays in its slot.
        if (!record || record->GetHelper() != helper) continue;
        record->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
        record->StoreWireColor();
        // The slot index is kept so ResetStoredData can put the node back in place.
        ElementNodes.push_back({node, node->HostSerial(), i});
        // The slot is emptied but not removed, so the other elements keep their indices.
        elements->SetItem(i, nullptr);
    }
    // A pre-save collect is restored after the save and a duplicate from the deferred list; other
    // states schedule nothing here.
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
        for (const KeptNode& taken : ElementNodes) {
            if (!host::IsLive(taken.node, taken.serial)) continue;
            if (taken.slot < elements->GetNumItems() && !elements->GetItem(taken.slot))
                elements->SetItem(taken.slot, taken.node);
            else
                elements->AppendItem(taken.node);
        }
    SetParam16(Anim, StoredParam16);
    ClearElementNodes();
}

void RefAnimTextPlus::Override(Animatable* root) {
    // The local text is kept because the base override below rebinds Anim.
    ReferenceTarget* local = Anim;
    if (!local) return;
    // Nodes taken out before the reload belong to the content that was replaced.
    ClearElementNodes();
    // An unmodified text is handled wholly by the generic override.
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
    // The local text's slots still hold the shot's nodes: the reference's were taken out at the
    // unload (or the save) and went with the replaced content.
    std::vector<INode*> kept(static_cast<std::size_t>(mine->GetNumItems()), nullptr);
    // Kept by slot index; helpers are never kept.
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (INode* node = AsNode(mine->GetItem(static_cast<int>(i)));
            node && !GetTorvanesHelperOf(node))
            kept[i] = node;
    // Gives the shot node at slot i at most once, exchanging null in so it is never appended
    // twice; out-of-range slots give null.
    auto keptAt = [&](int i) -> INode* {
        if (i < 0 || static_cast<std::size_t>(i) >= kept.size()) return nullptr;
        return std::exchange(kept[static_cast<std::size_t>(i)], nullptr);
    };
    RemoveAllItems(mine);
    const int reloadedCount = reloaded->GetNumItems();
    // Example: reloaded {X, null, Y} and kept {null, S, T} start the result as X, S, Y; T, whose
    // slot the file fills, is appended last.
    for (int i = 0; i < reloadedCount; ++i) {
        ReferenceTarget* item = reloaded->GetItem(i);
        if (!item) item = keptAt(i);
        if (!item) item = MakeElementNode(i, owner);
        mine->AppendItem(item);
    }
    // The reloaded container is emptied once its items have moved into the local one.
    RemoveAllItems(reloaded);
    // Slots past the reloaded count, up to the recorded ElementCount, take the kept node or a new
    // one. So the text ends with at least as many elements as it had before the reload.
    for (int i = reloadedCount; i < std::max(ElementCount, reloadedCount); ++i) {
        INode* node = keptAt(i);
        mine->AppendItem(node ? node : MakeElementNode(i, owner));
    }
    // A node of the shot whose slot the file fills now stays an element, after the file's.
    for (INode* node : kept)
        if (node) mine->AppendItem(node);
    ElementCount = mine->GetNumItems();
    // The serial shows whether the base override deleted this record.
    const std::uint64_t serial = HostSerial();
    RefAnim::Override(root);
    if (!host::IsLive(this, serial)) return;
    // Parameter 16 goes to the local text, and only when the stored value is non-zero.
    if (StoredParam16 != 0) SetParam16(local, StoredParam16);
    SetPathByNumber(numbers, FALSE);
}

void RefAnimTextPlus::AdoptWrittenState() {
    // The written file holds the text with every node it lists (those of the shot too, reached
    // through the text): the next reload replaces them by the file's copies.
    IRefTargContainer* elements = ElementsOf(Anim);
    const std::uint64_t serial = HostSerial();
    // Stops once the record is gone; each listed node that has no record and is no helper gets
    // one.
    for (int i = 0; elements && i < elements->GetNumItems() && host::IsLive(this, serial); ++i)
        if (INode* node = AsNode(elements->GetItem(i));
            node && !GetRefNodeOf(node) && !GetTorvanesHelperOf(node))
            AddRefNodeForNode(node, nullptr);
}

// One chunk holds two values: the element count, then the stored parameter 16.
IOResult RefAnimTextPlus::Save(ISave* isave) {
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    ULONG written = 0;
    isave->BeginChunk(kElementsChunk);
    IOResult out = isave->Write(&ElementCount, sizeof(ElementCount), &written);
    if (out == IO_OK) out = isave->Write(&StoredParam16, sizeof(StoredParam16), &written);
    isave->EndChunk();
    return out;
}

// Other chunk ids go to ReadExtraChunk, and a short read is an error.
IOResult RefAnimTextPlus::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        if (id != kElementsChunk) return typechunks::ReadExtraChunk(*this, iload);
        int values[2] = {0, 0};
        ULONG read = 0;
        const IOResult res = iload->Read(values, sizeof(values), &read);
        if (res != IO_OK) return res;
        if (read != sizeof(values)) return IO_ERROR;
        // Parameter 16 is taken before the count check, so a rejected count keeps it.
        StoredParam16 = values[1];
        // The count sizes the nodes an override makes: a damaged one would fill the scene.
        if (values[0] < 0 || values[0] > kMaxElements) {
            WStr line;
            line.printf(L"Torvanes: a text record's element count %d is not between 0 and %d; "
                        L"the reloaded text's count is taken",
                        values[0], kMaxElements);
            PrintLine(line);
            ElementCount = 0;
            return IO_OK;
        }
        ElementCount = values[0];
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
