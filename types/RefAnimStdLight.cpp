/*
 * Tracks local changes to a light and restores them after a reload. Tracked are fourteen switch
 * settings, two integer settings, the projector map, the exclusion list, viewports that look
 * through the light, and the look-at target's name. NotifyRefChanged compares the live light with
 * the stored values, setting a bit in ChangedSettings and the Modified flag at each difference.
 * Collect checks the list and the viewports. Override either writes the changed values into the
 * reloaded light or adopts the reloaded values as the new baseline. Save and Load keep the state
 * in chunks, and Load schedules a post-load capture of the exclusion list.
 */
#include "types/RefAnimStdLight.h"

#include <algorithm>

#include "core/flagrestore.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/chunkio.h"
#include "sdk/genlight.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/viewports.h"
#include "types/targetname.h"
#include "types/typechunks.h"

namespace {

// The on/off settings in the order the checks and the override take them, and how each is
// written back.
enum class LightWrites { Plain, WithSecond, OneOrZero };

// Each entry's bit is both the setting id given to GetLightSetting and its bit in SettingValues
// and ChangedSettings.
struct SwitchItem {
    DWORD bit;
    LightWrites writes;
};

constexpr SwitchItem kSwitches[] = {
    {0x0001, LightWrites::Plain}, {0x0002, LightWrites::Plain},
    {0x0004, LightWrites::Plain}, {0x0008, LightWrites::Plain},
    {0x0010, LightWrites::Plain}, {0x0020, LightWrites::Plain},
    {0x0040, LightWrites::Plain}, {0x0080, LightWrites::WithSecond},
    {0x0100, LightWrites::Plain}, {0x0200, LightWrites::OneOrZero},
    {0x0400, LightWrites::Plain}, {0x0800, LightWrites::Plain},
    {0x1000, LightWrites::Plain}, {0x2000, LightWrites::Plain},
};

// The one switch CheckSettings(false) looks at; CheckSettings(true) covers all the others.
constexpr DWORD kSingleCheckBit = 0x0004;

bool SwitchOn(GenLight* light, DWORD bit) {
    return light->GetLightSetting(static_cast<int>(bit)) != 0;
}

// Writes only when the live value differs. Plain and WithSecond compare on/off: live 2 with stored
// true writes nothing. OneOrZero compares exactly: live 2 with stored true writes 1. WithSecond
// passes an extra argument 1.
void WriteSwitch(GenLight* light, const SwitchItem& item, bool stored) {
    const int bit = static_cast<int>(item.bit);
    const int live = light->GetLightSetting(bit);
    switch (item.writes) {
    case LightWrites::Plain:
        if ((live != 0) != stored) light->SetLightSetting(bit, stored ? 1 : 0);
        break;
    case LightWrites::WithSecond:
        if ((live != 0) != stored) light->SetLightSetting(bit, stored ? 1 : 0, 1);
        break;
    case LightWrites::OneOrZero:
        if (stored && live != 1) light->SetLightSetting(bit, 1);
        if (!stored && live != 0) light->SetLightSetting(bit, 0);
        break;
    }
}

} // namespace

// Takes the settled copy of the exclusion list from a light that the scene file gave the
// record back, once the light's own references (the listed nodes) are back as well.
class RefAnimStdLight::CaptureAfterLoad final : public PostLoadCallback {
public:
    // The serial is taken now so proc can ask host::IsLive whether this same record still exists
    // when the callback runs.
    explicit CaptureAfterLoad(RefAnimStdLight* record)
        : record_(record), serial_(record->HostSerial()) {}
    void proc(ILoad*) override {
        if (host::IsLive(record_, serial_) && record_->Anim && !record_->ExclCaptured)
            record_->CaptureExcl(record_->Anim);
        // Each Load allocates one callback; it frees itself after its single run.
        delete this;
    }

private:
    RefAnimStdLight* record_;
    std::uint64_t serial_;
};

// ---- References ---------------------------------------------------------------------------------

RefTargetHandle RefAnimStdLight::GetReference(int i) {
    // Layout: 0 is the light, 1 the stored map, 2 onward the added nodes. With three added nodes
    // NumRefs is 5, and references 2..4 map to AddedNodes[0..2].
    if (i == 1) return StoredMap;
    if (i >= kFirstAddedNodeRef && i < NumRefs())
        return AddedNodes[static_cast<std::size_t>(i - kFirstAddedNodeRef)];
    return i == 0 ? RefAnim::GetReference(0) : nullptr;
}

void RefAnimStdLight::SetReference(int i, RefTargetHandle target) {
    if (i == 1) {
        StoredMap = target;
    } else if (i >= kFirstAddedNodeRef && i < NumRefs()) {
        // A target that is not a node leaves an empty slot rather than a mistyped pointer.
        AddedNodes[static_cast<std::size_t>(i - kFirstAddedNodeRef)] =
            target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
    } else if (i == 0) {
        RefAnim::SetReference(i, target);
    }
}

// The light is kept alive when it is local or replaced, or when its whole old list is still to be
// copied. The map matters only once changed.
BOOL RefAnimStdLight::DependsOnAnim(ReferenceTarget* target) {
    if (!target) return RefAnim::DependsOnAnim(target);
    if (target == Anim)
        return TestOverriddenFlag(REFANIM_LOCDEP | REFANIM_REPLACED) ||
               (ExclWholeList && (ChangedSettings & kExclBit) != 0);
    if (target == StoredMap) return (ChangedSettings & kMapBit) != 0;
    // A node the user added to the list is what the record re-adds after a reload.
    if (std::find(AddedNodes.begin(), AddedNodes.end(), target) != AddedNodes.end()) return TRUE;
    return RefAnim::DependsOnAnim(target);
}

// ---- Capture ----------------------------------------------------------------------------------

void RefAnimStdLight::CaptureSettings(Animatable* from) {
    // Only for standard lights. SettingValues is rebuilt from scratch, and the integers and map
    // are refreshed; ChangedSettings is untouched, so this records a baseline, not a change.
    if (GenLight* light = IsStdLight ? AsGenLight(from) : nullptr) {
        SettingValues = 0;
        for (const SwitchItem& s : kSwitches)
            if (SwitchOn(light, s.bit)) SettingValues |= s.bit;
        IntSetting1 = light->GetLightSetting(static_cast<int>(kInt1Bit));
        IntSetting2 = light->GetLightSetting(static_cast<int>(kInt2Bit));
        // Reference 1 now holds the light's current map.
        ReplaceReference(1, light->GetProjMap());
    }
}

void RefAnimStdLight::Capture() {
    CaptureSettings(Anim);
    CaptureExcl(Anim);
}

void RefAnimStdLight::CaptureTargetName(Animatable* light) {
    TargetName = TargetNameOf(FindLookAtTarget(*this, light));
}

// The base runs first so Anim is set. IsStdLight is decided before Capture, because
// CaptureSettings reads it.
RefResult RefAnimStdLight::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (Anim) {
        IsStdLight = IsStandardLightClass(Anim->ClassID()) ? 1 : 0;
        Capture();
        CaptureTargetName(Anim);
    }
    return result;
}

// ---- Change marking -----------------------------------------------------------------------------

void RefAnimStdLight::MarkModifiedOnce() {
    // Set only while clear, so repeated changes call SetOverriddenFlag once.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimStdLight::MarkChanged(DWORD bit) {
    // The changed bit is set only while clear; the Modified check still runs every time.
    if (!(ChangedSettings & bit)) SetFlagUndoable(&ChangedSettings, bit, TRUE, TRUE);
    MarkModifiedOnce();
}

void RefAnimStdLight::CheckSettings(bool full) {
    GenLight* light = AsGenLight(Anim);
    if (!light) return;
    for (const SwitchItem& s : kSwitches) {
        // With full true the 0x0004 switch is skipped; with full false it is the only one checked.
        // The stored value follows the live one, so one change marks only once.
        if ((s.bit == kSingleCheckBit) == full) continue;
        const bool live = SwitchOn(light, s.bit);
        if (live == ((SettingValues & s.bit) != 0)) continue;
        MarkChanged(s.bit);
        if (live)
            SettingValues |= s.bit;
        else
            SettingValues &= ~s.bit;
    }
    // The integer settings belong to the full pass.
    if (!full) return;
    const int int1 = light->GetLightSetting(static_cast<int>(kInt1Bit));
    if (int1 != IntSetting1) {
        MarkChanged(kInt1Bit);
        IntSetting1 = int1;
    }
    const int int2 = light->GetLightSetting(static_cast<int>(kInt2Bit));
    if (int2 != IntSetting2) {
        MarkChanged(kInt2Bit);
        IntSetting2 = int2;
    }
}

// Also runs the single-switch pass. The map is compared by pointer.
void RefAnimStdLight::CheckMap() {
    CheckSettings(false);
    GenLight* light = AsGenLight(Anim);
    if (!light) return;
    ReferenceTarget* map = light->GetProjMap();
    if (map == StoredMap) return;
    if (!(ChangedSettings & kMapBit)) SetFlagUndoable(&ChangedSettings, kMapBit, TRUE, TRUE);
    ReplaceReference(1, map);
    MarkModifiedOnce();
}

RefResult RefAnimStdLight::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL) {
    // Only messages from the tracked light itself count.
    if (!Anim || hTarget != Anim) return REF_STOP;
    const bool standard = IsStdLight && AsGenLight(Anim);
    // During an operation only a structure change of a standard light is looked at.
    if (GetOperationState() != OpIdle) {
        if (!standard || message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
        // During a load the light shows what the file or the record itself wrote: stored as it
        // is, no local change.
        if (GetOperationState() == OpLoad) {
            CaptureSettings(Anim);
            return REF_STOP;
        }
        // Outside a load, an operation's structure change runs both passes and the map check.
        CheckSettings(true);
        CheckSettings(false);
        CheckMap();
        return REF_STOP;
    }
    if (IsUndoingOrRedoing()) {
        // The settings follow the undo; the exclusion list's settled copy stays as the last
        // collect saw it, so that the next collect still finds the user's edits of the list
        // (and an undone edit of the list itself is no difference).
        CaptureSettings(Anim);
        // The target name follows the undo as well.
        CaptureTargetName(Anim);
        return REF_STOP;
    }
    if (standard) {
        if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
            CheckMap();
            return REF_STOP;
        }
        if (message != REFMSG_CHANGE) return REF_STOP;
        // A change of the light-settings part runs the full pass; any other part checks only the
        // single switch.
        CheckSettings(partID == PART_LIGHT_SETTINGS);
    } else if (message != REFMSG_CHANGE) {
        return REF_STOP;
    }

    // The target follows the light's node.
    FollowTargetNode(*this, FindLookAtTarget(*this, Anim), TargetName);
    // After any counted change of the light, its dependents get a structure-change message.
    if (Anim)
        Anim->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED,
                               NOTIFY_ALL_SCLASSES, TRUE);
    return REF_STOP;
}

// ---- Collect ------------------------------------------------------------------------------------

void RefAnimStdLight::CheckLightViews() {
    // Rebuilt only while the owner node's base object is this light. Bit i is viewport i:
    // viewports 0 and 2 looking through it give 0x05, and any bit marks the record Modified.
    INode* node = GetOwnerNodeData();
    Interface7* ip = GetCOREInterface7();
    if (node && Anim && GetNodeBaseObject(node) == Anim) {
        LightViews = 0;
        for (int i = 0; i < host::kViewportCount; ++i)
            if (ip->getViewExp(i)->GetViewSpot() == node) LightViews |= BYTE(1u << i);
        if (LightViews) MarkModifiedOnce();
    } else if (LightViews) {
        for (int i = 0; i < host::kViewportCount; ++i)
            if (ip->getViewExp(i)->GetViewSpot()) LightViews &= BYTE(~(1u << i));
    }
}

void RefAnimStdLight::Collect(Animatable* root) {
    // Base collect first, then the list, then the viewports.
    RefAnim::Collect(root);
    CheckExcl();
    CheckLightViews();
}

// ---- Override -----------------------------------------------------------------------------------

void RefAnimStdLight::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    // The path also yields the parent and the index numbers, which are stored as PathByNumber on
    // success.
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found) return;
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        if (!Anim) return;
        // Outside a node the record cannot swap the base object, so the base override handles it.
        if (!parent || parent->SuperClassID() != SCLASS_NODE) {
            RefAnim::Override(root);
            return;
        }
        // The record's own light takes the reloaded light's place, and it keeps tracking it.
        SetNodeBaseObject(static_cast<INode*>(parent), static_cast<Object*>(Anim));
        CaptureTargetName(Anim);
        PathByNumber = numbers;
        return;
    }
    // Anything other than a light is left alone.
    if (found->SuperClassID() != SCLASS_LIGHT) return;
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        IsStdLight = IsStandardLightClass(found->ClassID()) ? 1 : 0;
        if (GenLight* light = IsStdLight ? AsGenLight(found) : nullptr) {
            // A changed switch is written back. An unchanged one takes the reloaded light's value,
            // so the file's value is the baseline for later checks.
            for (const SwitchItem& s : kSwitches) {
                if (ChangedSettings & s.bit)
                    WriteSwitch(light, s, (SettingValues & s.bit) != 0);
                else if (SwitchOn(light, s.bit))
                    SettingValues |= s.bit;
                else
                    SettingValues &= ~s.bit;
            }
            if (ChangedSettings & kInt1Bit) {
                if (light->GetLightSetting(kInt1Bit) != IntSetting1)
                    light->SetLightSetting(kInt1Bit, IntSetting1);
            } else {
                IntSetting1 = light->GetLightSetting(kInt1Bit);
            }
            if (ChangedSettings & kInt2Bit) {
                if (light->GetLightSetting(kInt2Bit) != IntSetting2)
                    light->SetLightSetting(kInt2Bit, IntSetting2);
            } else {
                IntSetting2 = light->GetLightSetting(kInt2Bit);
            }
            if (ChangedSettings & kMapBit) {
                // A stored map that is not a Texmap clears the light's map.
                if (light->GetProjMap() != StoredMap)
                    light->SetProjMap(StoredMap && StoredMap->SuperClassID() == SCLASS_TEXMAP
                                          ? static_cast<Texmap*>(StoredMap)
                                          : nullptr);
            } else {
                // An unchanged map is followed to the reloaded light's.
                ReplaceReference(1, light->GetProjMap());
            }
        }
        // The list edits wait for AfterOverride.
        AdoptExcl(found);
        INode* node = GetOwnerNodeData();
        // Viewports look through the node again only if its base object is the reloaded light.
        if (LightViews && node && GetNodeBaseObject(node) == found) {
            Interface7* ip = GetCOREInterface7();
            for (int i = 0; i < host::kViewportCount; ++i)
                if (LightViews & (1u << i)) ip->getViewExp(i)->SetViewSpot(node);
        }
        CaptureTargetName(found);
    } else {
        // The reloaded light's settings and list are the file's: what the record stored for
        // the old light would turn the file's changes into local ones at the next check.
        IsStdLight = IsStandardLightClass(found->ClassID()) ? 1 : 0;
        CaptureSettings(found);
        AdoptExcl(found);
    }
    // The base's SetAnim, not this class's: this class's Capture would reread the light and
    // overwrite what was just stored and adopted.
    RefAnim::SetAnim(found);
    PathByNumber = numbers;
}

// ---- Copies and the scene file --------------------------------------------------------------

RefTargetHandle RefAnimStdLight::Clone(RemapDir& remap) {
    // Added nodes go through AppendAddedNode so each gets its own reference slot in the copy.
    auto* copy = new RefAnimStdLight();
    BaseClone(this, copy, remap);
    copy->ChangedSettings = ChangedSettings;
    copy->SettingValues = SettingValues;
    copy->IntSetting1 = IntSetting1;
    copy->IntSetting2 = IntSetting2;
    // The copy holds its own reference to the same map.
    copy->ReplaceReference(1, StoredMap);
    copy->AddedNames = AddedNames;
    copy->RemovedNames = RemovedNames;
    copy->ExclFlagsChanged = ExclFlagsChanged;
    copy->LocalExclFlags = LocalExclFlags;
    copy->ExclWholeList = ExclWholeList;
    for (INode* n : AddedNodes)
        copy->AppendAddedNode(n);
    return copy;
}

IOResult RefAnimStdLight::Save(ISave* isave) {
    // The base chunk comes first. Each later chunk is written only after the ones before
    // succeeded, and the first error is returned.
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    ULONG written = 0;
    auto write = [&](USHORT id, const void* data, ULONG size) {
        isave->BeginChunk(id);
        const IOResult r = isave->Write(data, size, &written);
        isave->EndChunk();
        return r;
    };
    const int ints[2] = {IntSetting1, IntSetting2};
    IOResult res = write(kChangedChunk, &ChangedSettings, 4);
    if (res == IO_OK) res = write(kValuesChunk, &SettingValues, 4);
    if (res == IO_OK) res = write(kIntsChunk, ints, 8);
    if (res == IO_OK) res = write(kIsStdChunk, &IsStdLight, 4);
    // No name, no chunk; Load resets TargetName, so absence reads back as no target.
    if (res == IO_OK && TargetName) {
        isave->BeginChunk(kTargetChunk);
        res = isave->WriteWString(TargetName->data());
        isave->EndChunk();
    }
    if (res == IO_OK) res = write(kViewsChunk, &LightViews, 1);
    // A record that still keeps the whole list writes no edits, so that it is read as it was.
    if (res == IO_OK && (ChangedSettings & kExclBit) && !ExclWholeList) res = SaveExclEdits(isave);
    return res;
}

IOResult RefAnimStdLight::Load(ILoad* iload) {
    // Reset before reading so a file without a target chunk leaves no name from before. The list
    // counts as uncaptured until the post-load callback runs.
    TargetName.reset();
    ExclCaptured = false;
    bool edits = false;
    const IOResult res = typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        ULONG read = 0;
        switch (id) {
        case kChangedChunk:
            return iload->Read(&ChangedSettings, 4, &read);
        case kValuesChunk:
            return iload->Read(&SettingValues, 4, &read);
        case kIntsChunk: {
            // Two 4-byte integers, in the order Save wrote them.
            IOResult err = iload->Read(&IntSetting1, 4, &read);
            if (err == IO_OK) err = iload->Read(&IntSetting2, 4, &read);
            return err;
        }
        case kIsStdChunk:
            return iload->Read(&IsStdLight, 4, &read);
        case kTargetChunk: {
            wchar_t* text = nullptr;
            const IOResult err = iload->ReadWStringChunk(text);
            // A null string reads as an empty name, not as no name.
            if (err == IO_OK) TargetName = WStr(text ? text : L"");
            return err;
        }
        case kViewsChunk:
            return iload->Read(&LightViews, 1, &read);
        case kExclEditsChunk:
            edits = true;
            return LoadExclEdits(iload);
        default:
            return IO_OK;
        }
    });
    // kExclBit set with no edits chunk means the whole old list. Save skips the edits for such a
    // record, so reading it back gives true again.
    ExclWholeList = (ChangedSettings & kExclBit) != 0 && !edits;
    // The exclusion list is captured only after the load, once the light's own references are
    // restored.
    iload->RegisterPostLoadCallback(new CaptureAfterLoad(this));
    return res;
}

WStr RefAnimStdLight::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMSTDLIGHT));
}

namespace {

class RefAnimStdLightClassDesc : public TorvanesClassDesc {
public:
    RefAnimStdLightClassDesc()
        : TorvanesClassDesc(L"RefAnimStdLight", IDS_CLASS_REFANIMSTDLIGHT, REFANIM_SUPERCLASS_ID,
                            RefAnimStdLight::kClassID) {}
    void* Create(BOOL) override { return new RefAnimStdLight(); }
};

} // namespace

ClassDesc2* GetRefAnimStdLightDesc() {
    // One descriptor, built on the first call and shared by every later one.
    static RefAnimStdLightClassDesc theDesc;
    return &theDesc;
}
