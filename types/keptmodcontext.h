#pragma once
// The modifier context a Modified modifier record keeps across a reload. What a modifier does
// to one object also depends on its context (transform, box and local data), which belongs to
// the derived object and is lost when a reload throws the merged derived object away. Capture
// makes a holder (a derived object over an empty base object holding the modifier with a copy
// of its whole context) when the context has local data, else stores a copy of the context's
// transform and box; Apply puts the local modifier back at the reloaded one's place with that
// context and releases the holder.
//
// The holder is the owning record's reference at the index the record gives (the record's
// SetReference hands it to SetHolder); the stored context is owned here. Saved as one chunk:
// the transform's 52-byte image, then the box's 24-byte image.

#include "sdk/chunkio.h"
#include "sdk/notify.h"

class Animatable;
class IDerivedObject;
class ModContext;
class RefAnim;
class ReferenceTarget;
class RemapDir;

class KeptModContext {
public:
    KeptModContext() = default;
    // Frees the stored context.
    ~KeptModContext();
    KeptModContext(const KeptModContext&) = delete;
    KeptModContext& operator=(const KeptModContext&) = delete;

    ReferenceTarget* Holder() const { return holder_; }
    // The holder when it is a derived object, else null.
    IDerivedObject* HolderDerivedObject() const;
    // For the record's SetReference of the holder's index.
    void SetHolder(ReferenceTarget* target) { holder_ = target; }
    ModContext* Stored() const { return stored_; }
    // Takes mc (or null) as the stored context; the old one is freed.
    void SetStored(ModContext* mc);

    // The capture of a Modified record after its base collect. A holder made during a save
    // lives until the save has ended (postSaveRelease, registered once), one made during a
    // duplicate until the duplicate ends (the deferred list), any other until Apply uses it.
    void Capture(RefAnim& record, int holderIndex, Animatable* root, NOTIFYPROC postSaveRelease);
    // The local modifier back at the reloaded one's place; the holder is released, the stored
    // context stays.
    void Apply(RefAnim& record, int holderIndex, Animatable* root);
    // Into a copy of the record: the holder's clone at holderIndex and a copy of the context.
    void CopyTo(RefAnim& copy, int holderIndex, KeptModContext& target, RemapDir& remap) const;

    // The stored context as chunk id; nothing when none is stored.
    IOResult Save(ISave* isave, USHORT id) const;
    // Reads the open chunk as the stored context; a damaged chunk leaves it as it was.
    IOResult Load(ILoad* iload);

private:
    ReferenceTarget* holder_ = nullptr;
    ModContext* stored_ = nullptr;
};
