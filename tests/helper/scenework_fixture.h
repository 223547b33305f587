#pragma once
// The plug-in loaded and an empty scene for the tests of the scene-wide notifications, saving,
// layers and named selection sets: helpers listed among all helpers with the scene-wide set
// registered, and referenced nodes made by giving merged-looking nodes their records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "sdk/interface.h"

namespace scenetest {

class SceneWorkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A helper on a node of that name, listed among all helpers; the scene-wide set is
    // registered. With prefix the helper uses the name prefix.
    TorvanesHelper* NewHelper(const wchar_t* name, bool prefix = false);
    // A dummy node, under parent when one is given.
    INode* Dummy(const wchar_t* name, INode* parent = nullptr);
    // A node with a record of helper.
    INode* Referenced(TorvanesHelper* helper, const wchar_t* name, INode* parent = nullptr);
    Mtl* NewMaterial(const wchar_t* name);
    // A path in a folder of the test's own (made on first use, removed at the end).
    std::wstring PathOf(const wchar_t* name);
    // Every scene node, depth first, as "name<parent" lines.
    std::wstring DescribeHierarchy();

    Interface13* ip = GetCOREInterface13();

private:
    std::wstring folder_;
};

} // namespace scenetest
