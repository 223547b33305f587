// The recorded items of second-generation blocks: the kind of each parameter type, capture and
// write-back per kind, finding a parameter again by name, and the saved item lists with their
// corrupt forms.

#include <gtest/gtest.h>

#include <cwchar>

#include "core/opstate.h"
#include "pblock_fixture.h"

using namespace pbrec;

namespace {

class Pblock2ParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        SetOperationState(OpIdle);
        source = new Owner;
        record = new Pblock2Record();
        record->ReplaceReference(0, source->block);
    }
    void TearDown() override {
        host::ClearUndoBuffer();
        record->DeleteMe();
        source->DeleteMe();
    }
    Owner* source = nullptr;
    Pblock2Record* record = nullptr;
};

std::vector<std::uint8_t> ListImage(const RefAnimPblock2::ParamList& list) {
    host::ChunkWriter w;
    w.BeginChunk(PBLOCK2_PARAMS_CHUNK);
    EXPECT_EQ(RefAnimPblock2::SaveParamList(&w, list), IO_OK);
    w.EndChunk();
    return w.TakeBytes();
}

IOResult LoadList(const std::vector<std::uint8_t>& bytes, RefAnimPblock2::ParamList& list) {
    host::ChunkReader r(bytes);
    if (r.OpenChunk() != IO_OK) return IO_ERROR;
    return RefAnimPblock2::LoadParamList(&r, list);
}

std::wstring Str(IParamBlock2* b, ParamID id) {
    const wchar_t* s = b->GetStr(id);
    return s ? s : L"(null)";
}

void Free(RefAnimPblock2::ParamList& list) {
    for (Pblock2Param* item : list)
        delete item;
    list.clear();
}

TEST(Pblock2Kinds, EveryParameterTypeHasItsKind) {
    const struct {
        int type;
        int kind;
    } cases[] = {
        {TYPE_RGBA, PB2PARAM_POINT3},
        {TYPE_POINT3, PB2PARAM_POINT3},
        {TYPE_POINT4, PB2PARAM_POINT4},
        {TYPE_FRGBA, PB2PARAM_POINT4},
        {TYPE_INT, PB2PARAM_INT},
        {TYPE_BOOL, PB2PARAM_INT},
        {TYPE_TIMEVALUE, PB2PARAM_INT},
        {TYPE_RADIOBTN_INDEX, PB2PARAM_INT},
        {TYPE_INDEX, PB2PARAM_INT},
        {TYPE_FLOAT, PB2PARAM_FLOAT},
        {TYPE_ANGLE, PB2PARAM_FLOAT},
        {TYPE_PCNT_FRAC, PB2PARAM_FLOAT},
        {TYPE_WORLD, PB2PARAM_FLOAT},
        {TYPE_COLOR_CHANNEL, PB2PARAM_FLOAT},
        {TYPE_MATRIX3, PB2PARAM_MATRIX3},
        {TYPE_STRING, PB2PARAM_STRING},
        {TYPE_FILENAME, PB2PARAM_STRING},
        {TYPE_BITMAP, PB2PARAM_BITMAP},
        {TYPE_POINT2, PB2PARAM_POINT2},
        {TYPE_FLOAT_TAB, PB2PARAM_FLOAT},
        {TYPE_TEXMAP_TAB, PB2PARAM_BASE},
        {TYPE_MTL, PB2PARAM_BASE},
        {TYPE_INODE, PB2PARAM_BASE},
        {TYPE_REFTARG, PB2PARAM_BASE},
        {-1, PB2PARAM_BASE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pblock2KindForType(c.type), c.kind) << "type " << c.type;
    for (int kind = 0; kind <= 10; ++kind) {
        Pblock2Param* item = CreatePblock2ParamForKind(kind);
        EXPECT_EQ(item->GetKind(), kind <= 9 ? kind : PB2PARAM_BASE) << "kind " << kind;
        delete item;
    }
}

TEST(Pblock2Kinds, TheParentDecidesTheTypeCode) {
    struct Parent : ReferenceTarget {
        Parent(SClass_ID s, Class_ID c) : sc(s), cls(c) {}
        SClass_ID SuperClassID() override { return sc; }
        Class_ID ClassID() override { return cls; }
        SClass_ID sc;
        Class_ID cls;
    };
    const struct {
        SClass_ID sc;
        Class_ID cls;
        int code;
    } cases[] = {
        {SCLASS_CUSTATTRIB, Class_ID(1, 2), 0x230029},
        {SCLASS_CTRL_POSITION, Class_ID(0x2019, 0), 0x23002a},
        {SCLASS_CTRL_POSITION, Class_ID(0x2011, 0), 0x23002a},
        {SCLASS_CTRL_ROTATION, Class_ID(0x2020, 0), 0x23002a},
        {SCLASS_CTRL_ROTATION, Class_ID(0x2021, 0), 0x23002a},
        {SCLASS_CTRL_ROTATION, Class_ID(0x2019, 0), 0x230004},
        {SCLASS_CTRL_POSITION, Class_ID(0x2019, 1), 0x230004},
        {SCLASS_GEOMOBJECT, Class_ID(0x10, 0), 0x230004},
    };
    for (const auto& c : cases) {
        Parent p(c.sc, c.cls);
        EXPECT_EQ(GetPblock2Kind(&p), c.code) << std::hex << c.sc << " " << c.cls.PartA();
    }
    EXPECT_EQ(GetPblock2Kind(nullptr), 0x230004);
}

// Each kind reads its value from one block, writes it into another, and comes back from its
// saved form.
TEST_F(Pblock2ParamTest, CaptureApplyAndSavePerKind) {
    Matrix3 turned;
    turned.SetRow(0, Point3(0, 1, 0));
    turned.SetRow(1, Point3(-1, 0, 0));
    turned.SetTrans(Point3(7, 8, 9));
    struct Case {
        const char* what;
        ParamID id;
        int tab;
        int kind;
        std::function<void(IParamBlock2*)> set;
        std::function<bool(IParamBlock2*)> holds;
        bool alwaysWritten;
    };
    const Case cases[] = {
        {"float", kFloat, 0, PB2PARAM_FLOAT, [](auto* b) { b->SetValue(kFloat, 0, 2.5f); },
         [](auto* b) { return b->GetFloat(kFloat) == 2.5f; }, false},
        {"angle", kAngle, 0, PB2PARAM_FLOAT, [](auto* b) { b->SetValue(kAngle, 0, 1.25f); },
         [](auto* b) { return b->GetFloat(kAngle) == 1.25f; }, false},
        {"int", kInt, 0, PB2PARAM_INT, [](auto* b) { b->SetValue(kInt, 0, -9); },
         [](auto* b) { return b->GetInt(kInt) == -9; }, false},
        {"bool", kBool, 0, PB2PARAM_INT, [](auto* b) { b->SetValue(kBool, 0, 0); },
         [](auto* b) { return b->GetInt(kBool) == 0; }, false},
        {"time", kTime, 0, PB2PARAM_INT, [](auto* b) { b->SetValue(kTime, 0, 4800); },
         [](auto* b) { return b->GetInt(kTime) == 4800; }, false},
        {"colour", kColor, 0, PB2PARAM_POINT3,
         [](auto* b) { b->SetValue(kColor, 0, Color(0, 0.5f, 1)); },
         [](auto* b) { return b->GetColor(kColor) == Color(0, 0.5f, 1); }, false},
        {"point3", kPoint3, 0, PB2PARAM_POINT3,
         [](auto* b) { b->SetValue(kPoint3, 0, Point3(1, 2, 3)); },
         [](auto* b) { return b->GetPoint3(kPoint3) == Point3(1, 2, 3); }, false},
        {"point4", kPoint4, 0, PB2PARAM_POINT4,
         [](auto* b) { b->SetValue(kPoint4, 0, Point4(1, 2, 3, 4)); },
         [](auto* b) {
             Point4 p;
             Interval v = FOREVER;
             return b->GetValue(kPoint4, 0, p, v) && p == Point4(1, 2, 3, 4);
         },
         false},
        {"colour with alpha", kAColor, 0, PB2PARAM_POINT4,
         [](auto* b) { b->SetValue(kAColor, 0, AColor(0.1f, 0.2f, 0.3f, 0.4f)); },
         [](auto* b) {
             AColor c;
             Interval v = FOREVER;
             return b->GetValue(kAColor, 0, c, v, 0) && c.a == 0.4f && c.g == 0.2f;
         },
         false},
        {"point2", kPoint2, 0, PB2PARAM_POINT2,
         [](auto* b) { b->SetValue(kPoint2, 0, Point2(5, 6)); },
         [](auto* b) {
             Point2 p;
             Interval v = FOREVER;
             return b->GetValue(kPoint2, 0, p, v) && p == Point2(5, 6);
         },
         false},
        {"matrix3", kMatrix, 0, PB2PARAM_MATRIX3, [&](auto* b) { b->SetValue(kMatrix, 0, turned); },
         [&](auto* b) {
             Matrix3 m;
             Interval v = FOREVER;
             return b->GetValue(kMatrix, 0, m, v) && m == turned;
         },
         false},
        {"string", kString, 0, PB2PARAM_STRING,
         [](auto* b) { b->SetValue(kString, 0, L"second %s"); },
         [](auto* b) { return Str(b, kString) == L"second %s"; }, true},
        {"file name", kFile, 0, PB2PARAM_STRING,
         [](auto* b) { b->SetValue(kFile, 0, L"maps/a.png"); },
         [](auto* b) { return Str(b, kFile) == L"maps/a.png"; }, true},
        {"bitmap", kBitmap, 0, PB2PARAM_BITMAP,
         [](auto* b) { b->SetValue(kBitmap, 0, PBBitmap(L"pic.png")); },
         [](auto* b) {
             PBBitmap* bm = nullptr;
             Interval v = FOREVER;
             return b->GetValue(kBitmap, 0, bm, v) && bm && bm->FileName() == L"pic.png";
         },
         true},
        {"table item", kWeights, 2, PB2PARAM_FLOAT,
         [](auto* b) { b->SetValue(kWeights, 0, 7.5f, 2); },
         [](auto* b) { return b->GetFloat(kWeights, 0, 2) == 7.5f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(source->block);
        Pblock2Param* item = CreatePblock2ParamForType(record, c.id, c.tab);
        EXPECT_EQ(item->GetKind(), c.kind);
        EXPECT_EQ(item->ParamId, c.id);
        EXPECT_EQ(item->TabIndex, c.tab);

        Owner target;
        EXPECT_FALSE(c.holds(target.block));
        Listener listener(target.block);
        item->ApplyToBlock(target.block);
        EXPECT_TRUE(c.holds(target.block));
        EXPECT_EQ(item->ParamId, c.id);
        const std::size_t heard = listener.heard.size();
        item->ApplyToBlock(target.block);
        EXPECT_EQ(listener.heard.size() > heard, c.alwaysWritten) << "a second write";
        listener.DeleteAllRefs();

        RefAnimPblock2::ParamList list{item};
        RefAnimPblock2::ParamList loaded;
        ASSERT_EQ(LoadList(ListImage(list), loaded), IO_OK);
        EXPECT_EQ(Describe(loaded), Describe(list));
        Pblock2Param* copy = item->Clone();
        EXPECT_EQ(Describe(copy), Describe(item));
        delete copy;
        Free(loaded);
        Free(list);
    }
}

TEST_F(Pblock2ParamTest, TableSizesAndReferencesAsItems) {
    source->block->SetCount(kWeights, 5);
    auto* size = new TabParam;
    Pblock2Param::Init(size, kWeights, -1, source->block);
    EXPECT_EQ(size->Count, 5);
    EXPECT_EQ(size->BaseType, TYPE_FLOAT);
    EXPECT_EQ(size->Name, WStr(L"weights"));
    Owner target;
    size->ApplyToBlock(target.block);
    EXPECT_EQ(target.block->Count(kWeights), 5);
    size->BaseType = TYPE_INT;
    size->Count = 1;
    size->ApplyToBlock(target.block);
    EXPECT_EQ(target.block->Count(kWeights), 5) << "a table of another type is not resized";

    // Reference-valued parameters keep no value: their targets get records of their own.
    Pblock2Param* map = CreatePblock2ParamForType(record, kMap, 0);
    EXPECT_EQ(map->GetKind(), PB2PARAM_BASE);
    map->ApplyToBlock(target.block);
    EXPECT_EQ(map->ParamId, kMap);
    delete map;
    delete size;
}

TEST_F(Pblock2ParamTest, AParameterIsFoundByNameAfterItsIdentifierChanged) {
    source->block->SetValue(kInt, 0, 11);
    source->block->SetValue(kWeights, 0, 3.5f, 1);
    Pblock2Param* steps = CreatePblock2ParamForType(record, kInt, 0);
    Pblock2Param* weight = CreatePblock2ParamForType(record, kWeights, 1);
    Owner changed(&RenumberedDesc());
    IParamBlock2* pb = changed.block;
    steps->ApplyToBlock(pb);
    weight->ApplyToBlock(pb);
    EXPECT_EQ(steps->ParamId, 100 + kInt) << "the item takes the new identifier";
    EXPECT_EQ(pb->GetInt(100 + kInt), 11);
    EXPECT_EQ(weight->ParamId, 100 + kWeights);
    EXPECT_EQ(pb->GetFloat(100 + kWeights, 0, 1), 3.5f);
    delete steps;
    delete weight;
}

TEST_F(Pblock2ParamTest, ItemsThatNoLongerFitAreDisabled) {
    struct Case {
        const char* what;
        std::function<Pblock2Param*()> make;
        std::function<void(IParamBlock2*)> prepare;
    };
    const Case cases[] = {
        {"name gone",
         [&] {
             Pblock2Param* p = CreatePblock2ParamForType(record, kInt, 0);
             p->Name = L"gone";
             return p;
         },
         nullptr},
        {"read-only parameter", [&] { return CreatePblock2ParamForType(record, kLocked, 0); },
         nullptr},
        {"table item past the end", [&] { return CreatePblock2ParamForType(record, kWeights, 2); },
         [](IParamBlock2* b) { b->SetCount(kWeights, 2); }},
        {"single parameter with an item index",
         [&] {
             Pblock2Param* p = CreatePblock2ParamForType(record, kInt, 0);
             p->TabIndex = 1;
             return p;
         },
         nullptr},
        {"type of another kind",
         [&] {
             auto* p = new FloatParam;
             p->Name = L"steps";
             p->ParamId = kInt;
             p->Value = 3.0f;
             return static_cast<Pblock2Param*>(p);
         },
         nullptr},
        {"float under a controller of several parts",
         [&] {
             auto* p = new FloatParam;
             Pblock2Param::Init(p, kFloat, 0, source->block);
             p->Value = 42.0f;
             return static_cast<Pblock2Param*>(p);
         },
         [](IParamBlock2* b) { b->SetController(kFloat, 0, new PartsControl); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner target;
        if (c.prepare) c.prepare(target.block);
        Listener listener(target.block);
        Pblock2Param* item = c.make();
        item->ApplyToBlock(target.block);
        EXPECT_EQ(item->ParamId, -1);
        EXPECT_TRUE(listener.heard.empty()) << "nothing is written";
        item->ApplyToBlock(target.block);
        EXPECT_TRUE(listener.heard.empty());
        listener.DeleteAllRefs();
        delete item;
    }
    int type = 0, table = 0;
    Pblock2Param none;
    none.Name = L"nothing";
    EXPECT_FALSE(IsParamValid(&none, source->block, &type, &table));
    EXPECT_EQ(type, -1);
    Pblock2Param weights;
    weights.Name = L"weights";
    weights.TabIndex = 2;
    EXPECT_TRUE(IsParamValid(&weights, source->block, &type, &table));
    EXPECT_EQ(type, TYPE_FLOAT) << "the type without the table bit";
    EXPECT_EQ(table, TYPE_TAB);
}

// A table size read from a file cannot be negative; a large one is only a hint (the record
// bounds it when it writes the table back).
TEST_F(Pblock2ParamTest, ATableSizeWithANegativeCountIsALoadError) {
    for (int count : {-1, 20000000}) {
        SCOPED_TRACE(count);
        auto* size = new TabParam;
        Pblock2Param::Init(size, kWeights, -1, source->block);
        size->Count = count;
        RefAnimPblock2::ParamList list{size};
        RefAnimPblock2::ParamList loaded;
        EXPECT_EQ(LoadList(ListImage(list), loaded) == IO_OK, count >= 0);
        EXPECT_EQ(loaded.size(), count >= 0 ? 1u : 0u);
        Free(loaded);
        Free(list);
    }
}

// A bitmap item keeps the bitmap's whole info (file, size, gamma, frames) through capture,
// saving and write-back; an item saved by older versions, which held only the file name,
// still loads.
TEST_F(Pblock2ParamTest, ABitmapItemKeepsTheBitmapsInfo) {
    BitmapInfo info(L"maps/brick.png");
    info.SetDevice(L"Scanner");
    info.SetWidth(320);
    info.SetHeight(200);
    info.SetAspect(1.25f);
    info.SetGamma(2.2f);
    info.SetFlags(0x10);
    info.SetFirstFrame(2);
    info.SetLastFrame(40);
    source->block->SetValue(kBitmap, 0, PBBitmap(info));
    RefAnimPblock2::ParamList list{CreatePblock2ParamForType(record, kBitmap, 0)};
    RefAnimPblock2::ParamList loaded;
    ASSERT_EQ(LoadList(ListImage(list), loaded), IO_OK);
    ASSERT_EQ(loaded.size(), 1u);
    auto* item = dynamic_cast<BitmapParam*>(loaded[0]);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->HasValue);
    EXPECT_TRUE(item->Value.bi == info);
    Owner target;
    item->ApplyToBlock(target.block);
    PBBitmap* bm = nullptr;
    Interval valid = FOREVER;
    ASSERT_TRUE(target.block->GetValue(kBitmap, 0, bm, valid));
    ASSERT_NE(bm, nullptr);
    EXPECT_TRUE(bm->bi == info);
    EXPECT_EQ(bm->bi.Height(), 200);
    Free(loaded);
    Free(list);

    // The older form: the value chunk holds the file name as a string.
    for (const wchar_t* name : {L"old.png", L"a", L""}) {
        SCOPED_TRACE(testing::Message() << "name of " << std::wcslen(name) << " characters");
        host::ChunkWriter w;
        w.BeginChunk(PBLOCK2_PARAMS_CHUNK);
        const int count = 1, kind = PB2PARAM_BITMAP;
        const int ids[2] = {kBitmap, 0};
        w.BeginChunk(PB2LIST_COUNT_CHUNK);
        w.Write(&count, sizeof(count), nullptr);
        w.EndChunk();
        w.BeginChunk(PB2LIST_KIND_CHUNK);
        w.Write(&kind, sizeof(kind), nullptr);
        w.EndChunk();
        w.BeginChunk(PB2LIST_ITEM_CHUNK);
        w.BeginChunk(PB2PARAM_NAME_CHUNK);
        w.WriteWString(L"image");
        w.EndChunk();
        w.BeginChunk(PB2PARAM_ID_CHUNK);
        w.Write(ids, sizeof(ids), nullptr);
        w.EndChunk();
        w.BeginChunk(PB2PARAM_VALUE_CHUNK);
        w.WriteWString(name);
        w.EndChunk();
        w.EndChunk();
        w.EndChunk();
        RefAnimPblock2::ParamList old;
        ASSERT_EQ(LoadList(w.TakeBytes(), old), IO_OK);
        ASSERT_EQ(old.size(), 1u);
        auto* bitmap = dynamic_cast<BitmapParam*>(old[0]);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(bitmap->HasValue);
        EXPECT_STREQ(bitmap->Value.bi.Name(), name);
        EXPECT_EQ(bitmap->Value.bi.Width(), 0);
        Free(old);
    }
}

TEST_F(Pblock2ParamTest, CorruptItemListsAreLoadErrors) {
    source->block->SetValue(kInt, 0, 3);
    source->block->SetValue(kPoint3, 0, Point3(1, 2, 3));
    RefAnimPblock2::ParamList list{CreatePblock2ParamForType(record, kInt, 0),
                                   CreatePblock2ParamForType(record, kPoint3, 0)};
    const std::vector<std::uint8_t> good = ListImage(list);
    // The list chunk's header (6), the count chunk (6 + 4), the first kind chunk (6 + 4).
    const std::size_t countValue = 6 + 6;
    const std::size_t firstKind = countValue + 4 + 6;
    const std::size_t firstItem = firstKind + 4;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool ok;
        std::size_t items;
    };
    const Case cases[] = {
        {"intact", [](auto&) {}, true, 2},
        {"negative count", [&](auto& b) { PutU32(b, countValue, 0x80000000u); }, false, 0},
        {"count far above the items", [&](auto& b) { PutU32(b, countValue, 0x7fffffffu); }, true,
         2},
        {"unknown kind", [&](auto& b) { PutU32(b, firstKind, 77); }, true, 2},
        {"item without kind", [&](auto& b) { b[firstKind - 6] = 9; }, false, 0},
        {"value cut short", [&](auto& b) { PutU32(b, b.size() - (6 + 12) + 2, 8); }, false, 1},
        {"item chunk past the list",
         [&](auto& b) { PutU32(b, firstItem + 2, static_cast<std::uint32_t>(b.size())); }, false,
         0},
        // The item chunk's header (6), the name chunk ("steps": 6 + 12), the identifier chunk's
        // header (6) and the identifier (4).
        {"negative table index",
         [&](auto& b) { PutU32(b, firstItem + 6 + 18 + 6 + 4, 0xfffffffbu); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        RefAnimPblock2::ParamList loaded;
        EXPECT_EQ(LoadList(bytes, loaded) == IO_OK, c.ok);
        EXPECT_EQ(loaded.size(), c.items);
        EXPECT_LE(loaded.capacity(), std::max<std::size_t>(2, bytes.size() / 16))
            << "no more reserved than the chunk can hold";
        Free(loaded);
    }
    Free(list);
}

} // namespace
