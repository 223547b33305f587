// The classifier: type codes by superclass, Class_ID, leaf and animation-copy answers and the
// parent's kind, on the host's classes (the tracked-classes stand-ins and the fuller classes)
// and on animatables of the tests' own where a rule depends on structure.

#include "core/EmptyBaseObject.h"
#include "fixture.h"
#include "refanim/classifier.h"
#include "refanim/classifiertables.h"
#include "sdk/classdesc.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/mtl.h"
#include "sdk/pfobject.h"
#include "sdk/standardclasses.h"
#include "sdk/trackedclasses.h"
#include "testanims.h"

namespace refanimtest {
namespace {

enum class Parent { None, Node, Box, LayerTransform };
enum class Tweak { None, RefusesCopy, NotLeaf };

struct HostCase {
    SClass_ID sc;
    Class_ID id;
    Parent parent;
    Tweak tweak;
    int code;
};

using C = Class_ID;

const HostCase kHostCases[] = {
    // Materials and maps.
    {SCLASS_MATERIAL, C(0x200, 0), Parent::None, Tweak::None, 0x30020},
    {SCLASS_MATERIAL, C(0x4b9937e0, 0x3a1c3da4), Parent::None, Tweak::None, 0x30009},
    {SCLASS_MATERIAL, C(0x272c0d4b, 0x432a414b), Parent::None, Tweak::None, 0x30031},
    {SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID, Parent::None, Tweak::None, 0x3001a},
    {SCLASS_TEXMAP, C(0x4c693cd7, 0x05fc76ac), Parent::None, Tweak::None, 0x10001},
    {SCLASS_TEXMAP, C(0x6ec3730c, 0), Parent::None, Tweak::None, 0x30009},
    {SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID, Parent::None, Tweak::None, 0x3001b},
    // Space warps, containers, reference makers.
    {SCLASS_WSM_OBJECT, C(0x67ea40b3, 0xfe7a30c4), Parent::None, Tweak::None, 0x90010},
    {SCLASS_WSM_OBJECT, C(0xfa4700be, 0xbbe85051), Parent::None, Tweak::None, 0x90010},
    {SCLASS_REFTARGET_CONTAINER, C(0x46d56aa8, 0x1a0703d4), Parent::None, Tweak::None, 0x10001},
    {SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID, Parent::None, Tweak::None, 0x10001},
    {SCLASS_REFMAKER, C(0x4096218c, 0x1bb8133c), Parent::None, Tweak::None, 0x110013},
    {SCLASS_REFMAKER, C(0x4ddc1551, 0x118452eb), Parent::None, Tweak::None, 0x110013},
    {SCLASS_REFMAKER, CUSTATTRIB_CONTAINER_CLASS_ID, Parent::None, Tweak::None, 0x20000},
    {SCLASS_REFMAKER, C(0x5f2d3a0a, 0x4be75269), Parent::None, Tweak::None, 0x30009},
    {SCLASS_REFMAKER, C(0x14585773, 0x483a7dcf), Parent::None, Tweak::None, 2},
    {SCLASS_REFMAKER, C(0x2222, 0), Parent::None, Tweak::None, 0x10001},
    // Object-space modifiers: one class of each row, then the fallbacks.
    {SCLASS_OSMODIFIER, C(0x79aa6e1d, 0x71a075b7), Parent::None, Tweak::None, 0x10012},
    {SCLASS_OSMODIFIER, C(0x50, 0), Parent::None, Tweak::None, 0x10012},
    {SCLASS_OSMODIFIER, C(0x95c723, 0x15666), Parent::None, Tweak::None, 0x30018},
    {SCLASS_OSMODIFIER, C(0x17bb6854, 0xa5cba2a3), Parent::None, Tweak::None, 0x30019},
    {SCLASS_OSMODIFIER, C(0xc4d33, 0), Parent::None, Tweak::None, 0x3001d},
    {SCLASS_OSMODIFIER, C(0x67c1cd47, 0x7782f878), Parent::None, Tweak::None, 0x3001e},
    {SCLASS_OSMODIFIER, C(0x0ee23de9, 0xfa432946), Parent::None, Tweak::None, 0x3001e},
    {SCLASS_OSMODIFIER, C(0x7a4202d0, 0x11961722), Parent::None, Tweak::None, 0x30025},
    {SCLASS_OSMODIFIER, C(0x270f1fe3, 0x03b14999), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_OSMODIFIER, C(0xe11, 0), Parent::None, Tweak::None, 0xb0035},
    {SCLASS_OSMODIFIER, C(0x100, 0), Parent::None, Tweak::None, 0x30015},
    {SCLASS_OSMODIFIER, BEND_CLASS_ID, Parent::None, Tweak::None, 0x30015},
    {SCLASS_OSMODIFIER, C(0x52574d53, 0x4d4f4446), Parent::None, Tweak::None, 0x30028},
    // Modifiers whose whole state is their local data.
    {SCLASS_OSMODIFIER, C(0x4c53454c, 0x4d4f4446), Parent::None, Tweak::None, 0x30014},
    {SCLASS_WSMODIFIER, C(0x44534d57, 0x4d455348), Parent::None, Tweak::None, 0x30014},
    {SCLASS_WSMODIFIER, C(0x370f1fe3, 0x03b14999), Parent::None, Tweak::None, 0x3000c},
    // Geometry, lights, shapes, helpers, external references.
    {SCLASS_GEOMOBJECT, C(0x1bf8338d, 0x192f6098), Parent::None, Tweak::None, 0x90010},
    {SCLASS_GEOMOBJECT, C(0x28bf6e8d, 0x2ecca840), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_GEOMOBJECT, C(0x9125, 0), Parent::None, Tweak::None, 0},
    {SCLASS_GEOMOBJECT, C(0x7bc209af, 0x01bbac5f), Parent::None, Tweak::None, 0x3002d},
    {SCLASS_GEOMOBJECT, C(0x10b0, 0), Parent::None, Tweak::None, 0x30006},
    {SCLASS_GEOMOBJECT, C(0x6c3600a5, 0x11634eb8), Parent::None, Tweak::None, 0x3002e},
    {SCLASS_GEOMOBJECT, C(0x1ab13757, 0x12365b98), Parent::None, Tweak::None, 0x30006},
    {SCLASS_GEOMOBJECT, C(0x74f93b02, 0x1eb34300), Parent::None, Tweak::None, 2},
    {SCLASS_GEOMOBJECT, C(0x79fe41c2, 0x1d7b4fb1), Parent::None, Tweak::None, 0x3003a},
    {SCLASS_GEOMOBJECT, C(0x39712def, 0x10a72959), Parent::None, Tweak::None, 0x30038},
    {SCLASS_GEOMOBJECT, C(0x2e6a0c09, 0x43d5c9c0), Parent::None, Tweak::None, 0},
    {SCLASS_GEOMOBJECT, C(0x87d987f4, 0xbe7c7e52), Parent::None, Tweak::None, 0x90010},
    {SCLASS_GEOMOBJECT, C(0x3f2a6c11, 0x1b7e40d5), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_GEOMOBJECT, C(0x52574d53, 0x47454f4d), Parent::None, Tweak::None, 0x30028},
    {SCLASS_GEOMOBJECT, BOX_CLASS_ID, Parent::None, Tweak::None, 0x30009},
    {SCLASS_LIGHT, C(0x27d93542, 0x76f965b2), Parent::None, Tweak::None, 0x10001},
    {SCLASS_LIGHT, C(0x1011, 0), Parent::None, Tweak::None, 0xb0011},
    {SCLASS_LIGHT, C(0x658d4f97, 0x72cd4259), Parent::None, Tweak::None, 0xb0011},
    {SCLASS_SHAPE, C(0x76a11646, 0x12a822fb), Parent::None, Tweak::None, 0x90010},
    {SCLASS_SHAPE, C(0x1040, 0), Parent::None, Tweak::None, 0x90010},
    {SCLASS_SHAPE, C(0x1993, 0), Parent::None, Tweak::None, 0x3001c},
    {SCLASS_SHAPE, C(0x6b963d5f, 0x6e243528), Parent::None, Tweak::None, 0x3002d},
    {SCLASS_HELPER, C(0x74f93b07, 0x1eb34300), Parent::None, Tweak::None, 2},
    {SCLASS_HELPER, C(0x74f93b01, 0x1eb34300), Parent::None, Tweak::None, 2},
    {SCLASS_HELPER, C(0x2013, 0), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_HELPER, C(0x876234, 0), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_HELPER, C(0x6e34b493, 0xe3c48e41), Parent::None, Tweak::None, 0x90032},
    {SCLASS_HELPER, C(0x56ae72e5, 0x389b6659), Parent::None, Tweak::None, 0x30009},
    {SCLASS_XREF_OBJECT, C(0x92aab38c, 0), Parent::None, Tweak::None, 0x30031},
    // Leaf controllers.
    {SCLASS_CTRL_FLOAT, C(0xff5826db, 0), Parent::None, Tweak::None, 0x30009},
    {SCLASS_CTRL_FLOAT, C(0x717d7d1f, 0x124c173b), Parent::None, Tweak::None, 0x30024},
    {SCLASS_CTRL_FLOAT, C(0x87a6df24, 0), Parent::None, Tweak::None, 0x30006},
    {SCLASS_CTRL_FLOAT, C(0x17127e3e, 0), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_CTRL_FLOAT, C(0x742d30ac, 0x37984f09), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x18e02664, 0x21d309c3), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x7fa7544b, 0x711a51ea), Parent::None, Tweak::None, 2},
    {SCLASS_CTRL_FLOAT, C(0x7c125bf5, 0x3a880ece), Parent::None, Tweak::None, 2},
    {SCLASS_CTRL_FLOAT, C(0x094e2d9c, 0x02c702b5), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x507514e5, 0x30b07fad), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_FLOAT, FLOAT_CONTROL_CLASS_ID, Parent::None, Tweak::None, 0x10001},
    {SCLASS_CTRL_POINT3, C(0x19080908, 0x3b617839), Parent::None, Tweak::None, 0x30024},
    {SCLASS_CTRL_POINT3, C(0x87a6df26, 0), Parent::None, Tweak::None, 0x30006},
    {SCLASS_CTRL_POINT3, C(0x275c1ac1, 0x08b45ee2), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_POINT3, C(0xff4826dc, 0), Parent::None, Tweak::None, 0x30009},
    {SCLASS_CTRL_POINT3, C(0x118f7e02, 0xfeee238b), Parent::None, Tweak::None, 0x10001},
    {SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID, Parent::None, Tweak::None, 0x30027},
    {SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID, Parent::Node, Tweak::None, 0x30027},
    {SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID, Parent::LayerTransform, Tweak::None, 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x873fe764, 0xaabe8601), Parent::None, Tweak::None, 0x3000d},
    {SCLASS_CTRL_MATRIX3, C(0x2006, 0), Parent::None, Tweak::None, 0x30006},
    {SCLASS_CTRL_MATRIX3, C(0x32fb4637, 0x65fd482b), Parent::None, Tweak::None, 0x30031},
    {SCLASS_CTRL_MATRIX3, C(0x1edd686d, 0x45a56eb3), Parent::None, Tweak::None, 2},
    {SCLASS_CTRL_MATRIX3, C(0x6e341cba, 0x6f9c52ca), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_CTRL_MATRIX3, C(0x615b56e4, 0x5f0e6032), Parent::Node, Tweak::None, 0x3003b},
    {SCLASS_CTRL_MATRIX3, C(0x615b56e4, 0x5f0e6032), Parent::Box, Tweak::None, 0x10001},
    {SCLASS_CTRL_POSITION, C(0x118f7e02, 0xffee238a), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_CTRL_POSITION, C(0x2019, 0), Parent::None, Tweak::None, 0x3001f},
    {SCLASS_CTRL_POSITION, C(0x2011, 0), Parent::None, Tweak::None, 0x3001f},
    {SCLASS_CTRL_POSITION, C(0x7ac5cae4, 0x904a56b3), Parent::None, Tweak::None, 0x30024},
    {SCLASS_CTRL_POSITION, C(0x79697d2a, 0xf2b8a1c8), Parent::None, Tweak::None, 0x30009},
    {SCLASS_CTRL_POSITION, POSITION_CONTROL_CLASS_ID, Parent::None, Tweak::None, 0x10001},
    {SCLASS_CTRL_ROTATION, C(0x2012, 0), Parent::None, Tweak::None, 0x30026},
    {SCLASS_CTRL_ROTATION, C(0x2021, 0), Parent::None, Tweak::None, 0x3001f},
    {SCLASS_CTRL_ROTATION, C(0x2a8734eb, 0x57f47da6), Parent::None, Tweak::None, 0x30024},
    {SCLASS_CTRL_ROTATION, C(0x1d1a667c, 0x206521f1), Parent::None, Tweak::None, 2},
    {SCLASS_CTRL_ROTATION, C(0xff7826df, 0), Parent::None, Tweak::None, 0x30009},
    {SCLASS_CTRL_SCALE, C(0x118f7c01, 0xfeee238b), Parent::None, Tweak::None, 0x3000c},
    {SCLASS_CTRL_SCALE, C(0x13c4451c, 0x2ccb3388), Parent::None, Tweak::None, 0x30024},
    {SCLASS_CTRL_SCALE, C(0x87a6df28, 0), Parent::None, Tweak::None, 0x30006},
    {SCLASS_CTRL_SCALE, C(0xff6826da, 0), Parent::None, Tweak::None, 0x30009},
    // Controllers with sub-controllers.
    {SCLASS_CTRL_FLOAT, C(0x72ed43dc, 0x3ec96a0a), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x18d026a1, 0x347d1cf3), Parent::Node, Tweak::None, 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x71af1a7d, 0x71c05de1), Parent::Node, Tweak::None, 0xb0033},
    {SCLASS_CTRL_MATRIX3, C(0x71af1a7d, 0x71c05de1), Parent::Box, Tweak::None, 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x22d5030, 0x4344191c), Parent::Node, Tweak::None, 0x3002b},
    {SCLASS_CTRL_MATRIX3, C(0x22d5030, 0x4344191c), Parent::None, Tweak::None, 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0xe6f5815, 0x717f99a4), Parent::Node, Tweak::None, 0xe0034},
    {SCLASS_CTRL_MATRIX3, C(0xe6f5815, 0x717f99a4), Parent::Box, Tweak::None, 0xe0034},
    {SCLASS_CTRL_POSITION, C(0x2019, 0), Parent::None, Tweak::NotLeaf, 0x20000},
    // Animatables that refuse to copy animation.
    {SCLASS_CTRL_FLOAT, C(0x72930021, 0x06951211), Parent::None, Tweak::None, 0},
    {SCLASS_CTRL_MATRIX3, C(0x9156, 0), Parent::None, Tweak::None, 0x1000e},
    {SCLASS_CTRL_MATRIX3, C(0x9154, 0), Parent::None, Tweak::None, 0x30039},
    {SCLASS_CTRL_MATRIX3, C(0x71af1a7d, 0x71c05de1), Parent::Node, Tweak::RefusesCopy, 0xb0033},
    {SCLASS_CTRL_MATRIX3, C(0x71af1a7d, 0x71c05de1), Parent::Box, Tweak::RefusesCopy, 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x32fb4637, 0x65fd482b), Parent::None, Tweak::RefusesCopy, 0x30031},
    {SCLASS_CTRL_MATRIX3, C(0xbe380a31, 0x310dc9e4), Parent::Box, Tweak::None, 0xe0034},
    {SCLASS_CTRL_FLOAT, C(0x4c415945, 0x52464c54), Parent::None, Tweak::None, 0xb0030},
    {SCLASS_CTRL_FLOAT, C(0x52454653, 0x46464c54), Parent::None, Tweak::None, 0x30009},
    {SCLASS_CTRL_FLOAT, C(0x717d7d1f, 0x124c173b), Parent::None, Tweak::RefusesCopy, 0x20000},
    {SCLASS_GEOMOBJECT, C(0x50320c9a, 0), Parent::Node, Tweak::None, 0x30016},
    {SCLASS_GEOMOBJECT, C(0x10b0, 0), Parent::Node, Tweak::RefusesCopy, 0x20000},
    {SCLASS_HELPER, C(0x74f93b03, 0x1eb34300), Parent::Node, Tweak::None, 0x30017},
    {SCLASS_HELPER, C(0x50465445, 0x53544143), Parent::Box, Tweak::None, 0x20000},
    {SCLASS_HELPER, C(0x2013, 0), Parent::Node, Tweak::RefusesCopy, 0x20000},
    {SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID, Parent::None, Tweak::None, 0x30007},
    {SCLASS_GEOMOBJECT, EmptyBaseObject::kClassID, Parent::None, Tweak::None, 0x20000},
};

class ClassifierTest : public SceneTest {
protected:
    Animatable* ParentOf(Parent kind) {
        switch (kind) {
        case Parent::Node:
            return ip->CreateObjectNode(host::NewDummyObject(), L"parent");
        case Parent::Box:
            return Keep(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
        case Parent::LayerTransform:
            return Keep(
                host::CreateInstance(SCLASS_CTRL_MATRIX3, Class_ID(0x18d026a1, 0x347d1cf3)));
        default:
            return nullptr;
        }
    }
    Animatable* Keep(void* created) {
        auto* a = static_cast<Animatable*>(created);
        if (a && a->IsRefTarget()) kept.push_back(static_cast<ReferenceTarget*>(a));
        return a;
    }
    void TearDown() override {
        for (ReferenceTarget* t : kept)
            t->MaybeAutoDelete();
        SceneTest::TearDown();
    }
    std::vector<ReferenceTarget*> kept;
};

TEST_F(ClassifierTest, HostClassesGetTheirCodes) {
    for (const HostCase& c : kHostCases) {
        SCOPED_TRACE(testing::Message() << "class " << std::hex << c.id.PartA() << ", "
                                        << c.id.PartB() << " parent " << int(c.parent));
        Animatable* a = Keep(host::CreateInstance(c.sc, c.id));
        ASSERT_NE(a, nullptr);
        if (c.tweak == Tweak::RefusesCopy) {
            ASSERT_TRUE(host::test::SetCanCopyAnimAnswer(a, FALSE));
        }
        if (c.tweak == Tweak::NotLeaf) {
            ASSERT_TRUE(host::test::SetLeafAnswer(a, FALSE));
        }
        EXPECT_EQ(ClassifyAnim(a, ParentOf(c.parent)), c.code) << std::hex << "0x" << c.code;
    }
}

// Every row of every table, on an animatable of the tests' own with the row's superclass and
// Class_ID (and, for conditional rows, the parent or sub-animatable the condition asks for):
// each row is reached and answers its code, so no row hides behind an earlier rule.
TEST_F(ClassifierTest, EveryTableRowAnswersItsCode) {
    namespace tables = classifier_tables;
    const struct {
        const char* table;
        SClass_ID sc;
        std::span<const ClassCode> rows;
    } objectTables[] = {
        {"materials", SCLASS_MATERIAL, tables::Materials()},
        {"maps", SCLASS_TEXMAP, tables::Texmaps()},
        {"space warps", SCLASS_WSM_OBJECT, tables::SpaceWarps()},
        {"containers", SCLASS_REFTARGET_CONTAINER, tables::RefTargContainers()},
        {"object-space modifiers", SCLASS_OSMODIFIER, tables::OSModifiers()},
        {"world-space modifiers", SCLASS_WSMODIFIER, tables::WSModifiers()},
        {"reference makers", SCLASS_REFMAKER, tables::RefMakers()},
        {"geometry", SCLASS_GEOMOBJECT, tables::GeomObjects()},
        {"lights", SCLASS_LIGHT, tables::Lights()},
        {"shapes", SCLASS_SHAPE, tables::Shapes()},
        {"helpers", SCLASS_HELPER, tables::Helpers()},
        {"external references", SCLASS_XREF_OBJECT, tables::XRefObjects()},
    };
    for (const auto& t : objectTables) {
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const ClassCode& row = t.rows[i];
            TestAnim a(t.sc, row.id);
            EXPECT_EQ(ClassifyAnim(&a, nullptr), row.code) << t.table << " row " << i;
        }
    }

    INode* node = ip->CreateObjectNode(host::NewDummyObject(), L"parent");
    TestAnim layerTransform(SCLASS_CTRL_MATRIX3, Class_ID(0x18d026a1, 0x347d1cf3));
    const std::span<const LeafControllerRow> leaves = tables::LeafControllers();
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const LeafControllerRow& row = leaves[i];
        switch (row.condition) {
        case LeafCondition::Sub2Listed:
            for (const Class_ID& listed : tables::LeafSub2Classes()) {
                TestControl c(row.sclass, row.id);
                c.Slots(3);
                c.Hold(2, new TestControl(SCLASS_CTRL_FLOAT, listed));
                EXPECT_EQ(ClassifyAnim(&c, nullptr), row.code)
                    << "leaf row " << i << " with sub-animatable " << std::hex << listed.PartA();
            }
            break;
        case LeafCondition::ParentIsLayerTransform: {
            TestControl c(row.sclass, row.id);
            EXPECT_EQ(ClassifyAnim(&c, &layerTransform), row.code) << "leaf row " << i;
            break;
        }
        case LeafCondition::ParentIsNode: {
            TestControl c(row.sclass, row.id);
            EXPECT_EQ(ClassifyAnim(&c, node), row.code) << "leaf row " << i;
            break;
        }
        case LeafCondition::None: {
            TestControl c(row.sclass, row.id);
            EXPECT_EQ(ClassifyAnim(&c, nullptr), row.code) << "leaf row " << i;
            break;
        }
        }
    }

    TestAnim locDepOwner(SCLASS_REFMAKER, Class_ID(0x848361cb, 0x913cc083));
    BlockHolder holder;
    holder.block->SetOwner(&locDepOwner);
    const std::span<const LeafControllerRow> refusers = tables::LocDepCopyRefusers();
    for (std::size_t i = 0; i < refusers.size(); ++i) {
        TestControl c(refusers[i].sclass, refusers[i].id);
        c.canCopy = FALSE;
        EXPECT_EQ(ClassifyAnim(&c, holder.block), refusers[i].code) << "copy refuser row " << i;
    }
    holder.block->SetOwner(&holder);
    const std::span<const ClassCode> transforms = tables::CopyRefusingTransforms();
    for (std::size_t i = 0; i < transforms.size(); ++i) {
        TestControl c(SCLASS_CTRL_MATRIX3, transforms[i].id);
        c.canCopy = FALSE;
        EXPECT_EQ(ClassifyAnim(&c, nullptr), transforms[i].code) << "transform row " << i;
    }

    const std::span<const BlockParentRow> blocks = tables::BlockParents();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TestAnim parent(blocks[i].parentSclass, blocks[i].parentId);
        EXPECT_EQ(ClassifyAnim(holder.block, &parent), blocks[i].code) << "block row " << i;
    }
}

TEST_F(ClassifierTest, NodesDerivedObjectsAndNothing) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), L"n");
    INode* other = ip->CreateObjectNode(host::NewDummyObject(), L"m");
    EXPECT_EQ(ClassifyAnim(nullptr, node), 0);
    EXPECT_EQ(ClassifyAnim(node, nullptr), 0x44000b);
    EXPECT_EQ(ClassifyAnim(node, other), 0x44000b) << "whatever its parent";
    IDerivedObject* dobj = CreateDerivedObject(host::NewDummyObject());
    node->SetObjectRef(dobj);
    EXPECT_EQ(ClassifyAnim(dobj, node), 0x220000);
    EXPECT_EQ(ClassifyAnim(dobj, dobj), 0xb002f);
    EXPECT_EQ(ClassifyAnim(dobj, nullptr), 0xb002f);

    TestAnim nothing(SCLASS_GEOMOBJECT, Class_ID(0xffffffff, 0));
    EXPECT_EQ(ClassifyAnim(&nothing, nullptr), 2);
}

TEST_F(ClassifierTest, FallbacksCountSubAnimatablesAndReferences) {
    // Held below by a test animatable, which releases it again.
    Control* ref = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    // Materials: several path levels make a material record; otherwise references decide.
    TestAnim mtl(SCLASS_MATERIAL, Class_ID(0x7e57, 1));
    EXPECT_EQ(ClassifyAnim(&mtl, nullptr), 0x10001);
    mtl.Slots(1);
    EXPECT_EQ(ClassifyAnim(&mtl, nullptr), 0x3001a) << "one sub-animatable: two path levels";
    // Maps below two path levels: references decide.
    TestAnim map(SCLASS_TEXMAP, Class_ID(0x7e57, 2));
    EXPECT_EQ(ClassifyAnim(&map, nullptr), 0x10001);
    map.Slots(1);
    EXPECT_EQ(ClassifyAnim(&map, nullptr), 0x3001b);
    // Space warps and helpers: a reference target gets references kept.
    TestAnim warp(SCLASS_WSM_OBJECT, Class_ID(0x7e57, 3));
    EXPECT_EQ(ClassifyAnim(&warp, nullptr), 0x30009);
    // Reference makers and other superclasses: no decision with several levels, else
    // references decide.
    TestAnim maker(0x1234, Class_ID(0x7e57, 4));
    EXPECT_EQ(ClassifyAnim(&maker, nullptr), 0x10001);
    maker.Slots(1);
    maker.Hold(0, ref);
    EXPECT_EQ(ClassifyAnim(&maker, nullptr), 0);
    TestAnim leave(0x1234, Class_ID(0x1200, 0));
    TestAnim refs(0x1234, Class_ID(0x100, 0));
    EXPECT_EQ(ClassifyAnim(&leave, nullptr), 2);
    EXPECT_EQ(ClassifyAnim(&refs, nullptr), 0x30009);
    // World-space modifiers: sub-animatables or references keep references.
    TestAnim wsm(SCLASS_WSMODIFIER, Class_ID(0x7e57, 5));
    EXPECT_EQ(ClassifyAnim(&wsm, nullptr), 0x30014);
    wsm.Slots(1);
    EXPECT_EQ(ClassifyAnim(&wsm, nullptr), 0x30015);
    // Object-space modifiers with sub-animatables: real-world map size or references.
    Animatable* rwms =
        Keep(host::CreateInstance(SCLASS_OSMODIFIER, Class_ID(0x52574d53, 0x4d4f4446)));
    host::test::SetStandInSlotCount(rwms, 1);
    EXPECT_EQ(ClassifyAnim(rwms, nullptr), 0x30028);
    // Cameras and shapes without a row.
    TestAnim camera(SCLASS_CAMERA, Class_ID(0x1001, 0));
    TestAnim shape(SCLASS_SHAPE, Class_ID(0x7e57, 6));
    EXPECT_EQ(ClassifyAnim(&camera, nullptr), 0xb002c);
    EXPECT_EQ(ClassifyAnim(&shape, nullptr), 0x30028);
    TestAnim block1(SCLASS_PARAMBLOCK, Class_ID(0x7e57, 7));
    EXPECT_EQ(ClassifyAnim(&block1, nullptr), 0x30003);
}

TEST_F(ClassifierTest, LeafControllersByStructure) {
    // A point3 controller of class (0x118f7e02, 0xfeee238b) descends when its third
    // sub-animatable is one of the listed float controllers.
    Animatable* point =
        Keep(host::CreateInstance(SCLASS_CTRL_POINT3, Class_ID(0x118f7e02, 0xfeee238b)));
    host::test::SetStandInSlotCount(point, 3);
    auto* listed = static_cast<ReferenceTarget*>(
        host::CreateInstance(SCLASS_CTRL_FLOAT, Class_ID(0x0ec62904, 0x185a28dc)));
    host::test::SetStandInSlot(point, 2, listed);
    EXPECT_EQ(ClassifyAnim(point, nullptr), 0x20000);
    host::test::SetStandInSlot(point, 2, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    EXPECT_EQ(ClassifyAnim(point, nullptr), 0x30009) << "no row: several levels, a target";

    // Unlisted leaf controllers: list controllers, then levels, then references.
    TestListControl list;
    EXPECT_EQ(ClassifyAnim(&list, nullptr), 0x30008);
    TestControl plain(SCLASS_CTRL_FLOAT, Class_ID(0x7e57, 8));
    EXPECT_EQ(ClassifyAnim(&plain, nullptr), 0x10001);
    plain.Slots(1);
    EXPECT_EQ(ClassifyAnim(&plain, nullptr), 0x30009);
    TestControl withBlock(SCLASS_CTRL_FLOAT, Class_ID(0x7e57, 9));
    withBlock.blocks.push_back(nullptr);
    EXPECT_EQ(ClassifyAnim(&withBlock, nullptr), 0x30009) << "a block is a path level too";
}

TEST_F(ClassifierTest, CopyRefusingControllersInTheListedOwnersBlock) {
    TestAnim owner(SCLASS_REFMAKER, Class_ID(0x848361cb, 0x913cc083));
    TestAnim otherOwner(SCLASS_REFMAKER, Class_ID(0x7e57, 10));
    BlockHolder holder;
    const Class_ID classes[] = {Class_ID(0x72930021, 0x06951211), Class_ID(0x69f672c0, 0x27927afa),
                                Class_ID(0x19357028, 0x428c5294)};
    const SClass_ID supers[] = {SCLASS_CTRL_FLOAT, SCLASS_CTRL_POINT3, SCLASS_CTRL_ROTATION};
    for (int k = 0; k < 3; ++k) {
        Animatable* c = Keep(host::CreateInstance(supers[k], classes[k]));
        holder.block->SetOwner(&owner);
        EXPECT_EQ(ClassifyAnim(c, holder.block), 0x3000c) << k;
        holder.block->SetOwner(&otherOwner);
        EXPECT_EQ(ClassifyAnim(c, holder.block), 0) << k;
        EXPECT_EQ(ClassifyAnim(c, &owner), 0) << "only inside a block";
    }
    holder.block->SetOwner(&holder);
}

TEST_F(ClassifierTest, ParticleFlowTestsUnderTheirNodes) {
    auto* action =
        static_cast<Object*>(host::CreateInstance(SCLASS_HELPER, Class_ID(0x50465445, 0x53544143)));
    INode* testNode = ip->CreateObjectNode(action, L"test");
    ASSERT_TRUE(IPFActionList::IsTest(testNode));
    EXPECT_EQ(ClassifyAnim(action, testNode), 0x230037);
    INode* other = ip->CreateObjectNode(host::NewDummyObject(), L"other");
    EXPECT_EQ(ClassifyAnim(action, other), 0x20000) << "a node that holds no test";
}

struct BlockCase {
    SClass_ID sc;
    Class_ID id;
    int code;
};

TEST_F(ClassifierTest, SecondGenerationBlocksByTheirParent) {
    BlockHolder holder;
    IParamBlock2* block = holder.block;
    const BlockCase cases[] = {
        {SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID, 0x230029},
        {SCLASS_CTRL_FLOAT, Class_ID(0x17127e3e, 0), 0x230004},
        {SCLASS_CTRL_FLOAT, Class_ID(0x4ceb45bd, 0x0b9c062e), 0x20000},
        {SCLASS_CTRL_FLOAT, Class_ID(0x18e02664, 0x21d309c3), 0x20000},
        {SCLASS_CTRL_POINT3, Class_ID(0x275c1ac1, 0x08b45ee2), 0x20000},
        {SCLASS_CTRL_MATRIX3, Class_ID(0x542e413e, 0x08241aa2), 0x20000},
        {SCLASS_CTRL_MATRIX3, Class_ID(0x1adf2684, 0x2e3b60d2), 0x20000},
        {SCLASS_CTRL_ROTATION, Class_ID(0x67a81cf9, 0x79c62151), 0x20000},
        {SCLASS_GEOMOBJECT, Class_ID(0x7bc209af, 0x01bbac5f), 0x23002a},
        {SCLASS_GEOMOBJECT, Class_ID(0x6c3600a5, 0x11634eb8), 0x23002a},
        {SCLASS_GEOMOBJECT, Class_ID(0x79fe41c2, 0x1d7b4fb1), 0x230029},
        {SCLASS_GEOMOBJECT, Class_ID(0x39712def, 0x10a72959), 0x230029},
        {SCLASS_LIGHT, Class_ID(0x2eaf2f07, 0x7ec44f31), 0x30036},
        {SCLASS_LIGHT, Class_ID(0x3c5575a1, 0x5fd602df), 0x30036},
        {SCLASS_HELPER, Class_ID(0x74f93b03, 0x1eb34300), 0x23002a},
        {SCLASS_REFTARGET_CONTAINER, Class_ID(0x6e4253a3, 0x7ffa3373), 0x20000},
        {SCLASS_OSMODIFIER, Class_ID(0xe11, 0), 0x23002a},
        {SCLASS_CTRL_POSITION, Class_ID(0x2019, 0), 0x23002a},
        {SCLASS_CTRL_POSITION, Class_ID(0x2011, 0), 0x23002a},
        {SCLASS_CTRL_ROTATION, Class_ID(0x2020, 0), 0x23002a},
        {SCLASS_CTRL_ROTATION, Class_ID(0x2021, 0), 0x23002a},
        {SCLASS_GEOMOBJECT, BOX_CLASS_ID, 0x230004},
        {SCLASS_OSMODIFIER, BEND_CLASS_ID, 0x230004},
    };
    for (const BlockCase& c : cases) {
        Animatable* parent = Keep(host::CreateInstance(c.sc, c.id));
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(ClassifyAnim(block, parent), c.code) << std::hex << c.id.PartA();
    }
    TestListControl list;
    EXPECT_EQ(ClassifyAnim(block, &list), 0x23002a) << "under a list controller";
    EXPECT_EQ(ClassifyAnim(block, nullptr), 0x20000) << "no record without a parent";
}

} // namespace
} // namespace refanimtest
