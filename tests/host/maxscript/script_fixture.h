#pragma once
// A clean interpreter for each test: no script globals, no host hooks, listener output
// captured. The hooks the host installed are put back afterwards.

#include "maxscript/maxscript.h"

#include <gtest/gtest.h>

#include <string>

namespace maxscript::testing {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearGlobals();
        savedSink_ = SetListenerSink([this](const std::wstring& text) { output += text; });
        savedGlobals_ = SetGlobalResolver(nullptr);
        savedPaths_ = SetPathResolver(nullptr);
        savedMax_ = SetMaxCommandHandler(nullptr);
        savedUndo_ = SetUndoContextHandler(nullptr);
        savedIni_ = SetMaxIniFile({});
    }

    void TearDown() override {
        ClearGlobals();
        SetListenerSink(savedSink_);
        SetGlobalResolver(savedGlobals_);
        SetPathResolver(savedPaths_);
        SetMaxCommandHandler(savedMax_);
        SetUndoContextHandler(savedUndo_);
        SetMaxIniFile(savedIni_);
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

private:
    ListenerSink savedSink_;
    GlobalResolver savedGlobals_;
    PathResolver savedPaths_;
    MaxCommandHandler savedMax_;
    UndoContextHandler savedUndo_;
    std::filesystem::path savedIni_;
};

} // namespace maxscript::testing
