// The standard classes through a scene-file image: values, keys, blocks and their references
// come back; damaged block data is refused without harm.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/standardclasses.h"
#include "src/files/fileimage.h"

namespace {

ReferenceTarget* CreateByClass(SClass_ID sc, Class_ID id) {
    ClassDesc* cd = host::FindClass(sc, id);
    return cd ? static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(TRUE))) : nullptr;
}

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<T*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

// Saves the roots, loads them back and answers the loaded roots (in the same order).
std::vector<ReferenceTarget*> RoundTrip(const std::vector<ReferenceTarget*>& roots) {
    host::files::FileWriter writer;
    for (ReferenceTarget* r : roots)
        writer.Objects().Id(r);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    EXPECT_TRUE(writer.Finish(bytes, error));
    host::files::FileReader reader;
    EXPECT_TRUE(reader.Read(bytes.data(), bytes.size(), CreateByClass, error));
    reader.Objects().RestoreReferences();
    std::vector<ReferenceTarget*> loaded;
    for (std::size_t i = 0; i < roots.size(); ++i)
        loaded.push_back(reader.Objects().Get(static_cast<std::int32_t>(i)));
    reader.Objects().Keep(loaded);
    return loaded;
}

class FileRoundTripTest : public ::testing::Test {
protected:
    void TearDown() override { host::SetAnimating(false); }
};

TEST_F(FileRoundTripTest, MaterialWithMapAndValues) {
    Mtl* m = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    m->SetName(L"Brick");
    m->GetParamBlock(0)->SetValue(STDMTL_DIFFUSE, 0, Color(0.25f, 0.5f, 0.75f));
    m->GetParamBlock(0)->SetValue(STDMTL_OPACITY, 0, 40.0f);
    Texmap* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0, L"bricks.png");
    m->SetSubTexmap(ID_DI, map);

    auto* loaded = static_cast<Mtl*>(RoundTrip({m})[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), WStr(L"Brick"));
    IParamBlock2* pb = loaded->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetOwner(), loaded);
    EXPECT_EQ(pb->GetColor(STDMTL_DIFFUSE), Color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(pb->GetFloat(STDMTL_OPACITY), 40.0f);
    Texmap* loadedMap = loaded->GetSubTexmap(ID_DI);
    ASSERT_NE(loadedMap, nullptr);
    EXPECT_NE(loadedMap, map);
    EXPECT_STREQ(loadedMap->GetParamBlock(0)->GetStr(BITMAPTEX_FILENAME), L"bricks.png");
    m->DeleteMe();
    loaded->DeleteMe();
}

// A shown map is saved as its slot: the loaded material shows its own map of that slot; a map
// outside the slots is not saved.
struct ShownMapCase {
    const char* what;
    int slot; // -1: a map in no slot of the material
};

class ShownMapRoundTrip : public FileRoundTripTest,
                          public ::testing::WithParamInterface<ShownMapCase> {};

TEST_P(ShownMapRoundTrip, TheLoadedMaterialShowsItsOwnMapOfTheSlot) {
    Mtl* m = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    Texmap* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    if (GetParam().slot >= 0) m->SetSubTexmap(GetParam().slot, map);
    m->SetActiveTexmap(map);

    auto* loaded = static_cast<Mtl*>(RoundTrip({m})[0]);
    ASSERT_NE(loaded, nullptr);
    if (GetParam().slot >= 0) {
        ASSERT_NE(loaded->GetSubTexmap(GetParam().slot), nullptr);
        EXPECT_EQ(loaded->GetActiveTexmap(), loaded->GetSubTexmap(GetParam().slot));
        EXPECT_EQ(loaded->ActiveTexmapSlot(), GetParam().slot);
    } else {
        EXPECT_EQ(loaded->GetActiveTexmap(), nullptr);
    }
    m->DeleteMe();
    loaded->DeleteMe();
    if (GetParam().slot < 0) map->DeleteMe();
}

INSTANTIATE_TEST_SUITE_P(Slots, ShownMapRoundTrip,
                         ::testing::Values(ShownMapCase{"diffuse", ID_DI}, ShownMapCase{"bump", 8},
                                           ShownMapCase{"none", -1}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FileRoundTripTest, TransformControllerWithKeys) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    host::SetAnimating(true);
    Matrix3 a = TransMatrix(Point3(1, 2, 3));
    Matrix3 b = RotateZMatrix(1.0f) * TransMatrix(Point3(5, 0, 0));
    prs->SetValue(0, &a);
    prs->SetValue(100, &b);
    host::SetAnimating(false);
    prs->SetInheritanceFlags(INHERIT_ROT_X, TRUE);

    auto* loaded = static_cast<Control*>(RoundTrip({prs})[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->NumKeys(), 2);
    EXPECT_EQ(loaded->GetInheritanceFlags(), INHERIT_ROT_X);
    ASSERT_NE(loaded->GetRotationController(), nullptr);
    for (TimeValue t : {0, 50, 100}) {
        Matrix3 want, got;
        Interval valid = FOREVER;
        prs->GetValue(t, &want, valid);
        loaded->GetValue(t, &got, valid);
        EXPECT_EQ(got, want) << "at " << t;
    }
    prs->DeleteMe();
    loaded->DeleteMe();
}

TEST_F(FileRoundTripTest, BoxWithAControlledParameterAndBend) {
    auto* box = Make<ReferenceTarget>(SCLASS_GEOMOBJECT, BOX_CLASS_ID);
    IParamBlock2* pb = box->GetParamBlock(0);
    pb->SetValue(BOX_WIDTH, 0, 7.0f);
    pb->SetValue(BOX_HEIGHT_SEGS, 0, 3);
    pb->SetController(BOX_LENGTH, 0, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    host::SetAnimating(true);
    pb->SetValue(BOX_LENGTH, 100, 50.0f);
    host::SetAnimating(false);
    auto* bend = Make<ReferenceTarget>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
    bend->GetParamBlock(0)->SetValue(BEND_ANGLE, 0, 30.0f);

    auto loaded = RoundTrip({box, bend});
    IParamBlock2* lpb = loaded[0]->GetParamBlock(0);
    ASSERT_NE(lpb, nullptr);
    EXPECT_EQ(lpb->GetFloat(BOX_WIDTH), 7.0f);
    EXPECT_EQ(lpb->GetInt(BOX_HEIGHT_SEGS), 3);
    ASSERT_NE(lpb->GetController(BOX_LENGTH), nullptr);
    EXPECT_EQ(lpb->GetFloat(BOX_LENGTH, 50), pb->GetFloat(BOX_LENGTH, 50));
    EXPECT_EQ(loaded[1]->GetParamBlock(0)->GetFloat(BEND_ANGLE), 30.0f);
    for (ReferenceTarget* t : {box, bend, loaded[0], loaded[1]})
        t->DeleteMe();
}

// Every cut of a block's saved data inside a chunk is refused; a cut between chunks loads the
// chunks before it (the enclosing object chunk's length catches that case in a file).
TEST_F(FileRoundTripTest, TruncatedBlockDataIsRefusedCleanly) {
    Mtl* m = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    host::ChunkWriter w;
    ASSERT_EQ(m->GetParamBlock(0)->Save(&w), IO_OK);
    const std::vector<std::uint8_t> bytes = w.Bytes();
    std::vector<std::size_t> boundaries;
    for (std::size_t at = 0; at < bytes.size();) {
        boundaries.push_back(at);
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 2, 4);
        at += 6 + length;
    }
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        auto* pb = static_cast<IParamBlock2*>(CreateByClass(SCLASS_PARAMBLOCK2, Class_ID(0x82, 0)));
        host::ChunkReader r(bytes.data(), cut);
        const bool between =
            std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        EXPECT_EQ(pb->Load(&r), between ? IO_OK : IO_ERROR) << "cut at " << cut;
        pb->DeleteMe();
    }
    m->DeleteMe();
}

// A standard material's block image with one parameter chunk of the given header.
std::vector<std::uint8_t> BlockImage(ParamID id, int type, int count) {
    host::ChunkWriter w;
    w.BeginChunk(0x0100);
    const ULONG owner[3] = {SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID.PartA(),
                            STANDARD_MATERIAL_CLASS_ID.PartB()};
    const BlockID block = 0;
    w.Write(owner, sizeof(owner), nullptr);
    w.Write(&block, sizeof(block), nullptr);
    w.EndChunk();
    w.BeginChunk(0x0200);
    w.Write(&id, sizeof(id), nullptr);
    w.Write(&type, sizeof(type), nullptr);
    w.Write(&count, sizeof(count), nullptr);
    w.EndChunk();
    return w.Bytes();
}

TEST_F(FileRoundTripTest, DamagedParameterHeadersAreRefusedOrSkipped) {
    struct Case {
        const char* what;
        ParamID id;
        int type;
        int count;
        IOResult expected;
    };
    const Case cases[] = {
        {"a single parameter with two items", STDMTL_OPACITY, TYPE_PCNT_FRAC, 2, IO_ERROR},
        {"a negative count", STDMTL_OPACITY, TYPE_PCNT_FRAC, -1, IO_ERROR},
        {"a huge count", STDMTL_OPACITY, TYPE_PCNT_FRAC, 1 << 30, IO_ERROR},
        {"a value missing", STDMTL_OPACITY, TYPE_PCNT_FRAC, 1, IO_ERROR},
        {"another type: skipped", STDMTL_OPACITY, TYPE_INT, 1, IO_OK},
        {"an unknown parameter: skipped", 77, TYPE_FLOAT, 1, IO_OK},
    };
    for (const auto& c : cases) {
        const auto bytes = BlockImage(c.id, c.type, c.count);
        auto* pb = static_cast<IParamBlock2*>(CreateByClass(SCLASS_PARAMBLOCK2, Class_ID(0x82, 0)));
        host::ChunkReader r(bytes);
        EXPECT_EQ(pb->Load(&r), c.expected) << c.what;
        if (c.expected == IO_OK) {
            EXPECT_EQ(pb->GetFloat(STDMTL_OPACITY), 100.0f) << c.what;
        }
        pb->DeleteMe();
    }
}

TEST_F(FileRoundTripTest, ABlockOfAnUnknownClassIsRefused) {
    host::ChunkWriter w;
    w.BeginChunk(0x0100);
    const std::uint8_t header[14] = {0x34, 0x12, 0, 0, 0xEF, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0};
    w.Write(header, sizeof(header), nullptr);
    w.EndChunk();
    auto* pb = static_cast<IParamBlock2*>(CreateByClass(SCLASS_PARAMBLOCK2, Class_ID(0x82, 0)));
    host::ChunkReader r(w.Bytes());
    EXPECT_EQ(pb->Load(&r), IO_ERROR);
    pb->DeleteMe();
}

} // namespace
