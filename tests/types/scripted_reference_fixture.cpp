/*
 * Runs MAXScript for the reference tests. RunScript clears the host's recorded script errors
 * before each run, so only that run's errors become failures. ScriptAnswersTrue needs a boolean
 * true result, and NewReferenceToFile points a new helper at the saved file.
 */
#include "scripted_reference_fixture.h"

#include <gtest/gtest.h>

#include "helper/TorvanesHelper.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"

namespace typestest {

void ScriptedReferenceFixture::RunScript(const std::wstring& script) {
    host::test::ClearScriptErrorEvents();
    EXPECT_TRUE(ExecuteMAXScriptScript(script.c_str()));
    for (const std::wstring& error : host::test::ScriptErrorEvents())
        ADD_FAILURE() << std::string(error.begin(), error.end());
}

bool ScriptedReferenceFixture::ScriptAnswersTrue(const std::wstring& script) {
    FPValue result;
    // A run that fails, or that answers anything but a boolean, counts as false.
    return ExecuteMAXScriptScript(script.c_str(), kScriptSourceNonEmbedded, FALSE, &result) &&
           result.type == TYPE_BOOL && result.b;
}

TorvanesHelper* ScriptedReferenceFixture::NewReferenceToFile() {
    TorvanesHelper* ref = NewHelper(L"Ref");
    ref->SetAccessorEnabled(0);
    ref->GetBlock()->SetValue(kHelperFileName, 0, file.wstring().c_str());
    ref->SetAccessorEnabled(1);
    return ref;
}

} // namespace typestest
