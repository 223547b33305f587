// Loading plug-ins that are linked into the test program: the host's call order, the failure
// reports, and the module handles behind LoadStringW.

#include "sdk/classdesc.h"
#include "sdk/hostversion.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/plugin.h"
#include "sdk/textconv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::vector<std::string> callLog;

class LoggedClassDesc : public ClassDesc2 {
public:
    LoggedClassDesc(ULONG part, const wchar_t* name) : id_(0x10ADED00, part), name_(name) {}
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return name_; }
    SClass_ID SuperClassID() override { return 0x50; }
    Class_ID ClassID() override { return id_; }
    const wchar_t* Category() override { return L"Tests"; }

private:
    Class_ID id_;
    const wchar_t* name_;
};

LoggedClassDesc classA0(1, L"A0"), classA1(2, L"A1"), classB0(3, L"B0");

// What each fake plug-in answers; a test changes these to make it fail.
struct Behaviour {
    std::string tag;
    std::vector<ClassDesc*> classes;
    ULONG version = host::kLibraryVersion;
    int initialized = 1;
    bool registerBeforeRefusing = false; // LibInitialize registers its callbacks, then answers 0
    BOOL attached = TRUE;
    bool throwInNumberClasses = false;
    HINSTANCE module = nullptr;
};
Behaviour pluginA{"A", {&classA0, &classA1}};
Behaviour pluginB{"B", {&classB0}};

void Log(const Behaviour& b, const std::string& call) {
    callLog.push_back(b.tag + "." + call);
}

void OnStartup(void* param, NotifyInfo*) {
    Log(*static_cast<Behaviour*>(param), "0x50");
}
void OnShutdown(void* param, NotifyInfo*) {
    Log(*static_cast<Behaviour*>(param), "73");
}

template <Behaviour& B> struct Exports {
    static BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
        Log(B, "DllMain(" + std::to_string(reason) + ")");
        if (reason == DLL_PROCESS_ATTACH) B.module = module;
        return B.attached;
    }
    static const wchar_t* LibDescription() { return L"Logged plug-in"; }
    static ULONG LibVersion() {
        Log(B, "LibVersion");
        return B.version;
    }
    static ULONG CanAutoDefer() {
        Log(B, "CanAutoDefer");
        return 0;
    }
    static int LibNumberClasses() {
        Log(B, "LibNumberClasses");
        if (B.throwInNumberClasses) throw std::runtime_error("no classes today");
        return static_cast<int>(B.classes.size());
    }
    static ClassDesc* LibClassDesc(int i) {
        Log(B, "LibClassDesc(" + std::to_string(i) + ")");
        return i >= 0 && i < static_cast<int>(B.classes.size()) ? B.classes[static_cast<size_t>(i)]
                                                                : nullptr;
    }
    static int LibInitialize() {
        Log(B, "LibInitialize");
        if (!B.initialized && !B.registerBeforeRefusing) return 0;
        RegisterNotification(&OnStartup, &B, NOTIFY_SYSTEM_STARTUP);
        RegisterNotification(&OnShutdown, &B, NOTIFY_SYSTEM_SHUTDOWN);
        return B.initialized;
    }
    static int LibShutdown() {
        Log(B, "LibShutdown");
        UnRegisterNotification(&OnStartup, &B, NOTIFY_SYSTEM_STARTUP);
        UnRegisterNotification(&OnShutdown, &B, NOTIFY_SYSTEM_SHUTDOWN);
        return 1;
    }
    static const host::ResourceTable* HostResourceTable();

    static host::PluginExports Get() {
        host::PluginExports e;
        e.name = B.tag + ".dlo";
        e.DllMain = &DllMain;
        e.LibDescription = &LibDescription;
        e.LibNumberClasses = &LibNumberClasses;
        e.LibClassDesc = &LibClassDesc;
        e.LibVersion = &LibVersion;
        e.LibInitialize = &LibInitialize;
        e.LibShutdown = &LibShutdown;
        e.CanAutoDefer = &CanAutoDefer;
        e.HostResourceTable = &HostResourceTable;
        return e;
    }
};

const host::StringResource kStringsA[] = {{1, L"Plug-in A"}, {132, L"RefAnimPFTest"}};
const host::DialogControl kControlsA[] = {{1023, L"EDIT", L"", 7, 7, 300, 120, 0},
                                          {1, L"BUTTON", L"OK", 130, 135, 50, 14, 0}};
const host::DialogTemplate kDialogsA[] = {{132, L"Reference Error", 314, 156, 0, kControlsA, 2}};
const host::ResourceTable kResourcesA = host::MakeResourceTable(kStringsA, kDialogsA);
const host::StringResource kStringsB[] = {{1, L"Plug-in B"}};
const host::ResourceTable kResourcesB = host::MakeResourceTable(kStringsB);

template <> const host::ResourceTable* Exports<pluginA>::HostResourceTable() {
    return &kResourcesA;
}
template <> const host::ResourceTable* Exports<pluginB>::HostResourceTable() {
    return &kResourcesB;
}

class StaticPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        callLog.clear();
        pluginA = Behaviour{"A", {&classA0, &classA1}};
        pluginB = Behaviour{"B", {&classB0}};
    }
    void TearDown() override { host::Shutdown(); }
};

TEST_F(StaticPlugin, HostCallsTheExportsInItsOrder) {
    EXPECT_TRUE(host::LoadPlugin(Exports<pluginA>::Get()).loaded);
    EXPECT_TRUE(host::LoadPlugin(Exports<pluginB>::Get()).loaded);
    host::BroadcastSystemStartup();
    host::Shutdown();
    EXPECT_THAT(callLog,
                ElementsAre("A.DllMain(1)", "A.LibVersion", "A.CanAutoDefer", "A.LibNumberClasses",
                            "A.LibClassDesc(0)", "A.LibClassDesc(1)", "A.LibInitialize", //
                            "B.DllMain(1)", "B.LibVersion", "B.CanAutoDefer", "B.LibNumberClasses",
                            "B.LibClassDesc(0)", "B.LibInitialize", //
                            "A.0x50", "B.0x50",                     //
                            "A.73", "B.73",                         //
                            "A.LibShutdown", "B.LibShutdown",       //
                            "A.DllMain(0)", "B.DllMain(0)"));
}

TEST_F(StaticPlugin, LoadedClassesAreInTheDirectoryUntilShutdown) {
    const auto result = host::LoadPlugin(Exports<pluginA>::Get());
    ASSERT_TRUE(result.loaded) << result.reason;
    EXPECT_EQ(host::FindClass(0x50, classA1.ClassID()), &classA1);
    const auto loaded = host::LoadedPlugins();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "A.dlo");
    EXPECT_EQ(loaded[0].description, L"Logged plug-in");
    EXPECT_EQ(loaded[0].numClasses, 2);
    EXPECT_EQ(loaded[0].module, pluginA.module);
    host::Shutdown();
    EXPECT_EQ(host::FindClass(0x50, classA1.ClassID()), nullptr);
    EXPECT_TRUE(host::LoadedPlugins().empty());
}

TEST_F(StaticPlugin, StartupIsBroadcastOnceAfterAllPlugins) {
    host::test::ClearNotificationLog();
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginA>::Get()).loaded);
    host::BroadcastSystemStartup();
    host::BroadcastSystemStartup();
    EXPECT_THAT(host::test::NotificationLog(), ElementsAre(NOTIFY_SYSTEM_STARTUP));
}

struct FailureCase {
    const char* name;
    void (*breakIt)(Behaviour&);
    const char* reason;
    bool attachedBeforeFailure;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticPluginFailure : public StaticPlugin,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StaticPluginFailure, IsReportedAndLeavesNothingRegistered) {
    const FailureCase& c = GetParam();
    c.breakIt(pluginA);
    const auto result = host::LoadPlugin(Exports<pluginA>::Get());
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.name, "A.dlo");
    EXPECT_THAT(result.reason, HasSubstr(c.reason));
    EXPECT_EQ(host::FindClass(0x50, classA0.ClassID()), nullptr);
    EXPECT_TRUE(host::LoadedPlugins().empty());
    wchar_t buffer[16];
    EXPECT_EQ(LoadStringW(pluginA.module, 1, buffer, 16), 0); // the module handle is gone
    const bool detached = !callLog.empty() && callLog.back() == "A.DllMain(0)";
    EXPECT_EQ(detached, c.attachedBeforeFailure);

    // The others still load.
    EXPECT_TRUE(host::LoadPlugin(Exports<pluginB>::Get()).loaded);
}

const FailureCase kFailures[] = {
    {"VersionMismatch", [](Behaviour& b) { b.version = 0x12345678; },
     "LibVersion 0x12345678 does not match the host's 0x", true},
    {"InitializeFails", [](Behaviour& b) { b.initialized = 0; }, "LibInitialize answered 0", true},
    {"NullClass", [](Behaviour& b) { b.classes.push_back(nullptr); },
     "LibClassDesc(2) answered null", true},
    {"DuplicateClass",
     [](Behaviour& b) {
         b.classes.push_back(&classB0);
         b.classes.push_back(&classB0);
     },
     "is already registered", true},
    {"EntryRefuses", [](Behaviour& b) { b.attached = FALSE; }, "the library entry answered FALSE",
     false},
    {"ExportThrows", [](Behaviour& b) { b.throwInNumberClasses = true; }, "no classes today", true},
};

INSTANTIATE_TEST_SUITE_P(Loader, StaticPluginFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StaticPlugin, ARefusedPluginsCallbacksAreNeverCalled) {
    pluginA.initialized = 0;
    pluginA.registerBeforeRefusing = true;
    const int before = host::test::RegisteredNotificationCount(NOTIFY_SYSTEM_STARTUP);
    EXPECT_FALSE(host::LoadPlugin(Exports<pluginA>::Get()).loaded);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SYSTEM_STARTUP), before);
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginB>::Get()).loaded);
    host::BroadcastSystemStartup();
    host::Shutdown();
    for (const std::string& call : callLog)
        EXPECT_NE(call.rfind("A.0", 0), 0u) << call; // no A.0x50
    EXPECT_THAT(callLog, ::testing::Contains("B.0x50"));
    EXPECT_THAT(callLog, ::testing::Not(::testing::Contains("A.73")));
}

TEST_F(StaticPlugin, MissingRequiredExportsAreNamed) {
    host::PluginExports e = Exports<pluginA>::Get();
    e.LibClassDesc = nullptr;
    e.LibVersion = nullptr;
    const auto result = host::LoadPlugin(e);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.reason, "missing exports: LibClassDesc, LibVersion");
    EXPECT_TRUE(callLog.empty()); // nothing of the plug-in ran
}

TEST_F(StaticPlugin, ThePluginIsLoadedOnlyOnce) {
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginA>::Get()).loaded);
    const auto again = host::LoadPlugin(Exports<pluginA>::Get());
    EXPECT_FALSE(again.loaded);
    EXPECT_EQ(again.reason, "already loaded");
    EXPECT_EQ(host::LoadedPlugins().size(), 1u);
}

TEST_F(StaticPlugin, LoadStringReadsThePluginsOwnTable) {
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginA>::Get()).loaded);
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginB>::Get()).loaded);
    ASSERT_NE(pluginA.module, pluginB.module);

    wchar_t buffer[512];
    EXPECT_EQ(LoadStringW(pluginA.module, 1, buffer, 512), 9);
    EXPECT_STREQ(buffer, L"Plug-in A");
    EXPECT_EQ(LoadStringW(pluginB.module, 1, buffer, 512), 9);
    EXPECT_STREQ(buffer, L"Plug-in B");
    EXPECT_EQ(LoadStringW(pluginB.module, 132, buffer, 512), 0);

    // String 132 and dialog 132 are separate namespaces.
    EXPECT_EQ(LoadStringW(pluginA.module, 132, buffer, 512), 13);
    EXPECT_STREQ(buffer, L"RefAnimPFTest");
    const host::DialogTemplate* dialog = host::FindDialogTemplate(pluginA.module, 132);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, L"Reference Error");
    EXPECT_EQ(dialog->numControls, 2);
    EXPECT_EQ(host::FindDialogTemplate(pluginA.module, 1), nullptr);
    EXPECT_EQ(host::FindDialogTemplate(pluginB.module, 132), nullptr);
}

TEST_F(StaticPlugin, LoadStringEdgeCases) {
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginA>::Get()).loaded);
    wchar_t buffer[8] = L"junk";
    EXPECT_EQ(LoadStringW(pluginA.module, 999, buffer, 8), 0);
    EXPECT_STREQ(buffer, L"");
    // Truncated to the buffer, always terminated.
    EXPECT_EQ(LoadStringW(pluginA.module, 132, buffer, 8), 7);
    EXPECT_STREQ(buffer, L"RefAnim");
    // A zero-sized buffer receives a read-only pointer to the text.
    const wchar_t* text = nullptr;
    EXPECT_EQ(LoadStringW(pluginA.module, 1, reinterpret_cast<wchar_t*>(&text), 0), 9);
    EXPECT_STREQ(text, L"Plug-in A");
    // The string object form is never cut.
    EXPECT_EQ(GetResourceStringAsMSTR(pluginA.module, 132), WStr(L"RefAnimPFTest"));
    EXPECT_EQ(GetResourceStringAsMSTR(pluginB.module, 132), WStr());
    // An unknown module answers nothing.
    EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 8), 0);
    EXPECT_EQ(GetResourceStringAsMSTR(nullptr, 1), WStr());
    EXPECT_EQ(DisableThreadLibraryCalls(pluginA.module), TRUE);
    EXPECT_EQ(DisableThreadLibraryCalls(nullptr), FALSE);
}

} // namespace

namespace {

// The library file a statically linked plug-in stands for, as GetModuleFileNameW answers it:
// absolute, cut to the buffer and always terminated; nothing for a plug-in without a file.
TEST_F(StaticPlugin, ModuleFileNameIsTheFileThePluginStandsFor) {
    host::PluginExports a = Exports<pluginA>::Get();
    a.path = "/opt/host/plugins/A.dlo";
    ASSERT_TRUE(host::LoadPlugin(a).loaded);
    ASSERT_TRUE(host::LoadPlugin(Exports<pluginB>::Get()).loaded);

    wchar_t buffer[64] = L"junk";
    EXPECT_EQ(GetModuleFileNameW(pluginA.module, buffer, 64), 23u);
    EXPECT_STREQ(buffer, L"/opt/host/plugins/A.dlo");
    const struct {
        DWORD size;
        DWORD answer;
        const wchar_t* text;
    } cuts[] = {{24, 23, L"/opt/host/plugins/A.dlo"},
                {23, 23, L"/opt/host/plugins/A.dl"},
                {5, 5, L"/opt"},
                {1, 1, L""}};
    for (const auto& cut : cuts) {
        wchar_t small[64] = L"junk";
        EXPECT_EQ(GetModuleFileNameW(pluginA.module, small, cut.size), cut.answer) << cut.size;
        EXPECT_STREQ(small, cut.text) << cut.size;
    }
    EXPECT_EQ(GetModuleFileNameW(pluginA.module, buffer, 0), 0u);
    EXPECT_EQ(GetModuleFileNameW(pluginA.module, nullptr, 64), 0u);
    EXPECT_EQ(GetModuleFileNameW(pluginB.module, buffer, 64), 0u) << "no file";
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 64), 0u);

    // A relative path is made absolute when the plug-in loads.
    host::Shutdown();
    a.path = "relative/A.dlo";
    ASSERT_TRUE(host::LoadPlugin(a).loaded);
    std::vector<wchar_t> wide(4096);
    ASSERT_GT(GetModuleFileNameW(pluginA.module, wide.data(), 4096), 0u);
    const std::wstring absolute = wide.data();
    EXPECT_EQ(absolute.front(), L'/');
    EXPECT_TRUE(absolute.ends_with(L"/relative/A.dlo")) << host::ToUtf8(absolute);
}

} // namespace
