// The other texts the plug-in executes, run as ordinary programs against stand-in host
// objects: each must parse and reach the right host calls with the right arguments.

#include "fake_host.h"
#include "script_fixture.h"

namespace maxscript::testing {
namespace {

class PluginTextsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        auto track1 = std::make_shared<FakeObject>(L"Track", L"t1");
        auto track2 = std::make_shared<FakeObject>(L"Track", L"t2");
        track1->properties[L"controller"] = Value::Name(L"c1");
        track2->properties[L"controller"] = Value::Name(L"c2");
        trackSet->children = {Value::Object(track1), Value::Object(track2)};
        trackSet->properties[L"numsubs"] = Value::Integer(2);
        setManager->properties[L"MZWB_Track_Set"] = Value::Object(trackSet);
        trackViewNodes->properties[L"selection_set_manager"] = Value::Object(setManager);

        Define(L"select", [this](const Args& args) {
            args.ExpectCount(1);
            log.push_back(L"select " + args[0].Print());
            return Value::Ok();
        });
        Define(L"deleteTrackViewController", [this](const Args& args) {
            args.ExpectCount(2);
            log.push_back(L"delete " + args[1].Print() + L" from " + args[0].Print());
            return Value::Ok();
        });
        Define(L"OpenTorvanesManager", [this](const Args& args) {
            args.ExpectCount(0);
            log.push_back(L"open manager");
            return Value::Ok();
        });
        Define(L"checkForSave", [](const Args& args) {
            args.ExpectCount(0);
            return Value::Bool(true);
        });
        Define(L"loadMaxFile", [this](const Args& args) {
            args.ExpectCount(1);
            log.push_back(L"load " + args[0].AsString() + L" quiet:" +
                          args.keywords.Get(L"quiet").Print());
            return Value::Bool(true);
        });
        Define(L"DestroyDialog", [](const Args& args) -> Value {
            args.ExpectCount(1);
            ThrowRuntimeError(L"DestroyDialog needs a rollout, got: " + args[0].Print());
        });
        SetGlobalResolver([this](const std::wstring& name) -> std::optional<Value> {
            for (const auto& [key, value] : globals)
                if (SameName(key, name)) return value;
            return std::nullopt;
        });
        globals[L"selection"] = Value::Object(selection);
        globals[L"LayerManager"] = Value::Object(layerManager);
        globals[L"actionMan"] = Value::Object(actionMan);
        globals[L"particleFlow"] = Value::Object(particleFlow);
        globals[L"TrackViewNodes"] = Value::Object(trackViewNodes);
        SetUndoContextHandler([this](bool on, const std::function<Value()>& body) {
            log.push_back(on ? L"undo on" : L"undo off");
            return body();
        });
        SetMaxCommandHandler([this](const std::vector<std::wstring>& words) {
            log.push_back(L"max " + words.at(0));
        });
    }

    // A script global, so that it hides the host's own function of that name (loadMaxFile).
    void Define(const std::wstring& name, NativeFn fn) {
        SetGlobal(name, Value::Function(MakeNativeFunction(name, std::move(fn))));
    }

    std::map<std::wstring, Value> globals;
    std::vector<std::wstring> log;
    std::shared_ptr<FakeObject> selection = std::make_shared<FakeObject>(L"Selection", L"sel");
    std::shared_ptr<FakeObject> layerManager =
        std::make_shared<FakeObject>(L"Interface", L"LayerManager");
    std::shared_ptr<FakeObject> actionMan = std::make_shared<FakeObject>(L"Interface", L"am");
    std::shared_ptr<FakeObject> particleFlow = std::make_shared<FakeObject>(L"Interface", L"pf");
    std::shared_ptr<FakeObject> trackViewNodes = std::make_shared<FakeObject>(L"Track", L"tvn");
    std::shared_ptr<FakeObject> setManager = std::make_shared<FakeObject>(L"Track", L"ssm");
    std::shared_ptr<FakeObject> trackSet = std::make_shared<FakeObject>(L"Track", L"set");
};

TEST_F(PluginTextsTest, SelectionIsReselectedInsideUndoContexts) {
    Execute(L"undo off select selection");
    Execute(L"actionMan.executeAction 0 \"40015\";undo on select selection");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"undo off", L"select $Selection:sel", L"undo on",
                                              L"select $Selection:sel"}));
    EXPECT_EQ(actionMan->calls, (std::vector<std::wstring>{L"executeAction(0, \"40015\")"}));
}

TEST_F(PluginTextsTest, LayerOptionIsSavedInAGlobalAndRestored) {
    Execute(L"QZLRD=LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge();"
            L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false persist:false");
    EXPECT_EQ(GetGlobal(L"QZLRD"), Value::Bool(true));
    Execute(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge QZLRD persist:false");
    EXPECT_EQ(layerManager->calls,
              (std::vector<std::wstring>{
                  L"GetDuplicateLayerWithoutSameHierarchyOnMerge()",
                  L"setDuplicateLayerWithoutSameHierarchyOnMerge(false, persist:false)",
                  L"setDuplicateLayerWithoutSameHierarchyOnMerge(true, persist:false)"}));
}

TEST_F(PluginTextsTest, TrackSetControllersAreDeletedFromTheLast) {
    Execute(L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set;for i=wb.numsubs to 1 by "
            L"-1 do deleteTrackViewController wb wb[i].controller;");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"delete #c2 from $Track:set",
                                              L"delete #c1 from $Track:set"}));
}

TEST_F(PluginTextsTest, ManagerPrimitiveChecksItsArgumentCount) {
    Execute(L"OpenTorvanesManager()");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"open manager"}));
    EXPECT_EQ(ErrorOf(L"OpenTorvanesManager 1"),
              L"-- Argument count error: OpenTorvanesManager wanted 0, got 1");
}

TEST_F(PluginTextsTest, ManagerTextsWithoutAManagerFail) {
    EXPECT_EQ(ErrorOf(L"DestroyDialog Torvanes_Manager"),
              L"-- Runtime error: DestroyDialog needs a rollout, got: undefined");
    EXPECT_EQ(ErrorOf(L"Torvanes_Manager.open"), L"-- Unknown property: \"open\" in undefined");
}

TEST_F(PluginTextsTest, ParticleViewResetIsCalledTwice) {
    Execute(L"particleFlow.resetParticleView();particleFlow.resetParticleView();");
    EXPECT_EQ(particleFlow->calls,
              (std::vector<std::wstring>{L"resetParticleView()", L"resetParticleView()"}));
}

TEST_F(PluginTextsTest, UndoAndRedoAreMaxCommands) {
    Execute(L"max undo");
    Execute(L"max redo");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"max undo", L"max redo"}));
}

TEST_F(PluginTextsTest, ReloadAsksToSaveThenLoads) {
    Execute(LR"(if (checkForSave()) do loadMaxFile @"C:\Scenes\shot 01.max" quiet:false)");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"load C:\\Scenes\\shot 01.max quiet:false"}));
}

} // namespace
} // namespace maxscript::testing
