/*
 * Records one referenced texture map's local name and its effects id, keeping only the low byte of
 * gbufID. SetAnim and Override take the file's id into FileId. Collect compares the live id with
 * EffectsId to set or clear Toggled, and NotifyRefChanged follows renames and marks private edits
 * of two map classes as Modified. On a reload Override writes a renamed name and toggled id into
 * the found map, or reads them from it, unless Modified or Replaced send the map to the generic
 * override. Save and Load keep the name and id after the base chunk.
 */
#include "types/RefAnimTexmap.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "types/localname.h"
#include "types/typechunks.h"

namespace {

// Null for a null pointer or anything outside the texmap superclass.
MtlBase* AsMap(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_TEXMAP ? dynamic_cast<MtlBase*>(a) : nullptr;
}

} // namespace

RefResult RefAnimTexmap::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (MtlBase* map = AsMap(a)) {
        Name = map->GetName();
        // Both ids start from the bound map, so the first collect finds no id change.
        EffectsId = static_cast<BYTE>(map->gbufID & 0xff);
        FileId = static_cast<BYTE>(map->gbufID & 0xff);
        FileIdTaken = true;
    }
    return result;
}

RefTargetHandle RefAnimTexmap::Clone(RemapDir& remap) {
    auto* copy = new RefAnimTexmap();
    BaseClone(this, copy, remap);
    copy->Name = Name;
    // A duplicate carries the local id: a Toggled copy would otherwise write id 0.
    copy->EffectsId = EffectsId;
    return copy;
}

// Example: file id 3, user sets 5: EffectsId becomes 5 and Toggled is set. Set back to 3,
// EffectsId becomes 3, and since FileId is 3, Toggled is cleared.
void RefAnimTexmap::Collect(Animatable* root) {
    RefAnim::Collect(root);
    MtlBase* map = AsMap(Anim);
    if (!map) return;
    const BYTE id = static_cast<BYTE>(map->gbufID & 0xff);
    if (id != EffectsId) {
        EffectsId = id;
        if (!TestOverriddenFlag(REFANIM_TOGGLED)) SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
    }
    // An id back at the file's (an undone edit) is no override any more.
    if (FileIdTaken && id == FileId && TestOverriddenFlag(REFANIM_TOGGLED))
        SetOverriddenFlag(REFANIM_TOGGLED, FALSE, TRUE);
}

// Ignores every message while an operation runs or once the map is Modified or Replaced, and any
// message not from the bound map. A name change is followed even during undo, since it is tested
// before the undo check.
RefResult RefAnimTexmap::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                          RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED))
        return REF_STOP;
    MtlBase* map = AsMap(Anim);
    if (!map || hTarget != Anim) return REF_STOP;
    if (message == REFMSG_NODE_NAMECHANGE) {
        FollowLocalName(*this, Name, map->GetName());
    } else if (IsUndoingOrRedoing()) {
        // Undo and redo leave no mark: the edit they take back or bring again made its own.
        return REF_STOP;
    } else if (message == kPrivateChangeMessage && map->ClassID() == kPrivateMessageMap) {
        MarkModified();
    } else if (message == REFMSG_CHANGE && map->ClassID() == kBlockParamMap) {
        IParamBlock2* block = map->GetParamBlock(0);
        if (block && block->LastNotifyParamID() == kWatchedParam) MarkModified();
    }
    return REF_STOP;
}

// The reloaded map is looked up by the record's path. A failed lookup, or a result that is not a
// texmap, leaves the record bound as before.
void RefAnimTexmap::Override(Animatable* root) {
    if (TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    MtlBase* map = AsMap(found);
    if (!map) return;
    if (TestOverriddenFlag(REFANIM_RENAMED))
        map->SetName(Name);
    else
        Name = map->GetName();
    // FileId is read before any toggled id is written, so it holds the file's value for Collect to
    // compare against.
    FileId = static_cast<BYTE>(map->gbufID & 0xff);
    FileIdTaken = true;
    if (TestOverriddenFlag(REFANIM_TOGGLED))
        map->gbufID = EffectsId;
    else
        EffectsId = static_cast<BYTE>(map->gbufID & 0xff);
    // Binds through the base SetAnim; this class's version would set FileId to the id just written
    // instead of the file's.
    RefAnim::SetAnim(found);
    PathByNumber = numbers;
}

IOResult RefAnimTexmap::Save(ISave* isave) {
    IOResult res = typechunks::WriteBaseChunk(*this, isave);
    if (res != IO_OK) return res;
    if ((res = typechunks::WriteStringChunk(isave, kNameChunk, Name)) != IO_OK) return res;
    return typechunks::WriteValueChunk(isave, kIdChunk, EffectsId);
}

// Unknown chunk ids are accepted and skipped. FileId is not saved, so FileIdTaken stays false
// until a binding.
IOResult RefAnimTexmap::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        switch (id) {
        case kNameChunk:
            return typechunks::ReadString(iload, Name);
        case kIdChunk:
            return typechunks::ReadValue(iload, EffectsId);
        default:
            return IO_OK;
        }
    });
}

WStr RefAnimTexmap::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMTEXMAP));
}

namespace {

class RefAnimTexmapClassDesc : public TorvanesClassDesc {
public:
    RefAnimTexmapClassDesc()
        : TorvanesClassDesc(L"RefAnimTexmap", IDS_CLASS_REFANIMTEXMAP, REFANIM_SUPERCLASS_ID,
                            RefAnimTexmap::kClassID) {}
    void* Create(BOOL) override { return new RefAnimTexmap(); }
};

} // namespace

// One static descriptor for the whole process, created on the first call.
ClassDesc2* GetRefAnimTexmapDesc() {
    static RefAnimTexmapClassDesc theDesc;
    return &theDesc;
}
