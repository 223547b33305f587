// What the stand-in's own classes tell their dependents when they change: one table of edits,
// each with the exact messages a dependent hears, and silence while messages are switched off.

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/standardclasses.h"

using namespace scenetest;

namespace {

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<T*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

constexpr PartID kAnyPart = ~PartID(0);

struct Expected {
    RefMessage message;
    PartID part = kAnyPart;
};

struct EditCase {
    const char* name;
    // Makes the target the watcher listens to (the scene is empty before).
    std::function<ReferenceTarget*(Interface*)> make;
    std::function<void(ReferenceTarget*)> edit;
    std::vector<Expected> heard;
    // One edit may change several parts (a transform: position, rotation, scale), each of which
    // announces itself: consecutive repeats of one message count as one.
    bool repeats = false;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

INode* NodeWithBox(Interface* ip) {
    return ip->CreateObjectNode(Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID), L"n");
}

INode* AsNode(ReferenceTarget* t) {
    return static_cast<INode*>(t);
}

const std::vector<EditCase>& Cases() {
    static const std::vector<EditCase> cases = {
        {"node object replaced",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->SetObjectRef(host::NewDummyObject()); },
         {{REFMSG_SUBANIM_NUMBER_CHANGED}, {REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
        {"node transform controller replaced",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) {
             AsNode(t)->SetTMController(host::NewDefaultController(SCLASS_CTRL_MATRIX3));
         },
         {{REFMSG_SUBANIM_NUMBER_CHANGED}, {REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
        {"node visibility controller replaced",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) {
             AsNode(t)->SetVisController(host::NewDefaultController(SCLASS_CTRL_FLOAT));
         },
         {{REFMSG_SUBANIM_NUMBER_CHANGED}, {REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
        {"node renamed",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->SetName(L"other"); },
         {{REFMSG_NODE_NAMECHANGE, PART_ALL}}},
        {"node material",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) {
             AsNode(t)->SetMtl(Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
         },
         {{REFMSG_NODE_MATERIAL_CHANGED}}},
        {"node wire colour",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->SetWireColor(0x123456); },
         {{REFMSG_NODE_WIRECOLOR_CHANGED}}},
        {"node hidden",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->Hide(TRUE); },
         {{REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_HIDDEN}}},
        {"node frozen",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->Freeze(TRUE); },
         {{REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_FROZEN}}},
        {"node motion blur switch",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->SetMotBlurOnOff(0, !AsNode(t)->GetMotBlurOnOff(0)); },
         {{REFMSG_NODE_RENDER_SWITCH_CHANGED}}},
        {"node image blur value",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) { AsNode(t)->SetImageBlurMultiplier(0, 2.5f); },
         {{REFMSG_NODE_RENDER_VALUE_CHANGED}}},
        {"node transform",
         [](Interface* ip) { return NodeWithBox(ip); },
         [](ReferenceTarget* t) {
             Matrix3 tm;
             tm.SetTrans(Point3(1, 2, 3));
             AsNode(t)->SetNodeTM(0, tm);
         },
         {{REFMSG_CHANGE}},
         true},
        {"controller value",
         [](Interface*) { return host::NewDefaultController(SCLASS_CTRL_FLOAT); },
         [](ReferenceTarget* t) {
             float v = 4.0f;
             static_cast<Control*>(t)->SetValue(0, &v);
         },
         {{REFMSG_CHANGE, 0}}},
        {"parameter value",
         [](Interface* ip) {
             return static_cast<ReferenceTarget*>(
                 NodeWithBox(ip)->GetObjectRef()->GetParamBlock(0));
         },
         [](ReferenceTarget* t) { static_cast<IParamBlock2*>(t)->SetValue(BOX_LENGTH, 0, 7.0f); },
         {{REFMSG_CHANGE}}},
        {"parameter value seen from the object",
         [](Interface*) { return Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID); },
         [](ReferenceTarget* t) {
             static_cast<Object*>(t)->GetParamBlock(0)->SetValue(BOX_HEIGHT, 0, 3.0f);
         },
         {{REFMSG_CHANGE}}},
        {"modifier renamed (once, no second rename message)",
         [](Interface*) { return Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID); },
         [](ReferenceTarget* t) { static_cast<Modifier*>(t)->SetName(WStr(L"MyBend")); },
         {{REFMSG_NODE_NAMECHANGE}}},
        {"modifier switched off",
         [](Interface*) { return Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID); },
         [](ReferenceTarget* t) { static_cast<Modifier*>(t)->DisableMod(); },
         {{REFMSG_CHANGE}}},
        {"material renamed",
         [](Interface*) { return Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID); },
         [](ReferenceTarget* t) { static_cast<Mtl*>(t)->SetName(WStr(L"Brick")); },
         {{REFMSG_NODE_NAMECHANGE}}},
        {"layer renamed",
         [](Interface*) {
             return GetCOREInterface13()->GetLayerManager()->CreateLayer(WStr(L"L"));
         },
         [](ReferenceTarget* t) { static_cast<ILayer*>(t)->SetName(WStr(L"M")); },
         {{REFMSG_NODE_NAMECHANGE}}},
        {"modifier stack grows",
         [](Interface*) { return CreateDerivedObject(host::NewDummyObject()); },
         [](ReferenceTarget* t) {
             static_cast<IDerivedObject*>(t)->AddModifier(
                 Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID));
         },
         {{REFMSG_MODIFIER_STACK_CHANGED},
          {REFMSG_SUBANIM_STRUCTURE_CHANGED},
          {REFMSG_CHANGE, PART_ALL}}},
        {"modifier stack shrinks",
         [](Interface*) {
             IDerivedObject* d = CreateDerivedObject(host::NewDummyObject());
             d->AddModifier(Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID));
             return d;
         },
         [](ReferenceTarget* t) { static_cast<IDerivedObject*>(t)->DeleteModifier(0); },
         {{REFMSG_MODIFIER_STACK_CHANGED},
          {REFMSG_SUBANIM_STRUCTURE_CHANGED},
          {REFMSG_CHANGE, PART_ALL}}},
        {"node relays its stack",
         [](Interface* ip) {
             INode* n = NodeWithBox(ip);
             n->SetObjectRef(CreateDerivedObject(n->GetObjectRef()));
             return n;
         },
         [](ReferenceTarget* t) {
             static_cast<IDerivedObject*>(AsNode(t)->GetObjectRef())
                 ->AddModifier(Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID));
         },
         {{REFMSG_MODIFIER_STACK_CHANGED},
          {REFMSG_SUBANIM_STRUCTURE_CHANGED},
          {REFMSG_CHANGE, PART_ALL}}},
        {"custom attribute value",
         [](Interface*) { return Make<CustAttrib>(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID); },
         [](ReferenceTarget* t) { t->GetParamBlock(0)->SetValue(0, 0, 2.0f); },
         {{REFMSG_CUSTATTRIB_CHANGED}, {REFMSG_CHANGE}}},
        {"custom-attribute container grows",
         [](Interface* ip) {
             Object* box = NodeWithBox(ip)->GetObjectRef();
             box->AllocCustAttribContainer();
             return static_cast<ReferenceTarget*>(box->GetCustAttribContainer());
         },
         [](ReferenceTarget* t) {
             static_cast<ICustAttribContainer*>(t)->AppendCustAttrib(
                 Make<CustAttrib>(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID));
         },
         {{REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
        {"map renamed",
         [](Interface*) { return Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID); },
         [](ReferenceTarget* t) { static_cast<Texmap*>(t)->SetName(WStr(L"Bricks")); },
         {{REFMSG_NODE_NAMECHANGE}}},
        {"layer re-parented",
         [](Interface*) {
             return GetCOREInterface13()->GetLayerManager()->CreateLayer(WStr(L"child"));
         },
         [](ReferenceTarget* t) {
             static_cast<ILayer*>(t)->SetParentLayer(
                 GetCOREInterface13()->GetLayerManager()->CreateLayer(WStr(L"parent")));
         },
         {{REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
        {"material library shrinks",
         [](Interface*) {
             host::GetSceneMtls()->Add(Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
             return host::GetSceneMtls();
         },
         [](ReferenceTarget* t) {
             auto* lib = static_cast<MtlBaseLib*>(t);
             lib->Remove((*lib)[0]);
         },
         {{REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
        {"material library grows",
         [](Interface*) { return host::GetSceneMtls(); },
         [](ReferenceTarget* t) {
             static_cast<MtlBaseLib*>(t)->Add(
                 Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
         },
         {{REFMSG_SUBANIM_STRUCTURE_CHANGED}}},
    };
    return cases;
}

class ClassMessagesTest : public SceneTest, public ::testing::WithParamInterface<EditCase> {
protected:
    void TearDown() override {
        EnableRefMsgs();
        SceneTest::TearDown();
    }
};

TEST_P(ClassMessagesTest, DependentsHearExactlyTheClassesMessagesFromTheChangedTarget) {
    const EditCase& c = GetParam();
    ReferenceTarget* target = c.make(ip);
    ASSERT_NE(target, nullptr);
    Watcher watcher({target});
    c.edit(target);

    std::vector<Heard> heard;
    for (const Heard& h : watcher.heard) {
        EXPECT_EQ(h.sender, target);
        if (!c.repeats || heard.empty() || heard.back().message != h.message) heard.push_back(h);
    }
    ASSERT_EQ(heard.size(), c.heard.size()) << ::testing::PrintToString(watcher.Messages());
    for (std::size_t i = 0; i < c.heard.size(); ++i) {
        EXPECT_EQ(heard[i].message, c.heard[i].message) << i;
        if (c.heard[i].part != kAnyPart) {
            EXPECT_EQ(heard[i].part, c.heard[i].part) << i;
        }
    }
}

TEST_P(ClassMessagesTest, NothingIsHeardWhileMessagesAreSwitchedOff) {
    const EditCase& c = GetParam();
    ReferenceTarget* target = c.make(ip);
    ASSERT_NE(target, nullptr);
    Watcher watcher({target});
    DisableRefMsgs();
    c.edit(target);
    EnableRefMsgs();
    EXPECT_TRUE(watcher.heard.empty()) << ::testing::PrintToString(watcher.Messages());
}

INSTANTIATE_TEST_SUITE_P(Table, ClassMessagesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

} // namespace
