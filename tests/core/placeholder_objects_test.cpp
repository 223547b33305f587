// EmptyBaseObject and EmptyShape: what they answer in place of a node's real object.

#include "core/EmptyBaseObject.h"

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

TEST(Placeholders, CloneGivesANewEmptyObjectOfTheSameClass) {
    RemapDir remap;
    EmptyBaseObject obj;
    Owned objClone(obj.Clone(remap));
    EXPECT_NE(objClone.target, &obj);
    EXPECT_NE(dynamic_cast<EmptyBaseObject*>(objClone.target), nullptr);
}

} // namespace
