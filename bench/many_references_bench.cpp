// A shot of many references against the host's own work on the same content. Each referenced
// file holds 12 boxes (two parents of five children each), three of them with a Bend modifier,
// and two Standard materials, one with a bitmap map; every file has node and material names of
// its own. The shot references r files, and each reference carries two overrides (a node's wire
// colour and another node's place).
//
//   ManyRefsHostMerge/r    the host merges the r files, one after the other, into an empty scene
//   ManyRefsHostSave/r     the host saves the merged content of the r files as a plain scene
//   ManyRefsHostOpen/r     the host opens that plain scene
//   ManyRefsAdd/r          AddTorvane of the r files, one after the other, into an empty scene
//   ManyRefsSave/r         the host saves the shot (its referenced content set aside)
//   ManyRefsOpen/r         the host opens the saved shot, which loads every reference
//   ManyRefsReloadAll/r    ReloadTorvanes of every reference
//   ManyRefsReloadOne/r    Reload of one reference (the middle one); per call, not per reference
//   ManyRefsReloadAllManagerOpen/r   ReloadTorvanes of every reference with the manager window
//                          open (offscreen Qt)
//
// Times are per reference (items processed), except ManyRefsReloadOne. The cost per reference
// should not grow with the number of references, as the host's own does not:
// bench/instructions.sh build/bench many counts the instructions of each case at 10, 30, 100
// and 300 references. The timed work of each case runs in a function of its own
// (MeasuredHostMerge, MeasuredHostSave, MeasuredHostOpen, MeasuredAdd, MeasuredSave,
// MeasuredOpen, MeasuredReloadAll, MeasuredReloadOne), so that callgrind can count it alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/TorvanesInterface.h"
#include "qt/qtbridge.h"
#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/sceneevents.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/tempdir.h"
#include "workflow.h"

namespace {

constexpr int kNodesPerFile = 12;

using benchflow::Core;
using benchflow::Make;

std::wstring NodeName(int file, int i) {
    return L"r" + std::to_wstring(file) + L"_node" + std::to_wstring(i);
}

std::wstring TempPath(const std::wstring& name) {
    return host::PrivateTempDir() + L"/many_references_bench_" + name + L".max";
}

// The scene of referenced file number k.
void BuildReferenced(int k) {
    const std::wstring tag = L"r" + std::to_wstring(k);
    auto* painted = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    painted->SetName((tag + L"_painted").c_str());
    auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0, (L"maps/" + tag + L".png").c_str());
    painted->SetSubTexmap(ID_DI, map);
    auto* plain = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    plain->SetName((tag + L"_plain").c_str());
    INode* parent = nullptr;
    for (int i = 0; i < kNodesPerFile; ++i) {
        auto* box = Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID);
        box->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, 1.0f + float(i));
        Object* top = box;
        if (i % 4 == 1) {
            IDerivedObject* derived = CreateDerivedObject(box);
            auto* bend = Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
            bend->GetParamBlock(0)->SetValue(BEND_ANGLE, 0, float(10 * i));
            derived->AddModifier(bend);
            top = derived;
        }
        INode* node = Core()->CreateObjectNode(top, NodeName(k, i).c_str());
        node->SetMtl(i % 2 ? painted : plain);
        Matrix3 tm;
        tm.SetTrans(Point3(float(i), float(k), 0));
        node->SetNodeTM(0, tm);
        if (i % 6 == 0)
            parent = node;
        else
            parent->AttachChild(node, FALSE);
    }
}

// Referenced file number k, written once.
std::wstring ReferencedFile(int k) {
    return benchflow::WrittenOnce(TempPath(L"file" + std::to_wstring(k)),
                                  [k] { BuildReferenced(k); });
}

// The timed work of each case, never inlined nor folded with an identical one, so that
// callgrind can collect inside it alone.
[[gnu::noipa]] bool MeasuredHostMerge(const std::vector<std::wstring>& files) {
    bool ok = true;
    for (const std::wstring& file : files)
        ok = Core()->MergeFromFile(file.c_str(), TRUE) != FALSE && ok;
    return ok;
}
[[gnu::noipa]] bool MeasuredHostSave(const std::wstring& path) {
    return Core()->SaveToFile(path.c_str()) != FALSE;
}
[[gnu::noipa]] bool MeasuredHostOpen(const std::wstring& path) {
    return Core()->LoadFromFile(path.c_str()) != FALSE;
}
[[gnu::noipa]] int MeasuredAdd(const std::vector<std::wstring>& files) {
    int added = 0;
    for (const std::wstring& file : files)
        if (AddTorvane(WStr(file.c_str()), WStr(), TRUE, TRUE, FALSE, FALSE)) ++added;
    return added;
}
[[gnu::noipa]] bool MeasuredSave(const std::wstring& path) {
    return Core()->SaveToFile(path.c_str()) != FALSE;
}
[[gnu::noipa]] bool MeasuredOpen(const std::wstring& path) {
    return Core()->LoadFromFile(path.c_str()) != FALSE;
}
[[gnu::noipa]] void MeasuredReloadAll(const Tab<int>& indices) {
    ReloadTorvanes(indices);
}
[[gnu::noipa]] int MeasuredReloadOne(TorvanesHelper* helper) {
    return helper->Reload();
}

TorvanesHelper* HelperOf(INode* node) {
    return static_cast<TorvanesHelper*>(node->GetObjectRef());
}

// The one fixture of every case: r referenced files, the scene emptied before and after.
class ManyReferencesBench : public benchflow::CaseFixture<ManyReferencesBench> {
public:
    using CaseFixture::CaseFixture;

    void SetUp(benchmark::State& state) override {
        benchflow::LoadPluginOnce();
        refs_ = static_cast<int>(state.range(0));
        items_ = refs_;
        files_.clear();
        for (int k = 0; k < refs_; ++k)
            files_.push_back(ReferencedFile(k));
        host::test::ResetSceneForTest();
    }
    void TearDown(benchmark::State& state) override {
        state.SetItemsProcessed(state.iterations() * items_);
        if (host::qt::Started()) CloseManager();
        host::test::ResetSceneForTest();
    }

    void HostMerge(benchmark::State& state) {
        MergeAll(); // the allocator warmed as for the other cases
        benchflow::EachFromEmptyScene(state, [&] {
            if (!MeasuredHostMerge(files_)) state.SkipWithError("merge failed");
        });
    }

    void HostSave(benchmark::State& state) {
        MergeAll();
        const std::wstring path = TempPath(L"plain");
        for (auto _ : state)
            if (!MeasuredHostSave(path)) state.SkipWithError("save failed");
    }

    void HostOpen(benchmark::State& state) {
        MergeAll();
        const std::wstring path = TempPath(L"plain" + std::to_wstring(refs_));
        if (!Core()->SaveToFile(path.c_str())) std::abort();
        OpenEach(state, path, &MeasuredHostOpen);
        std::filesystem::remove(std::filesystem::path(path));
    }

    void Add(benchmark::State& state) {
        benchflow::EachFromEmptyScene(state, [&] {
            if (MeasuredAdd(files_) != refs_) state.SkipWithError("add failed");
        });
        if (Core()->GetINodeByName(NodeName(refs_ - 1, kNodesPerFile - 1).c_str()) == nullptr)
            state.SkipWithError("content missing");
    }

    void Save(benchmark::State& state) {
        MakeShot();
        const std::wstring path = TempPath(L"shot");
        for (auto _ : state)
            if (!MeasuredSave(path)) state.SkipWithError("save failed");
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
    }

    void Open(benchmark::State& state) {
        MakeShot();
        const std::wstring path = TempPath(L"shot" + std::to_wstring(refs_));
        if (!Core()->SaveToFile(path.c_str())) std::abort();
        OpenEach(state, path, &MeasuredOpen);
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
        std::filesystem::remove(std::filesystem::path(path));
    }

    void ReloadAll(benchmark::State& state) {
        MakeShot();
        ReloadAllEach(state);
    }

    void ReloadAllManagerOpen(benchmark::State& state) {
        host::qt::Application();
        MakeShot();
        if (!ExecuteMAXScriptScript(L"OpenTorvanesManager()") || !IsManagerShown()) std::abort();
        ReloadAllEach(state);
    }

    void ReloadOne(benchmark::State& state) {
        MakeShot();
        items_ = 1;
        TorvanesHelper* helper = HelperOf(GetAllTorvanes()[refs_ / 2]);
        for (auto _ : state)
            if (MeasuredReloadOne(helper) != 1) state.SkipWithError("reload failed");
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
    }

private:
    // Outside the counted functions.
    void MergeAll() {
        for (const std::wstring& file : files_)
            if (!Core()->MergeFromFile(file.c_str(), TRUE)) std::abort();
    }

    // Each open starts from an empty scene, as the user's would after a reset.
    void OpenEach(benchmark::State& state, const std::wstring& path,
                  bool (*open)(const std::wstring&)) {
        benchflow::EachFromEmptyScene(state, [&] {
            if (!open(path)) state.SkipWithError("open failed");
        });
    }

    void ReloadAllEach(benchmark::State& state) {
        Tab<int> all;
        for (int i = 0; i < refs_; ++i)
            all.Append(1, &i);
        for (auto _ : state)
            MeasuredReloadAll(all);
        if (!OverridesInPlace()) state.SkipWithError("overrides lost");
    }

    // Every file referenced, and two overrides on each reference.
    void MakeShot() {
        host::test::ResetSceneForTest();
        if (MeasuredAdd(files_) != refs_) std::abort();
        for (int k = 0; k < refs_; ++k) {
            INode* colored = Core()->GetINodeByName(NodeName(k, 3).c_str());
            INode* moved = Core()->GetINodeByName(NodeName(k, 9).c_str());
            if (!colored || !moved) std::abort();
            colored->SetWireColor(0x0000FF00);
            Matrix3 tm = moved->GetNodeTM(0);
            tm.SetTrans(Point3(9, float(k), 7));
            moved->SetNodeTM(0, tm);
        }
        host::ProcessEvents();
    }

    bool OverridesInPlace() {
        for (int k = 0; k < refs_; ++k) {
            INode* colored = Core()->GetINodeByName(NodeName(k, 3).c_str());
            INode* moved = Core()->GetINodeByName(NodeName(k, 9).c_str());
            if (!colored || !moved || colored->GetWireColor() != 0x0000FF00 ||
                moved->GetNodeTM(0).GetTrans().z != 7.0f)
                return false;
        }
        return true;
    }

    int refs_ = 0;
    int items_ = 0;
    std::vector<std::wstring> files_;
};

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, ManyReferencesBench::Case> cases[] = {
        {"ManyRefsHostMerge", &ManyReferencesBench::HostMerge},
        {"ManyRefsHostSave", &ManyReferencesBench::HostSave},
        {"ManyRefsHostOpen", &ManyReferencesBench::HostOpen},
        {"ManyRefsAdd", &ManyReferencesBench::Add},
        {"ManyRefsSave", &ManyReferencesBench::Save},
        {"ManyRefsOpen", &ManyReferencesBench::Open},
        {"ManyRefsReloadAll", &ManyReferencesBench::ReloadAll},
        {"ManyRefsReloadOne", &ManyReferencesBench::ReloadOne},
        {"ManyRefsReloadAllManagerOpen", &ManyReferencesBench::ReloadAllManagerOpen},
    };
    for (const auto& [name, body] : cases)
        ManyReferencesBench::Register(name, body)->Apply(Sizes);
    return benchflow::RunBenchmarks(argc, argv);
}
