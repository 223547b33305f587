#include "reference_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/opstate.h"
#include "core/settings.h"
#include "core/stringtab.h"
#include "helper/loadreference.h"
#include "helper_fixture.h"
#include "maxscript/maxscript.h"
#include "resources/resource.h"
#include "sdk/control.h"
#include "sdk/filefaults.h"
#include "sdk/iparamb2.h"
#include "sdk/lookat.h"
#include "sdk/notify.h"
#include "sdk/object.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"
#include "sdk/uirecorder.h"

namespace reftest {

void ReferenceTest::SetUp() {
    ::LoadTorvanes();
    host::test::ResetSceneForTest();
    host::SetCurFilePath(WStr());
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
    host::test::ClearNotificationLog();
    maxscript::SetListenerSink([this](const std::wstring& text) { listener += text; });
    const WStr ini = PathOf(L"3dsmax.ini");
    files_.push_back(ini.str());
    maxscript::SetMaxIniFile(std::filesystem::path(ini.str()));
    settings::test::ForgetPrintTimes();
}

void ReferenceTest::TearDown() {
    maxscript::SetListenerSink({});
    maxscript::ClearGlobals();
    settings::test::ForgetPrintTimes();
    SetOperationState(OpIdle);
    SetRenderInProgress(0);
    ip->SetNetworkRenderServer(FALSE);
    ip->SetQuietMode(FALSE);
    host::test::ClearFileFaults();
    ClearStringTab(LoadingFilesStack());
    host::test::ResetSceneForTest();
    host::SetCurFilePath(WStr());
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
    std::error_code ignored;
    for (const std::wstring& file : files_)
        std::filesystem::remove(std::filesystem::path(file), ignored);
}

WStr ReferenceTest::PathOf(const std::wstring& name) const {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::wstring stem(test->name(), test->name() + std::strlen(test->name()));
    for (wchar_t& c : stem)
        if (c == L'/') c = L'_';
    return WStr(std::wstring(ip->GetDir(APP_TEMP_DIR)) + L"/" + stem + L"-" + name);
}

WStr ReferenceTest::WriteFile(const std::wstring& name, const std::function<void()>& build) {
    host::test::ResetSceneForTest();
    build();
    const WStr path = PathOf(name);
    files_.push_back(path.str());
    EXPECT_TRUE(host::SaveSceneFile(path)) << host::LastSceneFileError().str();
    host::test::ResetSceneForTest();
    host::SetCurFilePath(WStr());
    host::test::ClearNotificationLog();
    return path;
}

WStr ReferenceTest::WriteGarbage(const std::wstring& name) {
    const WStr path = PathOf(name);
    files_.push_back(path.str());
    std::ofstream out(std::filesystem::path(path.str()), std::ios::binary);
    out << "this is no scene file";
    return path;
}

void ReferenceTest::ReplaceFile(const std::wstring& name, const WStr& source) {
    const WStr path = PathOf(name);
    std::filesystem::copy_file(std::filesystem::path(source.str()),
                               std::filesystem::path(path.str()),
                               std::filesystem::copy_options::overwrite_existing);
    // A later write time than the file had, however fast the test runs.
    std::filesystem::last_write_time(std::filesystem::path(path.str()),
                                     std::filesystem::file_time_type::clock::now() +
                                         std::chrono::seconds(10));
}

TorvanesHelper* ReferenceTest::AddHelper(const WStr& file, const wchar_t* name) {
    auto* helper = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    ip->CreateObjectNode(helper, name);
    SetHelperParam(helper, kHelperFileName, file);
    return helper;
}

void ReferenceTest::SetHelperParam(TorvanesHelper* helper, ParamID id, int value) {
    helper->SetAccessorEnabled(0);
    helper->GetBlock()->SetValue(id, 0, value);
    helper->SetAccessorEnabled(1);
}

void ReferenceTest::SetHelperParam(TorvanesHelper* helper, ParamID id, const WStr& value) {
    helper->SetAccessorEnabled(0);
    helper->GetBlock()->SetValue(id, 0, value.data());
    helper->SetAccessorEnabled(1);
}

INode* ReferenceTest::Dummy(const wchar_t* name, INode* parent) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), name);
    if (parent) parent->AttachChild(node, FALSE);
    return node;
}

Mtl* ReferenceTest::Material(const wchar_t* name) {
    auto* material = static_cast<Mtl*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    material->SetName(name);
    return material;
}

INode* ReferenceTest::AimAt(INode* target, const wchar_t* name) {
    auto* lookAt = static_cast<Control*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, Class_ID(0x2006, 0))));
    GetLookAtInterface(lookAt)->SetTarget(target);
    INode* local = Dummy(name);
    local->SetTMController(lookAt);
    return local;
}

int ReferenceTest::CountNodes(const wchar_t* name) {
    int count = 0;
    std::function<void(INode*)> walk = [&](INode* node) {
        for (int i = 0; i < node->NumberOfChildren(); ++i) {
            INode* child = node->GetChildNode(i);
            if (WStr(child->GetName()) == name) ++count;
            walk(child);
        }
    };
    walk(ip->GetRootNode());
    return count;
}

bool ReferenceTest::AnyNodeHasProperty(DWORD id) {
    bool found = false;
    std::function<void(INode*)> walk = [&](INode* node) {
        for (int i = 0; i < node->NumberOfChildren(); ++i) {
            INode* child = node->GetChildNode(i);
            if (child->aprops.FindProperty(id) >= 0) found = true;
            walk(child);
        }
    };
    walk(ip->GetRootNode());
    return found;
}

void ReferenceTest::AnswerErrorDialog() {
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR,
                                  {{host::ui::DialogAction::Type::Command, IDC_OK}});
}

int ReferenceTest::Broadcasts(int code) const {
    int count = 0;
    for (int c : host::test::NotificationLog())
        if (c == code) ++count;
    return count;
}

void ReferenceTest::ClearNotifications() {
    host::test::ClearNotificationLog();
}

} // namespace reftest
