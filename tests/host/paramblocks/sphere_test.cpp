// The sphere, the standard class whose parameters live in a first-generation block: its block
// as reference and sub-animatable, and its values and controllers through a scene file.

#include <gtest/gtest.h>

#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/iparamb.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"
#include "src/files/fileimage.h"

namespace {

ReferenceTarget* CreateByClass(SClass_ID sc, Class_ID id) {
    ClassDesc* cd = host::FindClass(sc, id);
    return cd ? static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(TRUE))) : nullptr;
}

ReferenceTarget* NewSphere() {
    return static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID)));
}

IParamBlock* BlockOf(ReferenceTarget* sphere) {
    return dynamic_cast<IParamBlock*>(sphere->GetReference(0));
}

TEST(Sphere, KeepsItsParametersInAFirstGenerationBlock) {
    ReferenceTarget* sphere = NewSphere();
    ASSERT_NE(sphere, nullptr);
    IParamBlock* pb = BlockOf(sphere);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(sphere->NumSubs(), 1);
    EXPECT_EQ(sphere->SubAnim(0), pb);
    EXPECT_EQ(sphere->NumParamBlocks(), 0) << "no second-generation block";
    EXPECT_EQ(pb->SuperClassID(), SCLASS_PARAMBLOCK);
    EXPECT_EQ(pb->GetFloat(SPHERE_RADIUS), 25.0f);
    EXPECT_EQ(pb->GetInt(SPHERE_SEGS), 32);
    EXPECT_EQ(pb->GetParameterType(SPHERE_SMOOTH), TYPE_BOOL);
    EXPECT_EQ(pb->GetInt(SPHERE_SMOOTH), 1);
    EXPECT_STREQ(pb->GetParamName(SPHERE_SLICE_FROM), L"sliceFrom");
    EXPECT_EQ(pb->NumSubs(), 5) << "radius, segs, hemisphere, sliceFrom, sliceTo";

    Box3 box;
    pb->SetValue(SPHERE_RADIUS, 0, 10.0f);
    static_cast<Object*>(static_cast<Animatable*>(sphere))->GetLocalBoundBox(0, nullptr, box);
    EXPECT_EQ(box.pmax, Point3(10, 10, 10));
    sphere->DeleteMe();
}

TEST(Sphere, ValuesAndControllersComeBackFromASceneFile) {
    ReferenceTarget* sphere = NewSphere();
    IParamBlock* pb = BlockOf(sphere);
    pb->SetValue(SPHERE_HEMISPHERE, 0, 0.5f);
    pb->SetValue(SPHERE_CHOP, 0, 1);
    ASSERT_TRUE(pb->SetController(SPHERE_RADIUS, host::NewDefaultController(SCLASS_CTRL_FLOAT)));
    host::SetAnimating(true);
    pb->SetValue(SPHERE_RADIUS, 100, 45.0f);
    host::SetAnimating(false);

    host::files::FileWriter writer;
    writer.Objects().Id(sphere);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    ASSERT_TRUE(writer.Finish(bytes, error)) << error;
    host::files::FileReader reader;
    ASSERT_TRUE(reader.Read(bytes.data(), bytes.size(), CreateByClass, error)) << error;
    reader.Objects().RestoreReferences();
    ReferenceTarget* loaded = reader.Objects().Get(0);
    reader.Objects().Keep({loaded});

    ASSERT_NE(loaded, nullptr);
    IParamBlock* lpb = BlockOf(loaded);
    ASSERT_NE(lpb, nullptr);
    EXPECT_NE(lpb, pb);
    EXPECT_EQ(lpb->GetFloat(SPHERE_HEMISPHERE), 0.5f);
    EXPECT_EQ(lpb->GetInt(SPHERE_CHOP), 1);
    EXPECT_EQ(lpb->GetInt(SPHERE_SEGS), 32);
    ASSERT_NE(lpb->GetController(SPHERE_RADIUS), nullptr);
    EXPECT_EQ(lpb->GetFloat(SPHERE_RADIUS, 50), pb->GetFloat(SPHERE_RADIUS, 50));
    EXPECT_EQ(lpb->SubAnim(0), lpb->GetController(SPHERE_RADIUS));
    sphere->DeleteMe();
    loaded->DeleteMe();
}

} // namespace
