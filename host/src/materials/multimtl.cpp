// The multi/sub-object material: a list of sub-materials with their material ids, names and
// switches, kept as tables of its parameter block. A new one has ten standard materials with ids
// 1..10; scripts change the count with `numsubs` and reach the items as `mm[i]`. The block
// numbers its tables 0 sub-materials, 1 on/off switches, 2 names, 3 ids; the four tables keep
// one count: a count set on the block's sub-material table resizes the other three with it (new
// slots empty, with the next ids, named "" and switched on). The sub-animatables are the
// sub-materials, named "(1)", "(2)", ...; a new slot count (also by undo and redo) tells the
// dependents that the sub-animatables changed (REFMSG_SUBANIM_STRUCTURE_CHANGED).

#include <atomic>

#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/builtin_class.h"
#include "src/materials/mtlbase_block_owner.h"
#include "src/materials/multimtl.h"

namespace host {
namespace {

enum : ParamID { kMaterials, kEnabled, kNames, kIds };

class MultiMtl : public MtlBaseBlockOwner<Mtl, MultiMtl> {
public:
    MultiMtl() {
        static std::atomic<int> counter{0};
        WStr name;
        name.printf(L"Material #%d", ++counter);
        InitName(name);
    }

    Class_ID ClassID() override { return MULTI_MATERIAL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Multimaterial"; }

    int NumSubMtls() override { return Block() ? Block()->Count(kMaterials) : 0; }
    Mtl* GetSubMtl(int i) override {
        return i >= 0 && i < NumSubMtls() ? Block()->GetMtl(kMaterials, 0, i) : nullptr;
    }
    void SetSubMtl(int i, Mtl* m) override {
        if (i >= 0 && i < NumSubMtls()) Block()->SetValue(kMaterials, 0, m, i);
    }
    WStr GetSubMtlSlotName(int i) override {
        WStr name;
        name.printf(L"(%d)", i + 1);
        return name;
    }

    // As in the host, the sub-animatables are the sub-materials (the block is no sub-animatable
    // of its own; its items are the block's references).
    int NumSubs() override { return NumSubMtls(); }
    Animatable* SubAnim(int i) override { return GetSubMtl(i); }
    WStr SubAnimName(int i, bool) override { return GetSubMtlSlotName(i); }
    int SubNumToRefNum(int) override { return -1; }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                               BOOL) override {
        if (message != REFMSG_CHANGE || target != Block()) return REF_SUCCEED;
        // Undo and redo put every table back by themselves; the slots changed all the same.
        const int count = Block()->Count(kMaterials);
        if (theHold.Restoring() || theHold.Redoing()) {
            AnnounceCount(count);
            return REF_SUCCEED;
        }
        if (Block()->LastNotifyParamID() == kMaterials && count != announced_) {
            FollowCount();
            AnnounceCount(count);
        }
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        MtlBaseBlockOwner::SetReference(i, target);
        if (i == 0) announced_ = Block() ? Block()->Count(kMaterials) : -1;
    }

private:
    void FollowCount() {
        IParamBlock2* pb = Block();
        const int count = pb->Count(kMaterials);
        for (ParamID id : {kEnabled, kNames, kIds}) {
            const int before = pb->Count(id);
            if (before == count) continue;
            pb->SetCount(id, count);
            for (int i = before; i < count; ++i) {
                if (id == kEnabled) pb->SetValue(kEnabled, 0, 1, i);
                if (id == kNames) pb->SetValue(kNames, 0, L"", i);
                if (id == kIds) pb->SetValue(kIds, 0, i + 1, i);
            }
        }
    }
    // A new slot count changes the material's sub-animatables (its sub-materials), which the
    // host tells the dependents as it does for every class with a varying number of them.
    void AnnounceCount(int count) {
        if (count == announced_) return;
        announced_ = count;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    // The slot count the dependents last heard of.
    int announced_ = -1;
};

BuiltinClassDesc theMultiMtlClass(
    L"Multimaterial", SCLASS_MATERIAL, MULTI_MATERIAL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* mtl = new MultiMtl;
        if (!loading) {
            MakeAutoParamBlocks(&theMultiMtlClass, mtl);
            SetMultiMaterialCount(mtl, 10);
        }
        return static_cast<Animatable*>(mtl);
    },
    L"Materials");

ParamBlockDesc2
    theMultiMtlParams(0, L"parameters", 0, &theMultiMtlClass, P_AUTO_CONSTRUCT, 0,
                      {
                          ParamDef(kMaterials, L"materialList", TYPE_MTL_TAB, P_SUBANIM),
                          ParamDef(kEnabled, L"mapEnabled", TYPE_BOOL | TYPE_TAB).Default(1),
                          ParamDef(kNames, L"names", TYPE_STRING_TAB),
                          ParamDef(kIds, L"materialIDList", TYPE_INT | TYPE_TAB),
                      });

} // namespace

bool IsMultiMaterial(ReferenceTarget* t) {
    return t && t->SuperClassID() == SCLASS_MATERIAL && t->ClassID() == MULTI_MATERIAL_CLASS_ID;
}

void SetMultiMaterialCount(Mtl* multi, int count) {
    IParamBlock2* block = multi->GetParamBlock(0);
    if (!block || count < 0) return;
    const int before = block->Count(kMaterials);
    for (ParamID id : {kMaterials, kIds, kNames, kEnabled})
        block->SetCount(id, count);
    // New slots get a standard material and the next free id, switched on.
    for (int i = before; i < count; ++i) {
        auto* sub = dynamic_cast<Mtl*>(static_cast<Animatable*>(
            GetCOREInterface()->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
        block->SetValue(kMaterials, 0, sub, i);
        block->SetValue(kIds, 0, i + 1, i);
        block->SetValue(kNames, 0, L"", i);
        block->SetValue(kEnabled, 0, 1, i);
    }
}

} // namespace host
