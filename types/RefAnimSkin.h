#pragma once
// The record of a Skin modifier. Weight and bone edits reach no record as change messages, so
// the record takes a snapshot of the skin's bones and per-vertex weights when the user opens
// the modifier in the command panel (message 242 while it is the current edit object), and
// compares the skin with that snapshot when it collects. A difference marks the record
// Modified; from then on RefAnimMod keeps the whole local Skin modifier with its context across
// reloads. An edit the host puts on its undo system while the modifier is open is compared as
// it is made (at its change message), and its Modified mark goes on the undo system with it,
// so an undone edit leaves no mark. The snapshot is taken at the first opening and again at an
// opening after a collect that found no difference; it is never saved.

#include <vector>

#include "types/RefAnimMod.h"

class ISkin;
class ISkinContextData;

class RefAnimSkin : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x30018, 0};

    // One bone assignment of one vertex.
    struct VertexWeight {
        int bone;
        float weight;
    };

    Class_ID ClassID() override { return kClassID; }
    // 242, 243 and 80 of the tracked modifier while it is the current edit object, outside the
    // system's operations and undo: begin (with a snapshot), end of an edit, and an undoable
    // change compared at once.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record in its initial state with the RefAnimMod data; no snapshot.
    RefTargetHandle Clone(RemapDir& remap) override;
    // A Modified record captures as RefAnimMod does; an unmodified one opened since the last
    // collect compares the skin with the snapshot and becomes Modified at a difference.
    void Collect(Animatable* root) override;
    WStr GetTypeName() override;

    int GetCaptureOnEdit() const { return CaptureOnEdit; }
    int GetEditing() const { return Editing; }
    int GetEditedSinceCollect() const { return EditedSinceCollect; }
    const std::vector<INode*>& GetBones() const { return Bones; }
    const std::vector<std::vector<VertexWeight>>& GetWeights() const { return Weights; }

protected:
    // The skin interface of the tracked modifier and the node of an owning node record.
    ISkin* SkinOf();
    void CaptureWeights();
    // Whether the skin differs from the snapshot (bones, then vertices and their assignments).
    bool DiffersFromSnapshot(ISkin* skin, ISkinContextData* data);

    int CaptureOnEdit = 1;
    int Editing = 0;
    int EditedSinceCollect = 0;
    std::vector<INode*> Bones;
    std::vector<std::vector<VertexWeight>> Weights;
};

ClassDesc2* GetRefAnimSkinDesc();
