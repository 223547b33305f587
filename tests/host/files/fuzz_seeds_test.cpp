// The seed files of the scene reader's fuzzer (tests/fuzz/corpus): small valid scenes of the
// host's own classes. They must keep loading; with TORVANES_WRITE_FUZZ_SEEDS=<folder> the test
// writes them anew into that folder. (The files "records_*" hold the plug-in's records, the
// files "helper_*" references with their referenced file; the records and helper tests write
// and load them.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "host/files/scenefiles.h"
#include "sdk/assetuser.h"
#include "sdk/catrig.h"
#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/object.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

struct Seed {
    const wchar_t* file;
    std::function<void(Interface13*)> build;
};

const Seed kSeeds[] = {
    {L"nodes.tvh",
     [](Interface13* ip) {
         INode* a = ip->CreateObjectNode(host::NewDummyObject(), L"a");
         INode* b = ip->CreateObjectNode(host::NewDummyObject(), L"b");
         a->AttachChild(b, FALSE);
         ILayer* parent = ip->GetLayerManager()->CreateLayer(L"P");
         ILayer* child = ip->GetLayerManager()->CreateLayer(L"C");
         child->SetParentLayer(parent);
         child->AddToLayer(b);
         ip->GetLayerManager()->SetCurrentLayer(L"C");
         INodeTab set;
         set.AppendNode(b);
         INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(set, L"S");
         ip->GetRootNode()->AddNewXRefFile(
             MaxSDK::AssetManagement::AssetUser(L"x.tvh", MaxSDK::AssetManagement::kXRefAsset),
             FALSE, TRUE);
     }},
    {L"material.tvh",
     [](Interface13* ip) {
         auto* mtl = static_cast<Mtl*>(static_cast<Animatable*>(
             ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
         auto* map = static_cast<Texmap*>(
             static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
         map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0, L"m.png");
         mtl->SetSubTexmap(ID_DI, map);
         INode* n = ip->CreateObjectNode(host::NewDummyObject(), L"m");
         n->SetMtl(mtl);
         host::GetSceneMtls()->Add(mtl);
         host::SetAnimating(true);
         Matrix3 tm;
         tm.SetTrans(Point3(1, 2, 3));
         n->SetNodeTM(10, tm);
         host::SetAnimating(false);
     }},
    {L"light.tvh",
     [](Interface13* ip) {
         INode* target = ip->CreateObjectNode(CreateDerivedObject(host::NewDummyObject()), L"t");
         LightObject* light = host::NewOmniLight();
         light->GetExclList()->AddNode(target);
         ip->CreateObjectNode(light, L"l");
     }},
    {L"paramblocks.tvh",
     [](Interface13* ip) {
         // A first-generation block with a controller, and second-generation tables.
         auto* sphere = static_cast<Object*>(
             static_cast<Animatable*>(ip->CreateInstance(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID)));
         auto* pb = static_cast<IParamBlock*>(sphere->GetReference(0));
         pb->SetController(SPHERE_RADIUS, host::NewDefaultController(SCLASS_CTRL_FLOAT));
         pb->SetValue(SPHERE_SEGS, 0, 12);
         INode* n = ip->CreateObjectNode(sphere, L"s");
         auto* mtl = static_cast<Mtl*>(static_cast<Animatable*>(
             ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
         auto* map = static_cast<Texmap*>(
             static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
         IParamBlock2* mpb = mtl->GetParamBlock(0);
         mpb->SetValue(STDMTL_MAPS, 0, map, 3);
         mpb->SetCount(STDMTL_MAP_AMOUNTS, 5);
         mpb->SetController(STDMTL_MAP_AMOUNTS, 4, host::NewDefaultController(SCLASS_CTRL_FLOAT));
         n->SetMtl(mtl);
     }},
    {L"cat_rig.tvh",
     [](Interface13*) {
         // The small rig with a created up node, a new CAT node and an unwelded branch.
         INode* parent = host::CreateCATParent(L"Rig");
         host::BuildSmallCATRig(parent);
         Control* rig = host::GetCATRigControl(parent);
         auto* fpi = dynamic_cast<FPInterface*>(rig->GetInterface(CAT_RIG_INTERFACE));
         fpi->Invoke(CATRIG_FN_CREATE_EXTRA_NODE);
         FPValue layer;
         FPParams second{FPValue::Index(1)};
         fpi->Invoke(CATRIG_FN_GET_LAYER, layer, &second);
         WStr path(L"Pelvis/LLeg/Swing");
         FPParams unweld{FPValue::TStrRef(&path), FPValue::Bool(FALSE)};
         dynamic_cast<FPInterface*>(layer.r->GetInterface(CAT_MOTION_LAYER_INTERFACE))
             ->Invoke(CATMOTION_FN_SET_WELDED, &unweld);
     }},
};

std::filesystem::path CorpusFolder() {
    // TORVANES_TEST_DATA is the tests folder's data folder; the corpus lies beside it. Without
    // it (the program run by hand) the tests folder of the build's sources serves.
    const char* data = std::getenv("TORVANES_TEST_DATA");
    const std::filesystem::path tests = data ? std::filesystem::path(data).parent_path()
                                             : std::filesystem::path(TORVANES_TESTS_DIR);
    return tests / "fuzz" / "corpus";
}

class FuzzSeeds : public filetest::SceneFileTest {};

TEST_F(FuzzSeeds, SeedsAreValidScenes) {
    const char* writeTo = std::getenv("TORVANES_WRITE_FUZZ_SEEDS");
    for (const Seed& seed : kSeeds) {
        host::test::ResetSceneForTest();
        seed.build(ip);
        const std::wstring built = filetest::DescribeScene();
        std::wstring path = PathOf(seed.file);
        if (writeTo) path = (std::filesystem::path(writeTo) / seed.file).wstring();
        ASSERT_TRUE(ip->SaveToFile(path.c_str()));
        host::test::ResetSceneForTest();
        ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
        EXPECT_EQ(filetest::DescribeScene(), built);
    }
}

TEST_F(FuzzSeeds, TheCorpusLoads) {
    const std::filesystem::path corpus = CorpusFolder();
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // The plug-in's record and reference seeds need its classes; the records and helper
        // tests load them.
        const std::string name = entry.path().filename().string();
        if (name.rfind("records_", 0) == 0 || name.rfind("helper_", 0) == 0 ||
            name.rfind("modifier_records", 0) == 0)
            continue;
        std::vector<std::uint8_t> bytes = filetest::ReadBytes(entry.path().wstring());
        EXPECT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
            << entry.path() << ": " << host::LastSceneFileError().data();
        ++files;
    }
    EXPECT_GE(files, 3);
}

} // namespace
