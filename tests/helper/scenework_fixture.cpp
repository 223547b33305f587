#include "scenework_fixture.h"

#include "helper_fixture.h"

#include <filesystem>
#include <functional>

#include "core/classids.h"
#include "core/opstate.h"
#include "helper/helperlists.h"
#include "helper/notifications.h"
#include "records/RefNode.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "sdk/uirecorder.h"

namespace scenetest {

void SceneWorkTest::SetUp() {
    ::LoadTorvanes();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
    // Other tests' helpers may have left the scene-wide set registered (the test reset
    // broadcasts nothing).
    ResetGlobalCallbacks(nullptr, nullptr);
    AllHelpers().ZeroCount();
    SetOperationState(OpIdle);
}

void SceneWorkTest::TearDown() {
    // The test reset broadcasts nothing: the scene-wide set goes as a scene reset takes it.
    ResetGlobalCallbacks(nullptr, nullptr);
    // The renamed-layer records go with the test (the helper's own clean-up may not free them).
    for (int i = 0; i < AllHelpers().Count(); ++i) {
        Tab<RenamedLayer*>& renamed = AllHelpers()[i]->EditRenamedLayers();
        for (int k = 0; k < renamed.Count(); ++k)
            delete renamed[k];
        renamed.ZeroCount();
    }
    AllHelpers().ZeroCount();
    SetOperationState(OpIdle);
    host::test::ResetSceneForTest();
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    }
}

TorvanesHelper* SceneWorkTest::NewHelper(const wchar_t* name, bool prefix) {
    auto* helper = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    ip->CreateObjectNode(helper, name);
    if (prefix) helper->GetParamBlock(0)->SetValue(kHelperUseNamePrefix, 0, 1);
    bool listed = false;
    for (int i = 0; i < AllHelpers().Count() && !listed; ++i)
        listed = AllHelpers()[i] == helper;
    if (!listed) AllHelpers().Append(1, &helper);
    RegisterSceneWideCallbacks();
    return helper;
}

INode* SceneWorkTest::Dummy(const wchar_t* name, INode* parent) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), name);
    if (parent) parent->AttachChild(node, TRUE);
    return node;
}

INode* SceneWorkTest::Referenced(TorvanesHelper* helper, const wchar_t* name, INode* parent) {
    // Made as a load makes them: the system's own linking is no local change.
    const int state = GetOperationState();
    SetOperationState(OpLoad);
    INode* node = Dummy(name, parent);
    helper->AddRefNode(node);
    SetOperationState(state);
    return node;
}

Mtl* SceneWorkTest::NewMaterial(const wchar_t* name) {
    auto* mtl = static_cast<Mtl*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    mtl->SetName(name);
    return mtl;
}

std::wstring SceneWorkTest::PathOf(const wchar_t* name) {
    if (folder_.empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string test = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : test)
            if (c == '/') c = '_';
        folder_ = host::PrivateTempDir() + L"/helper-" + std::wstring(test.begin(), test.end());
        std::filesystem::create_directories(std::filesystem::path(folder_));
    }
    return folder_ + L"/" + name;
}

std::wstring SceneWorkTest::DescribeHierarchy() {
    std::wstring out;
    std::function<void(INode*)> walk = [&](INode* node) {
        for (int i = 0; i < node->NumberOfChildren(); ++i) {
            INode* child = node->GetChildNode(i);
            out += std::wstring(child->GetName()) + L"<" +
                   (node->IsRootNode() ? std::wstring(L"root") : std::wstring(node->GetName())) +
                   L"\n";
            walk(child);
        }
    };
    walk(ip->GetRootNode());
    return out;
}

} // namespace scenetest
