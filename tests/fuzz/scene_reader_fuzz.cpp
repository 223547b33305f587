// Feeds arbitrary bytes to the scene-file reader, as an open and as a merge into a scene that
// has content of its own. Every input must end in a clean error or a loaded scene: no crash,
// no sanitizer report, no leak.

#include <cstddef>
#include <cstdint>
#include <string>

#include "maxscript/maxscript.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quietListener = [] {
        // Error texts would flood the output; the fuzzer only looks at crashes and reports.
        maxscript::SetListenerSink([](const std::wstring&) {});
        return true;
    }();
    (void)quietListener;

    host::test::LoadSceneFromBytes(data, size);
    host::test::ResetSceneForTest();

    GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"own");
    host::test::MergeSceneFromBytes(data, size);
    host::test::ResetSceneForTest();
    return 0;
}
