#pragma once
// The record of a material that a reference brought into the scene. Besides the RefAnim
// records of the material's tracked animatables it remembers the name the material had in the
// referenced file and the name the user gave it, so that a reload renames the material with
// the local name and the reference's name prefix. The record shows its material to the host
// as its one sub-animatable "Material", and the paths of its RefAnim records begin there.
// The names the file gave the nodes the material was assigned to at the last load tell two
// materials of one name apart at the next (helper/loadreference.cpp binds the records).

#include <vector>

#include "records/RefBase.h"

class Mtl;

// OverrideWord bits.
constexpr USHORT OvrMtlLocDep = 0x1;       // the material has local dependents
constexpr USHORT OvrMtlName = 0x2;         // renamed locally: LocalName holds the name
constexpr USHORT OvrMtlNameNoPrefix = 0x4; // the local name is taken as it is, without prefix

class RefMaterial : public RefBase {
public:
    // Saved data beyond the stamp and the RefAnims count.
    static constexpr USHORT kMaterialNameChunk = 0x0009;
    static constexpr USHORT kOverrideWordChunk = 0x000A;
    static constexpr USHORT kLocalNameChunk = 0x000B;
    // NodeNames: one string chunk each; written when known.
    static constexpr USHORT kNodeNamesChunk = 0x000C;

    // loading: the host creates the record to read it from a scene file.
    explicit RefMaterial(BOOL loading);
    // A record of material owned by helper (which may be null); snapshots the material and
    // creates its RefAnim records. A failure throws "Error Creating RefMaterial" with the
    // record's description.
    RefMaterial(Mtl* material, TorvanesHelper* helper);

    Class_ID ClassID() override { return REFMATERIAL_CLASS_ID; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return Target; }
    WStr SubAnimName(int i, bool localized = true) override { return WStr(L"Material"); }
    int SubNumToRefNum(int subNum) override { return 0; }
    BOOL MayTransferReference(int i) override { return i == 0; }
    // Renames by the user (message 247) become the local name; structure changes re-match.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    // A read error leaves the record empty.
    IOResult Load(ILoad* iload) override;

    void Collect() override;
    // Binds the record to the material of a new merge; without a material nothing happens.
    void Update(ReferenceTarget* item) override;
    // Names the material prefix_name (name alone without prefix), unless its local name is
    // taken as it is.
    void SetName(const WStr& prefix) override;
    BOOL HasOverrides() override;
    Animatable* GetRootAnim() override { return this; }
    // After an Overwrite the file names the material with its local name: that name becomes
    // the merged one, so the next load binds this record to the material again.
    void AdoptWrittenState() override;
    void PrintData(int full) override;
    WStr GetDataString() override;
    WStr GetTypeName() override;
    // While a busy operation runs, the material counts only with local dependents.
    BOOL DependsOnTarget(ReferenceTarget* target) override;

    const WStr& GetMaterialName() const { return MaterialName; }
    const WStr& GetLocalName() const { return LocalName; }
    const std::vector<WStr>& GetNodeNames() const { return NodeNames; }
    void SetNodeNames(std::vector<WStr> names) { NodeNames = std::move(names); }
    USHORT GetOverrideWord() const { return OverrideWord; }
    // Sets or clears the mask bits of the override word; undoable while holding.
    void SetOverrideWordFlags(USHORT mask, BOOL on, BOOL undoable);

    // Message, "\n", the record's description (or material's name, or "Unknown Name"); the
    // record drops its material and is no longer busy; throws with the inner text appended.
    [[noreturn]] void ReportError(Mtl* material, WStr message, const MAXException* inner);

private:
    // The material of reference 0, or null.
    Mtl* GetMaterial();
    // A rename of the material that did not come from the system.
    void OnMaterialRenamed();
    // Sets LocalName with an undo record while the host holds.
    void SetLocalNameUndoable(const WStr& name);
    class LocalNameRestore;
    void ClearLoadedData();
    // The open node names chunk.
    IOResult LoadNodeNames(ILoad* iload);

    WStr MaterialName;
    WStr LocalName;
    USHORT OverrideWord = 0;
    // The file's names of the nodes the material was assigned to when it was last loaded.
    std::vector<WStr> NodeNames;
};

// The record attached to anim, whatever its class.
RefBase* GetRefMaterialOf(Animatable* anim);

ClassDesc2* GetRefMaterialDesc();
