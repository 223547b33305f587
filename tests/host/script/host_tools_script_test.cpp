// The MAXScript texts the plug-in runs against the host's tools, run as written: the action
// manager, Particle Flow's editor, the track view's track sets, checkForSave before loading a
// file, the save-required flag and render.

#include <filesystem>

#include "host/script/scriptscenetest.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hosttools.h"
#include "sdk/notifycodes.h"
#include "sdk/tempdir.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"

namespace scenetest {
namespace {

class HostToolsScriptTest : public ScriptSceneTest {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        host::test::ClearToolCallLog();
        host::test::ClearTrackViewTrackSets();
        host::test::ClearUi();
    }
    void TearDown() override {
        host::test::ClearTrackViewTrackSets();
        host::test::ClearUi();
        ScriptSceneTest::TearDown();
    }
    Control* NewController() {
        auto* c = static_cast<Control*>(ip->CreateInstance(SCLASS_CTRL_FLOAT, Class_ID(0x2001, 0)));
        keep.push_back(std::make_unique<Watcher>(std::vector<ReferenceTarget*>{c}));
        return c;
    }
    std::vector<std::unique_ptr<Watcher>> keep;
};

TEST_F(HostToolsScriptTest, ActionAndParticleViewTextsAreRecorded) {
    Run(L"actionMan.executeAction 0 \"40015\";undo on select selection");
    Run(L"particleFlow.resetParticleView();particleFlow.resetParticleView();");
    EXPECT_EQ(host::test::ToolCallLog(),
              (std::vector<std::wstring>{L"actionMan.executeAction 0 40015",
                                         L"particleFlow.resetParticleView",
                                         L"particleFlow.resetParticleView"}));
    // Particle View is a window the plug-in looks for by title.
    Run(L"particleFlow.openParticleView(); particleFlow.openParticleView()");
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 1);
    Run(L"particleFlow.closeParticleView()");
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 0);
}

TEST_F(HostToolsScriptTest, TheWorkbenchTrackSetIsEmptiedFromTheLast) {
    Control* a = NewController();
    Control* b = NewController();
    Control* c = NewController();
    host::test::SetTrackViewTrackSet(L"MZWB_Track_Set", {a, b, c});
    Run(L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set;for i=wb.numsubs to 1 by -1 do "
        L"deleteTrackViewController wb wb[i].controller;");
    EXPECT_TRUE(host::test::TrackViewTrackSet(L"MZWB_Track_Set").empty());
    EXPECT_EQ(host::test::ToolCallLog(),
              (std::vector<std::wstring>{L"deleteTrackViewController MZWB_Track_Set 3",
                                         L"deleteTrackViewController MZWB_Track_Set 2",
                                         L"deleteTrackViewController MZWB_Track_Set 1"}));
    // Without the set the text fails as the host's would.
    host::test::SetTrackViewTrackSet(L"MZWB_Track_Set", {});
    EXPECT_EQ(ErrorOf(L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set"),
              L"\"MZWB_Track_Set\" in SubAnim:selection_set_manager");
}

class CheckForSaveTest : public HostToolsScriptTest {
protected:
    void SetUp() override {
        HostToolsScriptTest::SetUp();
        folder = std::filesystem::path(host::PrivateTempDir()) / "checkforsave";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        HostToolsScriptTest::TearDown();
    }
    std::filesystem::path folder;
};

TEST_F(CheckForSaveTest, TheAnswerDecidesWhetherTheSceneIsSavedAndReplaced) {
    struct Case {
        const char* name;
        bool withFile;
        int button; // 0: unanswered
        bool result;
        bool saved;
    };
    const Case cases[] = {
        {"yes", true, IDYES, true, true},   {"yes without a file", false, IDYES, false, false},
        {"no", true, IDNO, true, false},    {"cancel", true, IDCANCEL, false, false},
        {"default", true, 0, false, false},
    };
    const std::wstring other = (folder / "other.max").wstring();
    MakeNode(L"other");
    ASSERT_TRUE(ip->SaveToFile(other.c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::test::ResetSceneForTest();
        host::test::ClearUi();
        const std::wstring shot = (folder / "shot.max").wstring();
        std::filesystem::remove(shot);
        MakeNode(L"mine");
        if (c.withFile) {
            ASSERT_TRUE(ip->SaveToFile(shot.c_str()));
        }
        MakeNode(L"changed");
        ASSERT_TRUE(ip->IsSceneSaveRequired());
        if (c.button) host::test::QueueMessageBoxAnswer(c.button);
        Run(L"if (checkForSave()) do loadMaxFile @\"" + other + L"\" quiet:false");
        const auto boxes = host::test::UiRequests(host::ui::RequestKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].style,
                  static_cast<std::uint32_t>(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3));
        // The scene was replaced exactly when checkForSave answered true.
        EXPECT_EQ(ip->GetINodeByName(L"other") != nullptr, c.result);
        EXPECT_EQ(ip->GetINodeByName(L"changed") == nullptr, c.result);
        if (c.withFile) {
            ip->LoadFromFile(shot.c_str());
            EXPECT_EQ(ip->GetINodeByName(L"changed") != nullptr, c.saved);
        }
    }
}

TEST_F(CheckForSaveTest, ASceneThatNeedsNoSaveAsksNothing) {
    ASSERT_FALSE(ip->IsSceneSaveRequired());
    EXPECT_EQ(Run(L"checkForSave()"), maxscript::Value::Bool(true));
    EXPECT_TRUE(host::test::UiLog().empty());
}

TEST_F(HostToolsScriptTest, TheSaveRequiredFlagAndRenderFromScripts) {
    EXPECT_EQ(Run(L"getSaveRequired()"), maxscript::Value::Bool(false));
    Run(L"setSaveRequired true");
    EXPECT_TRUE(ip->IsSceneSaveRequired());
    EXPECT_EQ(Run(L"getSaveRequired()"), maxscript::Value::Bool(true));
    EXPECT_EQ(ErrorOf(L"setSaveRequired 1"), L"1 to type: BooleanClass");
    host::test::ClearNotificationLog();
    Run(L"render vfb:false; max quick render");
    EXPECT_EQ(Logged({NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}),
              (std::vector<int>{NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER, NOTIFY_PRE_RENDER,
                                NOTIFY_POST_RENDER}));
}

} // namespace
} // namespace scenetest
