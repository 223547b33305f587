// Feeds arbitrary bytes to the scene-file reader, as an open and as a merge into a scene that
// has content of its own, with the plug-in loaded as maxhost loads it (its records are read
// by their own loaders). Every input must end in a clean error or a loaded scene: no crash, no
// sanitizer report, no leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/opstate.h"
#include "maxscript/maxscript.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"
#include "support/torvanes_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        // Error texts would flood the output; the fuzzer only looks at crashes and reports.
        maxscript::SetListenerSink([](const std::wstring&) {});
        if (!testsupport::LoadTorvanesOnce().loaded) std::abort();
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
