#pragma once
// A clean interpreter for each test: no script globals, no host hooks, listener output
// captured.

#include "maxscript/maxscript.h"

#include <gtest/gtest.h>

#include <string>

namespace maxscript::testing {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearGlobals();
        SetListenerSink([this](const std::wstring& text) { output += text; });
    }

    void TearDown() override {
        ClearGlobals();
        SetListenerSink(nullptr);
        SetGlobalResolver(nullptr);
        SetPathResolver(nullptr);
        SetMaxCommandHandler(nullptr);
        SetUndoContextHandler(nullptr);
        SetMaxIniFile({});
    }

    // The printed form of the program's value.
    std::wstring Run(const std::wstring& source) { return Execute(source).Print(); }

    // The host-style text of the error the program raises ("" when it raises none).
    std::wstring ErrorOf(const std::wstring& source) {
        try {
            Execute(source);
        } catch (const ScriptError& e) {
            return e.Text();
        }
        return L"";
    }

    std::wstring output;
};

} // namespace maxscript::testing
