// The core interface "pluginManager": what scripts read of the loaded plug-ins.

#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/hostversion.h"
#include "sdk/plugin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PlainClassDesc : public ClassDesc2 {
public:
    explicit PlainClassDesc(ULONG part) : id_(0x51A7E000, part) {}
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Plain"; }
    SClass_ID SuperClassID() override { return 0x50; }
    Class_ID ClassID() override { return id_; }
    const wchar_t* Category() override { return L"Tests"; }

private:
    Class_ID id_;
};

PlainClassDesc plainA(1), plainB(2), plainC(3);
ClassDesc* const kTwoClasses[] = {&plainA, &plainB};

host::PluginExports Exports(const char* name, const wchar_t* (*describe)(), int (*count)(),
                            ClassDesc* (*classDesc)(int)) {
    host::PluginExports e;
    e.name = name;
    e.LibDescription = describe;
    e.LibNumberClasses = count;
    e.LibClassDesc = classDesc;
    e.LibVersion = [] { return static_cast<ULONG>(host::kLibraryVersion); };
    return e;
}

FPInterface* PluginManager() {
    return host::FindCoreInterface(L"pluginManager");
}

int DllCount() {
    FPInterfaceDesc* desc = PluginManager()->GetDesc();
    FPValue result;
    EXPECT_EQ(PluginManager()->Invoke(desc->FindProperty(L"pluginDllCount")->getterID, result),
              FPS_OK);
    return result.i;
}

FPValue CallWithIndex(const wchar_t* function, int zeroBasedIndex) {
    FPInterfaceDesc* desc = PluginManager()->GetDesc();
    FPParams params{FPValue::Index(zeroBasedIndex)};
    FPValue result;
    EXPECT_EQ(PluginManager()->Invoke(desc->FindFunction(function)->id, result, &params), FPS_OK);
    return result;
}

TEST(PluginManager, ListsTheLoadedPluginsInLoadOrder) {
    ASSERT_NE(PluginManager(), nullptr);
    EXPECT_EQ(DllCount(), 0);
    ASSERT_TRUE(host::LoadPlugin(Exports(
                                     "Two.dlo", [] { return L"Two classes"; }, [] { return 2; },
                                     [](int i) { return kTwoClasses[i]; }))
                    .loaded);
    ASSERT_TRUE(host::LoadPlugin(Exports(
                                     "One.dlo", [] { return L"One class"; }, [] { return 1; },
                                     [](int) -> ClassDesc* { return &plainC; }))
                    .loaded);
    EXPECT_EQ(DllCount(), 2);
    EXPECT_EQ(std::wstring(CallWithIndex(L"pluginDllName", 0).tstr->data()), L"Two classes");
    EXPECT_EQ(CallWithIndex(L"pluginDllClassCount", 0).i, 2);
    EXPECT_EQ(std::wstring(CallWithIndex(L"pluginDllName", 1).tstr->data()), L"One class");
    EXPECT_EQ(CallWithIndex(L"pluginDllClassCount", 1).i, 1);
    host::Shutdown();
    EXPECT_EQ(DllCount(), 0);
}

TEST(PluginManager, IndexOutsideTheListIsARangeError) {
    FPInterfaceDesc* desc = PluginManager()->GetDesc();
    for (int index : {-1, 0, 5}) {
        FPParams params{FPValue::Index(index)};
        FPValue result;
        EXPECT_THROW(
            PluginManager()->Invoke(desc->FindFunction(L"pluginDllName")->id, result, &params),
            host::OutOfRangeException)
            << index;
    }
}

} // namespace
