// EmptyBaseObject and EmptyShape: what they answer in place of a node's real object.

#include "core/EmptyBaseObject.h"
#include "core/EmptyShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Owned {
    explicit Owned(ReferenceTarget* t) : target(t) {}
    ~Owned() { target->DeleteThis(); }
    ReferenceTarget* target;
};

TEST(EmptyBaseObject, Answers) {
    EmptyBaseObject obj;
    EXPECT_EQ(obj.SuperClassID(), 0x10u);
    EXPECT_EQ(obj.ClassID(), Class_ID(0x8663dfa5, 0x3f273888));
    EXPECT_FALSE(obj.CanCopyAnim());
    EXPECT_TRUE(obj.HasUVW());
    EXPECT_EQ(obj.IsRenderable(), 0);
    EXPECT_EQ(obj.GetCreateMouseCallBack(), nullptr);
    EXPECT_EQ(obj.Eval(0).obj, &obj);
    EXPECT_EQ(obj.NumRefs(), 0);
    Tab<Class_ID> classes;
    Tab<WStr*> names;
    obj.GetCollapseTypes(classes, names);
    EXPECT_EQ(classes.Count(), 0);
    PartID part = 0;
    EXPECT_EQ(obj.NotifyRefChanged(FOREVER, nullptr, part, REFMSG_CHANGE, TRUE), REF_SUCCEED);
}

TEST(EmptyShape, Answers) {
    EmptyShape shape;
    EXPECT_EQ(shape.SuperClassID(), 0x40u);
    EXPECT_EQ(shape.ClassID(), Class_ID(0x8663dfa5, 0x3f273891));
    EXPECT_FALSE(shape.CanCopyAnim());
    EXPECT_EQ(shape.IsRenderable(), 0);
    EXPECT_EQ(shape.GetCreateMouseCallBack(), nullptr);
    EXPECT_EQ(shape.Eval(0).obj, &shape);
    EXPECT_EQ(shape.NumberOfCurves(0), 0);
    WStr name;
    shape.InitNodeName(name);
    EXPECT_EQ(name.str(), L"Shape");
    // The shape's own property list: an existing id keeps its place and takes the new data.
    int a = 1, b = 2;
    shape.SetProperty(7, &a);
    shape.SetProperty(7, &b);
    EXPECT_EQ(shape.GetProperty(7), &b);
}

TEST(Placeholders, CloneGivesANewEmptyObjectOfTheSameClass) {
    RemapDir remap;
    EmptyBaseObject obj;
    Owned objClone(obj.Clone(remap));
    EXPECT_NE(objClone.target, &obj);
    EXPECT_NE(dynamic_cast<EmptyBaseObject*>(objClone.target), nullptr);

    EmptyShape shape;
    Owned shapeClone(shape.Clone(remap));
    EXPECT_NE(shapeClone.target, &shape);
    EXPECT_NE(dynamic_cast<EmptyShape*>(shapeClone.target), nullptr);
}

} // namespace
