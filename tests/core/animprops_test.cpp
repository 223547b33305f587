// Properties attached to animatables: a property listed twice is removed wholly and deleted once.

#include "core/animprops.h"

#include <gtest/gtest.h>

namespace {

struct Counted : AnimProperty {
    Counted(DWORD id, int* destroyed, BOOL keep = FALSE)
        : id_(id), destroyed_(destroyed), keep_(keep) {}
    ~Counted() override { ++*destroyed_; }
    DWORD ID() override { return id_; }
    BOOL DontDelete() override { return keep_; }

private:
    DWORD id_;
    int* destroyed_;
    BOOL keep_;
};

TEST(AnimProperties, FindAnswersTheFirstPropertyOfTheId) {
    int destroyed = 0;
    Animatable anim;
    EXPECT_EQ(FindAnimProperty(&anim, 7), nullptr);
    auto* a = new Counted(7, &destroyed);
    auto* b = new Counted(7, &destroyed);
    AddAnimProperty(&anim, new Counted(3, &destroyed));
    AddAnimProperty(&anim, a);
    AddAnimProperty(&anim, b);
    EXPECT_EQ(FindAnimProperty(&anim, 7), a);
    EXPECT_EQ(FindAnimProperty(&anim, 9), nullptr);
    EXPECT_EQ(anim.aprops.Count(), 3);
}

TEST(AnimProperties, PropertyAddedTwiceIsRemovedWhollyAndDeletedOnce) {
    int destroyed = 0;
    {
        Animatable anim;
        auto* twice = new Counted(7, &destroyed);
        auto* other = new Counted(8, &destroyed);
        AddAnimProperty(&anim, twice);
        AddAnimProperty(&anim, other);
        AddAnimProperty(&anim, twice);
        EXPECT_TRUE(RemoveAnimProperty(&anim, twice));
        EXPECT_EQ(destroyed, 1);
        ASSERT_EQ(anim.aprops.Count(), 1);
        EXPECT_EQ(anim.aprops[0], other);
        EXPECT_EQ(FindAnimProperty(&anim, 7), nullptr);
    }
    EXPECT_EQ(destroyed, 2); // the other one went with the animatable
}

TEST(AnimProperties, PropertyNotAttachedIsNeitherRemovedNorDeleted) {
    int destroyed = 0;
    Animatable anim;
    Counted loose(7, &destroyed);
    AddAnimProperty(&anim, new Counted(7, &destroyed));
    EXPECT_FALSE(RemoveAnimProperty(&anim, &loose));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(anim.aprops.Count(), 1);
}

TEST(AnimProperties, PropertyThatMustStayIsRemovedButNotDeleted) {
    int destroyed = 0;
    Counted kept(7, &destroyed, TRUE);
    {
        Animatable anim;
        AddAnimProperty(&anim, &kept);
        AddAnimProperty(&anim, &kept);
        EXPECT_TRUE(RemoveAnimProperty(&anim, &kept));
        EXPECT_EQ(anim.aprops.Count(), 0);
    }
    EXPECT_EQ(destroyed, 0);
}

} // namespace
