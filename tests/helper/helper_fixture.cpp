#include "helper_fixture.h"

#include "core/opstate.h"
#include "helper/bracket.h"
#include "refanim/RefAnim.h"
#include "resources/resource.h"
#include "sdk/chunkbuffer.h"
#include "sdk/macrorec.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/scenehost.h"
#include "sdk/slateeditor.h"
#include "sdk/uirecorder.h"

namespace helpertest {

std::vector<std::uint8_t> SaveBytes(ReferenceMaker* maker) {
    host::ChunkWriter out;
    EXPECT_EQ(maker->Save(&out), IO_OK);
    return out.TakeBytes();
}

IOResult LoadBytes(ReferenceMaker* maker, const std::vector<std::uint8_t>& bytes) {
    host::ChunkReader in(bytes);
    return maker->Load(&in);
}

void HelperFixture::SetUp() {
    LoadTorvanes();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
    host::test::ResetMacroRecorder();
    host::test::ClearNotificationLog();
    SetOperationState(OpIdle);
    SetOperationOpenFlag(0);
    maxscript::SetListenerSink([this](const std::wstring& text) { listener_ += text; });
}

void HelperFixture::TearDown() {
    for (RefAnim* r : tracked_)
        r->DeleteMe();
    tracked_.clear();
    host::test::ResetSceneForTest();
    host::test::ResetNodeMaterialEditor();
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
    host::test::ResetMacroRecorder();
    SetOperationState(OpIdle);
    SetOperationOpenFlag(0);
    ip->SetQuietMode(FALSE);
    maxscript::SetListenerSink({});
}

TorvanesHelper* HelperFixture::NewHelper(const wchar_t* name, INode** node) {
    auto* helper = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    INode* made = ip->CreateObjectNode(helper, name);
    if (node) *node = made;
    return helper;
}

INode* HelperFixture::Dummy(const wchar_t* name) {
    return ip->CreateObjectNode(host::NewDummyObject(), name);
}

Mtl* HelperFixture::NewMaterial(const wchar_t* name) {
    auto* material = static_cast<Mtl*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    material->SetName(name);
    return material;
}

RefAnim* HelperFixture::Track(ReferenceTarget* anim) {
    auto* record = new RefAnim;
    record->ReplaceReference(0, anim);
    tracked_.push_back(record);
    return record;
}

std::wstring HelperFixture::TakeListener() {
    std::wstring text;
    text.swap(listener_);
    return text;
}

std::vector<std::wstring> HelperFixture::ErrorDialogs() const {
    std::vector<std::wstring> texts;
    for (const host::ui::Request& r : host::test::UiRequests(host::ui::RequestKind::Dialog))
        if (r.templateId == static_cast<int>(IDD_REFERENCE_ERROR))
            texts.push_back(r.controls.count(IDC_TEXT) ? r.controls.at(IDC_TEXT).text : L"");
    return texts;
}

} // namespace helpertest
