// The user's edits of a referenced node, each made as the user makes it (one undo step, the
// node's own messages recording it), then undone, and then left undone, redone or made again by
// hand before the reference is reloaded; or saved and only then undone: an undone edit leaves
// the file's value on the node merged again and no override behind; a redone edit, or one made
// again, comes back. Of two edits of one property, an undone second one leaves the first.

#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>

#include "helper/helperlists.h"
#include "helper/notifications.h"
#include "merge_fixture.h"
#include "records/OperationStateScope.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/modifier.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/notify.h"
#include "sdk/objectproperties.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace recordstest {
namespace {

// The shot's own items that edits point the node at.
struct Shot {
    INode* rig = nullptr;
    ILayer* layer = nullptr;
    Mtl* paint = nullptr;
};

struct EditCase {
    const char* name;
    // The user's edit of the referenced node.
    std::function<void(INode*, const Shot&)> edit;
    // What the tests compare of the node, as text.
    std::function<std::wstring(INode*)> read;
};

std::wstring Text(const Point3& p) {
    std::wostringstream out;
    out << p.x << L"," << p.y << L"," << p.z;
    return out.str();
}

// An edit through the object-properties dialog of the host, which announces each group.
std::function<void(INode*, const Shot&)> ByDialog(std::function<void(INode*)> edit) {
    return [edit](INode* node, const Shot&) {
        INodeTab nodes;
        nodes.AppendNode(node);
        host::ui::SetObjectProperties(nodes, edit);
    };
}

const EditCase kCases[] = {
    {"name", [](INode* n, const Shot&) { n->SetName(L"Hero"); },
     [](INode* n) { return std::wstring(n->GetName()); }},
    {"wire colour", [](INode* n, const Shot&) { n->SetWireColor(0x00336699); },
     [](INode* n) { return std::to_wstring(n->GetWireColor()); }},
    {"hidden", [](INode* n, const Shot&) { n->Hide(TRUE); },
     [](INode* n) { return std::to_wstring(n->IsHidden()); }},
    {"frozen", [](INode* n, const Shot&) { n->Freeze(TRUE); },
     [](INode* n) { return std::to_wstring(n->IsFrozen()); }},
    {"material", [](INode* n, const Shot& s) { n->SetMtl(s.paint); },
     [](INode* n) { return std::wstring(n->GetMtl() ? n->GetMtl()->GetName().data() : L"-"); }},
    {"parent", [](INode* n, const Shot& s) { s.rig->AttachChild(n, TRUE); },
     [](INode* n) { return std::wstring(n->GetParentNode()->GetName()); }},
    {"layer", [](INode* n, const Shot& s) { s.layer->AddToLayer(n); },
     [](INode* n) { return std::wstring(n->GetLayer()->GetName().data()); }},
    {"display", ByDialog([](INode* n) { n->BoxMode(TRUE); }),
     [](INode* n) { return std::to_wstring(n->GetBoxMode()); }},
    {"render", ByDialog([](INode* n) { n->SetRenderable(FALSE); }),
     [](INode* n) { return std::to_wstring(n->Renderable()); }},
    {"bone", ByDialog([](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); }),
     [](INode* n) { return std::to_wstring(n->GetBoneNodeOnOff()); }},
    {"user properties", ByDialog([](INode* n) { n->SetUserPropBuffer(WStr(L"speed = 3")); }),
     [](INode* n) {
         WStr props;
         n->GetUserPropBuffer(props);
         return std::wstring(props.data());
     }},
    // What no node message reports: the transform controller's record and the collect's
    // comparisons find it.
    {"position",
     [](INode* n, const Shot&) {
         Matrix3 moved = TransMatrix(Point3(10, -20, 30));
         n->SetNodeTM(0, moved);
     },
     [](INode* n) { return Text(n->GetNodeTM(0).GetTrans()); }},
    {"object offset", [](INode* n, const Shot&) { n->SetObjOffsetPos(Point3(1, 2, 3)); },
     [](INode* n) { return Text(n->GetObjOffsetPos()); }},
    {"skin pose",
     [](INode* n, const Shot&) {
         static_cast<ISkinPose*>(n->GetInterface(SKINPOSE_INTERFACE))->SetSkinPos(Point3(4, 5, 6));
     },
     [](INode* n) {
         return Text(static_cast<ISkinPose*>(n->GetInterface(SKINPOSE_INTERFACE))->SkinPos());
     }},
    {"transform lock",
     [](INode* n, const Shot&) { n->SetTransformLock(INODE_LOCKPOS, INODE_LOCK_Z, TRUE); },
     [](INode* n) { return std::to_wstring(n->GetTransformLock(INODE_LOCKPOS, INODE_LOCK_Z)); }},
    // The merged modifier's own messages reach the record.
    {"modifier switch",
     [](INode* n, const Shot&) { host::ui::GetStackModifier(n, 0)->DisableMod(); },
     [](INode* n) { return std::to_wstring(host::ui::GetStackModifier(n, 0)->IsEnabled()); }},
    {"modifier rename",
     [](INode* n, const Shot&) { host::ui::GetStackModifier(n, 0)->SetName(WStr(L"Curl")); },
     [](INode* n) { return std::wstring(host::ui::GetStackModifier(n, 0)->GetName().data()); }},
};

// The referenced node: a dummy under one modifier.
void MakeBase() {
    IDerivedObject* stack = CreateDerivedObject(host::NewDummyObject());
    auto* bend = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
    stack->AddModifier(bend, nullptr, 0);
    GetCOREInterface()->CreateObjectNode(stack, L"Base");
}

// The merge fixture with the helper's scene-wide notifications, so that the records hear the
// host's announcements of the user's edits.
class EditsFixture : public MergeFixture {
protected:
    void SetUp() override {
        MergeFixture::SetUp();
        RegisterSceneWideCallbacks();
    }
    void TearDown() override {
        ResetGlobalCallbacks(nullptr, nullptr);
        AllHelpers().ZeroCount();
        MergeFixture::TearDown();
    }
};

class UndoneEditsReload : public EditsFixture,
                          public ::testing::WithParamInterface<std::tuple<int, int>> {};

// After the undo: nothing, a redo, or the same edit made again by hand; or the edit was saved
// (the records collected as a save collects them) before the undo.
enum After { kUndone, kRedone, kMadeAgain, kSavedThenUndone };
const char* const kAfterNames[] = {"undone", "redone", "made_again", "saved_then_undone"};

TEST_P(UndoneEditsReload, TheFileValueComesBackUnlessTheEditIsBack) {
    const EditCase& c = kCases[std::get<0>(GetParam())];
    const int after = std::get<1>(GetParam());
    const bool back = after == kRedone || after == kMadeAgain;
    MakeBase();
    SaveReferencedFile();
    Load();
    Shot shot;
    shot.rig = Dummy(L"Rig");
    shot.layer = ip->GetLayerManager()->CreateLayer(WStr(L"Shot"));
    shot.paint = NewMaterial(L"Paint");

    INode* node = NodeOf(L"Base");
    ASSERT_NE(node, nullptr);
    const std::wstring file = c.read(node);
    RefNode* record = RecordOf(L"Base");
    const DWORD untouched = record->TestOverrideFlags(0xffffffff);
    theHold.Begin();
    c.edit(node, shot);
    theHold.Accept(L"Edit");
    const std::wstring edited = c.read(node);
    ASSERT_NE(edited, file) << "the edit changes the node";
    if (after == kSavedThenUndone) {
        {
            OperationStateScope state(OpPreSaveCollect);
            helper->CollectRecords();
        }
        helper->RestoreRecordStates();
    }
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(c.read(node), file);
    if (after == kRedone) {
        ASSERT_TRUE(host::Redo());
    }
    if (after == kMadeAgain) {
        theHold.Begin();
        c.edit(node, shot);
        theHold.Accept(L"Edit");
    }
    if (back) {
        ASSERT_EQ(c.read(node), edited);
    }

    const std::uint64_t nodeSerial = node->HostSerial();
    Reload();
    INode* merged = NodeOf(L"Base");
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged->HostSerial(), nodeSerial) << "the node was merged again";
    EXPECT_EQ(c.read(merged), back ? edited : file);
    // An undone edit leaves no override behind, not even one that would write the file's value
    // (and so hide the file's later changes).
    if (!back) {
        EXPECT_EQ(record->TestOverrideFlags(0xffffffff), untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoneEditsReload,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(kCases))),
                                            ::testing::Range(0, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string name = kCases[std::get<0>(info.param)].name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name + "_" + kAfterNames[std::get<1>(info.param)];
                         });

// Two edits of one property, each in its own step, and the second undone: the node merged again
// has the first edit's value.
struct TwoEditsCase {
    const char* name;
    std::function<void(INode*)> first;
    std::function<void(INode*)> second;
    std::function<std::wstring(INode*)> read;
};

std::function<void(INode*)> Dialog(std::function<void(INode*)> edit) {
    return [edit](INode* node) { ByDialog(edit)(node, Shot()); };
}

std::wstring BoneText(INode* n) {
    return std::to_wstring(n->GetBoneNodeOnOff()) + L"," + std::to_wstring(n->GetBoneAxis());
}

const TwoEditsCase kTwoEdits[] = {
    {"wire_colour", [](INode* n) { n->SetWireColor(0x00000011); },
     [](INode* n) { n->SetWireColor(0x00000022); },
     [](INode* n) { return std::to_wstring(n->GetWireColor()); }},
    {"display", Dialog([](INode* n) { n->BoxMode(TRUE); }),
     Dialog([](INode* n) { n->XRayMtl(TRUE); }),
     [](INode* n) { return std::to_wstring(n->GetBoxMode()) + std::to_wstring(n->HasXRayMtl()); }},
    {"render", Dialog([](INode* n) { n->SetRenderable(FALSE); }),
     Dialog([](INode* n) { n->SetGBufID(9); }),
     [](INode* n) { return std::to_wstring(n->Renderable()) + std::to_wstring(n->GetGBufID()); }},
    {"bone", Dialog([](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); }),
     Dialog([](INode* n) { n->SetBoneAxis(NODE_BONE_AXIS_Z); }), BoneText},
    {"user_properties", Dialog([](INode* n) { n->SetUserPropBuffer(WStr(L"a = 1")); }),
     Dialog([](INode* n) { n->SetUserPropBuffer(WStr(L"b = 2")); }),
     [](INode* n) {
         WStr props;
         n->GetUserPropBuffer(props);
         return std::wstring(props.data());
     }},
    {"name", [](INode* n) { n->SetName(L"Hero"); }, [](INode* n) { n->SetName(L"Villain"); },
     [](INode* n) { return std::wstring(n->GetName()); }},
    {"modifier_switch", [](INode* n) { host::ui::GetStackModifier(n, 0)->DisableMod(); },
     [](INode* n) { host::ui::GetStackModifier(n, 0)->DisableModInRender(); },
     [](INode* n) {
         Modifier* mod = host::ui::GetStackModifier(n, 0);
         return std::to_wstring(mod->IsEnabled()) + std::to_wstring(mod->IsEnabledInRender());
     }},
    {"modifier_rename", [](INode* n) { host::ui::GetStackModifier(n, 0)->SetName(WStr(L"Curl")); },
     [](INode* n) { host::ui::GetStackModifier(n, 0)->SetName(WStr(L"Coil")); },
     [](INode* n) { return std::wstring(host::ui::GetStackModifier(n, 0)->GetName().data()); }},
};

class SecondEditUndone : public EditsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SecondEditUndone, TheFirstEditComesBack) {
    const TwoEditsCase& c = kTwoEdits[GetParam()];
    MakeBase();
    SaveReferencedFile();
    Load();
    INode* node = NodeOf(L"Base");
    ASSERT_NE(node, nullptr);
    for (const auto& edit : {c.first, c.second}) {
        theHold.Begin();
        edit(node);
        theHold.Accept(L"Edit");
    }
    const std::wstring second = c.read(node);
    ASSERT_TRUE(host::Undo());
    const std::wstring first = c.read(node);
    ASSERT_NE(first, second);

    const std::uint64_t nodeSerial = node->HostSerial();
    Reload();
    INode* merged = NodeOf(L"Base");
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged->HostSerial(), nodeSerial) << "the node was merged again";
    EXPECT_EQ(c.read(merged), first);
}

INSTANTIATE_TEST_SUITE_P(Edits, SecondEditUndone,
                         ::testing::Range(0, static_cast<int>(std::size(kTwoEdits))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kTwoEdits[info.param].name);
                         });

} // namespace
} // namespace recordstest
