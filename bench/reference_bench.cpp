// The reference workflow against the host's own work on the same content. The referenced file
// holds n nodes, each a box under a PRS controller with a Bend modifier and one of n/10
// Standard materials with a bitmap map, ten nodes to a parent. The shot references it, and one
// node in ten carries overrides (its name, transform, wire colour and material).
//
//   ReferenceBareMerge/n   the host merges the file into an empty scene
//   ReferenceLoad/n        LoadReference into the shot, whose records wait unloaded
//   ReferenceReload/n      Reload: the records collect, the content goes, the file is merged
//                          again and the overrides are re-applied
//   ReferencePlainSave/n   the host saves the same n nodes as a plain scene
//   ReferenceSave/n        the host saves the shot (the referenced content set aside)
//
// Times are per node (items processed). ReferenceLoad also reports the bytes per node that the
// records take and that the merged content takes, counted by this program's allocator hooks.
// Every case reports the peak of the live heap while it ran (peak_heap_bytes) and the process's
// peak resident size so far (max_rss_bytes).
//
// ReferenceBareMerge/100000 and ReferenceLoad/100000 show the growth at the scale of a city
// scene; they are registered only when --benchmark_filter names 100000, e.g.
//   reference_bench --benchmark_filter='/100000$'
//
// The timed work of the bare merge, the load and the reload each runs in a function of its own
// (MeasuredMerge, MeasuredLoad, MeasuredReload), so that bench/instructions.sh can count their
// instructions alone under callgrind.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "live_bytes.h"
#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/tempdir.h"
#include "workflow.h"

namespace {

using benchflow::Core;
using benchflow::Make;

// The timed work of the cases that bench/instructions.sh counts; never inlined, so that
// callgrind can collect inside them alone.
[[gnu::noinline]] bool MeasuredMerge(const wchar_t* file) {
    return Core()->MergeFromFile(file, TRUE) != FALSE;
}
[[gnu::noinline]] int MeasuredLoad(TorvanesHelper* helper) {
    return LoadReference(helper);
}
[[gnu::noinline]] int MeasuredReload(TorvanesHelper* helper) {
    return helper->Reload();
}

std::wstring NodeName(int i) {
    return L"node" + std::to_wstring(i);
}
std::wstring ShotName(int i) {
    return L"shot" + std::to_wstring(i);
}
bool IsOverridden(int i) {
    return i % 10 == 5;
}

// The referenced scene of n nodes.
void BuildReferenced(int n) {
    std::vector<Mtl*> materials;
    for (int m = 0; m < n / 10; ++m) {
        auto* mtl = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
        mtl->SetName((L"mat" + std::to_wstring(m)).c_str());
        auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
        map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0,
                                        (L"maps/m" + std::to_wstring(m) + L".png").c_str());
        mtl->SetSubTexmap(ID_DI, map);
        materials.push_back(mtl);
    }
    INode* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* box = Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID);
        box->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, 1.0f + float(i % 100));
        IDerivedObject* derived = CreateDerivedObject(box);
        auto* bend = Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
        bend->GetParamBlock(0)->SetValue(BEND_ANGLE, 0, float(i % 90));
        derived->AddModifier(bend);
        INode* node = Core()->CreateObjectNode(derived, NodeName(i).c_str());
        node->SetMtl(materials[i % materials.size()]);
        Matrix3 tm;
        tm.SetTrans(Point3(float(i), 0, 0));
        node->SetNodeTM(0, tm);
        if (i % 10 == 0)
            parent = node;
        else
            parent->AttachChild(node, FALSE);
    }
}

// The referenced file of n nodes, written once per size.
std::wstring ReferencedFile(int n) {
    const std::wstring path =
        host::PrivateTempDir() + L"/reference_bench_" + std::to_wstring(n) + L".max";
    return benchflow::WrittenOnce(path, [n] { BuildReferenced(n); });
}

std::wstring ShotFile(int n) {
    return host::PrivateTempDir() + L"/reference_bench_shot_" + std::to_wstring(n) + L".max";
}

// The one fixture of every case: the referenced file of the case's size, the scene emptied
// before and after.
class ReferenceBench : public benchflow::CaseFixture<ReferenceBench> {
public:
    using CaseFixture::CaseFixture;

    void SetUp(benchmark::State& state) override {
        benchflow::LoadPluginOnce();
        n_ = static_cast<int>(state.range(0));
        file_ = ReferencedFile(n_);
        host::test::ResetSceneForTest();
        benchheap::StartPeak();
    }
    void TearDown(benchmark::State& state) override {
        state.SetItemsProcessed(state.iterations() * n_);
        state.counters["peak_heap_bytes"] = double(benchheap::PeakBytes());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["max_rss_bytes"] = double(usage.ru_maxrss) * 1024.0;
        host::test::ResetSceneForTest();
    }

    void BareMerge(benchmark::State& state) {
        Merge(); // the allocator warmed as for the other cases
        benchflow::EachFromEmptyScene(state, [&] {
            if (!MeasuredMerge(file_.c_str())) state.SkipWithError("merge failed");
        });
    }

    void Load(benchmark::State& state) {
        MeasureMemory(state);
        TorvanesHelper* helper = MakeShot();
        for (auto _ : state) {
            state.PauseTiming();
            helper->Unload();
            state.ResumeTiming();
            if (MeasuredLoad(helper) != 1) state.SkipWithError("load failed");
        }
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
    }

    void Reload(benchmark::State& state) {
        TorvanesHelper* helper = MakeShot();
        for (auto _ : state)
            if (MeasuredReload(helper) != 1) state.SkipWithError("reload failed");
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
    }

    void PlainSave(benchmark::State& state) {
        Merge();
        SaveEach(state);
    }

    void Save(benchmark::State& state) {
        MakeShot();
        SaveEach(state);
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
    }

private:
    bool Merge() { return Core()->MergeFromFile(file_.c_str(), TRUE) != FALSE; }

    // The reference loaded, and one node in ten overridden.
    TorvanesHelper* MakeShot() {
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = benchflow::NewReferenceHelper(file_);
        if (LoadReference(helper) != 1) std::abort();
        Mtl* paint = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
        paint->SetName(L"ShotPaint");
        for (int i = 0; i < n_; ++i) {
            if (!IsOverridden(i)) continue;
            INode* node = Core()->GetINodeByName(NodeName(i).c_str());
            node->SetName(ShotName(i).c_str());
            Matrix3 tm = node->GetNodeTM(0);
            tm.SetTrans(Point3(float(i), 5, 0));
            node->SetNodeTM(0, tm);
            node->SetWireColor(0x0000FF00);
            node->SetMtl(paint);
        }
        return helper;
    }

    // Every override is on its node and no node carries the merged name of an overridden one.
    bool OverridesInPlace() {
        for (int i = 0; i < n_; ++i) {
            if (!IsOverridden(i)) continue;
            INode* node = Core()->GetINodeByName(ShotName(i).c_str());
            if (!node || Core()->GetINodeByName(NodeName(i).c_str())) return false;
            if (node->GetWireColor() != 0x0000FF00 || !node->GetMtl() ||
                !(WStr(node->GetMtl()->GetName()) == L"ShotPaint") ||
                node->GetNodeTM(0).GetTrans().y != 5.0f)
                return false;
        }
        return true;
    }

    void SaveEach(benchmark::State& state) {
        const std::wstring path = ShotFile(n_);
        for (auto _ : state)
            if (!Core()->SaveToFile(path.c_str())) state.SkipWithError("save failed");
        std::filesystem::remove(std::filesystem::path(path));
    }

    // Live bytes per node after a bare merge and after a first load (records included), each
    // into an empty scene.
    void MeasureMemory(benchmark::State& state) {
        host::test::ResetSceneForTest();
        Merge();
        host::test::ResetSceneForTest();
        long long before = benchheap::LiveBytes();
        Merge();
        const long long content = benchheap::LiveBytes() - before;
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = benchflow::NewReferenceHelper(file_);
        before = benchheap::LiveBytes();
        if (LoadReference(helper) != 1) std::abort();
        const long long records = benchheap::LiveBytes() - before - content;
        state.counters["content_bytes_per_node"] = double(content) / n_;
        state.counters["record_bytes_per_node"] = double(records) / n_;
        host::test::ResetSceneForTest();
    }

    int n_ = 0;
    std::wstring file_;
};

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

void CityScene(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Unit(benchmark::kMillisecond);
}

void Register(bool cityScene) {
    const std::pair<const char*, ReferenceBench::Case> cases[] = {
        {"ReferenceBareMerge", &ReferenceBench::BareMerge},
        {"ReferenceLoad", &ReferenceBench::Load},
        {"ReferenceReload", &ReferenceBench::Reload},
        {"ReferencePlainSave", &ReferenceBench::PlainSave},
        {"ReferenceSave", &ReferenceBench::Save},
    };
    for (const auto& [name, body] : cases)
        ReferenceBench::Register(name, body)->Apply(Sizes);
    if (!cityScene) return;
    for (const auto& [name, body] : cases)
        if (std::strcmp(name, "ReferenceBareMerge") == 0 || std::strcmp(name, "ReferenceLoad") == 0)
            ReferenceBench::Register(name, body)->Apply(CityScene);
}

// Whether the command line's filter names the city-scene size.
bool FilterNamesCityScene(int argc, char** argv) {
    const std::string option = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(option, 0) == 0 && arg.find("100000") != std::string::npos) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Register(FilterNamesCityScene(argc, argv));
    return benchflow::RunBenchmarks(argc, argv);
}
