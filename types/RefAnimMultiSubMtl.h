#pragma once
// The record of one referenced Multi/Sub-Object material. It watches the material's parameter
// block 0 (reference 1) and remembers, slot by slot, what the user changes locally: the
// sub-material in a slot, its id, its name, its on/off switch, and the number of slots. A slot
// is its index in the block's tables, never its id or name. Each list holds at most one entry
// per slot, in the order in which the slots were first changed; the entries' sub-materials are
// references 2 + k.
//
// A slot is recorded only when its value differs from the one last seen, so a table written
// back whole records the items that changed and nothing else. Changes are recorded while no
// operation runs and nothing is undone or redone; every change of the lists goes on the undo
// system, so an undone edit leaves no entry behind. A slot given a sub-material that the file
// keeps in another slot of this material (shared) remembers that slot, and the reload gives
// it the reloaded file's material of that slot rather than the old one; a slot given another
// referenced material follows that material's record to the reloaded one.
//
// After a reload, a Modified record sets the slot count of the reloaded material's block (when
// it recorded one) and writes every entry whose slot lies below the count; then it follows the
// reloaded material and its block. Replaced hands the material to the generic override. Counts
// and slots read from a scene file beyond what a Multi/Sub-Object material holds are skipped
// with a listener line; the rest of the record loads.

#include <memory>
#include <vector>

#include "refanim/RefAnim.h"

class IParamBlock2;
class Mtl;

class RefAnimMultiSubMtl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30020, 0};
    // The most slots a Multi/Sub-Object material holds; counts and slots beyond are damage.
    static constexpr int kMaxSlots = 1000;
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
        // One per shared sub-material entry: its slot and the slot the file keeps it in.
        kSourceSlotChunk = 0x33,
    };

    struct ChangedMtl {
        Mtl* mtl;
        int slot;
        // The slot of this material where the file keeps the entry's material, or -1.
        int sourceSlot = -1;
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
    void Collect(Animatable* root) override;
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

    // A referenced material that a reload replaced: the entries that hold the old one take the
    // new one, and so does every slot of the tracked block that holds it (a slot written before
    // the other material's record was bound).
    void MoveSharedMaterial(Mtl* old, Mtl* now);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    class ListsRestore;
    // What the lists and the last seen values are, for undo.
    struct Lists;
    Lists TakeLists() const;
    void PutLists(const Lists& lists);
    // Puts the lists as they are now on the undo system (while holding).
    void HoldLists();

    void RecordCount();
    void RecordMaterial(int slot);
    void RecordState(int slot);
    void RecordName(int slot);
    void RecordId(int slot);
    // The slot of another slot that holds m as the file gave it, or -1.
    int SharedSourceSlot(Mtl* m, int slot) const;
    // The last seen values of every table, from the block.
    void SeeBlock();
    // The last seen values of table id follow its new count.
    void SeeCount(ParamID id);
    void MarkModifiedFlag();
    // Drops entry k of ChangedMtls; the later entries keep their materials.
    void RemoveMtlEntry(std::size_t k);
    // Drops the sub-material entries whose slot a damaged file left out of range.
    void DropInvalidMtlEntries();
    void ClearLists();

    // The values of every slot as last seen; the sub-materials are compared by address only,
    // never used.
    std::vector<Mtl*> SlotMtls;
    std::vector<int> SlotStates;
    std::vector<WStr> SlotNames;
    std::vector<int> SlotIds;
    int NumMtls = -1;
    std::vector<ChangedMtl> ChangedMtls;
    std::vector<ChangedID> ChangedIDs;
    std::vector<std::unique_ptr<ChangedName>> ChangedNames;
    std::vector<ChangedState> ChangedStates;
    IParamBlock2* Block = nullptr;
};

ClassDesc2* GetRefAnimMultiSubMtlDesc();
