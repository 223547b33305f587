// The scene material library goes with the scene: every way of emptying the scene empties it,
// frees what only it held and tells its dependents, between the operation's notifications.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/mtl.h"
#include "sdk/notifycodes.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

std::vector<std::wstring>& Events() {
    static std::vector<std::wstring> events;
    return events;
}

void LogNotification(void*, NotifyInfo* info) {
    Events().push_back(L"notify " + std::to_wstring(info->intcode));
}

// Logs the structure messages of the library with the count it has when it sends them.
class LibraryWatch : public ReferenceMaker {
public:
    LibraryWatch() { ReplaceReference(0, host::GetSceneMtls()); }
    ~LibraryWatch() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return lib_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg,
                               BOOL) override {
        if (msg == REFMSG_SUBANIM_STRUCTURE_CHANGED)
            Events().push_back(L"library " + std::to_wstring(host::GetSceneMtls()->Count()));
        return REF_SUCCEED;
    }

protected:
    void SetReference(int, RefTargetHandle t) override { lib_ = t; }

private:
    RefTargetHandle lib_ = nullptr;
};

Mtl* NewMaterial(const wchar_t* name) {
    auto* mtl = static_cast<Mtl*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    mtl->SetName(name);
    return mtl;
}

struct ClearCase {
    const char* name;
    // Empties the scene; the path is a saved scene without library entries.
    std::function<void(Interface*, const std::wstring&)> run;
    std::vector<int> codes; // the notifications around it
};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.name;
}

class LibraryClear : public filetest::SceneFileTest,
                     public ::testing::WithParamInterface<ClearCase> {};

TEST_P(LibraryClear, EmptiesTheLibraryAndFreesWhatOnlyItHeld) {
    const ClearCase& c = GetParam();
    const std::wstring empty = PathOf(L"empty.tvh");
    ASSERT_TRUE(ip->SaveToFile(empty.c_str()));

    MtlBaseLib* lib = host::GetSceneMtls();
    Mtl* onNode = NewMaterial(L"On a node");
    MakeNode(L"a")->SetMtl(onNode);
    Mtl* onlyListed = NewMaterial(L"Only listed");
    lib->Add(onNode);
    lib->Add(onlyListed);
    ASSERT_EQ(lib->Count(), 2);
    const std::uint64_t onNodeSerial = onNode->HostSerial();
    const std::uint64_t onlyListedSerial = onlyListed->HostSerial();

    Events().clear();
    {
        LibraryWatch watch;
        filetest::Registration log(LogNotification, nullptr,
                                   {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET,
                                    NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW,
                                    NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN});
        c.run(ip, empty);
    }

    EXPECT_EQ(lib->Count(), 0);
    EXPECT_EQ(lib->FindMtlByName(L"Only listed"), -1);
    EXPECT_FALSE(host::IsLive(onlyListed, onlyListedSerial));
    EXPECT_FALSE(host::IsLive(onNode, onNodeSerial));
    std::vector<std::wstring> expected;
    if (!c.codes.empty()) expected.push_back(L"notify " + std::to_wstring(c.codes[0]));
    expected.push_back(L"library 0"); // one message, once the library is empty
    if (!c.codes.empty()) expected.push_back(L"notify " + std::to_wstring(c.codes[1]));
    EXPECT_EQ(Events(), expected);

    // The emptied library takes new entries as usual.
    Mtl* next = NewMaterial(L"Next");
    lib->Add(next);
    ASSERT_EQ(lib->Count(), 1);
    EXPECT_EQ((*lib)[0], next);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOfEmptyingTheScene, LibraryClear,
    ::testing::Values(ClearCase{"Reset",
                                [](Interface* i, const std::wstring&) { i->ResetScene(TRUE); },
                                {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET}},
                      ClearCase{"New",
                                [](Interface* i, const std::wstring&) { i->NewScene(); },
                                {NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW}},
                      ClearCase{"Open",
                                [](Interface* i, const std::wstring& path) {
                                    ASSERT_TRUE(i->LoadFromFile(path.c_str()));
                                },
                                {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN}},
                      ClearCase{
                          "TestReset",
                          [](Interface*, const std::wstring&) { host::test::ResetSceneForTest(); },
                          {}}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

} // namespace
