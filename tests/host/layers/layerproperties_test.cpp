// The layer-properties interface: every layer answers it, and it gives the layer's nodes.

#include "host/scene/scenetest.h"
#include "sdk/layerproperties.h"

namespace scenetest {
namespace {

class LayerPropertiesTest : public SceneTest {
protected:
    static ILayerProperties* PropertiesOf(ILayer* layer) {
        return static_cast<ILayerProperties*>(layer->GetInterface(LAYERPROPERTIES_INTERFACE));
    }
    ILayerManager* layers = ip13()->GetLayerManager();
};

TEST_F(LayerPropertiesTest, EveryLayerAnswersWithItsOwnInterface) {
    ILayer* def = layers->GetLayer(0);
    ILayer* props = layers->CreateLayer(WStr(L"props"));
    ILayerProperties* p = PropertiesOf(props);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, PropertiesOf(props));
    EXPECT_NE(p, PropertiesOf(def));
    EXPECT_EQ(p->GetLayer(), props);
    EXPECT_STREQ(p->GetName(), L"props");
    EXPECT_EQ(p->GetID(), LAYERPROPERTIES_INTERFACE);
    EXPECT_EQ(props->GetInterface(Interface_ID(1, 2)), nullptr);
}

TEST_F(LayerPropertiesTest, TheInterfaceGivesTheLayersNodesAsTheLayerListsThem) {
    ILayer* props = layers->CreateLayer(WStr(L"props"));
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b", a);
    MakeNode(L"elsewhere");
    props->AddToLayer(b);
    props->AddToLayer(a);
    Tab<INode*> nodes;
    PropertiesOf(props)->Nodes(nodes);
    ASSERT_EQ(nodes.Count(), 2);
    // In the order they joined the layer.
    EXPECT_EQ(nodes[0], b);
    EXPECT_EQ(nodes[1], a);

    // The same through function publishing.
    FPValue result;
    FPParams none;
    ASSERT_EQ(PropertiesOf(props)->Invoke(LAYERPROPERTIES_GET_NODES, result, &none), FPS_OK);
    ASSERT_EQ(result.type, TYPE_INODE_TAB_BV);
    EXPECT_EQ(result.n_tab->Count(), 2);

    ILayer* empty = layers->CreateLayer(WStr(L"empty"));
    PropertiesOf(empty)->Nodes(nodes);
    EXPECT_EQ(nodes.Count(), 0);
}

} // namespace
} // namespace scenetest
