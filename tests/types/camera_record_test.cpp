// The camera record: which setting marks what (with undo: an undone change leaves no mark), the
// settings' write-back rules through a reload, its chunks, and its copies.

#include <gtest/gtest.h>

#include <vector>

#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/gencamera.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "types/RefAnimCam.h"

namespace recordstest {
namespace {

// The dynamic_cast yields null when the created instance is not a GenCamera.
GenCamera* MakeCamera(const Class_ID& id) {
    return dynamic_cast<GenCamera*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_CAMERA, id)));
}

class CameraRecordTest : public RecordsFixture {
protected:
    // Any hold left open is cancelled before the undo buffer is cleared.
    void TearDown() override {
        SetOperationState(OpIdle);
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
};

// One setting bit, the value written to it, and whether the record's stored bit ends up set.
// Marking is expected exactly when the stored bit is set.
struct SettingCase {
    int bit;
    int value;   // what the user sets
    bool stored; // the stored bit afterwards
};

TEST_F(CameraRecordTest, EverySettingMarksWithUndo) {
    const SettingCase cases[] = {
        {0x01, 1, true},
        {0x02, 1, true},
        {0x04, 1, true},
        {0x08, 1, true},
        {0x10, 1, true},
        {0x20, 1, true},
        // Slot 0x02 is on only at exactly 1.
        {0x02, 2, false},
    };
    // Each case uses its own free camera and record, starting from no stored values and no
    // changes.
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.bit);
        GenCamera* camera = MakeCamera(FREE_CAMERA_CLASS_ID);
        auto* r = new RefAnimCam();
        r->SetAnim(camera);
        EXPECT_EQ(r->GetIsStdCamera(), 1);
        EXPECT_EQ(r->GetCamValues(), 0);
        theHold.Begin();
        // The setting is changed inside a hold so the following Undo reverses it.
        camera->SetCameraSetting(c.bit, c.value);
        theHold.Accept(L"setting");
        const bool marked = c.stored;
        // For the case of bit 0x02 with value 2, the stored bit stays off and nothing is marked.
        EXPECT_EQ((r->GetCamChanged() & c.bit) != 0, marked);
        EXPECT_EQ((r->GetCamValues() & c.bit) != 0, c.stored);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, marked);
        // Undo clears the record's changed bits, values and mark together with the setting.
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(r->GetCamChanged(), 0) << "undone with the change";
        EXPECT_EQ(r->GetCamValues(), 0);
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        // The buffer is cleared so the next case's Undo cannot reach this case's edit.
        host::ClearUndoBuffer();
        r->MaybeAutoDelete();
    }
}

TEST_F(CameraRecordTest, OnlySettingMessagesOutsideOperationsMark) {
    GenCamera* camera = MakeCamera(TARGET_CAMERA_CLASS_ID);
    auto* r = new RefAnimCam();
    r->SetAnim(camera);
    // A setting changed inside OpLoad is not compared when it happens.
    SetOperationState(OpLoad);
    camera->SetCameraSetting(0x04, 1);
    SetOperationState(OpIdle);
    EXPECT_EQ(r->GetCamChanged(), 0) << "an operation's change";
    // Another part of a change message is no settings change.
    camera->GetParamBlock(0)->SetValue(0, 0, 60.0f);
    EXPECT_EQ(r->GetCamChanged(), 0);
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    // The next settings message compares every setting: the operation's change too.
    camera->SetCameraSetting(0x08, 1);
    EXPECT_EQ(r->GetCamChanged(), 0x04 | 0x08);
    EXPECT_EQ(r->GetCamValues(), 0x04 | 0x08) << "the stored values follow the live ones";
    r->MaybeAutoDelete();
}

TEST_F(CameraRecordTest, ExactChunks) {
    GenCamera* camera = MakeCamera(FREE_CAMERA_CLASS_ID);
    auto* r = new RefAnimCam();
    r->SetAnim(camera);
    camera->SetCameraSetting(0x01, 1);
    // A save writes the base chunk, then a settings chunk of 2 bytes, then a views chunk of 1
    // byte.
    const auto bytes = SaveBytes(r);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].first, REFANIM_BASE_CHUNK);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 2}));
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 1}));

    auto* loaded = new RefAnimCam();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    // Loading restores the changed bits, the values and the modified state. No target name comes
    // back for a free camera.
    EXPECT_EQ(loaded->GetCamChanged(), 0x01);
    EXPECT_EQ(loaded->GetCamValues(), 0x01);
    EXPECT_EQ(loaded->GetOverriddenState(), REFANIM_MODIFIED);
    EXPECT_FALSE(loaded->GetTargetName().has_value());
    loaded->MaybeAutoDelete();

    struct LoadCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        BYTE changed, values, views;
    };
    // The first case shows that chunk 0x2a carries the changed byte then the values byte (0x21,
    // 0x01), and that chunk 0x2b carries the views byte (0x02). Chunk order is free and unknown
    // chunks are skipped. A one-byte 0x2a fails but has already set changed to 0x04. An empty 0x2b
    // also fails.
    const LoadCase cases[] = {
        {"both chunks, any order, an unknown one skipped",
         Bytes({{0x2b, {0x02}}, {0x77, {1, 2, 3}}, {0x2a, {0x21, 0x01}}}), IO_OK, 0x21, 0x01, 0x02},
        {"a settings chunk of one byte", Bytes({{0x2a, {0x04}}}), IO_ERROR, 0x04, 0, 0},
        {"an empty views chunk", Bytes({{0x2b, {}}}), IO_ERROR, 0, 0, 0},
        {"nothing", Bytes({}), IO_OK, 0, 0, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = new RefAnimCam();
        EXPECT_EQ(LoadBytes(l, c.bytes), c.result);
        EXPECT_EQ(l->GetCamChanged(), c.changed);
        // Values and views are checked only when the load succeeds.
        if (c.result == IO_OK) {
            EXPECT_EQ(l->GetCamValues(), c.values);
            EXPECT_EQ(l->GetCameraViews(), c.views);
        }
        l->MaybeAutoDelete();
    }
    r->MaybeAutoDelete();
}

TEST_F(CameraRecordTest, ACopyKeepsTheMarksAndStoredValues) {
    GenCamera* camera = MakeCamera(FREE_CAMERA_CLASS_ID);
    auto* r = new RefAnimCam();
    r->SetAnim(camera);
    camera->SetCameraSetting(0x10, 1);
    ReferenceTarget* copy = CloneRefHierarchy(r);
    auto* c = dynamic_cast<RefAnimCam*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCamChanged(), 0x10);
    EXPECT_EQ(c->GetCamValues(), 0x10);
    // The copy's standard-camera flag is 0 because it is taken when a camera is set and the copy
    // has none. The original holds no modified anim.
    EXPECT_EQ(c->GetIsStdCamera(), 0) << "taken when its camera is set";
    EXPECT_FALSE(r->HoldsModifiedAnim());
    copy->MaybeAutoDelete();
    r->MaybeAutoDelete();
}

} // namespace
} // namespace recordstest
