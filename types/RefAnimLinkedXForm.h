#pragma once
// The record of the linked-transform modifier. Only a change of the modifier's control node
// counts as a local change: the record keeps the node it last saw (not a reference) and marks
// itself Modified when a change message finds another one. Capture, override and chunks are
// those of RefAnimMod.

#include "types/RefAnimMod.h"

class INode;

class RefAnimLinkedXForm : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x3001d, 0};

    Class_ID ClassID() override { return kClassID; }
    // Outside the system's operations a change message of an unmodified record reads the
    // control node again; another node than before sets Modified with undo. While undoing or
    // redoing it only follows the node.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    WStr GetTypeName() override;

    INode* GetControlNode() const { return ControlNode; }

protected:
    // Reference 0 reads the control node of the new modifier.
    void SetReference(int i, RefTargetHandle target) override;
    // Node parameter 0 of the modifier's block 0 (time 0, tab index 0), null without a block;
    // left as it is without a tracked modifier.
    void ReadControlNode();

    INode* ControlNode = nullptr;
};

ClassDesc2* GetRefAnimLinkedXFormDesc();
