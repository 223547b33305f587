// Classes the plug-in singles out by Class_ID: the listed controllers and the Particle Flow
// classes with GetPFObject.

#include <gtest/gtest.h>

#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/iparamb2.h"
#include "sdk/pfobject.h"

namespace {

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<T*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

struct ListedController {
    SClass_ID superClass;
    Class_ID id;
    bool leaf;
};

TEST(ListedControllers, ExistWithTheirSuperclassAndLeafAnswer) {
    const ListedController classes[] = {
        {SCLASS_CTRL_FLOAT, Class_ID(0x40585238, 0x2503240d), false},
        {SCLASS_CTRL_FLOAT, Class_ID(0x72ed43dc, 0x3ec96a0a), false},
        {SCLASS_CTRL_MATRIX3, Class_ID(0x18d026a1, 0x347d1cf3), false},
        {SCLASS_CTRL_FLOAT, Class_ID(0x507514e5, 0x30b07fad), true},
        {SCLASS_CTRL_FLOAT, Class_ID(0x094e2d9c, 0x02c702b5), true},
    };
    for (const auto& c : classes) {
        Control* ctrl = Make<Control>(c.superClass, c.id);
        ASSERT_NE(ctrl, nullptr) << std::hex << c.id.PartA();
        EXPECT_EQ(ctrl->SuperClassID(), c.superClass);
        EXPECT_EQ(ctrl->ClassID(), c.id);
        EXPECT_EQ(ctrl->IsLeaf() != FALSE, c.leaf) << std::hex << c.id.PartA();
        EXPECT_TRUE(ctrl->CanCopyAnim());
        EXPECT_NE(ctrl->GetInterface(I_CONTROL), nullptr);
        ctrl->DeleteMe();
    }
}

TEST(ListedControllers, LayersAreReferencesAppendedThroughTheNextSubAnimatable) {
    Control* layers = Make<Control>(SCLASS_CTRL_FLOAT, Class_ID(0x72ed43dc, 0x3ec96a0a));
    Control* a = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* b = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    float va = 2.0f, vb = 3.0f;
    a->SetValue(0, &va);
    b->SetValue(0, &vb);
    ASSERT_TRUE(layers->AssignController(a, 0));
    ASSERT_TRUE(layers->AssignController(b, 1));
    EXPECT_FALSE(layers->AssignController(b, 5));
    EXPECT_EQ(layers->NumRefs(), 2);
    EXPECT_EQ(layers->GetReference(1), b);
    EXPECT_EQ(layers->SubAnimName(0), WStr(L"L"));
    float sum = 0.0f;
    Interval valid = FOREVER;
    layers->GetValue(0, &sum, valid);
    EXPECT_EQ(sum, 5.0f);
    layers->DeleteMe();
}

TEST(ListedControllers, TheBlockTableControllerHasParameterSevenAsAStringTable) {
    Control* c = Make<Control>(SCLASS_CTRL_FLOAT, Class_ID(0x094e2d9c, 0x02c702b5));
    IParamBlock2* pb = c->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(c->GetReference(0), pb);
    EXPECT_EQ(pb->GetParamDef(7).type, TYPE_STRING_TAB);
    ASSERT_EQ(pb->SetCount(7, 2), 2);
    pb->SetValue(7, 0, L"first", 0);
    ASSERT_NE(pb->GetStr(7, 0, 0), nullptr);
    EXPECT_EQ(std::wstring(pb->GetStr(7, 0, 0)), L"first");
    EXPECT_EQ(pb->GetStr(7, 0, 1), nullptr) << "the last item may stay null";
    pb->SetValue(7, 0, L"", 1);
    ASSERT_NE(pb->GetStr(7, 0, 1), nullptr) << "an empty string is not null";
    c->DeleteMe();
}

TEST(ParticleFlow, GetPFObjectAnswersTheParticleFlowClassesOnly) {
    const std::pair<SClass_ID, Class_ID> pf[] = {
        {SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID}, {SCLASS_GEOMOBJECT, PF_SYSTEM_CLASS_ID},
        {SCLASS_HELPER, PF_PARENT_CLASS_ID},     {SCLASS_HELPER, PF_ENGINE_CLASS_ID},
        {SCLASS_HELPER, PF_HELPER_B04_CLASS_ID}, {SCLASS_HELPER, PF_HELPER_B07_CLASS_ID},
    };
    for (auto [sc, id] : pf) {
        Object* obj = Make<Object>(sc, id);
        ASSERT_NE(obj, nullptr) << std::hex << id.PartA();
        EXPECT_EQ(obj->SuperClassID(), sc);
        Object* pfo = GetPFObject(obj);
        ASSERT_EQ(pfo, obj);
        BaseInterface* iface = pfo->GetInterface(PFOBJECT_INTERFACE);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->GetID(), PFOBJECT_INTERFACE);
        obj->DeleteMe();
    }
    EXPECT_EQ(GetPFObject(nullptr), nullptr);
    GeomObject plain;
    EXPECT_EQ(GetPFObject(&plain), nullptr);
}

} // namespace
