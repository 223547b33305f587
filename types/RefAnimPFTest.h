#pragma once
// The record of a Particle Flow test of a referenced scene: it remembers which action list the
// test's output is wired to, notices when the user rewires or unwires it, and after a reload
// wires the reloaded test again to the remembered list (or leaves it unwired). A list the
// reference does not know yet, once wired, is adopted as a node of the reference; the user's
// actions in it go with the reference's nodes.
//
// References: 0 the test's object, 1 TestNode (the test's node), 2 NextActionList (the wired
// action list's node, null when unwired). Chunks: 0x29 the base data, 0x2a NextActionName.
// The record tracks the wiring without marking anything until the user changes it (operation
// state 0, message REFMSG_PF_TEST_REWIRED from the test node); from then on it is Modified and
// holds the list node for real. It never registers with the helper: Override does its work.

#include "refanim/RefAnim.h"

class INode;
class IPFTest;

class RefAnimPFTest : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x230037, 0};
    static constexpr USHORT kNextActionNameChunk = 0x2a;

    ~RefAnimPFTest() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 3; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // Only the wired list, and only once the user changed the wiring.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The copy keeps the wired list only: no object, no test node, no name.
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base's, then the test node and its wiring as they are.
    RefResult SetAnim(Animatable* a) override;
    // root is the reloaded test's node.
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;
    // The user's own actions of the list the user wired the test to (the list itself is a node
    // of the reference) share the fate of the reference's nodes: cloned by a duplicate, deleted
    // by a dismiss or a reset.
    void OnHelperEvent(Tab<INode*>& nodes) override;
    // After an Overwrite those actions are in the file: they get node records, so that a reload
    // replaces them with the file's copies.
    void AdoptWrittenState() override;

    // The wired list's node name as the test answers it now, or empty.
    void UpdateNextActionName();
    INode* GetTestNode() const { return TestNode; }
    INode* GetNextActionList() const { return NextActionList; }
    const WStr& GetNextActionName() const { return NextActionName; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // The test interface of the tracked object's Particle Flow object, or null.
    IPFTest* TrackedTest();

    INode* TestNode = nullptr;
    INode* NextActionList = nullptr;
    WStr NextActionName;
};

ClassDesc2* GetRefAnimPFTestDesc();
