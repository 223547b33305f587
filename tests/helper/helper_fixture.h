#pragma once
// The plug-in loaded once per program, an empty scene and user interface for each test, and
// small builders of helpers, nodes, materials and tracked items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "support/torvanes_loaded.h"

class Mtl;
class RefAnim;

namespace helpertest {

// The scene file chunks of one object's Save.
std::vector<std::uint8_t> SaveBytes(ReferenceMaker* maker);
IOResult LoadBytes(ReferenceMaker* maker, const std::vector<std::uint8_t>& bytes);

class HelperFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new helper (its block made as for a user's creation) on a node of that name.
    TorvanesHelper* NewHelper(const wchar_t* name, INode** node = nullptr);
    INode* Dummy(const wchar_t* name);
    Mtl* NewMaterial(const wchar_t* name);
    // Makes anim count as referenced content: a RefAnim record tracks it until the test ends.
    RefAnim* Track(ReferenceTarget* anim);

    // The listener's output since the last call.
    std::wstring TakeListener();
    // The texts of the "Reference Error" dialogs shown since the last clear of the log.
    std::vector<std::wstring> ErrorDialogs() const;

    Interface13* ip = GetCOREInterface13();

private:
    std::vector<RefAnim*> tracked_;
    std::wstring listener_;
};

} // namespace helpertest
