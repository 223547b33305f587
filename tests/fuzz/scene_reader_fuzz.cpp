// Feeds arbitrary bytes to the scene-file reader, as an open and as a merge into a scene that
// has content of its own, with the plug-in loaded as maxhost loads it (its records are read
// by their own loaders). Every input must end in a clean error or a loaded scene: no crash, no
// sanitizer report, no leak.
//
// The first folder named on the command line (the corpus) is the scene folder: a reference that
// names its file without a folder finds it there, so seeds whose referenced files lie beside
// them reload their references and re-apply the overrides after the open.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/opstate.h"
#include "maxscript/maxscript.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/textconv.h"
#include "sdk/uirecorder.h"
#include "support/torvanes_plugin.h"

namespace {

std::filesystem::path& SceneFolder() {
    static std::filesystem::path folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        std::error_code ec;
        if (arg[0] == '-' || !std::filesystem::is_directory(arg, ec)) continue;
        SceneFolder() = std::filesystem::absolute(arg, ec);
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        // Error texts would flood the output; the fuzzer only looks at crashes and reports.
        maxscript::SetListenerSink([](const std::wstring&) {});
        if (!testsupport::LoadTorvanesOnce().loaded) std::abort();
        if (!SceneFolder().empty())
            host::SetDir(APP_SCENE_DIR, WStr(host::FromUtf8(SceneFolder().string())));
        return true;
    }();
    (void)ready;

    host::test::LoadSceneFromBytes(data, size);
    host::test::ResetSceneForTest();

    GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"own");
    host::test::MergeSceneFromBytes(data, size);
    host::test::ResetSceneForTest();
    // Whatever a record left behind stays out of the next input.
    SetOperationState(OpIdle);
    host::ClearUndoBuffer();
    host::test::ClearUi();
    return 0;
}
