/*
 * Keeps the record of one material. A property table drives how each setting is read from the
 * material, stored in the record, compared and written back; the viewport map is held as reference
 * 1 together with the slot it sits in. SetAnim binds a material and takes its name, its settings
 * and its file values. Collect marks the settings that differ and drops marks that are back at the
 * file's values. Override writes the marked settings into the reloaded material and takes the rest
 * from it. AfterOverride then shows the kept slot's map, and a later structure change during the
 * same load shows it again.
 */
#include "types/RefAnimMtl.h"

#include <cstdint>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "types/localname.h"
#include "types/typechunks.h"

namespace {

using P = RefAnimMtl;

// Each row gives the ChangedProps bit, the debug label, how the value is held (kind), the flag or
// shift within the flag word, and, for flags only, the PropValues bit that stores it.
constexpr P::Property kProperties[] = {
    {P::kSampleType, L"sampleType, ", P::Kind::Field, MTL_SAMPLE_TYPE_SHIFT, 0},
    {P::kBacklight, L"backlight, ", P::Kind::Flag, MTL_MEDIT_BACKLIGHT, 0x01},
    {P::kBackground, L"background, ", P::Kind::Flag, MTL_MEDIT_BACKGROUND, 0x02},
    {P::kSampleUVTiling, L"sampleUVTiling, ", P::Kind::Field, MTL_SAMPLE_UV_SHIFT, 0},
    {P::kVideoColorCheck, L"videoColorCheck, ", P::Kind::Flag, MTL_MEDIT_VIDCHECK, 0x04},
    {P::kId, L"id, ", P::Kind::Id, 0, 0},
    {P::kActiveMap, L"activeMtlBase, ", P::Kind::MapRef, 0, 0},
    {P::kHardwareDisplay, L"hardwareDisplay, ", P::Kind::Flag, MTL_HW_DISPLAY, 0x10},
    {P::kHdEnabled, L"hdEnabled, ", P::Kind::Flag, MTL_HW_MAT_ENABLED, 0x20},
    {P::kMtlDisplay, L"mtlDisplay, ", P::Kind::Flag, MTL_DISPLAY_MTL, 0x80},
};

// The viewport map is the only property kept as a reference; every other one is compared at
// Collect and written one by one at Override.
bool IsSetting(const P::Property& p) {
    return p.kind != P::Kind::MapRef;
}

} // namespace

// Releases references 0 and 1 before the record goes away.
RefAnimMtl::~RefAnimMtl() {
    DeleteAllRefs();
}

std::span<const RefAnimMtl::Property> RefAnimMtl::Properties() {
    return kProperties;
}

// ---- Properties ---------------------------------------------------------------------------------

namespace {

// A setting's value in a flag word and an id.
ULONG ReadFrom(ULONG flags, ULONG id, const P::Property& p) {
    // Flags are normalised to 0 or 1 so they compare equal with StoredProperty's 0 or 1. Fields
    // are shifted down by `where` and masked. MapRef has no value and gives 0.
    switch (p.kind) {
    case P::Kind::Field:
        return (flags >> p.where) & MTL_SAMPLE_FIELD_MASK;
    case P::Kind::Flag:
        return (flags & p.where) ? 1 : 0;
    case P::Kind::Id:
        return id;
    case P::Kind::MapRef:
        break;
    }
    return 0;
}

} // namespace

// Reads the whole gbufID, while the record keeps only its low byte.
ULONG RefAnimMtl::ReadProperty(Mtl* mtl, const Property& p) {
    return ReadFrom(mtl->mtlFlags, mtl->gbufID, p);
}

ULONG RefAnimMtl::StoredProperty(const Property& p) const {
    switch (p.kind) {
    case Kind::Field:
        // The two Field rows are told apart only by their shift: the sample-type shift selects
        // SampleType, and any other shift selects SampleUVTiling.
        return p.where == MTL_SAMPLE_TYPE_SHIFT ? SampleType : SampleUVTiling;
    case Kind::Flag:
        return (PropValues & p.valueBit) ? 1 : 0;
    case Kind::Id:
        return EffectsId;
    case Kind::MapRef:
        break;
    }
    return 0;
}

void RefAnimMtl::WriteProperty(Mtl* mtl, const Property& p, ULONG value) {
    switch (p.kind) {
    case Kind::Field:
        // Clears the field's bits and then ORs in the masked value, so the neighbouring flags in
        // the word keep their state.
        mtl->mtlFlags = (mtl->mtlFlags & ~(MTL_SAMPLE_FIELD_MASK << p.where)) |
                        ((value & MTL_SAMPLE_FIELD_MASK) << p.where);
        break;
    case Kind::Flag:
        mtl->SetMtlFlag(p.where, value ? TRUE : FALSE);
        break;
    case Kind::Id:
        // The stored value is a single byte, so an id written back never exceeds 255.
        mtl->gbufID = value;
        break;
    case Kind::MapRef:
        break;
    }
}

void RefAnimMtl::StoreProperty(const Property& p, ULONG value) {
    switch (p.kind) {
    case Kind::Field:
        (p.where == MTL_SAMPLE_TYPE_SHIFT ? SampleType : SampleUVTiling) =
            static_cast<BYTE>(value & MTL_SAMPLE_FIELD_MASK);
        break;
    case Kind::Flag:
        PropValues = value ? BYTE(PropValues | p.valueBit) : BYTE(PropValues & ~p.valueBit);
        break;
    case Kind::Id:
        // Only the low byte is kept: an id of 300 is stored as 44.
        EffectsId = static_cast<BYTE>(value & 0xff);
        break;
    case Kind::MapRef:
        break;
    }
}

bool RefAnimMtl::Differs(Mtl* mtl, const Property& p) const {
    return ReadProperty(mtl, p) != StoredProperty(p);
}

void RefAnimMtl::Capture(Mtl* mtl) {
    // Reference 1 follows the material's current map first, so MapSlot searches for that map.
    ReplaceReference(1, mtl->GetActiveTexmap());
    ActiveSlot = MapSlot(mtl, ActiveMap);
    for (const Property& p : kProperties)
        if (IsSetting(p)) StoreProperty(p, ReadProperty(mtl, p));
}

void RefAnimMtl::TakeFileValues(Mtl* mtl) {
    // The raw flag word and the whole id are kept. DropMarksBackAtFile decodes them through
    // ReadFrom, in the same way as the live material.
    File.flags = mtl->mtlFlags;
    File.id = mtl->gbufID;
    File.taken = true;
}

void RefAnimMtl::DropMarksBackAtFile(Mtl* mtl) {
    // Without a bind in this session there is nothing to compare against, so every mark stays.
    if (!File.taken) return;
    // The kActiveMap mark is never dropped here because it is not a setting.
    for (const Property& p : kProperties)
        if (IsSetting(p) && (ChangedProps & p.bit) &&
            ReadProperty(mtl, p) == ReadFrom(File.flags, File.id, p))
            ChangedProps = static_cast<USHORT>(ChangedProps & ~p.bit);
    // Toggled is cleared only when no mark is left, and this includes the map mark.
    if (ChangedProps == 0 && TestOverriddenFlag(REFANIM_TOGGLED))
        SetOverriddenFlag(REFANIM_TOGGLED, FALSE, TRUE);
}

int RefAnimMtl::MapSlot(Mtl* mtl, Texmap* map) {
    // A null material or map gives -1, as does a map that sits in no slot. The first matching slot
    // wins.
    if (!mtl || !map) return -1;
    for (int i = 0; i < mtl->NumSubTexmaps(); ++i)
        if (mtl->GetSubTexmap(i) == map) return i;
    return -1;
}

Mtl* RefAnimMtl::TrackedMtl() const {
    return Anim && Anim->SuperClassID() == SCLASS_MATERIAL ? dynamic_cast<Mtl*>(Anim) : nullptr;
}

// ---- References ---------------------------------------------------------------------------------

RefTargetHandle RefAnimMtl::GetReference(int i) {
    // Reference 0 is the tracked animatable, kept by the base class; every other index answers
    // ActiveMap.
    return i == 0 ? RefAnim::GetReference(0) : ActiveMap;
}

void RefAnimMtl::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        RefAnim::SetReference(0, target);
        return;
    }
    // A target that is not a texmap leaves ActiveMap null.
    ActiveMap =
        target && target->SuperClassID() == SCLASS_TEXMAP ? static_cast<Texmap*>(target) : nullptr;
}

BOOL RefAnimMtl::DependsOnAnim(ReferenceTarget* target) {
    // The kept map counts as a dependency only while the record is Toggled.
    if (target && target == ActiveMap) return TestOverriddenFlag(REFANIM_TOGGLED) ? TRUE : FALSE;
    return RefAnim::DependsOnAnim(target);
}

RefTargetHandle RefAnimMtl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimMtl();
    // File is not copied, so the duplicate drops no marks until a load binds it.
    BaseClone(this, copy, remap);
    copy->Name = Name;
    // A duplicate carries the stored values of the changed settings.
    copy->ChangedProps = ChangedProps;
    copy->PropValues = PropValues;
    copy->SampleType = SampleType;
    copy->SampleUVTiling = SampleUVTiling;
    copy->EffectsId = EffectsId;
    copy->ActiveSlot = ActiveSlot;
    // The map is cloned through the remap, so a map shared within one clone operation stays
    // shared.
    if (ActiveMap) copy->ReplaceReference(1, remap.CloneRef(ActiveMap));
    return copy;
}

// ---- Capture, collect, change marks
// --------------------------------------------------------------

RefResult RefAnimMtl::SetAnim(Animatable* a) {
    // The base binding runs first; the capture below only happens when the animatable is a
    // material.
    const RefResult result = RefAnim::SetAnim(a);
    if (Mtl* mtl = a && a->SuperClassID() == SCLASS_MATERIAL ? dynamic_cast<Mtl*>(a) : nullptr) {
        Name = mtl->GetName();
        Capture(mtl);
        TakeFileValues(mtl);
    }
    return result;
}

void RefAnimMtl::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // Only AfterOverride sets this to 1, so after a collect a structure change no longer triggers
    // Reactivate.
    MapReactivated = 0;
    Mtl* mtl = TrackedMtl();
    if (!mtl) return;
    bool changed = false;
    for (const Property& p : kProperties) {
        if (!IsSetting(p) || !Differs(mtl, p)) continue;
        // The changed value is stored, so the next Collect compares against it and does not count
        // the same edit again.
        StoreProperty(p, ReadProperty(mtl, p));
        ChangedProps |= p.bit;
        changed = true;
    }
    if (changed && !TestOverriddenFlag(REFANIM_TOGGLED))
        SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
    // This runs after storing, so a setting edited back to its file value loses its mark in the
    // same Collect.
    DropMarksBackAtFile(mtl);
}

RefResult RefAnimMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                       RefMessage message, BOOL) {
    // Modified and Replaced records hand the whole material to the generic override, so nothing
    // here is followed.
    if (TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) return REF_STOP;
    Mtl* mtl = TrackedMtl();
    // Only messages from the tracked material itself are handled.
    if (!mtl || hTarget != Anim) return REF_STOP;
    const int state = GetOperationState();
    if (state != OpIdle) {
        // A load that changes the material's sub-animatables after the map was shown again
        // (a map assigned to a slot) must not take it away.
        if (state == OpLoad && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && MapReactivated == 1 &&
            mtl->GetActiveTexmap() != ActiveMap)
            Reactivate();
        return REF_STOP;
    }
    // Undo and redo leave no mark.
    if (IsUndoingOrRedoing() && message != REFMSG_NODE_NAMECHANGE) return REF_STOP;
    // A map change that leaves the material's map equal to the kept one changes nothing. Otherwise
    // the reference, the slot, Toggled and the kActiveMap mark all follow it.
    if (message == REFMSG_CHANGE && partID == PART_MTL_ACTIVE_TEXMAP) {
        if (mtl->GetActiveTexmap() != ActiveMap) {
            ReplaceReference(1, mtl->GetActiveTexmap());
            ActiveSlot = MapSlot(mtl, ActiveMap);
            if (!TestOverriddenFlag(REFANIM_TOGGLED))
                SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
            ChangedProps |= kActiveMap;
        }
    } else if (message == REFMSG_NODE_NAMECHANGE) {
        // Renames reach this point even during undo or redo, because the check above lets them
        // through.
        FollowLocalName(*this, Name, mtl->GetName());
    }
    return REF_STOP;
}

// ---- Override
// -------------------------------------------------------------------------------------

void RefAnimMtl::Override(Animatable* root) {
    // Modified and Replaced records go to the generic override.
    if (TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    // If the path finds nothing, the record stays as it was.
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    Mtl* mtl =
        found && found->SuperClassID() == SCLASS_MATERIAL ? dynamic_cast<Mtl*>(found) : nullptr;
    if (!mtl) return;

    // A material's own record (one level) cannot rename it: the owner gives it its name.
    if (TestOverriddenFlag(REFANIM_RENAMED) && Path.Count() > 1)
        mtl->SetName(Name);
    else
        Name = mtl->GetName();

    // The file values are taken before any marked setting is written, so later comparisons use the
    // reloaded file's values rather than the overrides.
    TakeFileValues(mtl);
    if (TestOverriddenFlag(REFANIM_TOGGLED)) {
        for (const Property& p : kProperties) {
            const bool changed = (ChangedProps & p.bit) != 0;
            // For the map row, a marked map is registered with the helper and left for
            // AfterOverride. An unmarked map follows the reloaded material's own.
            if (!IsSetting(p)) {
                if (changed) {
                    RegisterWithHelper();
                } else {
                    ReplaceReference(1, mtl->GetActiveTexmap());
                    ActiveSlot = MapSlot(mtl, ActiveMap);
                }
                continue;
            }
            // Marked settings go into the material; unmarked ones are taken from it.
            if (changed)
                WriteProperty(mtl, p, StoredProperty(p));
            else
                StoreProperty(p, ReadProperty(mtl, p));
        }
    } else {
        // Without Toggled, every value and the map are taken from the reloaded material.
        Capture(mtl);
    }
    // The base SetAnim is called directly, so this class's SetAnim, with its capture and
    // file-value taking, does not run a second time.
    RefAnim::SetAnim(mtl);
    PathByNumber = numbers;
}

void RefAnimMtl::AfterOverride() {
    Reactivate();
    // This is set only after the map is shown, so NotifyRefChanged reactivates only from this
    // point in the load.
    MapReactivated = 1;
}

void RefAnimMtl::Reactivate() {
    Mtl* mtl = TrackedMtl();
    if (!mtl) return;
    // The map of the stored slot is the reloaded material's own; a scene from before the slot
    // was kept finds it by the kept map's name.
    if (ActiveSlot < 0 && ActiveMap)
        for (int i = 0; i < mtl->NumSubTexmaps() && ActiveSlot < 0; ++i)
            if (Texmap* own = mtl->GetSubTexmap(i); own && own->GetName() == ActiveMap->GetName())
                ActiveSlot = i;
    // A slot beyond the material's current count gives null, which clears the kept map.
    if (ActiveSlot >= 0) {
        Texmap* own = ActiveSlot < mtl->NumSubTexmaps() ? mtl->GetSubTexmap(ActiveSlot) : nullptr;
        if (own != ActiveMap) ReplaceReference(1, own);
    }
    // With no kept map, the material's currently shown map is hidden instead.
    if (ActiveMap) {
        GetCOREInterface()->ActivateTexture(ActiveMap, mtl, -1);
    } else if (Texmap* shown = mtl->GetActiveTexmap()) {
        GetCOREInterface()->DeActivateTexture(shown, mtl, -1);
    }
}

// ---- Scene file ---------------------------------------------------------------------------------

IOResult RefAnimMtl::Save(ISave* isave) {
    IOResult res = typechunks::WriteBaseChunk(*this, isave);
    if (res != IO_OK) return res;
    if ((res = typechunks::WriteStringChunk(isave, kNameChunk, Name)) != IO_OK) return res;
    // ChangedProps is written low byte first. For example, kActiveMap|kHdEnabled (0x0140) is saved
    // as 0x40 then 0x01.
    BYTE props[6] = {static_cast<BYTE>(ChangedProps & 0xff),
                     static_cast<BYTE>(ChangedProps >> 8),
                     PropValues,
                     SampleType,
                     SampleUVTiling,
                     EffectsId};
    if ((res = typechunks::WriteValueChunk(isave, kPropsChunk, props)) != IO_OK) return res;
    // An unknown slot writes no chunk, and Load then keeps the default of -1.
    if (ActiveSlot < 0) return IO_OK;
    const std::int32_t slot = ActiveSlot;
    return typechunks::WriteValueChunk(isave, kActiveSlotChunk, slot);
}

IOResult RefAnimMtl::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        switch (id) {
        case kNameChunk:
            return typechunks::ReadString(iload, Name);
        case kPropsChunk:
            // A short chunk sets the fields it holds; the others keep their values.
            if (typechunks::ReadValue(iload, ChangedProps) == IO_OK &&
                typechunks::ReadValue(iload, PropValues) == IO_OK &&
                typechunks::ReadValue(iload, SampleType) == IO_OK &&
                typechunks::ReadValue(iload, SampleUVTiling) == IO_OK)
                typechunks::ReadValue(iload, EffectsId);
            return IO_OK;
        case kActiveSlotChunk: {
            // A slot no material has is no slot: the kept map is found by its name instead.
            std::int32_t slot = -1;
            if (typechunks::ReadValue(iload, slot) == IO_OK)
                ActiveSlot = slot >= 0 && slot < kMaxMapSlots ? slot : -1;
            return IO_OK;
        }
        default:
            // Unknown chunks are skipped without error.
            return IO_OK;
        }
    });
}

// ---- Debug
// ---------------------------------------------------------------------------------------

WStr RefAnimMtl::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nMtl overrides: ";
    // Ascending bit order, which is not the order of the table.
    for (USHORT bit = 1; bit != 0; bit = static_cast<USHORT>(bit << 1))
        for (const Property& p : kProperties)
            if (p.bit == bit && (ChangedProps & bit)) text += p.label;
    return text;
}

WStr RefAnimMtl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMTL));
}

namespace {

class RefAnimMtlClassDesc : public TorvanesClassDesc {
public:
    RefAnimMtlClassDesc()
        : TorvanesClassDesc(L"RefAnimMtl", IDS_CLASS_REFANIMMTL, REFANIM_SUPERCLASS_ID,
                            RefAnimMtl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMtl(); }
};

} // namespace

ClassDesc2* GetRefAnimMtlDesc() {
    // One descriptor exists for the whole process; each Create call returns a new record.
    static RefAnimMtlClassDesc theDesc;
    return &theDesc;
}
