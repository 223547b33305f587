#include "merged_scene.h"

#include <atomic>
#include <filesystem>
#include <string>

#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace recordstest {
namespace {

template <class T> T* NewOf(SClass_ID sc, Class_ID id) {
    return static_cast<T*>(static_cast<Animatable*>(GetCOREInterface()->CreateInstance(sc, id)));
}

INode* SelectedNamed(const wchar_t* name) {
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->GetSelNodeCount(); ++i)
        if (std::wstring(ip->GetSelNode(i)->GetName()) == name) return ip->GetSelNode(i);
    return nullptr;
}

} // namespace

IDerivedObject* MergedCopy::Stack() const {
    return static_cast<IDerivedObject*>(ball->GetObjectRef());
}

IParamBlock* MergedCopy::SphereBlock() const {
    return static_cast<IParamBlock*>(Sphere()->GetReference(0));
}

Texmap* MergedCopy::Map() const {
    return PaintBlock()->GetTexmap(STDMTL_MAPS, 0, kMapItem);
}

CustAttrib* MergedCopy::Attribute() const {
    return Paint()->GetCustAttribContainer()->GetCustAttrib(0);
}

void MergedSceneTest::SetUp() {
    RecordsFixture::SetUp();
    auto* sphere = NewOf<Object>(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID);
    IDerivedObject* stack = CreateDerivedObject(sphere);
    stack->AddModifier(NewOf<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID), nullptr, 0);
    stack->AddModifier(NewOf<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID), nullptr, 0);
    INode* ball = ip->CreateObjectNode(stack, L"Ball");
    ip->CreateObjectNode(sphere, L"Twin");

    Mtl* paint = NewMaterial(L"Paint");
    paint->GetParamBlock(0)->SetValue(
        STDMTL_MAPS, 0, NewOf<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID), kMapItem);
    paint->AllocCustAttribContainer();
    paint->GetCustAttribContainer()->AppendCustAttrib(
        NewOf<CustAttrib>(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID));
    ball->SetMtl(paint);

    // Private to the process (the host's temporary folder) and unique per test.
    static std::atomic<int> counter{0};
    file = (std::filesystem::path(ip->GetDir(APP_TEMP_DIR)) /
            (L"merged_scene_" + std::to_wstring(++counter) + L".max"))
               .wstring();
    ASSERT_TRUE(ip->SaveToFile(file.c_str())) << host::LastSceneFileError().data();
    host::test::ResetSceneForTest();
}

void MergedSceneTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    RecordsFixture::TearDown();
}

MergedCopy MergedSceneTest::Merge() {
    MergedCopy copy;
    EXPECT_TRUE(ip->MergeFromFile(file.c_str(), FALSE, TRUE)) << host::LastSceneFileError().data();
    copy.ball = SelectedNamed(L"Ball");
    copy.twin = SelectedNamed(L"Twin");
    EXPECT_NE(copy.ball, nullptr);
    EXPECT_NE(copy.twin, nullptr);
    return copy;
}

TorvanesHelper* MergedSceneTest::Reference(const MergedCopy& copy) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->AddRefNode(copy.ball);
    helper->AddRefNode(copy.twin);
    helper->AddRefMaterial(copy.Paint());
    return helper;
}

} // namespace recordstest
