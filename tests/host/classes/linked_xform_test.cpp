// The linked-transform modifier: its control node in parameter block 0, the change message of
// a new control node, its clone and its scene-file image.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"

namespace scenetest {
namespace {

constexpr Class_ID kLinkedXForm{0xc4d33, 0};

// Counts the change messages of one target.
class ChangeCounter : public ReferenceMaker {
public:
    explicit ChangeCounter(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~ChangeCounter() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) ++changes;
        return REF_SUCCEED;
    }
    int changes = 0;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) target_ = target;
    }

private:
    ReferenceTarget* target_ = nullptr;
};

using LinkedXFormTest = SceneTest;

TEST_F(LinkedXFormTest, TheControlNodeIsNodeParameterZeroOfBlockZero) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kLinkedXForm));
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->SuperClassID(), SCLASS_OSMODIFIER);
    IParamBlock2* block = mod->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetINode(0), nullptr);
    EXPECT_EQ(mod->NumSubs(), 1);

    INode* node = ip->CreateObjectNode(host::NewDummyObject(), L"c");
    ChangeCounter counter(mod);
    EXPECT_TRUE(block->SetValue(0, 0, node));
    EXPECT_EQ(block->GetINode(0), node);
    EXPECT_GE(counter.changes, 1) << "a new control node is a change of the modifier";

    RemapDir remap;
    auto* copy = static_cast<Modifier*>(remap.CloneRef(mod));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), kLinkedXForm);
    EXPECT_EQ(copy->GetParamBlock(0)->GetINode(0), node);
    copy->MaybeAutoDelete();
}

} // namespace
} // namespace scenetest
