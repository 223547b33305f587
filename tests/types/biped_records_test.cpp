// The Biped records on a referenced rig: what their change messages mark, the capture into
// images through private temporary files, the restore into a reloaded rig, the root and limb
// poses after the load, their scene-file chunks and bad data, and the redraw callbacks.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "chunk_ids.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "core/tempfolders.h"
#include "records/records_fixture.h"
#include "refanim/RefAnim.h"
#include "refanim/factory.h"
#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/redrawviews.h"
#include "sdk/refmessages.h"
#include "sdk/uirecorder.h"
#include "types/BipCallbacks.h"
#include "types/BipPose.h"
#include "types/RefAnimBip.h"
#include "types/RefAnimBipCtrl.h"

namespace {

using recordstest::Bytes;
using recordstest::ChunkList;
using recordstest::Int32;
using recordstest::LoadBytes;
using recordstest::RawChunk;
using recordstest::SaveBytes;
using typestest::ChunkIds;

IBipMaster* MasterOf(INode* node) {
    return GetBipMasterOfNode(node);
}

bool Near(const Point3& a, const Point3& b) {
    return (a - b).Length() < 1e-3f;
}

// The files of the records left in the host's temporary folder.
int TempFilesLeft() {
    int left = 0;
    const std::wstring dir = GetHostDirWithSlash().data();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().wstring().rfind(L"TorvanesBip", 0) == 0) ++left;
    return left;
}

// A new record like another: the same owner, paths and controller (adopted as a load does).
RefAnim* CreateRefAnimFor(RefAnim* like) {
    RefAnim* r = CreateRefAnim(like->GetTypeCode());
    r->SetOwner(like->GetOwner());
    r->SetPath(like->GetPath());
    r->SetPathByNumber(like->GetPathByNumber(), FALSE);
    const int state = GetOperationState();
    SetOperationState(OpLoad);
    r->SetAnim(like->GetAnim());
    SetOperationState(state);
    return r;
}

void Free(RefAnim* r) {
    r->SetOwner(nullptr);
    r->MaybeAutoDelete();
}

template <class T> T* RecordOf(Animatable* anim) {
    Tab<RefAnim*> found;
    FindRefAnimsOf(anim, found);
    for (int i = 0; i < found.Count(); ++i)
        if (auto* r = dynamic_cast<T*>(found[i])) return r;
    return nullptr;
}

// A referenced rig: every node of Bip001 has a node record under the helper "Ref", so that
// the master and limb controllers have their records.
class BipedRecordsTest : public recordstest::RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        host::test::RedrawNow();
        helper = NewHelper(L"Ref");
        root = host::CreateBiped(WStr(L"Bip001"), 100.0f, Point3(0.0f, 0.0f, 0.0f));
        master = MasterOf(root);
        AddRecords(root);
        record = RecordOf<RefAnimBip>(root->GetTMController());
        ASSERT_NE(record, nullptr);
        calf = ip->GetINodeByName(L"Bip001 L Calf");
        calfRecord = RecordOf<RefAnimBipCtrl>(calf->GetTMController());
        ASSERT_NE(calfRecord, nullptr);
    }
    void TearDown() override {
        host::test::RedrawNow();
        SetOperationState(OpIdle);
        RecordsFixture::TearDown();
    }
    void AddRecords(INode* rootNode) {
        std::function<void(INode*)> add = [&](INode* n) {
            helper->AddRefNode(n);
            for (int i = 0; i < n->NumberOfChildren(); ++i)
                add(n->GetChildNode(i));
        };
        add(rootNode);
    }
    Control* TrackOf(int i) { return static_cast<Control*>(root->GetTMController()->SubAnim(i)); }
    RefResult Notify(RefAnim* r, ReferenceTarget* target, PartID part,
                     RefMessage message = REFMSG_CHANGE) {
        return r->NotifyRefChanged(FOREVER, target, part, message, TRUE);
    }

    TorvanesHelper* helper = nullptr;
    INode* root = nullptr;
    IBipMaster* master = nullptr;
    RefAnimBip* record = nullptr;
    INode* calf = nullptr;
    RefAnimBipCtrl* calfRecord = nullptr;
};

TEST_F(BipedRecordsTest, TheRecordTakesTheMastersAnimationAndLeavesFigureMode) {
    EXPECT_EQ(record->GetAnim(), root->GetTMController());
    EXPECT_EQ(record->GetMasterRef(), root->GetTMController()->GetReference(0));
    EXPECT_EQ(record->NumRefs(), 7);
    EXPECT_FALSE(record->DependsOnAnim(root->GetTMController()));
    EXPECT_FALSE(record->DependsOnAnim(record->GetMasterRef()));
    EXPECT_FALSE(record->MayTransferReference(1));
    EXPECT_TRUE(record->MayTransferReference(2));
    DisableRefMsgs();
    master->BeginModes(BMODE_FIGURE | BMODE_MIXER, 0);
    EnableRefMsgs();
    SetOperationState(OpLoad);
    record->SetAnim(root->GetTMController());
    SetOperationState(OpIdle);
    EXPECT_EQ(master->GetActiveModes(), BMODE_MIXER);
    EXPECT_EQ(record->GetMixerMode(), static_cast<int>(BMODE_MIXER));
    record->SetOverriddenFlag(REFANIM_LOCDEP, TRUE, FALSE);
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_LOCDEP), 0) << "never LocDep";
}

// The change messages: which target, which message and part, with which keys and modes, and
// whether an operation runs or the host undoes.
TEST_F(BipedRecordsTest, ChangeMessagesMarkTheRecord) {
    enum Target { MasterRefTarget, Controller };
    struct Case {
        const char* name;
        Target target;
        RefMessage message;
        PartID part;
        int keyedTracks; // tracks 0..n-1 keyed
        DWORD modes;
        int storedMixer;
        int state;
        BYTE before;
        BYTE after;
        int mixerEdited;
        int mixerMode;
    };
    const int mixer = static_cast<int>(BMODE_MIXER);
    const Case cases[] = {
        {"animation edit", MasterRefTarget, REFMSG_CHANGE, 0, 0, 0, 0, OpIdle, 0, REFANIM_MODIFIED,
         0, 0},
        {"animation edit leaves Toggled", MasterRefTarget, REFMSG_CHANGE, 0, 0, 0, 0, OpIdle,
         REFANIM_TOGGLED, REFANIM_TOGGLED | REFANIM_MODIFIED, 0, 0},
        {"other message of the animation", MasterRefTarget, REFMSG_TARGET_DELETED, 0, 0, 0, 0,
         OpIdle, 0, 0, 0, 0},
        {"root pose, tracks unkeyed", Controller, REFMSG_CHANGE, 0, 0, 0, 0, OpIdle, 0,
         REFANIM_TOGGLED, 0, 0},
        {"root pose, two tracks keyed", Controller, REFMSG_CHANGE, 0, 2, 0, 0, OpIdle, 0,
         REFANIM_TOGGLED, 0, 0},
        {"all tracks keyed", Controller, REFMSG_CHANGE, 0, 3, 0, 0, OpIdle, REFANIM_TOGGLED, 0, 0,
         0},
        {"mixer on", Controller, REFMSG_CHANGE, PART_ALL, 3, BMODE_MIXER, 0, OpIdle, 0,
         REFANIM_TOGGLED, 1, mixer},
        {"mixer off again", Controller, REFMSG_CHANGE, PART_ALL, 3, 0, mixer, OpIdle, 0,
         REFANIM_TOGGLED, 0, 0},
        {"mixer on, not all parts", Controller, REFMSG_CHANGE, 0, 3, BMODE_MIXER, 0, OpIdle, 0, 0,
         0, 0},
        {"during an unload", Controller, REFMSG_CHANGE, PART_ALL, 0, BMODE_MIXER, 0, OpUnload, 0, 0,
         0, 0},
        {"animation during a load", MasterRefTarget, REFMSG_CHANGE, 0, 0, 0, 0, OpLoad, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record on the same rig for each case, made while the rig's mixer mode is the
        // one it should have stored; the rig then set up unheard.
        DisableRefMsgs();
        master->EndModes(~0u, 0);
        master->BeginModes(c.storedMixer ? BMODE_MIXER : 0, 0);
        auto* r = static_cast<RefAnimBip*>(CreateRefAnimFor(record));
        master->EndModes(~0u, 0);
        for (int i = 0; i < 3; ++i)
            TrackOf(i)->DeleteKeys();
        for (int i = 0; i < c.keyedTracks; ++i)
            host::AddBipedKey(TrackOf(i), 0);
        master->BeginModes(c.modes, 0);
        EnableRefMsgs();
        r->SetOverriddenState(c.before);
        SetOperationState(c.state);
        ReferenceTarget* target =
            c.target == MasterRefTarget ? r->GetMasterRef() : root->GetTMController();
        EXPECT_EQ(Notify(r, target, c.part, c.message), REF_STOP);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->GetOverriddenState(), c.after);
        EXPECT_EQ(r->GetMixerEdited(), c.mixerEdited);
        EXPECT_EQ(r->GetMixerMode(), c.mixerMode);
        Free(r);
    }
}

TEST_F(BipedRecordsTest, MarksAreUndoneAndRedone) {
    theHold.Begin();
    host::AddBipedKey(calf->GetTMController(), 5);
    theHold.Accept(L"key");
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "the limb's key is an edit";
    theHold.Begin();
    record->SetOverriddenFlag(REFANIM_MODIFIED, FALSE, TRUE);
    theHold.Accept(L"clear");
    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "the mark is undone with it";
    ASSERT_TRUE(host::Redo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

TEST_F(BipedRecordsTest, FigureModeIsRefusedWithAMessageAndOnceMoreAtTheNextRedraw) {
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        ip->SetQuietMode(quiet);
        host::test::ClearUi();
        master->BeginModes(BMODE_FIGURE, 0);
        EXPECT_EQ(master->GetActiveModes() & BMODE_FIGURE, 0u) << "left at once";
        const auto boxes = host::test::UiRequests(host::ui::RequestKind::MessageBox);
        if (quiet) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, L"External Reference Biped cannot be edited in figure mode.");
            EXPECT_EQ(boxes[0].caption, L"Biped Message");
            EXPECT_EQ(boxes[0].style, 0x30u);
        }
        // Switched on again behind the record's back: the callback leaves it at the redraw.
        DisableRefMsgs();
        master->BeginModes(BMODE_FIGURE, 0);
        EnableRefMsgs();
        EXPECT_NE(master->GetActiveModes() & BMODE_FIGURE, 0u);
        ip->RedrawViews(0);
        host::test::RedrawNow();
        EXPECT_EQ(master->GetActiveModes() & BMODE_FIGURE, 0u);
        EXPECT_EQ(host::test::RedrawCallbackCount(), 0) << "each callback ran once";
    }
    ip->SetQuietMode(FALSE);
}

TEST_F(BipedRecordsTest, ACallbackWhoseControllerIsGoneDoesNothing) {
    RegisterBipLayerCallback(root->GetTMController(), 7);
    RegisterBipFigCallback(root->GetTMController());
    ip->DeleteNode(root, FALSE);
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(host::test::RedrawCallbackCount(), 0);
}

TEST_F(BipedRecordsTest, TheLayerCallbackSetsTheValueItHolds) {
    RegisterBipLayerCallback(root->GetTMController(), 3);
    host::test::RedrawNow();
    EXPECT_EQ(master->GetCurrentLayer(), 0) << "waits for a redraw";
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(master->GetCurrentLayer(), 3);
}

// The capture of a Modified record and its restore into a reloaded rig.
TEST_F(BipedRecordsTest, CapturedAnimationComesBackIntoAReloadedRig) {
    host::AddBipedKey(calf->GetTMController(), 10);
    master->SetCurrentLayer(2);
    master->SetTwistLinks(TRUE);
    master->BeginModes(BMODE_MIXER, 0);
    host::AddBipedMixerClip(master, WStr(L"walk"));
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_EQ(record->GetMixerEdited(), 1);
    std::wstring printed;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& s) { printed += s; });
    SetPrintTimes(1);
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    SetPrintTimes(0);
    maxscript::SetListenerSink(previous);
    EXPECT_NE(printed.find(L"\nBipCollect Time: "), std::wstring::npos) << printed;
    EXPECT_EQ(TempFilesLeft(), 0);
    ASSERT_NE(record->GetBipImage(), nullptr);
    EXPECT_FALSE(record->GetBipImage()->empty());
    ASSERT_NE(record->GetMixerImage(), nullptr);
    EXPECT_EQ(record->GetLayerValue(), 3) << "the layer plus one";
    EXPECT_EQ(record->GetBipSwitch1(), 1);
    EXPECT_EQ(record->GetBipSwitch2(), 0);
    EXPECT_EQ(record->GetLocalSettings(),
              RefAnimBip::kLocalLayer | RefAnimBip::kLocalTwistLinks | RefAnimBip::kLocalMixerMode);
    EXPECT_EQ(master->GetActiveModes(), BMODE_MIXER) << "the modes as they were";
    EXPECT_EQ(record->GetPartRef(2), master->GetNode(4, 0)->GetTMController()->GetReference(1));

    // The reload: the record adopts a new rig.
    ReferenceTarget* thighData = record->GetPartRef(2);
    INode* again = host::CreateBiped(WStr(L"Bip002"), 100.0f, Point3(0.0f, 0.0f, 0.0f));
    IBipMaster* reloaded = MasterOf(again);
    SetOperationState(OpLoad);
    record->Override(again);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->GetAnim(), again->GetTMController());
    EXPECT_EQ(reloaded->GetNode(4, 1)->GetTMController()->NumKeys(), 1) << "the local key";
    EXPECT_TRUE(reloaded->GetTwistLinks());
    EXPECT_EQ(reloaded->GetActiveModes(), BMODE_MIXER);
    EXPECT_EQ(host::BipedMixerClips(reloaded).Count(), 1);
    EXPECT_EQ(reloaded->GetNode(4, 0)->GetTMController()->GetReference(1), thighData);
    EXPECT_EQ(TempFilesLeft(), 0);
    EXPECT_EQ(reloaded->GetCurrentLayer(), 0) << "the layer waits for the redraw";
    ip->RedrawViews(0);
    host::test::RedrawNow();
    EXPECT_EQ(reloaded->GetCurrentLayer(), 2) << "the layer the user set";
}

// A rig whose only change is a setting or the mixer: the user's setting comes back after the
// reload, every setting the user left alone is the file's, and the record is kept by a load.
TEST_F(BipedRecordsTest, ASettingChangedAloneComesBackAndTheOthersFollowTheFile) {
    struct Settings {
        int layer;
        BOOL twist;
        BOOL bones;
        bool mixer;
        int clips;
    };
    struct Case {
        const char* name;
        std::function<void(IBipMaster*)> local;
        std::function<void(IBipMaster*)> file; // what the changed file's rig has
        Settings expected;
        bool kept;
    };
    const auto bonesOn = [](IBipMaster* m) { m->SetShowBones(TRUE); };
    const auto twistOn = [](IBipMaster* m) { m->SetTwistLinks(TRUE); };
    const Case cases[] = {
        {"layer",
         [](IBipMaster* m) { m->SetCurrentLayer(2); },
         bonesOn,
         {2, FALSE, TRUE, false, 0},
         true},
        {"twist links", twistOn, bonesOn, {0, TRUE, TRUE, false, 0}, true},
        {"bones", bonesOn, twistOn, {0, TRUE, TRUE, false, 0}, true},
        {"mixer mode and a clip",
         [](IBipMaster* m) {
             m->BeginModes(BMODE_MIXER, 0);
             host::AddBipedMixerClip(m, WStr(L"walk"));
         },
         bonesOn,
         {0, FALSE, TRUE, true, 1},
         true},
        {"nothing", [](IBipMaster*) {}, bonesOn, {0, FALSE, TRUE, false, 0}, false},
    };
    int rig = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WStr name;
        name.printf(L"Bip%03d", rig++);
        INode* shotRoot = host::CreateBiped(name, 100.0f, Point3(0.0f, 0.0f, 0.0f));
        helper->AddRefNode(shotRoot);
        auto* r = RecordOf<RefAnimBip>(shotRoot->GetTMController());
        ASSERT_NE(r, nullptr);
        c.local(MasterOf(shotRoot));
        SetOperationState(OpUnload);
        r->Collect(nullptr);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->GetOverriddenState() != 0, c.kept) << "a load keeps only a changed rig";

        name.printf(L"Bip%03d", rig++);
        INode* fileRoot = host::CreateBiped(name, 100.0f, Point3(0.0f, 0.0f, 0.0f));
        IBipMaster* reloaded = MasterOf(fileRoot);
        c.file(reloaded);
        SetOperationState(OpLoad);
        r->Override(fileRoot);
        SetOperationState(OpIdle);
        ip->RedrawViews(0);
        host::test::RedrawNow();
        EXPECT_EQ(reloaded->GetCurrentLayer(), c.expected.layer);
        EXPECT_EQ(reloaded->GetTwistLinks(), c.expected.twist);
        EXPECT_EQ(reloaded->GetShowBones(), c.expected.bones);
        EXPECT_EQ((reloaded->GetActiveModes() & BMODE_MIXER) != 0, c.expected.mixer);
        EXPECT_EQ(host::BipedMixerClips(reloaded).Count(), c.expected.clips);
        EXPECT_EQ(TempFilesLeft(), 0);

        // A second round trip keeps the same, and a layer does not climb.
        name.printf(L"Bip%03d", rig++);
        INode* again = host::CreateBiped(name, 100.0f, Point3(0.0f, 0.0f, 0.0f));
        SetOperationState(OpUnload);
        r->Collect(nullptr);
        SetOperationState(OpIdle);
        c.file(MasterOf(again));
        SetOperationState(OpLoad);
        r->Override(again);
        SetOperationState(OpIdle);
        ip->RedrawViews(0);
        host::test::RedrawNow();
        EXPECT_EQ(MasterOf(again)->GetCurrentLayer(), c.expected.layer);
        EXPECT_EQ(MasterOf(again)->GetTwistLinks(), c.expected.twist);
        EXPECT_EQ(MasterOf(again)->GetShowBones(), c.expected.bones);
        EXPECT_EQ(host::BipedMixerClips(MasterOf(again)).Count(), c.expected.clips);
    }
}

// Records from scenes written before the settings were told apart: an edited rig put every
// setting back, so such a record still does; with the settings chunk it does what it says.
TEST_F(BipedRecordsTest, SettingsOfOlderScenesAndOfTheSettingsChunk) {
    const int all = RefAnimBip::kLocalLayer | RefAnimBip::kLocalTwistLinks |
                    RefAnimBip::kLocalShowBones | RefAnimBip::kLocalMixerMode;
    struct Case {
        const char* name;
        BYTE state;
        std::vector<std::uint8_t> bytes;
        int localSettings;
    };
    const Case cases[] = {
        {"edited, older scene", REFANIM_MODIFIED, Bytes({{0x2c, Int32(3)}}), all},
        {"edited, older scene without a layer", REFANIM_MODIFIED, Bytes({{0x2c, Int32(0)}}),
         all & ~RefAnimBip::kLocalLayer},
        {"not edited, older scene", 0, Bytes({{0x2c, Int32(3)}}), 0},
        {"edited, with the settings", REFANIM_MODIFIED,
         Bytes({{0x2c, Int32(3)},
                {0x31, recordstest::Join({Int32(RefAnimBip::kLocalLayer), Int32(1), Int32(0),
                                          Int32(0), Int32(0), Int32(0), Int32(0)})}}),
         RefAnimBip::kLocalLayer},
        {"unknown bits dropped", 0,
         Bytes({{0x31, recordstest::Join({Int32(0x7ff0 | RefAnimBip::kLocalShowBones), Int32(1),
                                          Int32(0), Int32(0), Int32(0), Int32(0), Int32(0)})}}),
         RefAnimBip::kLocalShowBones},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = static_cast<RefAnimBip*>(CreateRefAnim(RefAnimBip::kClassID.PartA()));
        r->SetOverriddenState(c.state);
        EXPECT_EQ(LoadBytes(r, c.bytes), IO_OK);
        EXPECT_EQ(r->GetLocalSettings(), c.localSettings);
        r->MaybeAutoDelete();
    }
    auto* cut = static_cast<RefAnimBip*>(CreateRefAnim(RefAnimBip::kClassID.PartA()));
    EXPECT_EQ(LoadBytes(cut, Bytes({{0x31, Int32(1)}})), IO_ERROR) << "a settings chunk cut short";
    cut->MaybeAutoDelete();
}

TEST_F(BipedRecordsTest, AnUneditedRigCapturesNothing) {
    std::wstring printed;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& s) { printed += s; });
    SetPrintTimes(1);
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    SetPrintTimes(0);
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(printed, L"");
    EXPECT_EQ(record->GetBipImage(), nullptr);
}

// A pre-save of a file that is no ".max" file in the system's temporary folder captures
// nothing; every other collect captures, also after such a save.
TEST_F(BipedRecordsTest, OnlyThePreSaveOfATemporaryFileSkipsTheCapture) {
    host::AddBipedKey(calf->GetTMController(), 10);
    const WStr temp = GetTempFolder();
    struct Case {
        const char* name;
        int state;
        WStr saving;
        bool captured;
    };
    const Case cases[] = {
        {"temporary pre-save", OpPreSaveCollect, temp + L"render.tmp", false},
        {"unload after it", OpUnload, temp + L"render.tmp", true},
        {"max file in the temporary folder", OpPreSaveCollect, temp + L"scene.max", true},
        {"elsewhere", OpPreSaveCollect, WStr(L"/work/scene.tmp"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = static_cast<RefAnimBip*>(CreateRefAnimFor(record));
        r->SetOverriddenState(REFANIM_MODIFIED);
        SetSavingFileName(c.saving);
        SetOperationState(c.state);
        r->Collect(nullptr);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->GetBipImage() != nullptr, c.captured);
        Free(r);
    }
    SetSavingFileName(WStr());
}

// After the load: the root pose by the keys of the three tracks.
TEST_F(BipedRecordsTest, AfterOverrideSetsTheUnkeyedPartsOfTheRootPose) {
    const Point3 storedPos(10.0f, 20.0f, 30.0f);
    const Quat storedRot(AngAxis(Point3(0.0f, 0.0f, 1.0f), 0.5f));
    master->SetBipedPos(storedPos, 0, root, FALSE);
    master->SetBipedRot(storedRot, 0, root, FALSE);
    record->SetOverriddenState(REFANIM_TOGGLED);
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_TRUE(Near(record->GetRootPos(), storedPos));
    struct Case {
        const char* name;
        int keys[3];
        DWORD modes;
        bool toggledAfter;
        bool rotSet;
        bool posSet;
    };
    const Case cases[] = {
        {"none keyed", {0, 0, 0}, 0, true, true, true},
        {"all keyed", {1, 1, 1}, 0, false, false, false},
        {"turn unkeyed", {1, 1, 0}, 0, true, true, false},
        {"vertical unkeyed", {0, 1, 1}, 0, true, false, true},
        {"horizontal unkeyed", {1, 0, 1}, 0, true, false, true},
        // The pose goes under the mixer, which stays on.
        {"mixer on", {0, 0, 0}, BMODE_MIXER, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        master->EndModes(~0u, 0);
        for (int i = 0; i < 3; ++i) {
            TrackOf(i)->DeleteKeys();
            if (c.keys[i]) host::AddBipedKey(TrackOf(i), 0);
        }
        SetOperationState(OpLoad);
        master->SetBipedPos(Point3(0.0f, 0.0f, 0.0f), 0, root, FALSE);
        master->SetBipedRot(Quat(), 0, root, FALSE);
        master->BeginModes(c.modes, 0);
        record->SetOverriddenState(REFANIM_TOGGLED);
        record->AfterOverride();
        SetOperationState(OpIdle);
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_TOGGLED) != 0, c.toggledAfter);
        EXPECT_EQ(master->GetBipedRot(0, root).Equals(storedRot, 1e-3f), c.rotSet);
        EXPECT_EQ(Near(master->GetBipedPos(0, root), storedPos), c.posSet);
        EXPECT_EQ(master->GetActiveModes(), c.modes);
    }
}

// ---- Scene-file chunks ---------------------------------------------------------------------

TEST_F(BipedRecordsTest, ChunksInTheirOrderAndBack) {
    host::AddBipedKey(calf->GetTMController(), 10);
    master->BeginModes(BMODE_MIXER, 0);
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    const auto bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31}));
    EXPECT_EQ(chunks[1].second, 4u);
    EXPECT_EQ(chunks[2].second, record->GetBipImage()->size());
    EXPECT_EQ(chunks[4].second, 8u);
    EXPECT_EQ(chunks[5].second, 28u);
    EXPECT_EQ(chunks[6].second, 12u);
    EXPECT_EQ(chunks[8].second, 28u);

    auto* copy = static_cast<RefAnimBip*>(CreateRefAnim(RefAnimBip::kClassID.PartA()));
    ASSERT_EQ(LoadBytes(copy, bytes), IO_OK);
    ASSERT_NE(copy->GetBipImage(), nullptr);
    EXPECT_EQ(*copy->GetBipImage(), *record->GetBipImage());
    EXPECT_EQ(*copy->GetMixerImage(), *record->GetMixerImage());
    EXPECT_EQ(copy->GetLayerValue(), record->GetLayerValue());
    EXPECT_EQ(copy->GetMixerEdited(), 1);
    EXPECT_EQ(copy->GetLocalSettings(), record->GetLocalSettings());
    EXPECT_EQ(copy->GetPath().Count(), record->GetPath().Count());
    copy->MaybeAutoDelete();
}

// Without a mixer image its chunk is written all the same, empty, and read back as none.
TEST_F(BipedRecordsTest, ARecordWithoutMixerDataWritesAnEmptyMixerChunk) {
    ASSERT_EQ(record->GetMixerImage(), nullptr);
    const auto bytes = SaveBytes(record);
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31}));
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 9u);
    EXPECT_EQ(chunks[7], (std::pair<USHORT, ULONG>{0x30, 0}));
    auto* copy = static_cast<RefAnimBip*>(CreateRefAnim(RefAnimBip::kClassID.PartA()));
    ASSERT_EQ(LoadBytes(copy, bytes), IO_OK);
    EXPECT_EQ(copy->GetMixerImage(), nullptr);
    copy->MaybeAutoDelete();
}

TEST_F(BipedRecordsTest, AnEmptyImageIsWrittenAndReadBack) {
    const auto bytes = Bytes({{0x2a, Int32(0)}, {0x2b, {}}});
    auto* r = static_cast<RefAnimBip*>(CreateRefAnim(RefAnimBip::kClassID.PartA()));
    ASSERT_EQ(LoadBytes(r, bytes), IO_OK);
    ASSERT_NE(r->GetBipImage(), nullptr) << "an empty image, not none";
    EXPECT_TRUE(r->GetBipImage()->empty());
    const auto chunks = ChunkList(SaveBytes(r));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 0}));
    r->MaybeAutoDelete();
}

// Sizes and images that disagree: a load error, or an image whose size is its bytes.
TEST_F(BipedRecordsTest, ImagesAndSizesThatDisagree) {
    const std::vector<std::uint8_t> three = {1, 2, 3};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        bool bipImage;
        std::size_t mixerBytes;
        bool mixerImage;
    };
    const Case cases[] = {
        {"image before its size", Bytes({{0x2b, three}, {0x2a, Int32(3)}}), IO_OK, true, 0, false},
        {"image before a larger size", Bytes({{0x2b, three}, {0x2a, Int32(9)}}), IO_ERROR, false, 0,
         false},
        {"size larger than its image", Bytes({{0x2a, Int32(9)}, {0x2b, three}}), IO_ERROR, false, 0,
         false},
        {"size without its image", Bytes({{0x2a, Int32(9)}}), IO_OK, false, 0, false},
        {"mixer edited without its image",
         Bytes({{0x2f, recordstest::Join({Int32(1), Int32(0x400), Int32(7)})}}), IO_OK, false, 0,
         false},
        {"mixer size larger than its image",
         Bytes({{0x2f, recordstest::Join({Int32(1), Int32(0), Int32(7)})}, {0x30, three}}),
         IO_ERROR, false, 3, true},
        {"size chunk cut short", Bytes({{0x2a, {1, 0}}}), IO_ERROR, false, 0, false},
        {"unknown chunk", Bytes({{0x77, three}, {0x2a, Int32(3)}, {0x2b, three}}), IO_OK, true, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = static_cast<RefAnimBip*>(CreateRefAnim(RefAnimBip::kClassID.PartA()));
        EXPECT_EQ(LoadBytes(r, c.bytes), c.result);
        EXPECT_EQ(r->GetBipImage() != nullptr, c.bipImage);
        if (r->GetBipImage()) {
            EXPECT_EQ(r->GetBipImage()->size(), 3u);
        }
        EXPECT_EQ(r->GetMixerImage() != nullptr, c.mixerImage);
        if (r->GetMixerImage()) {
            EXPECT_EQ(r->GetMixerImage()->size(), c.mixerBytes);
        }
        r->MaybeAutoDelete();
    }
}

TEST_F(BipedRecordsTest, AMixerImageOfNoneRestoresAnEmptyMixerFile) {
    // A record read from a file whose mixer was edited but holds no mixer image: the reload
    // writes an empty mixer file (which the rig refuses) and reads nothing beyond a buffer.
    const auto bytes = Bytes({{0x2a, Int32(3)},
                              {0x2b, {1, 2, 3}},
                              {0x2f, recordstest::Join({Int32(1), Int32(0x400), Int32(7)})}});
    record->SetOverriddenState(REFANIM_MODIFIED);
    ASSERT_EQ(LoadBytes(record, bytes), IO_OK);
    EXPECT_EQ(record->GetMixerImage(), nullptr);
    INode* again = host::CreateBiped(WStr(L"Bip002"), 100.0f, Point3(0.0f, 0.0f, 0.0f));
    SetOperationState(OpLoad);
    record->Override(again);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->GetAnim(), again->GetTMController());
    EXPECT_EQ(MasterOf(again)->GetActiveModes() & BMODE_MIXER, BMODE_MIXER) << "the recorded mode";
    EXPECT_EQ(TempFilesLeft(), 0);
}

TEST_F(BipedRecordsTest, TheCloneCopiesTheStoredValues) {
    host::AddBipedKey(calf->GetTMController(), 10);
    record->SetOverriddenFlag(REFANIM_TOGGLED, TRUE, FALSE);
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimBip*>(record->Clone(*remap));
    remap->DeleteThis();
    ASSERT_NE(copy->GetBipImage(), nullptr);
    EXPECT_EQ(*copy->GetBipImage(), *record->GetBipImage());
    EXPECT_EQ(copy->GetLayerValue(), record->GetLayerValue());
    EXPECT_EQ(copy->GetPartRef(0), record->GetPartRef(0)) << "the same part targets";
    EXPECT_EQ(copy->GetMasterRef(), nullptr);
    EXPECT_EQ(copy->GetAnim(), nullptr);
    EXPECT_EQ(copy->GetOverriddenState(), record->GetOverriddenState());
    copy->MaybeAutoDelete();
}

// ---- Limb records ----------------------------------------------------------------------------

TEST_F(BipedRecordsTest, ALimbFindsItsMasterRecordAndMarksItOnAnimationChanges) {
    calfRecord->AfterOverride();
    EXPECT_EQ(calfRecord->GetMasterRecord(), record);
    record->SetOverriddenState(0);
    Notify(calfRecord, calf->GetTMController(), PART_ALL);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    // Without keys a pose marks the limb; with keys the mark goes.
    Notify(calfRecord, calf->GetTMController(), 0);
    EXPECT_TRUE(calfRecord->TestOverriddenFlag(REFANIM_MODIFIED));
    host::AddBipedKey(calf->GetTMController(), 0);
    EXPECT_FALSE(calfRecord->TestOverriddenFlag(REFANIM_MODIFIED));
}

TEST_F(BipedRecordsTest, OnlyPropsRestoreTheirPosition) {
    INode* prop = ip->GetINodeByName(L"Bip001 Prop1");
    auto* propRecord = RecordOf<RefAnimBipCtrl>(prop->GetTMController());
    ASSERT_NE(propRecord, nullptr);
    EXPECT_EQ(propRecord->GetRestoresPos(), 1);
    EXPECT_EQ(calfRecord->GetRestoresPos(), 0);
}

// The limb's collect: what counts as a change of an unkeyed limb.
TEST_F(BipedRecordsTest, LimbCollectComparesTheClosestRotationAndEveryPosition) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool modified;
    };
    const Quat start = GetBipNodeRot(calf);
    const Case cases[] = {
        {"unchanged", [] {}, false},
        {"all signs flipped",
         [&] {
             // The stored rotation as its negation: the same rotation.
             SetOperationState(OpLoad);
             SetBipNodeRot(calf, Quat(-start.x, -start.y, -start.z, -start.w));
             SetOperationState(OpIdle);
         },
         false},
        {"turned below the tolerance",
         [&] {
             SetOperationState(OpLoad);
             SetBipNodeRot(calf, start * Quat(AngAxis(Point3(1.0f, 0.0f, 0.0f), 0.005f)));
             SetOperationState(OpIdle);
         },
         false},
        {"turned", [&] { SetBipNodeRot(calf, Quat(AngAxis(Point3(1.0f, 0.0f, 0.0f), 0.4f))); },
         true},
        {"moved a little",
         [&] {
             SetOperationState(OpLoad);
             SetBipNodePos(calf, GetBipNodePos(calf) + Point3(0.0f, 0.0f, 0.0005f));
             SetOperationState(OpIdle);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOperationState(OpLoad);
        SetBipNodeRot(calf, start);
        calfRecord->SetAnim(calf->GetTMController());
        calfRecord->SetOverriddenState(0);
        SetOperationState(OpIdle);
        c.edit();
        calfRecord->SetOverriddenState(0);
        SetOperationState(OpUnload);
        calfRecord->Collect(nullptr);
        SetOperationState(OpIdle);
        EXPECT_EQ(calfRecord->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
    }
    // A keyed limb is never marked by its collect.
    host::AddBipedKey(calf->GetTMController(), 0);
    SetOperationState(OpLoad);
    SetBipNodeRot(calf, Quat(AngAxis(Point3(0.0f, 1.0f, 0.0f), 0.9f)));
    calfRecord->SetOverriddenState(0);
    SetOperationState(OpUnload);
    calfRecord->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_FALSE(calfRecord->TestOverriddenFlag(REFANIM_MODIFIED));
}

TEST_F(BipedRecordsTest, APosedLimbComesBackAfterTheLoadAndAKeyedOneIsCleared) {
    const Quat posed(AngAxis(Point3(1.0f, 0.0f, 0.0f), 0.6f));
    SetBipNodeRot(calf, posed);
    const Quat stored = GetBipNodeRot(calf);
    calfRecord->SetOverriddenState(0);
    SetOperationState(OpUnload);
    calfRecord->Collect(nullptr);
    SetOperationState(OpIdle);
    ASSERT_TRUE(calfRecord->TestOverriddenFlag(REFANIM_MODIFIED));
    SetOperationState(OpLoad);
    SetBipNodeRot(calf, Quat());
    calfRecord->AfterOverride();
    SetOperationState(OpIdle);
    EXPECT_TRUE(GetBipNodeRot(calf).Equals(stored, 1e-3f));

    host::AddBipedKey(calf->GetTMController(), 0);
    calfRecord->SetOverriddenState(REFANIM_MODIFIED);
    SetOperationState(OpLoad);
    calfRecord->AfterOverride();
    SetOperationState(OpIdle);
    EXPECT_FALSE(calfRecord->TestOverriddenFlag(REFANIM_MODIFIED));
}

TEST_F(BipedRecordsTest, LimbChunksAndAMissingPosition) {
    const auto chunks = ChunkList(SaveBytes(calfRecord));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 16}));
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 12}));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        int posValid;
    };
    const auto rot = recordstest::Join({recordstest::Float(0.0f), recordstest::Float(0.0f),
                                        recordstest::Float(0.0f), recordstest::Float(1.0f)});
    const auto pos = recordstest::Join(
        {recordstest::Float(1.0f), recordstest::Float(2.0f), recordstest::Float(3.0f)});
    const Case cases[] = {
        {"both", Bytes({{0x2a, rot}, {0x2b, pos}}), IO_OK, 1},
        {"rotation only", Bytes({{0x2a, rot}}), IO_OK, 0},
        {"short rotation", Bytes({{0x2a, pos}}), IO_ERROR, 0},
        {"unknown chunk", Bytes({{0x55, pos}, {0x2b, pos}}), IO_OK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = static_cast<RefAnimBipCtrl*>(CreateRefAnim(RefAnimBipCtrl::kClassID.PartA()));
        EXPECT_EQ(LoadBytes(r, c.bytes), c.result);
        EXPECT_EQ(r->GetLimbPosValid(), c.posValid);
        r->MaybeAutoDelete();
    }
}

} // namespace
