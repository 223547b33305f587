#pragma once
// The plug-in loaded and an empty scene and user interface for each test of the scene
// utilities, with small helpers that build scenes.

#include <gtest/gtest.h>

#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"
#include "support/torvanes_loaded.h"

namespace coretest {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes();
        host::test::ResetSceneForTest();
        host::test::ClearUi();
        host::test::SetFailWhenUnanswered(true);
    }
    void TearDown() override {
        host::test::ResetSceneForTest();
        host::test::SetFailWhenUnanswered(false);
        host::test::ClearUi();
    }

    INode* Dummy(const wchar_t* name, INode* parent = nullptr) {
        INode* node = ip->CreateObjectNode(host::NewDummyObject(), name);
        if (parent) parent->AttachChild(node, FALSE);
        return node;
    }
    INode* Omni(const wchar_t* name) { return ip->CreateObjectNode(host::NewOmniLight(), name); }
    static LightObject* LightOf(INode* node) {
        return static_cast<LightObject*>(node->GetObjectRef());
    }

    Interface13* ip = GetCOREInterface13();
};

} // namespace coretest
