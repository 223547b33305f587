#pragma once
// An empty scene for each test of the reference operations, with referenced files written to
// the process's private temporary folder, helpers that point at them, and what the operations
// leave for the user: notifications, listener text, prompts and dialogs.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"

namespace reftest {

class ReferenceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a scene with build, writes it to the file name (in the private temporary folder),
    // and empties the scene again. Answers the file's full path.
    WStr WriteFile(const std::wstring& name, const std::function<void()>& build);
    // The full path a file of that name would have.
    WStr PathOf(const std::wstring& name) const;
    // Writes bytes that are no scene file.
    WStr WriteGarbage(const std::wstring& name);
    // Gives the file name the content of the file source (the scene stays as it is).
    void ReplaceFile(const std::wstring& name, const WStr& source);

    // A helper node named name for file, not loaded (its parameter accessor stays quiet).
    TorvanesHelper* AddHelper(const WStr& file, const wchar_t* name = L"Ref");
    // Writes a parameter of helper's block without the accessor's reaction.
    void SetHelperParam(TorvanesHelper* helper, ParamID id, int value);
    void SetHelperParam(TorvanesHelper* helper, ParamID id, const WStr& value);

    INode* Dummy(const wchar_t* name, INode* parent = nullptr);
    Mtl* Material(const wchar_t* name);
    // A local node whose look-at controller aims at target: a local dependent of target.
    INode* AimAt(INode* target, const wchar_t* name);
    // The scene nodes of that name.
    int CountNodes(const wchar_t* name);
    INode* Find(const wchar_t* name) { return ip->GetINodeByName(name); }
    // Whether any scene node carries a property of this id.
    bool AnyNodeHasProperty(DWORD id);

    // The user will close the next "Reference Error" dialog with OK.
    static void AnswerErrorDialog();
    // How often code was broadcast since the test began (or since ClearNotifications).
    int Broadcasts(int code) const;
    void ClearNotifications();

    Interface13* ip = GetCOREInterface13();
    std::wstring listener;

private:
    std::vector<std::wstring> files_;
};

} // namespace reftest
