#pragma once
// The record of one referenced Multi/Sub-Object material. It watches the material's parameter
// block 0 (reference 1) and remembers, slot by slot, what the user changes locally: the
// sub-material in a slot, its id, its name, its on/off switch, and the number of slots. A slot
// is its index in the block's tables, never its id or name. Each list holds at most one entry
// per slot, in the order in which the slots were first changed; the entries' sub-materials are
// references 2 + k. Changes are recorded while no operation runs (undo and redo included);
// only the Modified bit goes on the undo system.
//
// After a reload, a Modified record sets the slot count of the reloaded material's block (when
// it recorded one) and writes every entry whose slot lies below the count; then it follows the
// reloaded material and its block. Replaced hands the material to the generic override.

#include <memory>
#include <vector>

#include "refanim/RefAnim.h"

class IParamBlock2;
class Mtl;

class RefAnimMultiSubMtl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30020, 0};
    // The block's tables.
    enum : ParamID { kMaterials = 0, kStates = 1, kNames = 2, kIds = 3 };
    // Chunks after the base chunks (0x29).
    enum : USHORT {
        kNumMtlsChunk = 0x2a,
        kMtlCountChunk = 0x2b,
        kMtlChunk = 0x2c,
        kIdCountChunk = 0x2d,
        kIdChunk = 0x2e,
        kNameCountChunk = 0x2f,
        kNameChunk = 0x30,
        kStateCountChunk = 0x31,
        kStateChunk = 0x32,
    };

    struct ChangedMtl {
        Mtl* mtl;
        int slot;
    };
    struct ChangedID {
        int id;
        int slot;
    };
    struct ChangedName {
        WStr name;
        int slot;
    };
    struct ChangedState {
        int state;
        int slot;
    };

    RefAnimMultiSubMtl() = default;
    ~RefAnimMultiSubMtl() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2 + static_cast<int>(ChangedMtls.size()); }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetDataText() override;
    WStr GetTypeName() override;

    int GetNumMtls() const { return NumMtls; }
    const std::vector<ChangedMtl>& GetChangedMtls() const { return ChangedMtls; }
    const std::vector<ChangedID>& GetChangedIDs() const { return ChangedIDs; }
    const std::vector<std::unique_ptr<ChangedName>>& GetChangedNames() const {
        return ChangedNames;
    }
    const std::vector<ChangedState>& GetChangedStates() const { return ChangedStates; }
    int GetSlotCount() const { return static_cast<int>(SlotMtls.size()); }
    IParamBlock2* GetBlock() const { return Block; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void RecordMaterial(int slot);
    void RecordState(int slot);
    void RecordName(int slot);
    void RecordId(int slot);
    void MarkModifiedFlag();
    void ClearLists();

    // The sub-material of every slot as last seen; compared by address only, never used.
    std::vector<Mtl*> SlotMtls;
    int NumMtls = -1;
    std::vector<ChangedMtl> ChangedMtls;
    std::vector<ChangedID> ChangedIDs;
    std::vector<std::unique_ptr<ChangedName>> ChangedNames;
    std::vector<ChangedState> ChangedStates;
    IParamBlock2* Block = nullptr;
};

ClassDesc2* GetRefAnimMultiSubMtlDesc();
