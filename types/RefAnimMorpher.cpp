/*
 * Records local edits to a Morpher modifier inside a referenced object. On setting reference 0, an
 * unmodified record snapshots each channel: whether it has a target, its progressive-target count,
 * active flag, name, tension and weights. CheckStructure turns a changed target count or a newly
 * gained target into Modified, after which Collect and Override fall back on the plain modifier
 * record. Without that, CompareSettings notes setting edits as per-channel bit masks and sets
 * Toggled, and Override writes only the masked settings into the reloaded Morpher. Save and Load
 * carry only channels with a nonzero mask, each chunk naming its channel.
 */
#include "types/RefAnimMorpher.h"

#include <algorithm>
#include <memory>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/morpher.h"
#include "sdk/refmessages.h"
#include "types/typechunks.h"

namespace {

// A channel index read from a file: one outside the record's channels is a load error.
IOResult ReadChannel(ILoad* iload, int& i) {
    const IOResult res = typechunks::ReadValue(iload, i);
    if (res != IO_OK) return res;
    // Bounding the index here keeps every later Index(i) use inside the channel arrays.
    return i >= 0 && i < MORPHER_CHANNELS ? IO_OK : IO_ERROR;
}

} // namespace

WStr RefAnimMorpher::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMORPHER));
}

Modifier* RefAnimMorpher::Tracked() {
    return dynamic_cast<Modifier*>(Anim);
}

void RefAnimMorpher::SetReference(int i, RefTargetHandle target) {
    RefAnimMod::SetReference(i, target);
    // Base first, so Tracked sees the new modifier. A Modified record keeps its old snapshot,
    // since its changes travel with the kept context.
    if (i == 0 && !TestOverriddenFlag(REFANIM_MODIFIED)) Capture();
}

BOOL RefAnimMorpher::DependsOnAnim(ReferenceTarget*) {
    // The target is ignored: once Modified, Replaced or LocDep is set, the record depends on
    // anything.
    return TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED | REFANIM_LOCDEP) ? TRUE : FALSE;
}

// ---- Channels --------------------------------------------------------------------------------

void RefAnimMorpher::Capture() {
    MaxMorphModifier morpher(Tracked());
    // An invalid Morpher leaves the whole snapshot as it was.
    if (!morpher.IsValidMorphModifier()) return;
    for (int i = 0; i < MORPHER_CHANNELS; ++i) {
        MaxMorphChannel ch = morpher.GetMorphChannel(i);
        const int count = ch.NumProgressiveMorphTargets();
        ChannelHasTarget[Index(i)] = ch.GetMorphTarget() ? 1 : 0;
        ChannelTargetCount[Index(i)] = static_cast<BYTE>(count);
        ChannelActive[Index(i)] = ch.IsActive();
        ChannelName[Index(i)] = ch.GetName(true);
        ChannelTension[Index(i)] = ch.GetProgressiveMorphTension();
        std::vector<float>& weights = ChannelWeights[Index(i)];
        // A negative count gives an empty weights vector, so the indices read below always exist.
        weights.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0.0f);
        for (int j = 0; j < count; ++j)
            weights[Index(j)] = ch.GetProgressiveMorphWeight(j);
    }
}

bool RefAnimMorpher::CheckStructure() {
    MaxMorphModifier morpher(Tracked());
    // Returns true only when it has just set Modified, undoably. It stops at the first channel
    // that differs, leaving later channels unchecked.
    if (!morpher.IsValidMorphModifier()) return false;
    for (int i = 0; i < MORPHER_CHANNELS; ++i) {
        MaxMorphChannel ch = morpher.GetMorphChannel(i);
        // The live count passes through the same BYTE cast as the stored one, so both sides are
        // compared alike.
        if (static_cast<BYTE>(ch.NumProgressiveMorphTargets()) != ChannelTargetCount[Index(i)]) {
            SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
            return true;
        }
        const bool hasTarget = ch.GetMorphTarget() != nullptr;
        // A present target that went away only clears the flag. A target gained afterwards then
        // counts as a structure change.
        if (ChannelHasTarget[Index(i)] == 1) {
            // A lost target is not a local change.
            if (!hasTarget) ChannelHasTarget[Index(i)] = 0;
        } else if (hasTarget) {
            SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
            return true;
        }
    }
    return false;
}

bool RefAnimMorpher::CompareSettings() {
    MaxMorphModifier morpher(Tracked());
    if (!morpher.IsValidMorphModifier()) return false;
    // Each difference updates the stored value and ORs a bit into that channel's mask. Masks are
    // never cleared here, so edits since the last load accumulate. Toggled is set once, undoably,
    // if anything changed.
    bool changed = false;
    for (int i = 0; i < MORPHER_CHANNELS; ++i) {
        MaxMorphChannel ch = morpher.GetMorphChannel(i);
        BYTE& mask = ChannelChanges[Index(i)];
        const bool active = ch.IsActive();
        if (active != ChannelActive[Index(i)]) {
            ChannelActive[Index(i)] = active;
            mask |= MORPH_CHANGED_ACTIVE;
            changed = true;
        }
        const WStr name = ch.GetName(true);
        if (!(name == ChannelName[Index(i)])) {
            ChannelName[Index(i)] = name;
            mask |= MORPH_CHANGED_NAME;
            changed = true;
        }
        const float tension = ch.GetProgressiveMorphTension();
        if (tension != ChannelTension[Index(i)]) {
            ChannelTension[Index(i)] = tension;
            mask |= MORPH_CHANGED_TENSION;
            changed = true;
        }
        std::vector<float>& weights = ChannelWeights[Index(i)];
        // Weights compare only up to the shorter of the live count and the stored vector. A target
        // added since Capture has no weight recorded.
        const int n = std::min(ch.NumProgressiveMorphTargets(), static_cast<int>(weights.size()));
        for (int j = 0; j < n; ++j) {
            const float w = ch.GetProgressiveMorphWeight(j);
            if (w == weights[Index(j)]) continue;
            weights[Index(j)] = w;
            mask |= MORPH_CHANGED_WEIGHTS;
            changed = true;
        }
    }
    if (changed) SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
    return changed;
}

RefAnimMorpher::Settings RefAnimMorpher::TakeSettings() const {
    // A snapshot of the settings and masks only. The target flags and counts stay outside it, so
    // undoing a compare leaves the structure snapshot alone.
    return {ChannelActive, ChannelName, ChannelTension, ChannelWeights, ChannelChanges};
}

void RefAnimMorpher::PutSettings(const Settings& s) {
    ChannelActive = s.active;
    ChannelName = s.name;
    ChannelTension = s.tension;
    ChannelWeights = s.weights;
    ChannelChanges = s.changes;
}

// The stored settings before and after one compare made during an undoable edit.
class RefAnimMorpher::SettingsRestore : public RestoreObj {
public:
    // The serial pairs with the pointer, so Restore and Redo do nothing once IsLive no longer
    // holds for this record.
    explicit SettingsRestore(RefAnimMorpher* record)
        : record_(record), serial_(record->HostSerial()), undo_(record->TakeSettings()) {}
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        // On undo, the current settings are saved first, so Redo can bring back the compare's
        // result.
        if (isUndo) redo_ = record_->TakeSettings();
        record_->PutSettings(undo_);
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->PutSettings(redo_);
    }
    WStr Description() override { return WStr(L"Morpher channel settings"); }

private:
    RefAnimMorpher* record_;
    std::uint64_t serial_;
    Settings undo_;
    Settings redo_;
};

// ---- Collect, messages, override -------------------------------------------------------------

void RefAnimMorpher::AdoptWrittenState() {
    Modifier* morpher = Tracked();
    if (!morpher) return;
    // The file holds the channels as they are now, with their target nodes (the shot's ones
    // too, reached through the Morpher): the structure is the file's, and the next reload
    // replaces the shot's targets by the file's copies.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        // Not undoable: clearing Modified and re-snapshotting makes the next compares start from
        // the written channels.
        SetOverriddenFlag(REFANIM_MODIFIED, FALSE, FALSE);
        Capture();
    }
    const std::uint64_t serial = HostSerial();
    // IsLive is checked each round, and the loop stops once it fails. Every node the Morpher
    // references that lacks a RefNode gets one.
    for (int i = 0; i < morpher->NumRefs() && host::IsLive(this, serial); ++i) {
        ReferenceTarget* target = morpher->GetReference(i);
        if (!target || target->SuperClassID() != SCLASS_NODE) continue;
        auto* node = static_cast<INode*>(target);
        if (!GetRefNodeOf(node)) AddRefNodeForNode(node, nullptr);
    }
}

void RefAnimMorpher::Collect(Animatable* root) {
    // CheckStructure runs only for an unmodified record. If it marks a change now, the context is
    // captured in this same collect instead of comparing settings.
    if (TestOverriddenFlag(REFANIM_MODIFIED) || CheckStructure()) {
        RefAnimMod::Collect(root);
        return;
    }
    RefAnim::Collect(root);
    CompareSettings();
}

RefResult RefAnimMorpher::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                           RefMessage message, BOOL) {
    // Reacts only when idle, unmodified and told by the tracked modifier itself. Every path
    // returns REF_STOP.
    if (GetOperationState() != OpIdle || TestOverriddenFlag(REFANIM_MODIFIED) || !hTarget ||
        hTarget != Anim)
        return REF_STOP;
    if (message == REFMSG_CHANGE) {
        // A settings edit the user can undo is compared now, with the settings from before it.
        if (IsUndoingOrRedoing() || !theHold.Holding()) return REF_STOP;
        // The restore is built before the compare, so it holds the pre-edit settings. It goes on
        // the hold only if something changed; otherwise unique_ptr frees it.
        auto restore = std::make_unique<SettingsRestore>(this);
        if (CompareSettings()) theHold.Put(restore.release());
        return REF_STOP;
    }
    if (message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
    // During undo or redo, the target flags are reread without marking Modified, so replaying
    // history creates no new local change.
    if (IsUndoingOrRedoing()) {
        MaxMorphModifier morpher(Tracked());
        for (int i = 0; i < MORPHER_CHANNELS && morpher.IsValidMorphModifier(); ++i)
            ChannelHasTarget[Index(i)] = morpher.GetMorphChannel(i).GetMorphTarget() ? 1 : 0;
        return REF_STOP;
    }
    CheckStructure();
    return REF_STOP;
}

void RefAnimMorpher::Override(Animatable* root) {
    // Modified or replaced records reapply the kept context instead.
    if (TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) {
        RefAnimMod::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    // A missing or non-Morpher result leaves the record on its old modifier and path.
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != MORPHER_CLASS_ID)
        return;
    // Only bits set in a channel's mask are written. Active, tension and weights are set only when
    // they differ from the reloaded value, but the name is set whenever its bit is on.
    if (TestOverriddenFlag(REFANIM_TOGGLED)) {
        MaxMorphModifier morpher(dynamic_cast<Modifier*>(found));
        for (int i = 0; i < MORPHER_CHANNELS && morpher.IsValidMorphModifier(); ++i) {
            const BYTE mask = ChannelChanges[Index(i)];
            if (!mask) continue;
            MaxMorphChannel ch = morpher.GetMorphChannel(i);
            if ((mask & MORPH_CHANGED_ACTIVE) && ch.IsActive() != ChannelActive[Index(i)])
                ch.SetActive(ChannelActive[Index(i)]);
            if (mask & MORPH_CHANGED_NAME) ch.SetName(ChannelName[Index(i)], true);
            if ((mask & MORPH_CHANGED_TENSION) &&
                ch.GetProgressiveMorphTension() != ChannelTension[Index(i)])
                ch.SetProgressiveMorphTension(ChannelTension[Index(i)]);
            if (mask & MORPH_CHANGED_WEIGHTS) {
                // Only the weights the reloaded channel has targets for.
                const std::vector<float>& weights = ChannelWeights[Index(i)];
                const int n =
                    std::min(static_cast<int>(weights.size()), ch.NumProgressiveMorphTargets());
                for (int j = 0; j < n; ++j)
                    if (ch.GetProgressiveMorphWeight(j) != weights[Index(j)])
                        ch.SetProgressiveMorphWeight(j, weights[Index(j)]);
            }
        }
    }
    // Calls RefAnim's own SetAnim directly.
    RefAnim::SetAnim(found);
    SetPathByNumber(numbers, FALSE);
}

RefTargetHandle RefAnimMorpher::Clone(RemapDir& remap) {
    auto* copy = new RefAnimMorpher();
    RefAnimMod::BaseClone(this, copy, remap);
    // A duplicate of the reference is merged anew from its file: the copy writes the same
    // changed settings into it, so it takes the masks and their values.
    for (std::size_t i = 0; i < MORPHER_CHANNELS; ++i) {
        if (!ChannelChanges[i]) continue;
        copy->ChannelChanges[i] = ChannelChanges[i];
        copy->ChannelActive[i] = ChannelActive[i];
        copy->ChannelName[i] = ChannelName[i];
        copy->ChannelTension[i] = ChannelTension[i];
        copy->ChannelWeights[i] = ChannelWeights[i];
    }
    return copy;
}

// ---- Saving ----------------------------------------------------------------------------------

IOResult RefAnimMorpher::Save(ISave* isave) {
    // The base data sits inside its own chunk, which Load hands to RefAnim::Load.
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    if (base != IO_OK) return base;
    ULONG written = 0;
    // Each changed channel writes a chunk with its index and mask, then one chunk per set bit.
    // Every chunk carries the index, so Load needs no fixed order.
    for (int i = 0; i < MORPHER_CHANNELS; ++i) {
        const BYTE mask = ChannelChanges[Index(i)];
        if (!mask) continue;
        isave->BeginChunk(MORPHER_CHANGES_CHUNK);
        isave->Write(&i, sizeof(i), &written);
        isave->Write(&mask, 1, &written);
        isave->EndChunk();
        if (mask & MORPH_CHANGED_ACTIVE) {
            const BYTE active = ChannelActive[Index(i)] ? 1 : 0;
            isave->BeginChunk(MORPHER_ACTIVE_CHUNK);
            isave->Write(&i, sizeof(i), &written);
            isave->Write(&active, 1, &written);
            isave->EndChunk();
        }
        if (mask & MORPH_CHANGED_NAME) {
            // Two nested sub-chunks, 0 with the index and 1 with the string, which Load reads by
            // their order.
            isave->BeginChunk(MORPHER_NAME_CHUNK);
            isave->BeginChunk(0);
            isave->Write(&i, sizeof(i), &written);
            isave->EndChunk();
            isave->BeginChunk(1);
            isave->WriteWString(ChannelName[Index(i)].data());
            isave->EndChunk();
            isave->EndChunk();
        }
        if (mask & MORPH_CHANGED_TENSION) {
            isave->BeginChunk(MORPHER_TENSION_CHUNK);
            isave->Write(&i, sizeof(i), &written);
            isave->Write(&ChannelTension[Index(i)], sizeof(float), &written);
            isave->EndChunk();
        }
        if (mask & MORPH_CHANGED_WEIGHTS) {
            // Layout: index, count, then count floats. For example, three weights make 4 + 4 + 12
            // = 20 bytes with 4-byte ints.
            const std::vector<float>& weights = ChannelWeights[Index(i)];
            const int n = static_cast<int>(weights.size());
            isave->BeginChunk(MORPHER_WEIGHTS_CHUNK);
            isave->Write(&i, sizeof(i), &written);
            isave->Write(&n, sizeof(n), &written);
            if (n) isave->Write(weights.data(), static_cast<ULONG>(n * sizeof(float)), &written);
            isave->EndChunk();
        }
    }
    return IO_OK;
}

IOResult RefAnimMorpher::Load(ILoad* iload) {
    IOResult res;
    // Reads until OpenChunk fails. IO_END is the normal end and becomes IO_OK, and unknown chunk
    // IDs are skipped by the default case.
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        int i = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case MORPHER_CHANGES_CHUNK:
            err = ReadChannel(iload, i);
            if (err == IO_OK) err = typechunks::ReadValue(iload, ChannelChanges[Index(i)]);
            break;
        case MORPHER_ACTIVE_CHUNK: {
            BYTE active = 0;
            err = ReadChannel(iload, i);
            if (err == IO_OK) err = typechunks::ReadValue(iload, active);
            if (err == IO_OK) ChannelActive[Index(i)] = active != 0;
            break;
        }
        case MORPHER_NAME_CHUNK: {
            err = iload->OpenChunk();
            if (err == IO_OK) {
                err = ReadChannel(iload, i);
                const IOResult closed = iload->CloseChunk();
                if (err == IO_OK) err = closed;
            }
            // The second sub-chunk is opened only after the index was read. A missing sub-chunk
            // shows as IO_END and is turned into a load error.
            if (err == IO_OK) err = iload->OpenChunk();
            if (err == IO_OK) {
                err = typechunks::ReadString(iload, ChannelName[Index(i)]);
                const IOResult closed = iload->CloseChunk();
                if (err == IO_OK) err = closed;
            }
            if (err == IO_END) err = IO_ERROR;
            break;
        }
        case MORPHER_TENSION_CHUNK:
            err = ReadChannel(iload, i);
            if (err == IO_OK) err = typechunks::ReadValue(iload, ChannelTension[Index(i)]);
            break;
        case MORPHER_WEIGHTS_CHUNK: {
            int n = 0;
            err = ReadChannel(iload, i);
            if (err == IO_OK) err = typechunks::ReadValue(iload, n);
            // The count may not claim more weights than the chunk holds.
            const ULONG left = iload->CurChunkLength() - 2 * sizeof(int);
            if (err == IO_OK && (n < 0 || static_cast<ULONG>(n) > left / sizeof(float)))
                err = IO_ERROR;
            if (err == IO_OK) {
                std::vector<float> weights(static_cast<std::size_t>(n));
                ULONG read = 0;
                if (n)
                    err = iload->Read(weights.data(), static_cast<ULONG>(n * sizeof(float)), &read);
                // A short read is an error. The stored weights are replaced only after a full
                // read.
                if (err == IO_OK && read != n * sizeof(float) && n) err = IO_ERROR;
                if (err == IO_OK) ChannelWeights[Index(i)] = std::move(weights);
            }
            break;
        }
        default:
            break;
        }
        // The chunk is closed even after a failed read. A close error is reported only when the
        // read itself succeeded.
        const IOResult closed = iload->CloseChunk();
        if (err == IO_OK) err = closed;
        if (err != IO_OK) return err;
    }
    return res == IO_END ? IO_OK : res;
}

// ---- Class descriptor ------------------------------------------------------------------------

namespace {

class RefAnimMorpherClassDesc : public TorvanesClassDesc {
public:
    RefAnimMorpherClassDesc()
        : TorvanesClassDesc(L"RefAnimMorpher", IDS_CLASS_REFANIMMORPHER, REFANIM_SUPERCLASS_ID,
                            RefAnimMorpher::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMorpher(); }
};

} // namespace

ClassDesc2* GetRefAnimMorpherDesc() {
    // Function-local static: one descriptor, built on the first call.
    static RefAnimMorpherClassDesc theDesc;
    return &theDesc;
}
