// The path view per kind of animatable (the custom-attribute container "CAC", a node's pseudo
// levels, modifiers counted from the bottom of the whole stack, the items of a table parameter,
// parameter blocks after the sub-animatables, hidden levels), and path resolution over it.

#include "fixture.h"
#include "refanim/pathview.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/pfobject.h"
#include "sdk/standardclasses.h"
#include "sdk/trackedclasses.h"
#include "testanims.h"

namespace refanimtest {
namespace {

struct Level {
    Animatable* anim;
    std::wstring name;
};

// At seeds the name with L"<unchanged>" before calling GetPathSubAnim, so a test can tell a level
// that leaves the caller's name alone from one that sets it to the empty string. tabIndex defaults
// to -1 for ordinary levels; a non-negative value walks the items of that table parameter instead.
Level At(Animatable* a, Animatable* parent, int index, int tabIndex = -1) {
    WStr name(L"<unchanged>");
    Animatable* x = GetPathSubAnim(a, parent, index, name, tabIndex);
    return {x, name.str()};
}

// Builds a bend modifier and renames it, so the stack-order checks can tell each modifier apart by
// the name the path view reports.
Modifier* NamedModifier(const wchar_t* name) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
    mod->SetName(name);
    return mod;
}

class PathViewTest : public SceneTest {};

// Level 0 of an object is the container slot and is named "CAC" even while no container is
// allocated. Index -1 gives an empty name.
TEST_F(PathViewTest, IndexZeroIsTheCustomAttributeContainer) {
    auto* box = static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
    INode* node = ip->CreateObjectNode(box, L"box");
    EXPECT_EQ(At(box, node, 0).anim, nullptr) << "none allocated yet";
    EXPECT_EQ(At(box, node, 0).name, L"CAC");
    EXPECT_EQ(At(box, node, -1).name, L"");

    auto* first =
        static_cast<CustAttrib*>(host::CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID));
    auto* second =
        static_cast<CustAttrib*>(host::CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID));
    host::AppendCustAttrib(box, first);
    host::AppendCustAttrib(box, second);
    ICustAttribContainer* cac = box->GetCustAttribContainer();
    ASSERT_NE(cac, nullptr);
    EXPECT_EQ(At(box, node, 0).anim, cac);
    // The container keeps its own index 0, so two attributes give a count of 3 and sit at levels 1
    // and 2. Level 3 is past the end: null with an empty name.
    EXPECT_EQ(NumPathSubAnims(cac, box, -1), 3);
    EXPECT_EQ(At(cac, box, 1).anim, first);
    EXPECT_EQ(At(cac, box, 1).name, std::wstring(first->GetName(true)));
    EXPECT_EQ(At(cac, box, 2).anim, second);
    EXPECT_EQ(At(cac, box, 3).anim, nullptr);
    EXPECT_EQ(At(cac, box, 3).name, L"");
}

TEST_F(PathViewTest, ANodeShowsItsControllersAndObjectsAsPseudoLevels) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), L"n");
    Object* base = node->GetObjectRef();
    Control* vis = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    node->SetVisController(vis);
    // A node with no parent argument gets eight levels, 0 to 7. The same node under its parent
    // node gets none.
    EXPECT_EQ(NumPathSubAnims(node, nullptr, -1), 8);
    EXPECT_EQ(NumPathSubAnims(node, node->GetParentNode(), -1), 0) << "below a parent: none";

    // names[0] is never checked because the loop starts at 1. Level 5 has an empty name and, as
    // checked below, a null animatable.
    const std::wstring names[] = {L"CAC", L"Vis", L"Mods", L"TM", L"BO", L"", L"IMBM", L"MBO"};
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(At(node, nullptr, i).name, names[i]) << i;
    EXPECT_EQ(At(node, nullptr, 1).anim, vis);
    // "Mods" resolves only once the object reference is a derived object carrying modifiers. "TM"
    // is the node's transform controller, and "BO" is the object reference here.
    EXPECT_EQ(At(node, nullptr, 2).anim, nullptr) << "no modifiers: no pipeline level";
    EXPECT_EQ(At(node, nullptr, 3).anim, node->GetTMController());
    EXPECT_EQ(At(node, nullptr, 4).anim, base);
    EXPECT_EQ(At(node, nullptr, 5).anim, nullptr);
    EXPECT_EQ(At(node, nullptr, 8).name, L"");

    // With modifiers the pipeline level is the top derived object; "BO" stays the base object.
    IDerivedObject* dobj = CreateDerivedObject(base);
    dobj->AddModifier(NamedModifier(L"Bend01"));
    node->SetObjectRef(dobj);
    // After the swap, "Mods" is the derived object now set as the node's object. "BO" still
    // reaches the base object beneath it, not the derived object.
    EXPECT_EQ(At(node, nullptr, 2).anim, dobj);
    EXPECT_EQ(At(node, nullptr, 4).anim, base);
}

TEST_F(PathViewTest, ModifiersAreCountedFromTheBottomOfTheWholeStack) {
    // A stack of two derived objects: top [C], lower [A (top), B (bottom)] over the base.
    Object* base = host::NewDummyObject();
    // Each AddModifier(..., nullptr, 0) inserts at index 0. B is added first and A second, so A
    // ends up above B. Index 0 of each derived object is its top modifier.
    IDerivedObject* lower = CreateDerivedObject(base);
    lower->AddModifier(NamedModifier(L"B"), nullptr, 0);
    lower->AddModifier(NamedModifier(L"A"), nullptr, 0);
    IDerivedObject* top = CreateDerivedObject(lower);
    top->AddModifier(NamedModifier(L"C"), nullptr, 0);
    INode* node = ip->CreateObjectNode(top, L"stack");

    // Path levels count from the bottom of the whole stack across both derived objects. So B=1,
    // A=2, C=3, and the top derived object's modifier 0 (C) is level 3. Level 0 is the container,
    // giving a count of 4.
    EXPECT_EQ(NumPathSubAnims(top, node, -1), 4) << "three modifiers and the container";
    EXPECT_EQ(At(top, node, 1).name, L"B");
    EXPECT_EQ(At(top, node, 2).name, L"A");
    EXPECT_EQ(At(top, node, 3).name, L"C");
    EXPECT_EQ(At(top, node, 3).anim, top->GetModifier(0));
    EXPECT_EQ(At(top, node, 4).anim, nullptr);
    EXPECT_EQ(At(top, node, 4).name, L"");

    // Under a node the host numbers the stack as the path does: path index - 1.
    for (int i = 1; i <= 3; ++i) {
        // Checks, for each i from 1 to 3, that path level i is exactly the host's sub-animatable
        // i-1 under a node, for both the object and its name.
        EXPECT_EQ(top->SubAnim(i - 1), At(top, node, i).anim) << i;
        EXPECT_EQ(top->SubAnimName(i - 1, true).str(), At(top, node, i).name) << i;
    }

    // Under anything but a node the base object comes first.
    EXPECT_EQ(NumPathSubAnims(top, nullptr, -1), 5);
    EXPECT_EQ(At(top, nullptr, 1).name, L"BO");
    EXPECT_EQ(At(top, nullptr, 1).anim, base);
    EXPECT_EQ(At(top, nullptr, 2).name, L"B");
    EXPECT_EQ(At(top, nullptr, 4).name, L"C");
}

TEST_F(PathViewTest, BlocksShowParametersAndTheItemsOfTables) {
    BlockHolder holder;
    IParamBlock2* block = holder.block;
    // One extra level for index 0, so parameter n of the block is path level n+1.
    EXPECT_EQ(NumPathSubAnims(block, &holder, -1), block->NumParams() + 1);
    // indexOf converts a parameter ID to its path level. A parameter at block index 0 is level 1.
    auto indexOf = [block](ParamID id) { return block->IDtoIndex(id) + 1; };

    Control* amount = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    block->SetController(kAmount, 0, amount, TRUE);
    EXPECT_EQ(At(block, &holder, indexOf(kAmount)).anim, amount);
    EXPECT_EQ(At(block, &holder, indexOf(kAmount)).name, L"amount");
    EXPECT_EQ(At(block, &holder, indexOf(kCount)).anim, nullptr) << "no controller";
    EXPECT_EQ(At(block, &holder, indexOf(kCount)).name, L"count");
    block->SetController(kHidden, 0, host::NewDefaultController(SCLASS_CTRL_FLOAT), TRUE);
    // A controller is assigned, but the hidden parameter still resolves to null; only its name is
    // reported.
    EXPECT_EQ(At(block, &holder, indexOf(kHidden)).anim, nullptr) << "hidden parameter";
    EXPECT_EQ(At(block, &holder, indexOf(kHidden)).name, L"hidden");
    auto* shown =
        static_cast<ReferenceTarget*>(host::CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID));
    block->SetValue(kShown, 0, shown);
    EXPECT_EQ(At(block, &holder, indexOf(kShown)).anim, shown);
    // The texmap value is reachable by path, and its level is named "unnamed".
    EXPECT_EQ(At(block, &holder, indexOf(kShown)).name, L"unnamed");

    // A table parameter is the block itself; the level below walks its items from 0.
    const int floats = indexOf(kFloats);
    EXPECT_EQ(At(block, &holder, floats).anim, block);
    EXPECT_EQ(At(block, &holder, floats).name, L"floats");
    // tab is the table's block index, which is what the tabIndex argument takes. For example, a
    // table at path level 5 gives tab 4.
    const int tab = floats - 1;
    // With tabIndex set, the count is the number of items: two here, with no extra container
    // level. Item indices start at 0.
    EXPECT_EQ(NumPathSubAnims(block, &holder, tab), 2);
    Control* item1 = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    block->SetController(kFloats, 1, item1, TRUE);
    // Item 0 keeps the "TabItem" name but resolves to null because only item 1 has a controller.
    // Index 2 is past the two items.
    EXPECT_EQ(At(block, &holder, 0, tab).name, L"TabItem") << "no container level for items";
    EXPECT_EQ(At(block, &holder, 0, tab).anim, nullptr);
    EXPECT_EQ(At(block, &holder, 1, tab).anim, item1);
    EXPECT_EQ(At(block, &holder, 2, tab).anim, nullptr);

    // Items of a material table are the materials.
    auto* mtl =
        static_cast<Mtl*>(host::CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
    // The trailing 1 stores the material into item 1 of the materials table, which the table's
    // item level 1 then returns.
    block->SetValue(kMaterials, 0, mtl, 1);
    EXPECT_EQ(At(block, &holder, 1, indexOf(kMaterials) - 1).anim, mtl);
}

TEST_F(PathViewTest, ParameterBlocksComeAfterTheSubAnimatables) {
    BlockHolder holder;
    // The holder's only sub-animatable is its own block: reached at its block index instead.
    EXPECT_EQ(NumPathSubAnims(&holder, nullptr, -1), 3);
    EXPECT_EQ(At(&holder, nullptr, 1).anim, nullptr);
    EXPECT_EQ(At(&holder, nullptr, 1).name, L"");
    EXPECT_EQ(At(&holder, nullptr, 2).anim, holder.block);
    EXPECT_EQ(At(&holder, nullptr, 2).name, L"holderParams");

    // A block that is a sub-animatable but not one of the parent's blocks keeps its place.
    BlockHolder other;
    TestAnim parent(SCLASS_REFMAKER, Class_ID(0x7e57, 20));
    parent.Slots(2);
    // other.block fills the parent's slot 1, which is path level 2. The parent lists no blocks of
    // its own, so the block stays at that level and keeps its block name.
    parent.Hold(1, other.block);
    EXPECT_EQ(At(&parent, nullptr, 2).anim, other.block);
    EXPECT_EQ(At(&parent, nullptr, 2).name, L"holderParams");
    parent.Slots(0);
}

TEST_F(PathViewTest, MaterialsAndMapsBelowOtherAnimatablesAreHidden) {
    auto* mtl =
        static_cast<Mtl*>(host::CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
    TestAnim owner(SCLASS_REFMAKER, Class_ID(0x7e57, 21));
    owner.Slots(1);
    owner.Hold(0, mtl);
    // A material held in an ordinary reference maker's slot is hidden: null with an empty name.
    EXPECT_EQ(At(&owner, nullptr, 1).anim, nullptr);
    EXPECT_EQ(At(&owner, nullptr, 1).name, L"");

    TestAnim multi(SCLASS_MATERIAL, Class_ID(0x200, 0));
    multi.Slots(1);
    multi.Hold(0, mtl);
    multi.names = {L"1: Material #1"};
    // Under an animatable of the material superclass created here, the same material is shown. Its
    // name is cut at the first colon, so "1: Material #1" becomes "1".
    EXPECT_EQ(NumPathSubAnims(&multi, nullptr, -1), 2);
    EXPECT_EQ(At(&multi, nullptr, 1).anim, mtl) << "a multi-material shows its materials";
    EXPECT_EQ(At(&multi, nullptr, 1).name, L"1") << "material names end before the colon";
    multi.Slots(0);
    owner.Slots(0);
}

TEST_F(PathViewTest, ClassesWithTheirOwnLevels) {
    // The Morpher: 101 levels, its references (the channels' blocks).
    Animatable* morpher = New(SCLASS_OSMODIFIER, Class_ID(0x17bb6854, 0xa5cba2a3));
    // The class created here reports 101 levels. Reference 2 appears at level 3, one past its
    // reference index.
    EXPECT_EQ(NumPathSubAnims(morpher, nullptr, -1), 101);
    Animatable* block = static_cast<ReferenceMaker*>(morpher)->GetReference(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(At(morpher, nullptr, 3).anim, block);
    EXPECT_EQ(At(morpher, nullptr, 3).name, L"[3] -empty-");
    EXPECT_EQ(At(block, morpher, 1).name, L"MT") << "a channel block's levels";

    // Cloth hides levels past its sub-animatables.
    Animatable* cloth = New(SCLASS_OSMODIFIER, Class_ID(0x67c1cd47, 0x7782f878));
    // With one sub-animatable, level 1 is named "Slot 1" and level 2, past the sub-animatables, is
    // hidden with an empty name.
    host::test::SetStandInSlotCount(cloth, 1);
    EXPECT_EQ(At(cloth, nullptr, 1).name, L"Slot 1");
    EXPECT_EQ(At(cloth, nullptr, 2).name, L"");

    // Layer controllers name every layer "L"; the link controller has two levels.
    Animatable* layers = New(SCLASS_CTRL_FLOAT, Class_ID(0x72ed43dc, 0x3ec96a0a));
    Control* layer = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    // The controller assigned at layer 0 appears at level 1 under the name "L".
    ASSERT_TRUE(layers->AssignController(layer, 0));
    EXPECT_EQ(At(layers, nullptr, 1).name, L"L");
    EXPECT_EQ(At(layers, nullptr, 1).anim, layer);
    Animatable* link = New(SCLASS_CTRL_MATRIX3, Class_ID(0x873fe764, 0xaabe8601));
    EXPECT_EQ(NumPathSubAnims(link, nullptr, -1), 2);
    Animatable* rig = New(SCLASS_CTRL_MATRIX3, Class_ID(0x22d5030, 0x4344191c));
    ASSERT_EQ(rig->NumSubs(), 4) << "hub, settings, layers and the CATParent's transform";
    ASSERT_EQ(rig->NumParamBlocks(), 1);
    // Four sub-animatables plus the container make 5. The one parameter block adds no level of its
    // own.
    EXPECT_EQ(NumPathSubAnims(rig, nullptr, -1), 5) << "no block level";

    // A list controller: its entries by their names, no block level.
    TestListControl list;
    list.Slots(2);
    list.names = {L"first", L"second"};
    // The list has a null block entry, and the count stays at 3: the container plus the two named
    // entries.
    list.blocks.push_back(nullptr);
    EXPECT_EQ(NumPathSubAnims(&list, nullptr, -1), 3);
    EXPECT_EQ(At(&list, nullptr, 2).name, L"second");

    // The float controller with a block table: its block, not counted again as a block.
    Animatable* table = New(SCLASS_CTRL_FLOAT, Class_ID(0x094e2d9c, 0x02c702b5));
    IParamBlock2* pb = table->GetParamBlock(0);
    EXPECT_EQ(NumPathSubAnims(table, nullptr, -1), 2);
    // Growing the table to two items does not change the count, because the new last item is
    // empty.
    pb->SetCount(7, 2);
    EXPECT_EQ(NumPathSubAnims(table, nullptr, -1), 2) << "an empty last item: two levels";

    // Each instance made with New is offered for automatic deletion once its checks are done.
    for (Animatable* a : {morpher, cloth, layers, link, rig, table})
        static_cast<ReferenceTarget*>(a)->MaybeAutoDelete();
}

TEST_F(PathViewTest, HiddenLevelsOfParticleFlowAndOneMapClass) {
    Animatable* source = New(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID);
    BlockHolder holder;
    // The source has no sub-animatables: levels 3 and 4 past them are hidden, level 1 (its
    // first block slot) is not.
    auto* withBlock = new TestAnim(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID);
    withBlock->blocks.push_back(holder.block);
    EXPECT_EQ(At(withBlock, nullptr, 1).anim, holder.block);
    EXPECT_EQ(At(withBlock, nullptr, 4).name, L"");
    withBlock->Slots(1);
    EXPECT_EQ(At(withBlock, nullptr, 1).anim, nullptr) << "its own sub-animatables are hidden";
    // This instance was allocated with new, so the test deletes it itself.
    delete withBlock;

    // The helper class created here has level 1 hidden with an empty name.
    Animatable* engine = New(SCLASS_HELPER, PF_ENGINE_CLASS_ID);
    EXPECT_EQ(At(engine, nullptr, 1).name, L"");

    // A map whose seventh sub-animatable leaves the caller's name alone.
    Animatable* map = New(SCLASS_TEXMAP, Class_ID(0x6ec3730c, 0));
    host::test::SetStandInSlotCount(map, 8);
    // At level 7 the lookup leaves the seeded name in place and returns null. Level 8 still names
    // its slot normally.
    EXPECT_EQ(At(map, nullptr, 7).name, L"<unchanged>");
    EXPECT_EQ(At(map, nullptr, 7).anim, nullptr);
    EXPECT_EQ(At(map, nullptr, 8).name, L"Slot 8");
    Animatable* found = nullptr;
    // Hint 7 does not match "Slot 6", so the search scans and returns 6, leaving the found
    // animatable in found.
    EXPECT_EQ(FindPathSubAnim(&found, map, nullptr, 7, L"Slot 6", -1), 6)
        << "the hint's level keeps the name before it: the scan finds the real level";
    for (Animatable* a : {source, engine, map})
        static_cast<ReferenceTarget*>(a)->MaybeAutoDelete();
}

TEST_F(PathViewTest, FindUsesTheHintThenScans) {
    TestAnim a(SCLASS_REFMAKER, Class_ID(0x7e57, 22));
    a.Slots(3);
    a.names = {L"x", L"y", L"z"};
    Animatable* found = nullptr;
    // A correct hint is returned directly. A wrong hint, one past the end (99) or a negative one
    // (-4) falls back to a scan by name.
    EXPECT_EQ(FindPathSubAnim(&found, &a, nullptr, 2, L"y", -1), 2);
    EXPECT_EQ(FindPathSubAnim(&found, &a, nullptr, 1, L"y", -1), 2) << "the wrong hint scans";
    EXPECT_EQ(FindPathSubAnim(&found, &a, nullptr, 99, L"z", -1), 3);
    EXPECT_EQ(FindPathSubAnim(&found, &a, nullptr, -4, L"x", -1), 1);
    // A name that matches no level returns -1 and leaves found null.
    EXPECT_EQ(FindPathSubAnim(&found, &a, nullptr, 1, L"w", -1), -1);
    EXPECT_EQ(found, nullptr);

    BlockHolder holder;
    // Here tab is IDtoIndex itself, the table's block index, without the +1 used for path levels.
    const int tab = holder.block->IDtoIndex(kFloats);
    EXPECT_EQ(FindPathSubAnim(&found, holder.block, &holder, 1, L"TabItem", tab), 1);
    // Hint 1 names an existing item and returns 1. Hint 2 is beyond the two items, so the search
    // returns -1 without scanning the block's other levels.
    EXPECT_EQ(FindPathSubAnim(&found, holder.block, &holder, 2, L"TabItem", tab), -1)
        << "an item past the table is not looked for elsewhere";
}

TEST_F(PathViewTest, SmallQueries) {
    // NameBeforeColon keeps the text before the first colon, or the whole string if there is none.
    // A leading colon gives an empty result.
    EXPECT_EQ(NameBeforeColon(L"Map 1: Bitmap"), WStr(L"Map 1"));
    EXPECT_EQ(NameBeforeColon(L"a:b:c"), WStr(L"a"));
    EXPECT_EQ(NameBeforeColon(L":leading"), WStr(L""));
    EXPECT_EQ(NameBeforeColon(L"plain"), WStr(L"plain"));

    TestAnim a(SCLASS_REFMAKER, Class_ID(0x7e57, 23));
    // HasNoSubAnims is true only with zero slots. HasAnyReference stays false while the slots are
    // empty and turns true once slot 1 holds a controller.
    EXPECT_TRUE(HasNoSubAnims(&a));
    EXPECT_FALSE(HasAnyReference(&a));
    a.Slots(2);
    EXPECT_FALSE(HasNoSubAnims(&a));
    EXPECT_FALSE(HasAnyReference(&a)) << "empty references";
    a.Hold(1, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    EXPECT_TRUE(HasAnyReference(&a));
    a.Slots(0);
    TestListControl list;
    EXPECT_TRUE(IsListController(&list));
    EXPECT_FALSE(IsListController(&a));
    // A null animatable is reported as not a list controller.
    EXPECT_FALSE(IsListController(nullptr));
    // The list has no names set, and GetSubAnimName falls back to "Sub " followed by the index.
    EXPECT_EQ(GetSubAnimName(&list, 4), WStr(L"Sub 4"));
}

} // namespace
} // namespace refanimtest
