#include "fixture.h"

#include "core/opstate.h"
#include "core/plugin.h"
#include "resources/resources.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/plugin.h"

namespace refanimtest {

void LoadPlugin() {
    static const host::PluginLoadResult result = [] {
        host::PluginExports e;
        e.name = "Torvanes.dlo";
        e.DllMain = &DllMain;
        e.LibDescription = &LibDescription;
        e.LibNumberClasses = &LibNumberClasses;
        e.LibClassDesc = &LibClassDesc;
        e.LibVersion = &LibVersion;
        e.LibInitialize = &LibInitialize;
        e.LibShutdown = &LibShutdown;
        e.CanAutoDefer = &CanAutoDefer;
        e.HostResourceTable = &HostResourceTable;
        host::PluginLoadResult r = host::LoadPlugin(e);
        host::BroadcastSystemStartup();
        return r;
    }();
    ASSERT_TRUE(result.loaded) << result.reason;
}

NamePath Names(std::initializer_list<const wchar_t*> names) {
    NamePath tab;
    for (const wchar_t* n : names) {
        const WStr s(n);
        tab.Append(1, &s);
    }
    return tab;
}

Tab<int> Numbers(std::initializer_list<int> numbers) {
    Tab<int> tab;
    for (int n : numbers)
        tab.Append(1, &n);
    return tab;
}

std::vector<std::wstring> NamesOf(RefAnim* r) {
    std::vector<std::wstring> names;
    const NamePath path = r->GetPath();
    for (int i = 0; i < path.Count(); ++i)
        names.push_back(path[i].str());
    return names;
}

std::vector<int> NumbersOf(RefAnim* r) {
    std::vector<int> numbers;
    Tab<int> path = r->GetPathByNumber();
    for (int i = 0; i < path.Count(); ++i)
        numbers.push_back(path[i]);
    return numbers;
}

Animatable* New(SClass_ID sc, const Class_ID& id) {
    return static_cast<Animatable*>(host::CreateInstance(sc, id));
}

RefAnim* NewRecord(std::initializer_list<const wchar_t*> names, std::initializer_list<int> numbers,
                   BYTE state) {
    auto* r = new RefAnim();
    r->SetPath(Names(names));
    r->SetPathByNumber(Numbers(numbers), FALSE);
    r->SetOverriddenState(state);
    return r;
}

void SceneTest::SetUp() {
    LoadPlugin();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
    SetOperationState(OpIdle);
    SetLocDepTransferFlag(0);
}

void SceneTest::TearDown() {
    SetOperationState(OpIdle);
    SetLocDepTransferFlag(0);
    host::test::ResetSceneForTest();
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
}

} // namespace refanimtest
