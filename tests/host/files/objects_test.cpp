// Objects through a scene-file image: class directory, Save data, reference tables, staged
// loading, reference restoration after Load, real dependencies, unknown chunks, corrupt data
// and load faults.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <unordered_set>

#include "host/files/fileitems.h"
#include "host/files/scenefiles.h"
#include "sdk/animatable.h"
#include "src/files/fileimage.h"
#include "src/files/format.h"

namespace {

using filetest::ChunkAt;
using filetest::Item;
using filetest::Leaf;
using filetest::LoadEnd;
using filetest::PutU32;
using host::files::FileReader;
using host::files::FileWriter;

// Everything reachable from root through references.
std::vector<ReferenceTarget*> Reachable(ReferenceTarget* root) {
    std::vector<ReferenceTarget*> out;
    std::unordered_set<ReferenceTarget*> seen;
    std::vector<ReferenceTarget*> pending{root};
    while (!pending.empty()) {
        ReferenceTarget* t = pending.back();
        pending.pop_back();
        if (!t || !seen.insert(t).second) continue;
        out.push_back(t);
        for (int i = 0; i < t->NumRefs(); ++i)
            pending.push_back(t->GetReference(i));
    }
    return out;
}

std::vector<std::uint8_t> Save(const std::vector<ReferenceTarget*>& roots,
                               std::function<bool(ReferenceTarget*)> skip = {}) {
    FileWriter writer(std::move(skip));
    for (ReferenceTarget* r : roots)
        writer.Objects().Id(r);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    EXPECT_TRUE(writer.Finish(bytes, error)) << std::string(error.begin(), error.end());
    return bytes;
}

// Loads a file image and keeps what object 0 reaches; null with the error on failure.
ReferenceTarget* Load(const std::vector<std::uint8_t>& bytes, std::wstring* error = nullptr) {
    FileReader reader;
    std::wstring why;
    if (!reader.Read(bytes.data(), bytes.size(), filetest::CreateTestClass, why)) {
        if (error) *error = why;
        return nullptr;
    }
    reader.Objects().RestoreReferences();
    ReferenceTarget* root = reader.Objects().Count() ? reader.Objects().Get(0) : nullptr;
    reader.Objects().Keep({root});
    return root;
}

class SceneObjects : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = host::LiveAnimatableCount(); }
    void TearDown() override {
        // Each graph once, even when one test owns several parts of it.
        std::vector<ReferenceTarget*> all;
        std::unordered_set<ReferenceTarget*> seen;
        for (ReferenceTarget* r : owned_)
            for (ReferenceTarget* t : Reachable(r))
                if (seen.insert(t).second) all.push_back(t);
        host::files::FreeObjects(all);
        host::test::ClearLoadFaults();
        EXPECT_EQ(host::LiveAnimatableCount(), baseline_) << "objects leaked or freed twice";
    }
    // Frees the graph under root when the test ends.
    template <class T> T* Own(T* root) {
        owned_.push_back(root);
        return root;
    }

private:
    std::size_t baseline_ = 0;
    std::vector<ReferenceTarget*> owned_;
};

TEST_F(SceneObjects, GraphRoundTripsWithSharingCyclesAndNulls) {
    auto* a = Own(new Item(1));
    auto* b = new Item(2);
    auto* c = new Item(3);
    auto* leaf = new Leaf();
    leaf->samples = {0.5f, -2.0f, 8.25f};
    a->text = L"n\u00e4me \U0001F600";
    a->Link({b, nullptr, c, leaf});
    b->Link({c, leaf});
    c->Link({a}); // a cycle back to the root

    std::vector<std::uint8_t> bytes = Save({a});
    auto* a2 = dynamic_cast<Item*>(Own(Load(bytes)));
    ASSERT_NE(a2, nullptr);
    EXPECT_NE(a2, a);
    EXPECT_EQ(a2->value, 1);
    EXPECT_EQ(a2->text, a->text);
    ASSERT_EQ(a2->NumRefs(), 4);
    auto* b2 = dynamic_cast<Item*>(a2->GetReference(0));
    auto* c2 = dynamic_cast<Item*>(a2->GetReference(2));
    auto* leaf2 = dynamic_cast<Leaf*>(a2->GetReference(3));
    ASSERT_TRUE(b2 && c2 && leaf2);
    EXPECT_EQ(a2->GetReference(1), nullptr);
    EXPECT_EQ(b2->value, 2);
    EXPECT_EQ(c2->value, 3);
    EXPECT_EQ(b2->GetReference(0), c2); // shared, not copied
    EXPECT_EQ(b2->GetReference(1), leaf2);
    EXPECT_EQ(c2->GetReference(0), a2);
    EXPECT_EQ(leaf2->samples, leaf->samples);
    // The dependents bookkeeping followed the restored references.
    EXPECT_EQ(c2->NumDependents(), 2);
    EXPECT_EQ(a2->NumDependents(), 1);

    // Saved again, the file is the same.
    EXPECT_EQ(Save({a2}), bytes);
}

TEST_F(SceneObjects, LoadRunsBeforeReferencesAreRestored) {
    auto* holder = Own(new Item(0));
    std::vector<ReferenceTarget*> targets;
    for (int i = 0; i < 5; ++i)
        targets.push_back(i == 2 ? nullptr : new Item(10 + i));
    holder->Link(targets);

    auto* loaded = dynamic_cast<Item*>(Own(Load(Save({holder}))));
    ASSERT_NE(loaded, nullptr);
    // Only the saved non-null slots were set, each after Load had sized the list.
    std::vector<std::pair<int, bool>> expected = {{0, true}, {1, true}, {3, true}, {4, true}};
    EXPECT_EQ(loaded->setLog, expected);
    ASSERT_EQ(loaded->NumRefs(), 5);
    EXPECT_EQ(dynamic_cast<Item*>(loaded->GetReference(4))->value, 14);
}

TEST_F(SceneObjects, ReferencesBeyondTheLoadedCountAreNotSet) {
    auto* holder = Own(new Item(0));
    holder->loadEnd = LoadEnd::DropLastRef;
    holder->Link({new Item(1), new Item(2)});

    auto* loaded = dynamic_cast<Item*>(Own(Load(Save({holder}))));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->NumRefs(), 1);
    EXPECT_EQ(dynamic_cast<Item*>(loaded->GetReference(0))->value, 1);
    EXPECT_EQ(loaded->setLog.size(), 1u); // index 1 never reached SetReference
    // The second target, reached by nothing, was freed (TearDown checks the count).
}

// A reference that is no real dependency does not bring its target into the file; it keeps the
// target when the file holds it anyway.
TEST_F(SceneObjects, NoRealDependencyIsKeptOnlyWhenItsTargetIsWrittenAnyway) {
    auto* owner = Own(new Item(0));
    auto* mirror = new Item(1); // only a mirror: not a real dependency
    auto* shared = new Item(2); // a mirror here, but a real dependency of `other`
    auto* other = new Item(3);
    other->Link({shared});
    owner->Link({mirror, shared, other});
    owner->notRealIndices = {0, 1};

    FileWriter writer;
    writer.Objects().Id(owner);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    ASSERT_TRUE(writer.Finish(bytes, error));
    EXPECT_EQ(writer.Objects().ObjectCount(), 3); // owner, other, shared; not mirror

    auto* loaded = dynamic_cast<Item*>(Own(Load(bytes)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetReference(0), nullptr);
    auto* other2 = dynamic_cast<Item*>(loaded->GetReference(2));
    ASSERT_NE(other2, nullptr);
    auto* shared2 = dynamic_cast<Item*>(other2->GetReference(0));
    ASSERT_NE(shared2, nullptr);
    EXPECT_EQ(shared2->value, 2);
    EXPECT_EQ(loaded->GetReference(1), shared2) << "the same object as the real dependency's";
}

TEST_F(SceneObjects, SkippedTargetsAreWrittenAsNull) {
    auto* owner = Own(new Item(0));
    auto* hidden = new Item(1);
    owner->Link({hidden, new Item(2)});
    auto bytes = Save({owner}, [&](ReferenceTarget* t) { return t == hidden; });
    auto* loaded = dynamic_cast<Item*>(Own(Load(bytes)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetReference(0), nullptr);
    EXPECT_NE(loaded->GetReference(1), nullptr);
}

TEST_F(SceneObjects, UnknownChunksAreSkippedByTheLoader) {
    auto* item = Own(new Item(42));
    item->text = L"kept";
    item->writeUnknownChunks = true;
    auto* loaded = dynamic_cast<Item*>(Own(Load(Save({item}))));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 42);
    EXPECT_EQ(loaded->text, L"kept");
    EXPECT_FALSE(loaded->writeUnknownChunks); // the unknown chunk meant nothing to it
}

TEST_F(SceneObjects, LoadAnsweringEndCountsAsSuccess) {
    auto* item = Own(new Item(5));
    item->loadEnd = LoadEnd::End;
    item->Link({new Item(6)});
    auto* loaded = dynamic_cast<Item*>(Own(Load(Save({item}))));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(dynamic_cast<Item*>(loaded->GetReference(0))->value, 6);
}

TEST_F(SceneObjects, FailingLoadsGiveAClearErrorAndFreeEverything) {
    struct Case {
        LoadEnd end;
        const wchar_t* expected;
    };
    for (Case c : {Case{LoadEnd::Error, L"object 1 (TestItem) could not be loaded"},
                   Case{LoadEnd::Throw,
                        L"object 1 (TestItem) could not be loaded: TestItem refuses to load"}}) {
        auto* root = Own(new Item(0));
        auto* bad = new Item(1);
        bad->loadEnd = c.end;
        root->Link({bad, new Item(2)});
        std::wstring error;
        EXPECT_EQ(Load(Save({root}), &error), nullptr);
        EXPECT_EQ(error, c.expected);
    }
}

TEST_F(SceneObjects, UnknownClassIsAClearError) {
    auto* root = Own(new Item(0));
    root->Link({new filetest::Stranger()});
    std::wstring error;
    EXPECT_EQ(Load(Save({root}), &error), nullptr);
    EXPECT_EQ(error,
              L"unknown class \"TestStranger\" (superclass 0x200, Class_ID (0x7E570003, 0x1))");
}

// A small file used by the corruption cases: three items and a leaf.
std::vector<std::uint8_t> SampleFile() {
    auto* a = new Item(1);
    auto* b = new Item(2);
    auto* leaf = new Leaf();
    leaf->samples = {1, 2};
    a->text = L"sample";
    a->Link({b, leaf});
    b->Link({leaf});
    std::vector<std::uint8_t> bytes = Save({a});
    host::files::FreeObjects(Reachable(a));
    return bytes;
}

TEST_F(SceneObjects, EveryTruncationFailsCleanly) {
    std::vector<std::uint8_t> bytes = SampleFile();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        std::wstring error;
        EXPECT_EQ(Load(cut, &error), nullptr) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

struct Corruption {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const wchar_t* error;
};

class SceneCorruption : public SceneObjects, public ::testing::WithParamInterface<Corruption> {};

TEST_P(SceneCorruption, GivesTheErrorAndLeavesNothingBehind) {
    std::vector<std::uint8_t> bytes = SampleFile();
    GetParam().damage(bytes);
    std::wstring error;
    EXPECT_EQ(Load(bytes, &error), nullptr);
    EXPECT_EQ(error, GetParam().error);
}

using namespace host::files;

INSTANTIATE_TEST_SUITE_P(
    Table, SceneCorruption,
    ::testing::Values(
        Corruption{"Empty", [](auto& b) { b.clear(); }, L"not a scene file"},
        Corruption{"BadMagic", [](auto& b) { b[3] = 'x'; }, L"not a scene file"},
        Corruption{"NewerVersion", [](auto& b) { PutU32(b, 8, 2); },
                   L"unsupported scene-file version 2"},
        Corruption{"Garbage",
                   [](auto& b) {
                       for (std::size_t i = kPreambleSize; i < b.size(); ++i)
                           b[i] = static_cast<std::uint8_t>(i * 37 + 11);
                   },
                   L"the file is truncated or damaged"},
        Corruption{"ClassesLengthTooLong",
                   [](auto& b) { PutU32(b, kPreambleSize + 2, 0x7FFFFFFF); },
                   L"the file is truncated or damaged"},
        Corruption{"ClassLengthPastClasses",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{CLASSES, 0}, {CLASS, 0}}) + 2, 0x10000);
                   },
                   L"the class directory is damaged"},
        Corruption{"ObjectLengthPastObjects",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}}) + 2, 0x10000);
                   },
                   L"the object list is damaged at object 0"},
        Corruption{"ClassIndexOutOfRange",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}}) + 6, 9);
                   },
                   L"the header of object 0 is damaged"},
        Corruption{"ObjectIdOutOfOrder",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 1}}) + 10, 7);
                   },
                   L"the header of object 1 is damaged"},
        Corruption{"ReferenceCountTooLarge",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}, {REFS, 0}}) + 6, 1000);
                   },
                   L"the reference table of object 0 is damaged"},
        Corruption{"ReferenceToMissingObject",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}, {REFS, 0}}) + 10, 99);
                   },
                   L"object 0 refers to missing object 99"},
        Corruption{
            "ReferenceNegative",
            [](auto& b) {
                PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}, {REFS, 0}}) + 14, 0xFFFFFFF0);
            },
            L"object 0 refers to missing object -16"},
        Corruption{"UnknownClass",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{CLASSES, 0}, {CLASS, 0}}) + 10, 0xDEAD);
                   },
                   L"unknown class \"TestItem\" (superclass 0x200, Class_ID (0xDEAD, 0x1))"},
        Corruption{"ObjectDataDamaged",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}, {DATA, 0}}) + 8, 0xFFFF);
                   },
                   L"object 0 (TestItem) could not be loaded"},
        Corruption{"MissingSceneTables",
                   [](auto& b) {
                       b.resize(ChunkAt(b, {{SCENE, 0}}));
                   },
                   L"the file is truncated"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneObjects, InjectedLoadFaultsFailOrEndTheObjectsLoad) {
    std::vector<std::uint8_t> bytes = SampleFile();
    // Count the loader calls of a clean load first.
    int calls = 0;
    for (int n = 1;; ++n) {
        host::test::InjectLoadFault(n, IO_ERROR);
        std::wstring error;
        ReferenceTarget* root = Load(bytes, &error);
        host::test::ClearLoadFaults();
        if (root) {
            host::files::FreeObjects(Reachable(root));
            calls = n - 1;
            break;
        }
        EXPECT_NE(error.find(L"could not be loaded"), std::wstring::npos) << n;
    }
    EXPECT_GT(calls, 10);

    // IO_END from any call ends that object's load early; it counts as success or, when the
    // loader then misses data it needs, as a failure, never as a crash.
    for (int n = 1; n <= calls; ++n) {
        host::test::InjectLoadFault(n, IO_END);
        std::wstring error;
        if (ReferenceTarget* root = Load(bytes, &error)) host::files::FreeObjects(Reachable(root));
        host::test::ClearLoadFaults();
    }
}

} // namespace

namespace {

TEST_F(SceneObjects, ReferencesToTheScenesOwnObjectsGoToTheOpenScenesOnes) {
    auto* owner = Own(new Item(0));
    auto* savedLibrary = Own(new Item(100)); // stands for the scene's library when saving
    auto* openLibrary = Own(new Item(200));  // ... and in the scene that loads the file
    owner->Link({savedLibrary, new Item(1)});

    FileWriter writer;
    writer.Objects().SetExternal(savedLibrary, host::files::kExternalMtlLibrary);
    writer.Objects().Id(owner);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    ASSERT_TRUE(writer.Finish(bytes, error));
    EXPECT_EQ(writer.Objects().ObjectCount(), 2); // the library is not written

    FileReader reader;
    ASSERT_TRUE(reader.Read(bytes.data(), bytes.size(), filetest::CreateTestClass, error));
    reader.Objects().RestoreReferences({nullptr, openLibrary});
    auto* loaded = dynamic_cast<Item*>(Own(reader.Objects().Get(0)));
    reader.Objects().Keep({loaded});
    EXPECT_EQ(loaded->GetReference(0), openLibrary);
    EXPECT_EQ(openLibrary->NumDependents(), 1);
}

} // namespace
