#include "sdk/classdesc.h"

#include <gtest/gtest.h>

namespace {

class Probe {
public:
    explicit Probe(bool loading) : loading(loading) {}
    bool loading;
};

class ProbeClassDesc : public ClassDesc2 {
public:
    ProbeClassDesc(SClass_ID sc, Class_ID id, const wchar_t* name)
        : sc_(sc), id_(id), name_(name) {}
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override { return new Probe(loading != FALSE); }
    const wchar_t* ClassName() override { return name_; }
    const wchar_t* InternalName() override { return L"ProbeInternal"; }
    SClass_ID SuperClassID() override { return sc_; }
    Class_ID ClassID() override { return id_; }
    const wchar_t* Category() override { return L"Tests"; }

private:
    SClass_ID sc_;
    Class_ID id_;
    const wchar_t* name_;
};

class ClassDirectory : public ::testing::Test {
protected:
    void TearDown() override {
        host::UnregisterHostClass(&probe);
        host::UnregisterHostClass(&sameIdOtherSuperclass);
        host::UnregisterHostClass(&duplicate);
    }
    ProbeClassDesc probe{0x50, Class_ID(0x5EED0001, 1), L"ProbeHelper"};
    ProbeClassDesc sameIdOtherSuperclass{0x10, Class_ID(0x5EED0001, 1), L"ProbeGeometry"};
    ProbeClassDesc duplicate{0x50, Class_ID(0x5EED0001, 1), L"ProbeDuplicate"};
};

TEST_F(ClassDirectory, FindsClassesBySuperclassAndClassID) {
    ASSERT_TRUE(host::RegisterHostClass(&probe));
    ASSERT_TRUE(host::RegisterHostClass(&sameIdOtherSuperclass));
    EXPECT_EQ(host::FindClass(0x50, Class_ID(0x5EED0001, 1)), &probe);
    EXPECT_EQ(host::FindClass(0x10, Class_ID(0x5EED0001, 1)), &sameIdOtherSuperclass);
    EXPECT_EQ(host::FindClass(0x50, Class_ID(0x5EED0001, 2)), nullptr);
    EXPECT_EQ(host::FindClassByName(L"probehelper"), &probe);
    EXPECT_EQ(host::FindClassByName(L"ProbeInternal"), &probe);
}

TEST_F(ClassDirectory, RefusesASecondClassWithTheSameIdentity) {
    ASSERT_TRUE(host::RegisterHostClass(&probe));
    const int count = host::NumClasses();
    EXPECT_FALSE(host::RegisterHostClass(&duplicate));
    EXPECT_EQ(host::NumClasses(), count);
    EXPECT_EQ(host::FindClass(0x50, Class_ID(0x5EED0001, 1)), &probe);
}

TEST_F(ClassDirectory, CreateInstanceMakesRegisteredClassesOnly) {
    EXPECT_EQ(host::CreateInstance(0x50, Class_ID(0x5EED0001, 1)), nullptr);
    ASSERT_TRUE(host::RegisterHostClass(&probe));
    auto* made = static_cast<Probe*>(host::CreateInstance(0x50, Class_ID(0x5EED0001, 1)));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->loading);
    delete made;
    host::UnregisterHostClass(&probe);
    EXPECT_EQ(host::FindClass(0x50, Class_ID(0x5EED0001, 1)), nullptr);
}

TEST_F(ClassDirectory, ClassDescriptorDefaults) {
    EXPECT_STREQ(probe.NonLocalizedClassName(), L"ProbeHelper");
    EXPECT_EQ(probe.HInstance(), nullptr);
    EXPECT_EQ(probe.NumInterfaces(), 0);
    EXPECT_EQ(probe.NumParamBlockDescs(), 0);
    EXPECT_EQ(probe.GetParamBlockDesc(0), nullptr);
    auto* fakeBlock = reinterpret_cast<ParamBlockDesc2*>(&probe); // only its address is used
    host::BindParamBlockDesc(&probe, fakeBlock);
    EXPECT_EQ(probe.NumParamBlockDescs(), 1);
    EXPECT_EQ(probe.GetParamBlockDesc(0), fakeBlock);
    host::UnbindParamBlockDesc(&probe, fakeBlock);
    EXPECT_EQ(probe.NumParamBlockDescs(), 0);
}

} // namespace
