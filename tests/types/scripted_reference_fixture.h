#pragma once
// Referenced content that MAXScript builds and edits, for the tests of what a reference's
// records keep through a reload or a copy: a test runs its build script, saves the referenced
// file, references it through a new helper, then runs its edit script and checks the scene with
// a script that answers true or false.

#include <string>

#include "records/merge_fixture.h"

class TorvanesHelper;

namespace typestest {

class ScriptedReferenceFixture : public recordstest::MergeFixture {
protected:
    // Runs script; a failed run or an error it reports is a test failure.
    static void RunScript(const std::wstring& script);
    // Whether script runs and answers true.
    static bool ScriptAnswersTrue(const std::wstring& script);
    // A new helper "Ref" whose file is the saved referenced file, not loaded yet.
    TorvanesHelper* NewReferenceToFile();
};

} // namespace typestest
