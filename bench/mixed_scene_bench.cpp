// The reference workflow on a scene that holds one of every family the records know, in units
// of 57 nodes: a box on a position list, four boxes with position keys, a box with a Multi/Sub
// material, a target spot light and a target camera (with their targets), a face with a
// Morpher of five targets, a box skinned to two dummies, a biped (15 nodes), a CAT rig (10
// nodes), a Particle Flow source with two events and three actions, and a TextPlus with six
// elements. The shot references the file of u units and changes each unit as a user would: a
// keyed box moved, the list's active item, the CAT rig's units and a layer's name.
//
//   MixedBareMerge/u   the host merges the file into an empty scene
//   MixedLoad/u        LoadReference into the shot, whose records wait unloaded
//   MixedReload/u      Reload: collect, unload, merge again, the overrides re-applied
//   MixedReloadIdle/u  the host's idle point after a reload (the reload itself not timed): the
//                      node events the reload gathered are delivered
//
// Times are per unit (items processed). The cost per unit should not grow with the number of
// units: bench/instructions.sh build/bench mixed counts the instructions of each case at 5, 20,
// 80 and 160 units. The timed work runs in MeasuredMerge, MeasuredLoad, MeasuredReload and
// MeasuredIdle, as in reference_bench.cpp, so that callgrind can count it alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "sdk/sceneevents.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "workflow.h"

namespace {

using benchflow::Core;

[[gnu::noinline]] bool MeasuredMerge(const wchar_t* file) {
    return Core()->MergeFromFile(file, TRUE) != FALSE;
}
[[gnu::noinline]] int MeasuredLoad(TorvanesHelper* helper) {
    return LoadReference(helper);
}
[[gnu::noinline]] int MeasuredReload(TorvanesHelper* helper) {
    return helper->Reload();
}
[[gnu::noinline]] void MeasuredIdle() {
    host::ProcessEvents();
}

// Runs a script; a failing one ends the program (the figures would mean nothing).
void RunScript(const std::wstring& script) {
    if (!ExecuteMAXScriptScript(script.c_str())) {
        std::fwprintf(stderr, L"script failed:\n%ls\n", script.c_str());
        std::abort();
    }
}

// Every {k} becomes the unit's number and every {x} its place on the X axis.
std::wstring ForUnit(std::wstring text, int unit) {
    const std::pair<std::wstring, std::wstring> marks[] = {
        {L"{k}", std::to_wstring(unit)},
        {L"{x}", std::to_wstring(unit * 200)},
    };
    for (const auto& [mark, value] : marks)
        for (std::size_t at = text.find(mark); at != std::wstring::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

// One unit of the referenced file: 57 nodes.
const wchar_t* const kUnit = LR"((
    local b = Box name:"List{k}" pos:[{x},0,0]
    b.pos.controller = Position_List()
    local l = b.pos.controller
    for i = 1 to 2 do l.available.controller = Bezier_Position()
    l.setActive 1
    for i = 1 to 4 do (
        local kb = Box name:("Keyed{k}_" + i as string) pos:[{x}, i * 10, 0]
        animate on (at time 10 kb.pos = [{x}, i * 10, 20])
    )
    local m = Multimaterial numsubs:3 name:"Tiles{k}"
    Box name:"Floor{k}" material:m pos:[{x},-10,0]
    targetSpot name:"Spot{k}" pos:[{x},-100,100] target:(targetObject name:"SpotTarget{k}" pos:[{x},0,0])
    targetCamera name:"Cam{k}" pos:[{x},-100,50] target:(targetObject name:"CamTarget{k}" pos:[{x},0,0])
    local face = Box name:"Face{k}" pos:[{x},20,0]
    local mo = Morpher()
    addModifier face mo
    for i = 1 to 5 do WM3_MC_BuildFromNode mo i (Box name:("Target{k}_" + i as string) pos:[{x} + i * 3, 30, 0])
    local boneA = Dummy name:"BoneA{k}" pos:[{x},40,0]
    local boneB = Dummy name:"BoneB{k}" pos:[{x},45,0]
    local body = Box name:"Body{k}" pos:[{x},40,0]
    local sk = Skin()
    addModifier body sk
    skinOps.addBone sk boneA 1
    skinOps.addBone sk boneB 1
    biped.createNew 100 0 [{x}, 60, 0]
    local cp = CATParent name:"Rig{k}"
    cp.controller.hostBuildRig()
    local src = PF_Source name:"Source{k}"
    local ev = Event name:"Event{k}a"
    for n in #("a", "b", "c") do ev.appendAction (PF_Operator name:(n + "{k}"))
    src.appendInitialActionList ev
    src.appendInitialActionList (Event name:"Event{k}b")
    local t = TextPlus name:"Title{k}"
    for i = 1 to 6 do hostTextPlusAddElement t (Box name:("Glyph{k}_" + i as string))
))";

// What the shot changes in one unit.
const wchar_t* const kUnitEdits = LR"((
    $'Keyed{k}_1'.pos = [{x}, 10, 55]
    $'List{k}'.pos.controller.setActive 2
    local rig = $'Rig{k}'.controller
    rig.CATUnits = 1.5
    (rig.hostLayer 1).LayerName = "Shot{k}"
))";

// Whether the shot's changes of one unit are in place.
const wchar_t* const kUnitCheck = LR"((
    local rig = $'Rig{k}'.controller
    $'Keyed{k}_1' != undefined and $'Keyed{k}_1'.pos.z == 55 and
        $'List{k}'.pos.controller.active == 2 and rig.CATUnits == 1.5 and
        (rig.hostLayer 1).LayerName == "Shot{k}"
))";

bool ScriptAnswersTrue(const std::wstring& script) {
    FPValue result;
    return ExecuteMAXScriptScript(script.c_str(), kScriptSourceNonEmbedded, FALSE, &result) &&
           result.type == TYPE_BOOL && result.b;
}

// The referenced file of u units, written once per size.
std::wstring ReferencedFile(int units) {
    const std::wstring path =
        host::PrivateTempDir() + L"/mixed_scene_bench_" + std::to_wstring(units) + L".max";
    return benchflow::WrittenOnce(path, [units] {
        for (int k = 1; k <= units; ++k)
            RunScript(ForUnit(kUnit, k));
        if (Core()->GetRootNode()->NumberOfChildren() == 0) std::abort();
    });
}

int CountNodes(INode* node) {
    int n = 0;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        n += 1 + CountNodes(node->GetChildNode(i));
    return n;
}

class MixedSceneBench : public benchflow::CaseFixture<MixedSceneBench> {
public:
    using CaseFixture::CaseFixture;

    void SetUp(benchmark::State& state) override {
        benchflow::LoadPluginOnce();
        units_ = static_cast<int>(state.range(0));
        file_ = ReferencedFile(units_);
        host::test::ResetSceneForTest();
    }
    void TearDown(benchmark::State& state) override {
        state.SetItemsProcessed(state.iterations() * units_);
        host::test::ResetSceneForTest();
    }

    void BareMerge(benchmark::State& state) {
        Merge();
        state.counters["nodes_per_unit"] =
            double(CountNodes(Core()->GetRootNode())) / double(units_);
        benchflow::EachFromEmptyScene(state, [&] {
            if (!MeasuredMerge(file_.c_str())) state.SkipWithError("merge failed");
        });
    }

    void Load(benchmark::State& state) {
        TorvanesHelper* helper = MakeShot();
        for (auto _ : state) {
            state.PauseTiming();
            helper->Unload();
            state.ResumeTiming();
            if (MeasuredLoad(helper) != 1) state.SkipWithError("load failed");
        }
        if (!EditsInPlace()) state.SkipWithError("overrides lost");
    }

    void Reload(benchmark::State& state) {
        TorvanesHelper* helper = MakeShot();
        for (auto _ : state)
            if (MeasuredReload(helper) != 1) state.SkipWithError("reload failed");
        if (!EditsInPlace()) state.SkipWithError("overrides lost");
    }

    void ReloadIdle(benchmark::State& state) {
        TorvanesHelper* helper = MakeShot();
        host::ProcessEvents();
        for (auto _ : state) {
            state.PauseTiming();
            if (helper->Reload() != 1) state.SkipWithError("reload failed");
            state.ResumeTiming();
            MeasuredIdle();
        }
        if (!EditsInPlace()) state.SkipWithError("overrides lost");
    }

private:
    bool Merge() { return Core()->MergeFromFile(file_.c_str(), TRUE) != FALSE; }

    TorvanesHelper* MakeShot() {
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = benchflow::NewReferenceHelper(file_);
        if (LoadReference(helper) != 1) std::abort();
        for (int k = 1; k <= units_; ++k)
            RunScript(ForUnit(kUnitEdits, k));
        return helper;
    }

    bool EditsInPlace() {
        for (int k = 1; k <= units_; ++k)
            if (!ScriptAnswersTrue(ForUnit(kUnitCheck, k))) return false;
        return true;
    }

    int units_ = 0;
    std::wstring file_;
};

void Units(benchmark::internal::Benchmark* b) {
    b->Arg(5)->Arg(20)->Arg(80)->Arg(160)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, MixedSceneBench::Case> cases[] = {
        {"MixedBareMerge", &MixedSceneBench::BareMerge},
        {"MixedLoad", &MixedSceneBench::Load},
        {"MixedReload", &MixedSceneBench::Reload},
        {"MixedReloadIdle", &MixedSceneBench::ReloadIdle},
    };
    for (const auto& [name, body] : cases) {
        auto* b = MixedSceneBench::Register(name, body);
        b->Apply(Units);
        // Every iteration pays an untimed reload: a few are enough.
        if (body == &MixedSceneBench::ReloadIdle) b->Iterations(3);
    }
    return benchflow::RunBenchmarks(argc, argv);
}
