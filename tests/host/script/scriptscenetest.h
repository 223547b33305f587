#pragma once
// A scene test that also runs MAXScript: the scene's scripting installed, no globals left over
// from an earlier test.

#include <string>

#include "host/scene/scenetest.h"
#include "maxscript/maxscript.h"
#include "sdk/scriptwrap.h"

namespace scenetest {

class ScriptSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        host::script::InstallSceneScripting();
        maxscript::ClearGlobals();
    }
    // Runs a program; a script error fails the test with its text.
    maxscript::Value Run(const std::wstring& source) {
        try {
            return maxscript::Execute(source);
        } catch (const maxscript::ScriptError& e) {
            ADD_FAILURE() << e.what();
            return maxscript::Value();
        }
    }
    // The error message a program stops with ("" when it runs through).
    std::wstring ErrorOf(const std::wstring& source) {
        try {
            maxscript::Execute(source);
            return L"";
        } catch (const maxscript::ScriptError& e) {
            return e.Message();
        }
    }
    // The same as the listener prints it, with its "-- <kind> error:" heading.
    std::wstring ErrorTextOf(const std::wstring& source) {
        try {
            maxscript::Execute(source);
            return L"";
        } catch (const maxscript::ScriptError& e) {
            return e.Text();
        }
    }
};

} // namespace scenetest
