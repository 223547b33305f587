// The layers a reference merged: names and prefixes after a merge, the layers of a renamed
// helper node or a switched prefix, the renames the user made, deleted layers and the removal
// of the layers on dismiss.

#include <gtest/gtest.h>

#include <memory>

#include "core/opstate.h"
#include "helper/loadreference.h"
#include "helper/reflayers.h"
#include "records/RefNode.h"
#include "scenework_fixture.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace {

using scenetest::SceneWorkTest;

class RefLayersTest : public SceneWorkTest {
protected:
    void TearDown() override {
        for (MergedLayer* m : merged)
            delete m;
        merged.clear();
        SceneWorkTest::TearDown();
    }
    ILayerManager* Layers() { return ip->GetLayerManager(); }
    ILayer* Layer(const wchar_t* name, ILayer* parent = nullptr) {
        ILayer* layer = Layers()->CreateLayer(name);
        if (parent) layer->SetParentLayer(parent);
        return layer;
    }
    // Referenced nodes put on layer by a merge.
    INode* MergedOn(TorvanesHelper* helper, ILayer* layer, const wchar_t* name) {
        INode* node = Referenced(helper, name);
        layer->AddToLayer(node);
        return node;
    }
    MergedLayer* Record(ILayer* layer, bool existed, std::initializer_list<INode*> nodes) {
        auto* m = new MergedLayer;
        m->Layer = layer;
        m->Name = layer->GetName();
        m->Existed = existed ? 1 : 0;
        for (INode* n : nodes)
            m->Nodes.Append(1, &n);
        merged.push_back(m);
        return m;
    }
    void Update(TorvanesHelper* helper) {
        Tab<MergedLayer*> list;
        for (MergedLayer* m : merged)
            list.Append(1, &m);
        helper->UpdateMergedLayers(list);
    }
    // A merge of a wall on the layer "Walls" and a tile on the layer "Roof", both new.
    struct WallsAndRoof {
        ILayer* walls;
        ILayer* roof;
        INode* wall;
        INode* tile;
    };
    WallsAndRoof MergeWallsAndRoof(TorvanesHelper* helper) {
        ILayer* walls = Layer(L"Walls");
        ILayer* roof = Layer(L"Roof");
        INode* wall = MergedOn(helper, walls, L"Wall");
        INode* tile = MergedOn(helper, roof, L"Tile");
        Record(walls, false, {wall});
        Record(roof, false, {tile});
        Update(helper);
        return {walls, roof, wall, tile};
    }
    std::vector<std::wstring> Entries(TorvanesHelper* helper) {
        std::vector<std::wstring> out;
        Tab<RefLayer*>& entries = helper->EditRefLayers();
        for (int k = 0; k < entries.Count(); ++k) {
            auto* layer = dynamic_cast<ILayer*>(entries[k]->Layer);
            out.push_back(entries[k]->Name.str() + L"=" +
                          (layer ? layer->GetName().str() : std::wstring(L"none")));
        }
        return out;
    }
    std::wstring LayerOf(INode* node) { return node->GetLayer()->GetName().str(); }
    void Rename(TorvanesHelper* helper, const wchar_t* oldName, const wchar_t* newName, int full) {
        auto* r = new RenamedLayer{WStr(oldName), WStr(newName), full};
        helper->EditRenamedLayers().Append(1, &r);
    }

    std::vector<MergedLayer*> merged;
};

TEST_F(RefLayersTest, MergedLayersKeepTheirNamesWithoutPrefixAndEmptyOnesGo) {
    TorvanesHelper* helper = NewHelper(L"H1");
    ILayer* walls = Layer(L"Walls");
    ILayer* house = Layer(L"House");
    ILayer* doors = Layer(L"Doors", house);
    ILayer* empty = Layer(L"Empty");
    INode* wall = MergedOn(helper, walls, L"Wall");
    INode* door = MergedOn(helper, doors, L"Door");
    Record(walls, false, {wall});
    Record(doors, false, {door});
    Record(house, false, {});
    Record(empty, false, {});
    Update(helper);
    EXPECT_EQ(Layers()->GetLayer(WStr(L"Empty")), nullptr) << "nothing in it or below";
    EXPECT_EQ(Layers()->GetLayer(WStr(L"House")), house) << "a sub-layer holds a node";
    EXPECT_EQ(doors->GetParentLayer(), house);
    EXPECT_EQ(LayerOf(wall), L"Walls");
    EXPECT_EQ(Entries(helper),
              (std::vector<std::wstring>{L"Walls=Walls", L"Doors=Doors", L"House=House"}));
}

TEST_F(RefLayersTest, ThePrefixRenamesMergedLayersOrMovesTheirNodes) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    ILayer* walls = Layer(L"Walls");
    ILayer* roof = Layer(L"Roof");
    ILayer* taken = Layer(L"H1_Roof");
    INode* wall = MergedOn(helper, walls, L"Wall");
    INode* tile = MergedOn(helper, roof, L"Tile");
    Record(walls, false, {wall});
    Record(roof, false, {tile});
    Update(helper);
    EXPECT_EQ(walls->GetName(), WStr(L"H1_Walls"));
    EXPECT_EQ(LayerOf(tile), L"H1_Roof") << "into the layer that has the name";
    EXPECT_EQ(Layers()->GetLayer(WStr(L"Roof")), nullptr) << "the merged layer goes";
    EXPECT_EQ(Entries(helper), (std::vector<std::wstring>{L"Walls=H1_Walls", L"Roof=H1_Roof"}));
    EXPECT_EQ(helper->GetReference(helper->LayerRefIndex(1)), static_cast<ReferenceTarget*>(taken));
}

TEST_F(RefLayersTest, ALayerThatWasThereKeepsItsNameAndTheNodesMove) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    ILayer* shared = Layer(L"Shared");
    INode* local = Dummy(L"Local");
    shared->AddToLayer(local);
    INode* wall = MergedOn(helper, shared, L"Wall");
    Record(shared, true, {wall});
    Update(helper);
    EXPECT_EQ(shared->GetName(), WStr(L"Shared"));
    EXPECT_EQ(LayerOf(wall), L"H1_Shared") << "created for the merged nodes";
    EXPECT_EQ(LayerOf(local), L"Shared");
}

TEST_F(RefLayersTest, RecordedRenamesGiveTheirNamesWithOrWithoutThePrefix) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    ILayer* walls = Layer(L"Walls");
    ILayer* roof = Layer(L"Roof");
    INode* wall = MergedOn(helper, walls, L"Wall");
    INode* tile = MergedOn(helper, roof, L"Tile");
    Rename(helper, L"Walls", L"Facade", 0);
    Rename(helper, L"Roof", L"MyRoof", 1);
    Record(walls, false, {wall});
    Record(roof, false, {tile});
    Update(helper);
    EXPECT_EQ(walls->GetName(), WStr(L"H1_Facade"));
    EXPECT_EQ(roof->GetName(), WStr(L"MyRoof")) << "the no-prefix flag gives the bare name";

    // Without the prefix a recorded rename still applies.
    TorvanesHelper* plain = NewHelper(L"P");
    ILayer* floor = Layer(L"Floor");
    INode* plank = MergedOn(plain, floor, L"Plank");
    Rename(plain, L"Floor", L"Ground", 0);
    for (MergedLayer* m : merged)
        delete m;
    merged.clear();
    Record(floor, false, {plank});
    Update(plain);
    EXPECT_EQ(floor->GetName(), WStr(L"Ground"));
}

TEST_F(RefLayersTest, TheParentRecordsLayerBecomesTheParent) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    ILayer* house = Layer(L"House");
    ILayer* doors = Layer(L"Doors", house);
    ILayer* other = Layer(L"H1_House");
    INode* door = MergedOn(helper, doors, L"Door");
    Record(doors, false, {door});
    Record(house, false, {});
    Update(helper);
    // House found H1_House taken and went; Doors follows its parent record's layer.
    EXPECT_EQ(doors->GetName(), WStr(L"H1_Doors"));
    EXPECT_EQ(doors->GetParentLayer(), other);
}

TEST_F(RefLayersTest, ADeletedLayerLeavesAnEmptyEntryThatTheNextMergeRemoves) {
    TorvanesHelper* helper = NewHelper(L"H1");
    RegisterNotification(&DropDeletedLayer, helper, NOTIFY_LAYER_DELETED);
    auto [walls, roof, wall, tile] = MergeWallsAndRoof(helper);
    ip->DeleteNode(tile);
    ASSERT_TRUE(Layers()->DeleteLayer(WStr(L"Roof")));
    EXPECT_EQ(Entries(helper), (std::vector<std::wstring>{L"Walls=Walls", L"Roof=none"}));

    for (MergedLayer* m : merged)
        delete m;
    merged.clear();
    Record(walls, true, {wall});
    Update(helper);
    EXPECT_EQ(Entries(helper), std::vector<std::wstring>{L"Walls=Walls"});
    UnRegisterNotification(&DropDeletedLayer, helper, NOTIFY_LAYER_DELETED);
}

TEST_F(RefLayersTest, ALayerDeletedDuringTheMergeDropsItsRecord) {
    ILayer* walls = Layer(L"Walls");
    ILayer* house = Layer(L"House");
    Tab<MergedLayer*> list;
    MergedLayer* w = Record(walls, false, {});
    MergedLayer* h = Record(house, false, {});
    w->Parent = h;
    merged.clear(); // the list owns them now
    list.Append(1, &w);
    list.Append(1, &h);
    RegisterNotification(&DropMergedLayer, &list, NOTIFY_LAYER_DELETED);
    ASSERT_TRUE(Layers()->DeleteLayer(WStr(L"House")));
    UnRegisterNotification(&DropMergedLayer, &list, NOTIFY_LAYER_DELETED);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], w);
    EXPECT_EQ(w->Parent, nullptr);
    delete w;
}

TEST_F(RefLayersTest, RenamingTheHelpersNodeRenamesItsLayers) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    auto [walls, roof, wall, tile] = MergeWallsAndRoof(helper);
    INode* local = Dummy(L"Local");
    roof->AddToLayer(local);

    ApplyHelperRename(helper, WStr(L"H2"), WStr(L"H1"));
    EXPECT_EQ(walls->GetName(), WStr(L"H2_Walls")) << "only the helper's nodes: renamed";
    EXPECT_EQ(roof->GetName(), WStr(L"H1_Roof")) << "a local node keeps the old layer";
    EXPECT_EQ(LayerOf(tile), L"H2_Roof");
    EXPECT_EQ(LayerOf(local), L"H1_Roof");
    EXPECT_EQ(Entries(helper), (std::vector<std::wstring>{L"Walls=H2_Walls", L"Roof=H2_Roof"}));
    EXPECT_STREQ(wall->GetName(), L"H2_Wall");
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(RefLayersTest, ARenameMovesTheNodesToALayerOfTheNewNameOrToANewOneWhenTheLayerIsShared) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    auto [walls, roof, wall, tile] = MergeWallsAndRoof(helper);
    ASSERT_EQ(Entries(helper), (std::vector<std::wstring>{L"Walls=H1_Walls", L"Roof=H1_Roof"}));
    // The user put the wall on its layer on purpose: the record keeps the layer it is on.
    RefNode* wallRecord = GetRefNodeOf(wall);
    wallRecord->SetOverrideFlags(OvrLayer, TRUE, FALSE);
    // A layer of the new name is there already; another reference uses the roof's layer.
    ILayer* existing = Layer(L"H2_Walls");
    TorvanesHelper* other = NewHelper(L"Other");
    auto* entry = new RefLayer{nullptr, WStr(L"Roof")};
    other->EditRefLayers().Append(1, &entry);
    other->ReplaceReference(other->LayerRefIndex(0), roof);

    ApplyHelperRename(helper, WStr(L"H2"), WStr(L"H1"));
    EXPECT_EQ(LayerOf(wall), L"H2_Walls") << "moved into the layer of that name";
    EXPECT_EQ(wallRecord->Layer, existing);
    EXPECT_EQ(Layers()->GetLayer(WStr(L"H1_Walls")), nullptr) << "the emptied layer goes";
    // The roof's layer is another reference's too: it is not renamed, the tile gets a layer of
    // its own and the emptied shared layer goes like any other.
    ILayer* newRoof = Layers()->GetLayer(WStr(L"H2_Roof"));
    ASSERT_NE(newRoof, nullptr);
    EXPECT_NE(newRoof, roof) << "a new layer, not the shared one renamed";
    EXPECT_EQ(LayerOf(tile), L"H2_Roof");
    EXPECT_EQ(Layers()->GetLayer(WStr(L"H1_Roof")), nullptr);
    EXPECT_EQ(other->EditRefLayers()[0]->Layer, nullptr);
    EXPECT_EQ(Entries(helper), (std::vector<std::wstring>{L"Walls=H2_Walls", L"Roof=H2_Roof"}));
}

TEST_F(RefLayersTest, RenamingTheHelpersNodeInTheSceneRenamesItsLayers) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    ILayer* walls = Layer(L"Walls");
    INode* wall = MergedOn(helper, walls, L"Wall");
    Record(walls, false, {wall});
    Update(helper);
    ip->GetINodeByName(L"H1")->SetName(L"H2");
    EXPECT_EQ(walls->GetName(), WStr(L"H2_Walls"));
    EXPECT_STREQ(wall->GetName(), L"H2_Wall");
    EXPECT_FALSE(GetRefNodeOf(wall)->TestOverrideFlags(OvrName));
}

TEST_F(RefLayersTest, AUserRenameUnderTheOldPrefixIsRecordedFirst) {
    TorvanesHelper* helper = NewHelper(L"H1", true);
    auto [walls, roof, wall, tile] = MergeWallsAndRoof(helper);
    walls->SetName(WStr(L"H1_Facade"));
    roof->SetName(WStr(L"Top"));
    ApplyHelperRename(helper, WStr(L"H2"), WStr(L"H1"));
    EXPECT_EQ(walls->GetName(), WStr(L"H2_Facade"));
    EXPECT_EQ(roof->GetName(), WStr(L"Top")) << "a name of the user's own stays";
    Tab<RenamedLayer*>& renamed = helper->EditRenamedLayers();
    ASSERT_EQ(renamed.Count(), 2);
    EXPECT_EQ(renamed[0]->NewName, WStr(L"Facade"));
    EXPECT_EQ(renamed[0]->NoPrefix, 0);
    EXPECT_EQ(renamed[1]->NewName, WStr(L"Top"));
    EXPECT_EQ(renamed[1]->NoPrefix, 1);
}

TEST_F(RefLayersTest, ARenameWithoutThePrefixSwitchedOnChangesNothing) {
    TorvanesHelper* helper = NewHelper(L"H1");
    ILayer* walls = Layer(L"Walls");
    INode* wall = MergedOn(helper, walls, L"Wall");
    Record(walls, false, {wall});
    Update(helper);
    ApplyHelperRename(helper, WStr(L"H2"), WStr(L"H1"));
    EXPECT_EQ(walls->GetName(), WStr(L"Walls"));
    EXPECT_STREQ(wall->GetName(), L"Wall");
}

TEST_F(RefLayersTest, SwitchingThePrefixRenamesBothWays) {
    TorvanesHelper* helper = NewHelper(L"H1");
    ILayer* walls = Layer(L"Walls");
    INode* wall = MergedOn(helper, walls, L"Wall");
    Record(walls, false, {wall});
    Update(helper);
    IParamBlock2* block = helper->GetParamBlock(0);
    block->SetValue(kHelperUseNamePrefix, 0, 1);
    ApplyPrefixSwitch(helper);
    EXPECT_EQ(helper->GetPrefixApplied(), 1);
    EXPECT_EQ(walls->GetName(), WStr(L"H1_Walls"));
    EXPECT_STREQ(wall->GetName(), L"H1_Wall");
    block->SetValue(kHelperUseNamePrefix, 0, 0);
    ApplyPrefixSwitch(helper);
    EXPECT_EQ(helper->GetPrefixApplied(), 0);
    EXPECT_EQ(walls->GetName(), WStr(L"Walls"));
    EXPECT_STREQ(wall->GetName(), L"Wall");
}

TEST_F(RefLayersTest, ARenamedReferencedNodeRecordsItsNameOnlyWhileIdle) {
    TorvanesHelper* helper = NewHelper(L"H1");
    INode* wall = Referenced(helper, L"Wall");
    SetOperationState(OpLoad);
    wall->SetName(L"Loaded");
    SetOperationState(OpIdle);
    EXPECT_FALSE(GetRefNodeOf(wall)->TestOverrideFlags(OvrName));
    wall->SetName(L"Mine");
    EXPECT_TRUE(GetRefNodeOf(wall)->TestOverrideFlags(OvrName));
    EXPECT_EQ(GetRefNodeOf(wall)->GetLocalName(), WStr(L"Mine"));
}

TEST_F(RefLayersTest, DismissDeletesTheLayersSubLayersFirst) {
    TorvanesHelper* helper = NewHelper(L"H1");
    ILayer* house = Layer(L"House");
    Layer(L"Doors", house);
    Layer(L"Rooms", house);
    ILayer* kept = Layer(L"Kept");
    ILayer* inner = Layer(L"Inner", kept);
    ILayer* full = Layer(L"Full", kept);
    full->AddToLayer(Dummy(L"Local"));
    Layers()->SetCurrentLayer(WStr(L"Doors"));
    for (ILayer* layer : {house, kept, inner}) {
        auto* entry = new RefLayer{nullptr, layer->GetName()};
        helper->EditRefLayers().Append(1, &entry);
        helper->ReplaceReference(helper->LayerRefIndex(helper->EditRefLayers().Count() - 1), layer);
    }
    std::vector<std::wstring> deleted;
    const NOTIFYPROC note = [](void* p, NotifyInfo* info) {
        static_cast<std::vector<std::wstring>*>(p)->push_back(
            static_cast<ILayer*>(info->callParam)->GetName().str());
    };
    RegisterNotification(note, &deleted, NOTIFY_LAYER_DELETED);
    DeleteRefLayers(helper);
    UnRegisterNotification(note, &deleted, NOTIFY_LAYER_DELETED);
    // Kept's last sub-layer holds a node: Kept is not asked, Inner goes on its own entry.
    EXPECT_EQ(deleted, (std::vector<std::wstring>{L"Rooms", L"Doors", L"House", L"Inner"}));
    EXPECT_EQ(Layers()->GetCurrentLayer()->GetName(), WStr(L"0"));
    EXPECT_NE(Layers()->GetLayer(WStr(L"Kept")), nullptr);
    EXPECT_EQ(HasNodesInLayerTree(kept), 1);
}

TEST_F(RefLayersTest, ALayerErrorNamesTheLayerAndTheStep) {
    ILayer* walls = Layer(L"Walls");
    INode* a = Dummy(L"A");
    INode* b = Dummy(L"B");
    MergedLayer* record = Record(walls, true, {a, b});
    const MAXException inner(L"inner text");
    try {
        ReportLayerError(record, WStr(L"Error Monitoring Layers"), 114, &inner);
        FAIL() << "ReportLayerError returns";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        const std::wstring handle = std::to_wstring(static_cast<int>(walls->GetHandle()));
        EXPECT_EQ(text, L"Error Monitoring Layers\nLayer Crashed: Walls (" + handle +
                            L"), existed: 1, numNodes: 2\nLastOperation: Existed Check\n\ninner "
                            L"text");
    }
    try {
        ReportLayerError(nullptr, WStr(L"Unknown Error Monitoring Layers"), -1, nullptr);
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message, WStr(L"Unknown Error Monitoring Layers"));
    }
}

} // namespace
