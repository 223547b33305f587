// Save and merge of scenes of 1,000, 10,000 and 100,000 nodes, each with its transform
// controller, a box under a bend modifier, and a material with a bitmap map; merged into an
// empty scene and into one that already holds the same names. Reported per node (items
// processed); the cost must grow linearly with the node count.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/tempdir.h"

namespace {

template <class T> T* Make(SClass_ID sclass, Class_ID id) {
    return static_cast<T*>(
        static_cast<Animatable*>(GetCOREInterface()->CreateInstance(sclass, id)));
}

// A scene of n nodes, ten to a parent, every node different from the others.
void BuildScene(int n) {
    host::test::ResetSceneForTest();
    Interface* ip = GetCOREInterface();
    INode* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* box = Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID);
        box->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, 1.0f + float(i % 100));
        IDerivedObject* derived = CreateDerivedObject(box);
        auto* bend = Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
        bend->GetParamBlock(0)->SetValue(BEND_ANGLE, 0, float(i % 90));
        derived->AddModifier(bend);

        auto* mtl = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
        auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
        map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0,
                                        (L"maps/m" + std::to_wstring(i) + L".png").c_str());
        mtl->SetSubTexmap(ID_DI, map);

        INode* node = ip->CreateObjectNode(derived, (L"node" + std::to_wstring(i)).c_str());
        node->SetMtl(mtl);
        Matrix3 tm;
        tm.SetTrans(Point3(float(i), 0, 0));
        node->SetNodeTM(0, tm);
        if (i % 10 == 0)
            parent = node;
        else
            parent->AttachChild(node, FALSE);
    }
}

std::wstring BenchFile(int n) {
    return host::PrivateTempDir() + L"/bench_" + std::to_wstring(n) + L".tvh";
}

void SaveScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BuildScene(n);
    const std::wstring path = BenchFile(n);
    for (auto _ : state) {
        if (!GetCOREInterface()->SaveToFile(path.c_str())) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    state.counters["bytes"] = double(std::filesystem::file_size(std::filesystem::path(path)));
    host::test::ResetSceneForTest();
}

void MergeScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BuildScene(n);
    const std::wstring path = BenchFile(n);
    GetCOREInterface()->SaveToFile(path.c_str());
    // The first merge after the build costs several times more per node (the allocator sorts
    // the free lists the built scene left); large sizes run one iteration only, so without this
    // they would be measured cold and small ones warm.
    host::test::ResetSceneForTest();
    GetCOREInterface()->MergeFromFile(path.c_str(), TRUE);
    for (auto _ : state) {
        state.PauseTiming();
        host::test::ResetSceneForTest();
        state.ResumeTiming();
        if (!GetCOREInterface()->MergeFromFile(path.c_str(), TRUE))
            state.SkipWithError("merge failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    host::test::ResetSceneForTest();
    std::filesystem::remove(std::filesystem::path(path));
}

// A merge that meets its own node, material and layer names already in the scene (the path
// where a quadratic step in naming or lookup would show).
void MergeIntoSameNames(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BuildScene(n);
    const std::wstring path = BenchFile(n);
    GetCOREInterface()->SaveToFile(path.c_str());
    // Warmed as MergeScene is: the allocator already holds the memory of two merged copies.
    for (int i = 0; i < 2; ++i)
        GetCOREInterface()->MergeFromFile(path.c_str(), TRUE);
    for (auto _ : state) {
        state.PauseTiming();
        host::test::ResetSceneForTest();
        GetCOREInterface()->MergeFromFile(path.c_str(), TRUE);
        state.ResumeTiming();
        if (!GetCOREInterface()->MergeFromFile(path.c_str(), TRUE))
            state.SkipWithError("merge failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    host::test::ResetSceneForTest();
    std::filesystem::remove(std::filesystem::path(path));
}

// Scenes of 1,000 to 100,000 nodes, fitted to linear growth.
void SceneSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(SaveScene)->Apply(SceneSizes);
BENCHMARK(MergeScene)->Apply(SceneSizes);
BENCHMARK(MergeIntoSameNames)->Apply(SceneSizes);

} // namespace
