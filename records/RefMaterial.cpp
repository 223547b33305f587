/*
 * Binds a record to one scene material through reference 0 and keeps the material's name from the
 * file, a local name from a user rename, override flag bits and a list of node names. The
 * constructor and Update bind the material, store its values and build the sub-anim tree.
 * NotifyRefChanged reacts differently depending on the current operation state. Save writes fixed
 * chunks, and Load reads them in any order and clears all loaded fields on the first failure.
 * Errors go through ReportError, which drops reference 0 before passing the message on.
 */
#include "records/RefMaterial.h"

#include <cstdint>
#include <vector>

#include "core/codes.h"
#include "core/errors.h"
#include "core/flagrestore.h"
#include "core/names.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "types/RefAnimMultiSubMtl.h"

// Undo of the local name a rename by the user gave the record. Undo and redo of the rename put
// the material's name back without the record hearing of it: without this, an undone rename
// would leave its name recorded, and the next reload would give it back to the material.
class RefMaterial::LocalNameRestore : public RestoreObj {
public:
    // The host serial is captured with the pointer so that later calls can tell whether the record
    // still exists. The current LocalName becomes the undo value.
    explicit LocalNameRestore(RefMaterial* record)
        : record_(record), serial_(record->HostSerial()), undo_(record->LocalName) {}
    // On undo, the current name is saved as the redo value before the old name goes back. If the
    // record no longer exists under its serial, nothing is touched.
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        if (isUndo) redo_ = record_->LocalName;
        record_->LocalName = undo_;
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->LocalName = redo_;
    }
    // A fixed 24 bytes plus two per character of both names: names of 5 and 3 characters give 24 +
    // 16 = 40.
    int Size() override { return 24 + 2 * static_cast<int>(undo_.Length() + redo_.Length()); }
    WStr Description() override { return WStr(L"Recorded material name"); }

private:
    RefMaterial* record_;
    std::uint64_t serial_;
    WStr undo_;
    WStr redo_;
};

namespace {

// The node records that give their nodes the material from before a reload as a local
// override (another referenced node that was given the material), and the Multi/Sub records
// that put it into a slot, take the new one: they keep sharing the material that the file's
// node holds.
void MoveMaterialOverrides(Mtl* old, Mtl* material) {
    std::vector<RefNode*> records;
    std::vector<RefAnimMultiSubMtl*> slots;
    // Dependents are only gathered during the walk and their references change afterwards, so
    // nothing is replaced while the dependents of the old material are being iterated.
    DependentIterator it(old);
    while (ReferenceMaker* maker = it.Next()) {
        // Both the class ID and the super class ID must match before the cast. A match means the
        // maker is never also checked as a node record.
        if (maker->ClassID() == RefAnimMultiSubMtl::kClassID &&
            maker->SuperClassID() == REFANIM_SUPERCLASS_ID) {
            if (auto* multi = dynamic_cast<RefAnimMultiSubMtl*>(maker)) slots.push_back(multi);
            continue;
        }
        auto* record =
            maker->ClassID() == REFNODE_CLASS_ID ? dynamic_cast<RefNode*>(maker) : nullptr;
        // Only node records whose material override flag is set and whose overridden material is
        // exactly the old one are moved.
        if (record && record->TestOverrideFlags(OvrMaterial) &&
            record->GetOverriddenMaterial() == old)
            records.push_back(record);
    }
    for (RefNode* record : records)
        record->ReplaceReference(record->FirstOwnRef(), material);
    for (RefAnimMultiSubMtl* multi : slots)
        multi->MoveSharedMaterial(old, material);
}

} // namespace

// The loading constructor binds nothing; Load or Clone fills the fields afterwards.
RefMaterial::RefMaterial(BOOL loading) : RefBase(loading) {}

// Reference 0 is replaced even when the material is null, but name, values and sub-anims are only
// stored for a real material. Any exception is turned into a report.
RefMaterial::RefMaterial(Mtl* material, TorvanesHelper* helper) : RefBase(FALSE) {
    SetHelper(helper);
    try {
        ReplaceReference(0, material);
        if (material) {
            MaterialName = material->GetName(true);
            StoreCurrentValues();
            BuildSubAnimTree();
        }
    } catch (const MAXException& e) {
        ReportError(material, L"Error Creating RefMaterial", &e);
    } catch (...) {
        ReportError(material, L"Unknown Error Creating RefMaterial", nullptr);
    }
}

Mtl* RefMaterial::GetMaterial() {
    // A target of any other super class yields null, so callers that check for null also skip
    // non-material targets.
    return Target && Target->SuperClassID() == SCLASS_MATERIAL ? static_cast<Mtl*>(Target)
                                                               : nullptr;
}

void RefMaterial::SetOverrideWordFlags(USHORT mask, BOOL on, BOOL undoable) {
    SetFlagUndoable(&OverrideWord, mask, on, undoable);
}

// ---- Errors and texts --------------------------------------------------------------------------

void RefMaterial::ReportError(Mtl* material, WStr message, const MAXException* inner) {
    // If building the data string throws, the material's name or "Unknown Name" is used instead.
    // Busy is cleared and reference 0 dropped before ThrowWithCause gets the message and the inner
    // exception.
    message += L"\n";
    try {
        message += GetDataString();
    } catch (...) {
        message += material ? material->GetName(true) : WStr(L"Unknown Name");
    }
    Busy = 0;
    try {
        DeleteReference(0);
    } catch (...) {
        // The report goes on with whatever the record still holds.
    }
    ThrowWithCause(message, inner);
}

WStr RefMaterial::GetDataString() {
    WStr text(L"Material Name: ");
    text += MaterialName;
    // The flag lines print the masked bit value, not 0 or 1, so a set flag shows its mask number.
    text += FormatNumber(L" - %d\n\n", AddressNumber(Target));
    text += FormatNumber(L"\nOverriddenName:  - %d", OverrideWord & OvrMtlName);
    text += FormatNumber(L"\nOverriddenLocDep:  - %d", OverrideWord & OvrMtlLocDep);
    return text + RefBase::GetDataString();
}

void RefMaterial::PrintData(int full) {
    maxscript::ListenerStream* out = the_listener->edit_stream;
    // Any value other than 1 gives the short one-line form; 1 adds the banner and the flag lines
    // and flushes the stream.
    if (full != 1) {
        WStr text(L"\nRefMaterial: ");
        text += MaterialName;
        text += FormatNumber(L" - %d\n", AddressNumber(Target));
        out->puts(text.data());
    } else {
        WStr text(L"\n\n***************************\nRefMaterial: ");
        text += MaterialName;
        text += FormatNumber(L" - %d\n\n", AddressNumber(Target));
        text += FormatNumber(L"\nOverriddenName:  - %d", OverrideWord & OvrMtlName);
        text += FormatNumber(L"\nOverriddenLocDep:  - %d", OverrideWord & OvrMtlLocDep);
        out->puts(text.data());
        out->flush();
    }
    RefBase::PrintData(full);
}

WStr RefMaterial::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFMATERIAL));
}

// ---- Record operations -------------------------------------------------------------------------

void RefMaterial::Collect() {
    // Base collection errors are reported with no material, so the fallback name is "Unknown Name"
    // if the data string fails.
    try {
        RefBase::Collect();
    } catch (const MAXException& e) {
        ReportError(nullptr, L"Error Collecting RefMaterial", &e);
    } catch (...) {
        ReportError(nullptr, L"Unknown Error Collecting RefMaterial", nullptr);
    }
}

void RefMaterial::Update(ReferenceTarget* item) {
    // Busy stays set for the whole update and is cleared on the early return for a non-material
    // item.
    Busy = 1;
    auto* material = dynamic_cast<Mtl*>(item);
    if (!material) {
        // Nothing to bind to: the record must not stay busy.
        Busy = 0;
        return;
    }
    try {
        // Only a current target that differs from the new item and is a material counts as old;
        // rebinding the same material skips the library and override moves.
        Mtl* old = Target && Target != material ? GetMaterial() : nullptr;
        if (old) {
            MtlBaseLib* library = host::GetSceneMtls();
            // Scene library slots that hold the old target are pointed at the new material before
            // the record's own reference changes.
            for (int i = 0; library && i < library->Count(); ++i)
                if ((*library)[i] == Target) library->ReplaceReference(i, material);
            MoveMaterialOverrides(old, material);
        }
        ReplaceReference(0, material);
        // A recorded local name is put back on the new material before the overrides are reapplied
        // and the values stored.
        if (OverrideWord & OvrMtlName) material->SetName(LocalName);
        PurgeRefAnims(0);
        Override();
        StoreCurrentValues();
        BuildSubAnimTree();
    } catch (const MAXException& e) {
        ReportError(material, L"Error Updating RefMaterial", &e);
    } catch (...) {
        ReportError(material, L"Unknown Error Updating RefMaterial", nullptr);
    }
    Busy = 0;
}

void RefMaterial::SetName(const WStr& prefix) {
    // With the no-prefix flag set, the name is left exactly as the user gave it.
    if (OverrideWord & OvrMtlNameNoPrefix) return;
    Mtl* material = GetMaterial();
    if (!material) return;
    const WStr& base = (OverrideWord & OvrMtlName) ? LocalName : MaterialName;
    // For example, prefix "A" and base "Wood" give "A_Wood"; a null prefix gives "Wood".
    material->SetName(prefix.isNull() ? base : prefix + L"_" + base);
}

void RefMaterial::AdoptWrittenState() {
    // The local name becomes the file name and both name flags are cleared, so the renamed name
    // now counts as the material's own.
    if (OverrideWord & OvrMtlName) {
        MaterialName = LocalName;
        LocalName = WStr();
        OverrideWord = static_cast<USHORT>(OverrideWord & ~(OvrMtlName | OvrMtlNameNoPrefix));
    }
    RefBase::AdoptWrittenState();
}

BOOL RefMaterial::HasOverrides() {
    // Any nonzero bit in OverrideWord counts as an override, including the name flags.
    return RefBase::HasOverrides() || OverrideWord != 0;
}

BOOL RefMaterial::DependsOnTarget(ReferenceTarget* target) {
    // The checks run in order: a persist ref always depends, other targets go to the base, and
    // outside a busy operation the material is always a dependency.
    if (IsPersistRef()) return TRUE;
    if (!target || target != Target) return RefBase::DependsOnTarget(target);
    if (!IsOperationBusy()) return TRUE;
    return (OverrideWord & OvrMtlLocDep) ? TRUE : FALSE;
}

// ---- Messages ----------------------------------------------------------------------------------

void RefMaterial::OnMaterialRenamed() {
    Mtl* material = GetMaterial();
    if (!material) return;
    const WStr current = material->GetName(true);
    // With the no-prefix flag, the whole current name is recorded as the local name.
    if (OverrideWord & OvrMtlNameNoPrefix) {
        SetLocalNameUndoable(current);
        return;
    }
    const WStr prefix = GetNamePrefix();
    // The expected name is built the same way SetName builds it; a match means the rename changed
    // nothing the record tracks.
    WStr expected = (OverrideWord & OvrMtlName) ? LocalName : MaterialName;
    if (!prefix.isNull()) expected = prefix + L"_" + expected;
    if (current == expected) return;
    if (!(OverrideWord & OvrMtlName)) SetOverrideWordFlags(OvrMtlName, TRUE, TRUE);
    WStr local = current;
    // A nonzero result from RemoveNamePrefix sets the no-prefix flag after the stripped name is
    // recorded.
    const int withoutPrefix = RemoveNamePrefix(prefix, local);
    SetLocalNameUndoable(local);
    if (withoutPrefix != 0) SetOverrideWordFlags(OvrMtlNameNoPrefix, TRUE, TRUE);
}

void RefMaterial::SetLocalNameUndoable(const WStr& name) {
    // An equal name returns early so no empty restore object is put on the hold.
    if (name == LocalName) return;
    // The restore is put before the assignment so that it captures the old name.
    if (theHold.Holding()) theHold.Put(new LocalNameRestore(this));
    LocalName = name;
}

RefResult RefMaterial::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                        RefMessage message, BOOL) {
    // Every path returns REF_STOP. During undo or redo, only a structure change from the target
    // refreshes the sub-anim tree.
    const bool fromTarget = Target && hTarget == Target;
    const int state = GetOperationState();
    if (state == OpIdle) {
        if (IsUndoingOrRedoing()) {
            if (fromTarget && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) RefreshSubAnimTree();
            return REF_STOP;
        }
        if (!fromTarget) {
            // Messages from other targets only answer a target query.
            if (message == RefMsgQueryTarget) AnswerTargetQuery(hTarget, partID);
            return REF_STOP;
        }
        if (message == REFMSG_NODE_NAMECHANGE)
            OnMaterialRenamed();
        else if (message == REFMSG_SUBANIM_NUMBER_CHANGED ||
                 message == REFMSG_SUBANIM_STRUCTURE_CHANGED || message == RefMsgForward213)
            OnTargetStructureChanged(partID);
    } else if (state == OpLoad) {
        // During a load, the material's current name is recorded as the local name whatever sent
        // the message.
        if (message == RefMsgMaterialRenamed) {
            if (Mtl* material = GetMaterial()) {
                LocalName = material->GetName(true);
                SetOverrideWordFlags(OvrMtlName, TRUE, TRUE);
            }
        } else if (fromTarget && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
            // During a load, the rebuild is deferred until the operation ends rather than done per
            // message.
            RequestRebuildAtOperationEnd();
        }
    }
    return REF_STOP;
}

// ---- Clone, save and load ----------------------------------------------------------------------

RefTargetHandle RefMaterial::Clone(RemapDir& remap) {
    // The copy is created in loading mode so that its constructor binds nothing; BaseClone handles
    // the base state.
    auto* copy = new RefMaterial(TRUE);
    BaseClone(this, copy, remap);
    copy->MaterialName = MaterialName;
    // The local name is only copied while the name flag says it is in use, matching what Save
    // writes.
    if (OverrideWord & OvrMtlName) copy->LocalName = LocalName;
    copy->OverrideWord = OverrideWord;
    copy->NodeNames = NodeNames;
    return copy;
}

IOResult RefMaterial::Save(ISave* isave) {
    // The chunks are written as stamp, file name, flag word, optional local name, node names and
    // the ref-anims count. The first failed write returns its result.
    const float stamp = REFBASE_VERSION_STAMP;
    isave->BeginChunk(REFBASE_STAMP_CHUNK);
    IOResult result = isave->Write(&stamp, sizeof(stamp), nullptr);
    isave->EndChunk();
    if (result != IO_OK) return result;
    isave->BeginChunk(kMaterialNameChunk);
    result = isave->WriteWString(MaterialName.data());
    isave->EndChunk();
    if (result != IO_OK) return result;
    isave->BeginChunk(kOverrideWordChunk);
    result = isave->Write(&OverrideWord, sizeof(OverrideWord), nullptr);
    isave->EndChunk();
    if (result != IO_OK) return result;
    if (OverrideWord & OvrMtlName) {
        isave->BeginChunk(kLocalNameChunk);
        result = isave->WriteWString(LocalName.data());
        isave->EndChunk();
        if (result != IO_OK) return result;
    }
    if (!NodeNames.empty()) {
        isave->BeginChunk(kNodeNamesChunk);
        for (const WStr& name : NodeNames) {
            // Each name gets its own nested chunk with ID 0, which LoadNodeNames opens one by one.
            isave->BeginChunk(0);
            result = isave->WriteWString(name.data());
            isave->EndChunk();
            if (result != IO_OK) break;
        }
        isave->EndChunk();
        // On a failed name, the outer chunk is still closed before the error is returned.
        if (result != IO_OK) return result;
    }
    return SaveRefAnimsCount(isave);
}

void RefMaterial::ClearLoadedData() {
    SetRefAnimsCountForLoad(0);
    MaterialName = WStr();
    LocalName = WStr();
    OverrideWord = 0;
    NodeNames.clear();
}

IOResult RefMaterial::Load(ILoad* iload) {
    // Chunks are read in any order until IO_END. Unknown IDs are skipped, and the stamp is read
    // and discarded.
    for (;;) {
        IOResult result = iload->OpenChunk();
        if (result == IO_END) {
            RefreshSubAnimTreeAfterLoad(iload);
            return IO_OK;
        }
        if (result == IO_OK) {
            wchar_t* text = nullptr;
            switch (iload->CurChunkID()) {
            case REFBASE_STAMP_CHUNK: {
                float stamp = 0.0f;
                result = iload->Read(&stamp, sizeof(stamp), nullptr);
                break;
            }
            case kMaterialNameChunk:
                result = iload->ReadWStringChunk(text);
                if (result == IO_OK) MaterialName = WStr(text);
                break;
            case kOverrideWordChunk:
                result = iload->Read(&OverrideWord, sizeof(OverrideWord), nullptr);
                break;
            case kLocalNameChunk:
                result = iload->ReadWStringChunk(text);
                if (result == IO_OK) LocalName = WStr(text);
                break;
            case kNodeNamesChunk:
                result = LoadNodeNames(iload);
                break;
            case REFBASE_REFANIMS_CHUNK:
                result = LoadRefAnimsCount(iload);
                break;
            default:
                break;
            }
            const IOResult closed = iload->CloseChunk();
            // A read error takes precedence over the close result.
            if (result == IO_OK) result = closed;
        }
        if (result != IO_OK) {
            // Any failure leaves every loaded field empty rather than partly filled.
            ClearLoadedData();
            return result;
        }
    }
}

IOResult RefMaterial::LoadNodeNames(ILoad* iload) {
    // They only tell materials of one name apart: damaged ones read as unknown.
    NodeNames.clear();
    std::vector<WStr> names;
    IOResult open = IO_OK;
    // Names go into a temporary list that is only committed when the nested chunks end with
    // IO_END.
    while ((open = iload->OpenChunk()) == IO_OK) {
        wchar_t* text = nullptr;
        const IOResult read = iload->ReadWStringChunk(text);
        const IOResult closed = iload->CloseChunk();
        // A damaged entry stops reading but still returns IO_OK, so the load goes on with an empty
        // name list.
        if (read != IO_OK || closed != IO_OK) return IO_OK;
        names.push_back(WStr(text));
    }
    if (open == IO_END) NodeNames = std::move(names);
    return IO_OK;
}

RefBase* GetRefMaterialOf(Animatable* anim) {
    // No type check is made here; any record found by GetRefBaseOf is returned.
    return GetRefBaseOf(anim);
}

namespace {

// Registers the record class under its name, resource string, super class and class ID.
class RefMaterialClassDesc : public TorvanesClassDesc {
public:
    RefMaterialClassDesc()
        : TorvanesClassDesc(L"RefMaterial", IDS_CLASS_REFMATERIAL, REFBASE_SUPERCLASS_ID,
                            REFMATERIAL_CLASS_ID) {}
    // The loading flag is passed straight to the record constructor.
    void* Create(BOOL loading) override { return new RefMaterial(loading); }
};

} // namespace

ClassDesc2* GetRefMaterialDesc() {
    // A function-local static, so every call returns the same descriptor.
    static RefMaterialClassDesc theDesc;
    return &theDesc;
}
