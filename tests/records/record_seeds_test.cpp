// Scene files holding records of every record class: the seeds of the scene reader's fuzzer
// (tests/fuzz/corpus/records_*.tvh, written anew into the folder that
// TORVANES_WRITE_FUZZ_SEEDS names), and corrupt record chunks in such a file, which are load
// errors that leave the open scene as it was.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/RefHolder.h"
#include "core/classids.h"
#include "core/opstate.h"
#include "fuzz_seeds.h"
#include "merged_scene.h"
#include "node_record_fill.h"
#include "plugin/plugin.h"
#include "refanim/factory.h"
#include "sdk/classdesc.h"
#include "sdk/layer.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace recordstest {
namespace {

// Class_IDs as the tests print them.
std::set<std::string> Named(const std::set<Class_ID>& ids) {
    std::set<std::string> out;
    for (const Class_ID& id : ids) {
        char text[32];
        std::snprintf(text, sizeof text, "(0x%x, 0x%x)", static_cast<unsigned>(id.PartA()),
                      static_cast<unsigned>(id.PartB()));
        out.insert(text);
    }
    return out;
}

// The classes of expected that are not in got.
std::set<std::string> Missing(const std::set<Class_ID>& got, const std::set<Class_ID>& expected) {
    std::set<std::string> missing;
    const std::set<std::string> have = Named(got);
    for (const std::string& id : Named(expected))
        if (!have.count(id)) missing.insert(id);
    return missing;
}

// Every registered record class (superclasses of RefBase and RefAnim).
std::set<Class_ID> RecordClasses() {
    std::set<Class_ID> ids;
    for (int i = 0; i < LibNumberClasses(); ++i) {
        ClassDesc* desc = LibClassDesc(i);
        if (desc->SuperClassID() == REFANIM_SUPERCLASS_ID ||
            desc->SuperClassID() == REFBASE_SUPERCLASS_ID)
            ids.insert(desc->ClassID());
    }
    return ids;
}

// The classes of the records alive now.
std::set<Class_ID> LiveRecordClasses() {
    struct Collect : AnimEnum {
        std::set<Class_ID> ids;
        int proc(Animatable* a) override {
            if (a->SuperClassID() == REFANIM_SUPERCLASS_ID ||
                a->SuperClassID() == REFBASE_SUPERCLASS_ID)
                ids.insert(a->ClassID());
            return 1;
        }
    } collect;
    Animatable::EnumerateAllAnimatables(collect);
    return collect.ids;
}

// The scene as far as these tests compare it: each top-level node with its object's class.
std::wstring SceneText() {
    std::wstring out;
    INode* root = GetCOREInterface()->GetRootNode();
    for (int i = 0; i < root->NumberOfChildren(); ++i) {
        INode* n = root->GetChildNode(i);
        WStr cls;
        if (n->GetObjectRef()) n->GetObjectRef()->GetClassName(cls, false);
        out += std::wstring(n->GetName()) + L":" + cls.data() + L"\n";
    }
    return out;
}

// ---- The stand-in's scene-file layout, as far as the corruptions need it ----

struct Chunk {
    USHORT id;
    std::size_t header;  // offset of the header
    std::size_t content; // first byte after the header
    std::size_t end;     // one past the content
};

constexpr std::size_t kPreamble = 12;
constexpr USHORT kClasses = 0x0100, kClass = 0x0101, kObjects = 0x0200, kObject = 0x0201,
                 kData = 0x0202;

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) |
           (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24);
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The chunks in [start, end).
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& b, std::size_t start, std::size_t end) {
    std::vector<Chunk> out;
    while (start + 6 <= end) {
        const auto id = static_cast<USHORT>(b[start] | (b[start + 1] << 8));
        const std::size_t content = start + 6;
        const std::size_t stop = content + U32(b, start + 2);
        if (stop > end) break;
        out.push_back({id, start, content, stop});
        start = stop;
    }
    return out;
}

std::optional<Chunk> Find(const std::vector<Chunk>& chunks, USHORT id) {
    for (const Chunk& c : chunks)
        if (c.id == id) return c;
    return std::nullopt;
}

// Where an object's Save data lies in a scene file: the enclosing chunks (outermost first)
// and the DATA chunk of the first object of the class.
struct ObjectData {
    std::vector<Chunk> enclosing;
    Chunk data;
};

std::optional<ObjectData> DataOf(const std::vector<std::uint8_t>& b, Class_ID id) {
    const std::vector<Chunk> top = Chunks(b, kPreamble, b.size());
    const std::optional<Chunk> classes = Find(top, kClasses);
    const std::optional<Chunk> objects = Find(top, kObjects);
    if (!classes || !objects) return std::nullopt;
    std::uint32_t index = 0;
    bool known = false;
    for (const Chunk& c : Chunks(b, classes->content, classes->end)) {
        if (c.id != kClass) continue;
        if (Class_ID(U32(b, c.content + 4), U32(b, c.content + 8)) == id) {
            known = true;
            break;
        }
        ++index;
    }
    if (!known) return std::nullopt;
    for (const Chunk& o : Chunks(b, objects->content, objects->end)) {
        if (o.id != kObject || U32(b, o.content) != index) continue;
        const std::vector<Chunk> parts = Chunks(b, o.content + 8, o.end);
        if (const std::optional<Chunk> data = Find(parts, kData))
            return ObjectData{{*objects, o}, *data};
    }
    return std::nullopt;
}

// Removes n bytes at an offset inside the data chunk's chunk c and shortens c and every
// chunk around it, so that the file stays well formed around the cut.
void Cut(std::vector<std::uint8_t>& b, const ObjectData& where, const Chunk& c, std::size_t at,
         std::size_t n) {
    std::vector<Chunk> around = where.enclosing;
    around.push_back(where.data);
    around.push_back(c);
    for (const Chunk& e : around)
        PutU32(b, e.header + 2, U32(b, e.header + 2) - static_cast<std::uint32_t>(n));
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

class RecordSeeds : public MergedSceneTest {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        MergedSceneTest::TearDown();
    }

    // A reference of the merged scene with overrides of every kind the records keep: block
    // values, a table resize, a replaced reference parameter, a renamed material, a renamed
    // node and a local dependent.
    void BuildMergedSeed() {
        const MergedCopy copy = Merge();
        TorvanesHelper* helper = Reference(copy);
        copy.SphereBlock()->SetValue(SPHERE_RADIUS, 0, 40.0f);
        copy.SphereBlock()->SetValue(SPHERE_SEGS, 0, 8);
        copy.BendBlock(1)->SetValue(BEND_ANGLE, 0, -15.0f);
        copy.PaintBlock()->SetValue(STDMTL_DIFFUSE, 0, Color(0, 0, 1));
        copy.PaintBlock()->SetCount(STDMTL_MAP_AMOUNTS, 14);
        copy.PaintBlock()->SetValue(STDMTL_MAP_AMOUNTS, 0, 20.0f, 2);
        copy.PaintBlock()->SetValue(
            STDMTL_DIFFUSE_MAP, 0,
            static_cast<Texmap*>(static_cast<Animatable*>(
                ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID))));
        copy.AttributeBlock()->SetValue(kAttributeValue, 0, 7.5f);
        Point3 position(1, 2, 3);
        static_cast<Control*>(copy.PRSPart(0))->SetValue(0, &position);
        copy.Paint()->SetName(L"Varnish");
        helper->GetRefNode(1)->SetOverrideFlags(OvrName, TRUE, FALSE);
        helper->GetRefNode(1)->SetLocalName(WStr(L"Other%s"));
        ip->CreateObjectNode(copy.Sphere(), L"Local");
        // A holder keeps the records too, so that they outlast whatever the helper decides
        // when the file is opened.
        auto* holder = new RefHolder(3);
        holder->ReplaceReference(0, helper->GetRefNode(0));
        holder->ReplaceReference(1, helper->GetRefNode(1));
        holder->ReplaceReference(2, helper->GetRefMaterial(0));
        ip->CreateObjectNode(holder, L"Records");
    }

    // A node holding a plain record base with one record of every record class, each with a
    // path, a state and (every other one) an animatable it keeps.
    void BuildEveryClassSeed() {
        auto* owner = new RefBase(FALSE);
        owner->ReplaceReference(0, ip->CreateObjectNode(host::NewDummyObject(), L"Item"));
        int k = 0;
        for (int i = 0; i < LibNumberClasses(); ++i) {
            ClassDesc* desc = LibClassDesc(i);
            if (desc->SuperClassID() != REFANIM_SUPERCLASS_ID) continue;
            auto* r = static_cast<RefAnim*>(static_cast<Animatable*>(desc->Create(FALSE)));
            NamePath names;
            const WStr level(L"Level");
            names.Append(1, &level);
            r->SetPath(names);
            Tab<int> numbers;
            ++k;
            numbers.Append(1, &k);
            r->SetPathByNumber(numbers, FALSE);
            r->SetOverriddenState(
                static_cast<BYTE>(REFANIM_MODIFIED | (k % 2 ? REFANIM_ADDED : 0)));
            r->SetForceOverride(k % 3 == 0);
            owner->AppendRefAnim(r);
            if (k % 2) r->SetAnim(host::NewDefaultController(SCLASS_CTRL_FLOAT));
        }
        auto* holder = new RefHolder(1);
        holder->ReplaceReference(0, owner);
        ip->CreateObjectNode(holder, L"Holder");
    }

    // A node record whose saved data holds every chunk of its class (FillNode, an empty
    // world-space slot, a tracked animatable), of a persisted reference, on a node of its own,
    // its references on real targets where the list entries allow one, kept by a holder.
    void BuildNodeSeed() {
        TorvanesHelper* helper = NewHelper(L"Ref");
        helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
        auto* record = new RefNode(FALSE);
        record->SetHelper(helper);
        record->ReplaceReference(0, Dummy(L"Box001"));
        FillNode(record);
        RefModifier* empty = nullptr;
        record->WSRefMods.Append(1, &empty);
        RefAnim* tracked = CreateRefAnim(0x10001);
        NamePath names;
        const WStr level(L"TM");
        names.Append(1, &level);
        tracked->SetPath(names);
        Tab<int> numbers;
        int three = 3;
        numbers.Append(1, &three);
        tracked->SetPathByNumber(numbers, FALSE);
        record->AppendRefAnim(tracked);

        const int own = record->FirstOwnRef();
        int slot = own;
        record->ReplaceReference(slot++, NewMaterial(L"Paint"));
        record->ReplaceReference(slot++, Dummy(L"Rig"));
        for (const wchar_t* child : {L"Child1", L"Child2"})
            record->ReplaceReference(slot++, Dummy(child));
        record->ReplaceReference(slot++, ip->GetLayerManager()->CreateLayer(WStr(L"Shot")));
        slot += record->WSRefMods.Count() + record->OSRefMods.Count();
        for (int i = 0; i < record->ExclLights.Count(); ++i) {
            LightObject* light = host::NewOmniLight();
            ip->CreateObjectNode(light, (L"Key" + std::to_wstring(i)).c_str());
            record->ReplaceReference(slot++, light);
        }
        record->ReplaceReference(slot++, Dummy(L"Local")->GetObjectRef());

        auto* holder = new RefHolder(1);
        holder->ReplaceReference(0, record);
        ip->CreateObjectNode(holder, L"NodeRecord");
    }

    // Saves the scene where the seeds go (the corpus folder that TORVANES_WRITE_FUZZ_SEEDS
    // names, else beside the test's source file) and answers the bytes.
    std::vector<std::uint8_t> SaveSeed(const wchar_t* name) {
        const char* writeTo = std::getenv("TORVANES_WRITE_FUZZ_SEEDS");
        const std::filesystem::path path = writeTo
                                               ? std::filesystem::path(writeTo) / name
                                               : std::filesystem::path(file).replace_filename(name);
        EXPECT_TRUE(ip->SaveToFile(path.wstring().c_str())) << host::LastSceneFileError().data();
        std::vector<std::uint8_t> bytes = ReadFileBytes(path);
        if (!writeTo) std::filesystem::remove(path);
        return bytes;
    }

    std::vector<std::uint8_t> MergedSeed() {
        BuildMergedSeed();
        std::vector<std::uint8_t> bytes = SaveSeed(L"records_merged.tvh");
        host::test::ResetSceneForTest();
        return bytes;
    }
    std::vector<std::uint8_t> EveryClassSeed() {
        BuildEveryClassSeed();
        std::vector<std::uint8_t> bytes = SaveSeed(L"records_every_class.tvh");
        host::test::ResetSceneForTest();
        return bytes;
    }
    std::vector<std::uint8_t> NodeSeed() {
        BuildNodeSeed();
        std::vector<std::uint8_t> bytes = SaveSeed(L"records_node_every_chunk.tvh");
        host::test::ResetSceneForTest();
        return bytes;
    }
};

TEST_F(RecordSeeds, TheSeedsHoldARecordOfEveryClass) {
    std::set<Class_ID> loaded;
    for (const std::vector<std::uint8_t>& seed : {MergedSeed(), EveryClassSeed()}) {
        ASSERT_TRUE(host::test::LoadSceneFromBytes(seed.data(), seed.size()))
            << host::LastSceneFileError().data();
        const std::set<Class_ID> here = LiveRecordClasses();
        loaded.insert(here.begin(), here.end());
        host::test::ResetSceneForTest();
    }
    EXPECT_EQ(Missing(loaded, RecordClasses()), std::set<std::string>{});
}

TEST_F(RecordSeeds, TheCommittedSeedsLoadWithEveryRecordClass) {
    std::set<Class_ID> loaded;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SeedCorpusFolder())) {
        if (entry.path().filename().wstring().rfind(L"records_", 0) != 0) continue;
        ++seeds;
        const std::vector<std::uint8_t> bytes = ReadFileBytes(entry.path());
        EXPECT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
            << entry.path() << ": " << host::LastSceneFileError().data();
        const std::set<Class_ID> here = LiveRecordClasses();
        loaded.insert(here.begin(), here.end());
        host::test::ResetSceneForTest();
    }
    EXPECT_GT(seeds, 0);
    EXPECT_EQ(Missing(loaded, RecordClasses()), std::set<std::string>{});
}

// The node seed's record writes every chunk of its class, and the file brings it back with its
// values and its references on the scene's items.
TEST_F(RecordSeeds, TheNodeSeedHoldsEveryChunkOfANodeRecord) {
    const std::set<USHORT> every = {
        0x0000, 0x0007, 0x0008, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011,
        0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001C, 0x001D,
        0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0024, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C};
    std::vector<std::uint8_t> now = NodeSeed();
    const std::filesystem::path committed = SeedCorpusFolder() / "records_node_every_chunk.tvh";
    ASSERT_TRUE(std::filesystem::exists(committed)) << committed;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } seeds[] = {{"written now", std::move(now)}, {"committed", ReadFileBytes(committed)}};
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const std::optional<ObjectData> where = DataOf(seed.bytes, REFNODE_CLASS_ID);
        ASSERT_TRUE(where.has_value());
        std::set<USHORT> ids;
        for (const Chunk& c : Chunks(seed.bytes, where->data.content, where->data.end))
            ids.insert(c.id);
        EXPECT_EQ(ids, every);

        ASSERT_TRUE(host::test::LoadSceneFromBytes(seed.bytes.data(), seed.bytes.size()))
            << host::LastSceneFileError().data();
        INode* holder = ip->GetINodeByName(L"NodeRecord");
        ASSERT_NE(holder, nullptr);
        auto* record = dynamic_cast<RefNode*>(holder->GetObjectRef()->GetReference(0));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetNode(), ip->GetINodeByName(L"Box001"));
        EXPECT_EQ(record->OverriddenFlags, 0x1ffffffu);
        EXPECT_EQ(record->LocalName, WStr(L"MyBox"));
        EXPECT_EQ(record->UserProps, WStr(L"a = 1\r\nb = two"));
        EXPECT_EQ(record->WSModCount, 1);
        EXPECT_EQ(record->OSModCount, 3);
        ASSERT_EQ(record->WSRefMods.Count(), 2);
        EXPECT_EQ(record->WSRefMods[1], nullptr);
        ASSERT_EQ(record->OSRefMods.Count(), 4);
        EXPECT_EQ(record->OSRefMods[2], nullptr);
        EXPECT_EQ(record->DeletedMods.Count(), 1);
        EXPECT_EQ(record->RenamedMods.Count(), 1);
        EXPECT_EQ(record->ToggledMods.Count(), 1);
        ASSERT_NE(record->GetOverriddenMaterial(), nullptr);
        EXPECT_EQ(record->GetOverriddenMaterial()->GetName(), WStr(L"Paint"));
        EXPECT_EQ(record->Parent, ip->GetINodeByName(L"Rig"));
        ASSERT_NE(record->Layer, nullptr);
        EXPECT_EQ(static_cast<ILayer*>(record->Layer)->GetName(), WStr(L"Shot"));
        EXPECT_EQ(record->LocDepObject, ip->GetINodeByName(L"Local")->GetObjectRef());
        ASSERT_EQ(record->Children.Count(), 2);
        EXPECT_EQ(record->Children[0], ip->GetINodeByName(L"Child1"));
        EXPECT_EQ(record->Children[1], ip->GetINodeByName(L"Child2"));
        ASSERT_EQ(record->ExclLights.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            INode* key = ip->GetINodeByName((L"Key" + std::to_wstring(i)).c_str());
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(record->ExclLights[i], key->GetObjectRef()) << i;
        }
        EXPECT_EQ(record->ExclEffects.Count(), 2);
        ASSERT_EQ(record->NumRefAnims(), 1);
        auto* tracked = static_cast<RefAnim*>(record->GetRefAnim(0));
        ASSERT_NE(tracked, nullptr);
        EXPECT_EQ(tracked->GetOwner(), record);
        host::test::ResetSceneForTest();
    }
}

// A corrupt chunk in a record's data fails the open or merge of the whole file with an error
// that names the record, and leaves the open scene as it was.
TEST_F(RecordSeeds, ACorruptRecordChunkIsALoadErrorThatChangesNothing) {
    const std::vector<std::uint8_t> merged = MergedSeed();
    const std::vector<std::uint8_t> everyClass = EveryClassSeed();
    const std::vector<std::uint8_t> node = NodeSeed();
    using Corruption = std::function<bool(std::vector<std::uint8_t>&, const ObjectData&)>;
    // Sets the 32-bit content of the first chunk id in the object's data to v.
    auto setInt = [](USHORT id, std::uint32_t v) -> Corruption {
        return [id, v](std::vector<std::uint8_t>& b, const ObjectData& where) {
            const std::optional<Chunk> c = Find(Chunks(b, where.data.content, where.data.end), id);
            if (!c || c->end - c->content != 4) return false;
            PutU32(b, c->content, v);
            return true;
        };
    };
    // Cuts the last n bytes of the first chunk id in the object's data (or of its first
    // sub-chunk sub when given).
    auto cut = [](USHORT id, std::size_t n, int sub = -1) -> Corruption {
        return [id, n, sub](std::vector<std::uint8_t>& b, const ObjectData& where) {
            const std::optional<Chunk> c = Find(Chunks(b, where.data.content, where.data.end), id);
            if (!c) return false;
            ObjectData inner = where;
            Chunk target = *c;
            if (sub >= 0) {
                const std::optional<Chunk> s =
                    Find(Chunks(b, c->content, c->end), static_cast<USHORT>(sub));
                if (!s) return false;
                inner.enclosing.push_back(where.data);
                inner.data = *c;
                target = *s;
            }
            if (target.end - target.content < n) return false;
            Cut(b, inner, target, target.end - n, n);
            return true;
        };
    };
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& file;
        Class_ID record;
        Corruption corrupt;
    } cases[] = {
        {"node record with a negative list count", merged, REFNODE_CLASS_ID,
         setInt(0x0022, 0xffffffffu)},
        {"material record with a cut name", merged, REFMATERIAL_CLASS_ID, cut(0x0009, 1)},
        {"record base with a list count past the limit", everyClass, REFBASE_CLASS_ID,
         setInt(0x0022, 0x7fffffffu)},
        {"record with a negative path count", everyClass, Class_ID(0x10001, 0),
         setInt(35, 0x80000000u)},
        {"record without its state byte", everyClass, Class_ID(0x10001, 0), cut(39, 1)},
        {"local-dependency record with a cut path number", everyClass, Class_ID(0xc, 0),
         cut(38, 2)},
        {"block record with a negative entry count", merged, Class_ID(0x30003, 0),
         setInt(0x2a, 0xfffffff0u)},
        {"second-generation block record with a cut base chunk", merged, Class_ID(0x30004, 0),
         cut(0x29, 1, 39)},
        {"node record with a negative children count", node, REFNODE_CLASS_ID,
         setInt(0x000C, 0xffffffffu)},
        {"node record with a cut render chunk", node, REFNODE_CLASS_ID, cut(0x0012, 4)},
        {"node record with a modifier entry without its state", node, REFNODE_CLASS_ID,
         cut(0x0018, 1, 0x0000)},
        {"node record with a renamed modifier's cut index", node, REFNODE_CLASS_ID,
         cut(0x001F, 2, 0x0001)},
        {"node record with a count of modifier entries past the limit", node, REFNODE_CLASS_ID,
         setInt(0x0016, 0x7fffffffu)},
        {"node record with a cut selection-set list", node, REFNODE_CLASS_ID, cut(0x002B, 4)},
        {"node record with a cut effect list", node, REFNODE_CLASS_ID, cut(0x002C, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ObjectData> where = DataOf(c.file, c.record);
        ASSERT_TRUE(where.has_value());
        std::vector<std::uint8_t> bytes = c.file;
        ASSERT_TRUE(c.corrupt(bytes, *where)) << "no such chunk";

        host::test::ResetSceneForTest();
        ip->CreateObjectNode(host::NewDummyObject(), L"Mine");
        const std::wstring before = SceneText();
        EXPECT_FALSE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()));
        EXPECT_NE(std::wstring(host::LastSceneFileError().data()).find(L"could not be loaded"),
                  std::wstring::npos)
            << host::LastSceneFileError().data();
        EXPECT_EQ(SceneText(), before);
        EXPECT_FALSE(host::test::MergeSceneFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(SceneText(), before);
        // The intact file still loads.
        EXPECT_TRUE(host::test::MergeSceneFromBytes(c.file.data(), c.file.size()));
        EXPECT_NE(SceneText(), before);
    }
}

// A record list whose saved slot names something that is no record (here the item itself)
// loads with that slot empty; the other records keep their places.
TEST_F(RecordSeeds, ARecordSlotNamingAnotherKindStaysEmpty) {
    std::vector<std::uint8_t> bytes = EveryClassSeed();
    std::optional<ObjectData> where = DataOf(bytes, REFBASE_CLASS_ID);
    ASSERT_TRUE(where.has_value());
    const Chunk& object = where->enclosing.back();
    const std::optional<Chunk> refs = Find(Chunks(bytes, object.content + 8, object.end), 0x0203);
    ASSERT_TRUE(refs.has_value());
    ASSERT_GE(U32(bytes, refs->content), 3u);
    // Reference 0 is the item, reference 1 the first record.
    PutU32(bytes, refs->content + 4 + 4, U32(bytes, refs->content + 4));

    ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
        << host::LastSceneFileError().data();
    INode* holder = ip->GetINodeByName(L"Holder");
    ASSERT_NE(holder, nullptr);
    auto* base = dynamic_cast<RefBase*>(holder->GetObjectRef()->GetReference(0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetTarget(), ip->GetINodeByName(L"Item"));
    EXPECT_EQ(base->GetRefAnim(0), nullptr);
    ASSERT_NE(base->GetRefAnim(1), nullptr);
    EXPECT_EQ(static_cast<RefAnim*>(base->GetRefAnim(1))->GetOwner(), base);
    host::test::ResetSceneForTest();
}

} // namespace
} // namespace recordstest
