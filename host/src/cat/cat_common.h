#pragma once
// What the classes of the CAT rig share: argument reading for their published functions, a
// controller base that holds one local transform, and the walks that find a part's rig.

#include <cstdint>
#include <vector>

#include "sdk/catrig.h"
#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/matrix3.h"
#include "sdk/refmessages.h"
#include "src/classes/answer_tweaks.h"

namespace host::cat {

// Argument i of a published function as a number (int, index, bool or float kinds), a float
// or a text (string, WStr or name kinds); false when missing or of another kind.
bool IntArg(FPParams* p, int i, int& v);
bool FloatArg(FPParams* p, int i, float& v);
bool TextArg(FPParams* p, int i, WStr& v);
bool NodeArg(FPParams* p, int i, INode*& v);
bool ColorArg(FPParams* p, int i, Color& v);

// The node whose transform controller is c, or null.
INode* NodeOfController(ReferenceTarget* c);
// The rig controller above a part of the rig (itself for a rig controller), found through the
// part's dependents; null when the part is not in a rig.
Control* RigAbove(ReferenceTarget* part);
// The CATParent node of a part's rig, or null.
INode* CATParentNodeOf(ReferenceTarget* part);
// Every node of the scene, parents before children.
std::vector<INode*> SceneNodes();
// The limbs of a rig in walk order (depth first over the hubs).
std::vector<Control*> RigLimbs(Control* rig);
// A new helper node (a dummy) with a name; its transform controller is control when given.
INode* NewHelperNode(const WStr& name, Control* control = nullptr);

IOResult SaveText(ISave* isave, USHORT id, const WStr& text);
IOResult LoadText(ILoad* iload, WStr& text);

// A transform controller part of the rig: one local transform (saved), no keys; the leaf and
// animation-copy answers as its table row says (tests may change them per instance).
class PartControl : public TweakableAnswers<Control> {
public:
    PartControl(BOOL leaf = FALSE, BOOL canCopy = TRUE) : TweakableAnswers(leaf, canCopy) {}
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }

    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override;
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override;

    // Subclasses save their own chunks after these and call LoadPart for each chunk id they do
    // not know.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

protected:
    virtual IOResult SaveMore(ISave*) { return IO_OK; }
    virtual IOResult LoadChunk(ILoad*, USHORT) { return IO_OK; }
    void CopyPartTo(PartControl* copy) const {
        copy->local_ = local_;
        CopyAnswersTo(copy);
    }
    Matrix3 local_;
};

// The CAT control interface of hubs, limbs and node controllers: the rig's parent node (9)
// and the part's name (10).
class CATControlMixin : public FPMixinInterface {
public:
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override;

protected:
    virtual INode* ParentNode() = 0;
    virtual WStr PartName() = 0;
};

} // namespace host::cat
