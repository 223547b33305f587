#include "workflow.h"

#include <cstdlib>
#include <set>

#include "helper/TorvanesHelper.h"
#include "sdk/iparamb2.h"
#include "support/torvanes_plugin.h"

namespace benchflow {

void LoadPluginOnce() {
    static const bool loaded = [] {
        const bool ok = testsupport::LoadTorvanesOnce().loaded;
        // No dialog waits for an answer.
        Core()->SetQuietMode(TRUE);
        return ok;
    }();
    if (!loaded) std::abort();
}

std::wstring WrittenOnce(const std::wstring& path, const std::function<void()>& build) {
    static std::set<std::wstring> written;
    if (written.count(path)) return path;
    host::test::ResetSceneForTest();
    build();
    if (!Core()->SaveToFile(path.c_str())) std::abort();
    host::test::ResetSceneForTest();
    written.insert(path);
    return path;
}

TorvanesHelper* NewReferenceHelper(const std::wstring& file) {
    auto* helper = Make<TorvanesHelper>(SCLASS_HELPER, TORVANESHELPER_CLASS_ID);
    Core()->CreateObjectNode(helper, L"Ref");
    helper->SetAccessorEnabled(0);
    helper->GetBlock()->SetValue(kHelperFileName, 0, file.c_str());
    helper->SetAccessorEnabled(1);
    return helper;
}

int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchflow
