// Animatable registry and property list; the remap directory of a clone operation.

#include <gtest/gtest.h>

#include <new>

#include "host/refs/refitems.h"

using namespace reftest;

namespace {

class AnimatableTest : public ::testing::Test {
protected:
    Log log;
    Items items{&log};
};

// Collects the test items among all animatables.
struct Collect : AnimEnum {
    std::vector<std::string> names;
    std::function<void(Item*)> onItem;
    std::string stopAt;
    int proc(Animatable* anim) override {
        auto* item = dynamic_cast<Item*>(anim);
        if (!item) return ANIM_ENUM_PROCEED;
        names.push_back(item->name);
        if (onItem) onItem(item);
        return item->name == stopAt ? ANIM_ENUM_STOP : ANIM_ENUM_PROCEED;
    }
};

TEST_F(AnimatableTest, EnumeratesLiveAnimatablesInCreationOrder) {
    Item* first = items.Make("first");
    items.Make("second");
    Item* third = items.Make("third");
    items.Make("fourth");
    third->DeleteMe();

    Collect all;
    EXPECT_TRUE(Animatable::EnumerateAllAnimatables(all));
    EXPECT_EQ(all.names, (std::vector<std::string>{"first", "second", "fourth"}));

    // Freed during the walk: skipped; made during the walk: not visited.
    Item* second = items.Make("second again");
    Collect changing;
    changing.onItem = [&](Item* item) {
        if (item != first) return;
        items.Make("late");
        second->DeleteMe();
    };
    Animatable::EnumerateAllAnimatables(changing);
    EXPECT_EQ(changing.names, (std::vector<std::string>{"first", "second", "fourth"}));

    Collect stopping;
    stopping.stopAt = "first";
    EXPECT_FALSE(Animatable::EnumerateAllAnimatables(stopping));
    EXPECT_EQ(stopping.names, (std::vector<std::string>{"first"}));
}

// What tests and records compare to know an animatable again: an address can be handed out
// again once freed, a serial never.
TEST_F(AnimatableTest, ASerialTellsAnAnimatableFromALaterOneAtItsAddress) {
    alignas(Animatable) unsigned char storage[sizeof(Animatable)];
    auto* first = new (storage) Animatable();
    const std::uint64_t serial = first->HostSerial();
    EXPECT_TRUE(host::IsLive(first, serial));
    first->~Animatable();
    EXPECT_FALSE(host::IsLive(first));
    EXPECT_FALSE(host::IsLive(first, serial));

    auto* second = new (storage) Animatable();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_TRUE(host::IsLive(first)) << "the address is alive again";
    EXPECT_FALSE(host::IsLive(first, serial)) << "the first animatable is not";
    EXPECT_TRUE(host::IsLive(second, second->HostSerial()));
    EXPECT_NE(second->HostSerial(), serial);
    second->~Animatable();
}

class Prop : public AnimProperty {
public:
    Prop(DWORD id, bool keep, std::vector<DWORD>* deleted)
        : id_(id), keep_(keep), deleted_(deleted) {}
    ~Prop() override { deleted_->push_back(id_); }
    BOOL DontDelete() override { return keep_; }
    DWORD ID() override { return id_; }

private:
    DWORD id_;
    bool keep_;
    std::vector<DWORD>* deleted_;
};

TEST_F(AnimatableTest, PropertyListFindsFirstMatchAndOwnsDeletableProperties) {
    std::vector<DWORD> deleted;
    Item* item = items.Make("item");
    Prop kept(0x8663dfa6, true, &deleted);
    AnimProperty* props[] = {new Prop(0x8663dfc5, false, &deleted), &kept,
                             new Prop(0x8663dfc5, false, &deleted)};
    item->aprops.Append(3, props);

    EXPECT_EQ(item->aprops.FindProperty(0x8663dfc5), 0);
    EXPECT_EQ(item->aprops.FindProperty(0x8663dfc5, 1), 2);
    EXPECT_EQ(item->aprops.FindProperty(0x8663dfa6), 1);
    EXPECT_EQ(item->aprops.FindProperty(0x1234), -1);

    item->DeleteMe();
    EXPECT_EQ(deleted, (std::vector<DWORD>{0x8663dfc5, 0x8663dfc5}));
}

TEST_F(AnimatableTest, DefaultCapabilityAnswers) {
    Item* item = items.Make("item");
    EXPECT_TRUE(item->CanCopyAnim());
    EXPECT_TRUE(item->AcceptsTransferredAnim());
    EXPECT_TRUE(item->AcceptsTransferredRefs());
    EXPECT_TRUE(item->MayTransferReference(0));
    EXPECT_TRUE(item->IsRealDependency(item));
    EXPECT_TRUE(item->IsRefMaker());
    EXPECT_TRUE(item->IsRefTarget());
    EXPECT_EQ(item->SubNumToRefNum(0), -1);
    EXPECT_EQ(item->GetInterface(ULONG(0x1010)), nullptr);
    EXPECT_EQ(item->GetCustAttribContainer(), nullptr);
}

struct CountingProc : PostPatchProc {
    int* runs;
    int* deletions;
    CountingProc(int* runs, int* deletions) : runs(runs), deletions(deletions) {}
    ~CountingProc() override { ++*deletions; }
    int Proc(RemapDir&) override { return ++*runs; }
};

TEST_F(AnimatableTest, RemapDirClonesOnceAndRunsPostPatchProcs) {
    Item* shared = items.Make("shared");
    Item* a = items.Make("a", 1);
    Item* b = items.Make("b", 1);
    a->ReplaceReference(0, shared);
    b->ReplaceReference(0, shared);

    RemapDir* remap = host::NewRemapDir();
    EXPECT_EQ(remap->CloneRef(nullptr), nullptr);
    EXPECT_EQ(remap->FindMapping(a), nullptr);
    auto* ca = static_cast<Item*>(remap->CloneRef(a));
    auto* cb = static_cast<Item*>(remap->CloneRef(b));
    EXPECT_EQ(remap->CloneRef(a), ca);
    EXPECT_EQ(remap->FindMapping(a), ca);
    EXPECT_EQ(ca->refs[0], cb->refs[0]); // shared was cloned once
    EXPECT_EQ(static_cast<Item*>(ca->refs[0])->name, "shared'");
    EXPECT_EQ(remap->Entries().size(), 3u);

    int runs = 0, deletions = 0;
    CountingProc kept(&runs, &deletions);
    remap->AddPostPatchProc(new CountingProc(&runs, &deletions), true);
    remap->AddPostPatchProc(&kept, false);
    remap->DeleteThis();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(deletions, 1);
    ca->DeleteMe();
    cb->DeleteMe();
    EXPECT_TRUE(log.Destroyed("shared'"));
}

} // namespace
