/*
 * Tracks which action list node a Particle Flow test's output is wired to, holding it as reference
 * 2 and its node name beside it. SetAnim and Override put the test's node into reference 1 and
 * then read the wiring from it or apply the remembered wiring to it. NotifyRefChanged follows the
 * user's rewiring while the scene is idle and marks the record Modified on the first change. Save
 * writes the base chunk and then the name chunk; Load accepts them in any order.
 */
#include "types/RefAnimPFTest.h"

#include "core/dependents.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "types/RefAnimPFSource.h"

namespace {

// The object is first reduced to its Particle Flow object; a null at either step gives null.
IPFTest* TestInterfaceOf(Object* obj) {
    Object* pf = GetPFObject(obj);
    return pf ? dynamic_cast<IPFTest*>(pf->GetInterface(PFTEST_INTERFACE)) : nullptr;
}

} // namespace

// Releases the references the record holds before it goes away.
RefAnimPFTest::~RefAnimPFTest() {
    DeleteAllRefs();
}

RefTargetHandle RefAnimPFTest::GetReference(int i) {
    switch (i) {
    case 0:
        return RefAnim::GetReference(0);
    case 1:
        return TestNode;
    case 2:
        return NextActionList;
    default:
        return nullptr;
    }
}

// Each target goes through dynamic_cast, so a target that is not a node leaves slot 1 or 2 null.
void RefAnimPFTest::SetReference(int i, RefTargetHandle target) {
    if (i == 0) RefAnim::SetReference(0, target);
    if (i == 1) TestNode = dynamic_cast<INode*>(target);
    if (i == 2) NextActionList = dynamic_cast<INode*>(target);
}

IPFTest* RefAnimPFTest::TrackedTest() {
    return Anim ? TestInterfaceOf(dynamic_cast<Object*>(Anim)) : nullptr;
}

BOOL RefAnimPFTest::DependsOnAnim(ReferenceTarget* target) {
    // A list node that is also the tracked object or the test node does not count.
    if (!target || target != NextActionList || target == Anim || target == TestNode) return FALSE;
    return TestOverriddenFlag(REFANIM_MODIFIED) ? TRUE : FALSE;
}

void RefAnimPFTest::UpdateNextActionName() {
    // The name is cleared first, so an unwired test, a missing interface or a list object with no
    // node leaves it empty.
    NextActionName = WStr();
    IPFTest* test = NextActionList ? TrackedTest() : nullptr;
    Object* listObject = test ? test->GetNextActionListObject() : nullptr;
    INode* node = listObject ? FindNodeOfObject(listObject) : nullptr;
    if (node) NextActionName = WStr(node->GetName());
}

RefResult RefAnimPFTest::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    // Only an anim with a test interface updates references 1 and 2; the wiring is read from the
    // owner node.
    if (!TrackedTest()) return result;
    ReplaceReference(1, GetOwnerNodeData());
    if (TestNode) {
        ReplaceReference(2, TrackedTest()->GetNextActionList(TestNode));
        UpdateNextActionName();
    }
    return result;
}

RefResult RefAnimPFTest::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                          RefMessage message, BOOL) {
    // Every path returns REF_STOP, so no message is passed further.
    if (!Anim || !TestNode || hTarget != TestNode || GetOperationState() != OpIdle ||
        message != REFMSG_PF_TEST_REWIRED)
        return REF_STOP;
    // During undo or redo only the name is refreshed: the references stay and nothing is marked.
    if (IsUndoingOrRedoing()) {
        UpdateNextActionName();
        return REF_STOP;
    }
    IPFTest* test = TrackedTest();
    if (!test) return REF_STOP;
    INode* wired = test->GetNextActionList(TestNode);
    // The same list as before means no change, and the record is not marked.
    if (wired == NextActionList) return REF_STOP;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);

    if (wired) {
        // A list the reference does not know yet becomes one of its nodes.
        if (Object* listObject = test->GetNextActionListObject()) {
            INode* node = FindNodeOfObject(listObject);
            // A list object without a node gets a new node, which then becomes a node of the
            // reference.
            if (!node) node = GetCOREInterface()->CreateObjectNode(listObject);
            if (node) {
                AddRefNodeForNode(node, nullptr);
                NextActionName = WStr(node->GetName());
                ReplaceReference(2, wired);
                return REF_STOP;
            }
        }
    } else if (NextActionList) {
        // This runs before the name is cleared below, because it goes by that name.
        RemoveNodeToDelete(NextActionName);
    }
    // This is also reached when a wired list has no object or no node could be made: the name
    // stays empty while reference 2 still follows the wiring.
    NextActionName = WStr();
    ReplaceReference(2, wired);
    return REF_STOP;
}

void RefAnimPFTest::Override(Animatable* root) {
    // Anything but a node whose base object has the test interface leaves the record unchanged.
    if (!root || root->SuperClassID() != SCLASS_NODE) return;
    auto* node = static_cast<INode*>(root);
    if (!IPFActionList::IsTest(node)) return;
    Object* base = GetNodeBaseObject(node);
    IPFTest* test = base ? TestInterfaceOf(base) : nullptr;
    if (!test) return;
    if (NextActionList) {
        Object* listBase = GetNodeBaseObject(NextActionList);
        // A remembered list whose base is no longer an engine-class object is dropped, so a
        // Modified record leaves the test unwired below.
        if (!listBase || listBase->ClassID() != PF_ENGINE_CLASS_ID) DeleteReference(2);
    }
    ReplaceReference(1, node);
    // Reference 1 was replaced first, so the wiring goes to the reloaded node. An unmodified
    // record keeps the file's wiring.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        if (NextActionList)
            test->SetNextActionList(NextActionList, TestNode);
        else if (test->GetNextActionList(TestNode))
            test->ClearNextActionList(TestNode);
    }
    RefAnim::SetAnim(base);
    // Named after the base's SetAnim, so that the name is the reloaded test's wiring.
    UpdateNextActionName();
}

void RefAnimPFTest::OnHelperEvent(Tab<INode*>& nodes) {
    if (NextActionList && TestOverriddenFlag(REFANIM_MODIFIED))
        RefAnimPFSource::AppendLocalActions(NextActionList, nodes);
}

void RefAnimPFTest::AdoptWrittenState() {
    if (!NextActionList || !TestOverriddenFlag(REFANIM_MODIFIED)) return;
    Tab<INode*> local;
    RefAnimPFSource::AppendLocalActions(NextActionList, local);
    for (int i = 0; i < local.Count(); ++i)
        AddRefNodeForNode(local[i], nullptr);
}

RefTargetHandle RefAnimPFTest::Clone(RemapDir& remap) {
    auto* copy = new RefAnimPFTest();
    BaseClone(this, copy, remap);
    copy->ReplaceReference(2, NextActionList);
    return copy;
}

IOResult RefAnimPFTest::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    // If the base data fails, no name chunk is written.
    if (base != IO_OK) return base;
    isave->BeginChunk(kNextActionNameChunk);
    const IOResult res = isave->WriteWString(NextActionName.data());
    isave->EndChunk();
    return res;
}

IOResult RefAnimPFTest::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        if (iload->CurChunkID() == REFANIM_BASE_CHUNK) {
            err = RefAnim::Load(iload);
        } else if (iload->CurChunkID() == kNextActionNameChunk) {
            wchar_t* text = nullptr;
            err = iload->ReadWStringChunk(text);
            // A null string read back is stored as an empty name.
            if (err == IO_OK) NextActionName = WStr(text ? text : L"");
        }
        // A read that meets the end marker inside a chunk ends the load there, as a success.
        if (err == IO_END) return IO_OK;
        if (err != IO_OK) return err;
        // Chunks with other IDs are skipped by closing them unread.
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    // Running out of chunks ends with IO_END, which counts as success.
    return res == IO_END ? IO_OK : res;
}

WStr RefAnimPFTest::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPFTEST));
}

namespace {

class RefAnimPFTestClassDesc : public TorvanesClassDesc {
public:
    RefAnimPFTestClassDesc()
        : TorvanesClassDesc(L"RefAnimPFTest", IDS_CLASS_REFANIMPFTEST, REFANIM_SUPERCLASS_ID,
                            RefAnimPFTest::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPFTest(); }
};

} // namespace

ClassDesc2* GetRefAnimPFTestDesc() {
    // Every call returns the same static descriptor.
    static RefAnimPFTestClassDesc theDesc;
    return &theDesc;
}
