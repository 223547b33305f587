#include "pblock_fixture.h"

#include <cstdio>

#include "sdk/inode.h"

namespace pbrec {

void FragileAccessor::Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) {
    if (armed) throw MAXException(L"the accessor failed");
}

FragileAccessor& Fragile() {
    static FragileAccessor accessor;
    return accessor;
}

namespace {

class OwnerClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"PblockRecordOwner"; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    Class_ID ClassID() override { return Class_ID(0x7e57b10c, 1); }
    const wchar_t* Category() override { return L"Tests"; }
};

OwnerClassDesc& OwnerClass() {
    static OwnerClassDesc cd;
    return cd;
}

// A descriptor of the owner's parameters, each identifier shifted by offset.
ParamBlockDesc2* MakeDesc(int offset, ClassDesc2* cd) {
    auto id = [offset](ParamID base) { return static_cast<ParamID>(base + offset); };
    Matrix3 m;
    m.SetTrans(Point3(1, 2, 3));
    return new ParamBlockDesc2(
        0, L"recordTestParams", 0, cd, 0, 0,
        {
            ParamDef(id(kFloat), L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
            ParamDef(id(kInt), L"steps", TYPE_INT).Default(4),
            ParamDef(id(kBool), L"enabled", TYPE_BOOL).Default(1),
            ParamDef(id(kColor), L"tint", TYPE_RGBA).Default(Color(1, 0, 0)),
            ParamDef(id(kPoint3), L"offset", TYPE_POINT3),
            ParamDef(id(kPoint4), L"plane", TYPE_POINT4),
            ParamDef(id(kAColor), L"glow", TYPE_FRGBA).Default(AColor(0, 0, 1, 0.5f)),
            ParamDef(id(kPoint2), L"tiling", TYPE_POINT2).Default(Point2(1, 1)),
            ParamDef(id(kMatrix), L"frame", TYPE_MATRIX3).Default(m),
            ParamDef(id(kString), L"label", TYPE_STRING).Default(L"first"),
            ParamDef(id(kFile), L"source", TYPE_FILENAME),
            ParamDef(id(kBitmap), L"image", TYPE_BITMAP),
            ParamDef(id(kAngle), L"turn", TYPE_ANGLE),
            ParamDef(id(kTime), L"start", TYPE_TIMEVALUE),
            ParamDef(id(kWeights), L"weights", TYPE_FLOAT_TAB, P_ANIMATABLE).TableSize(3),
            ParamDef(id(kMaps), L"maps", TYPE_TEXMAP_TAB).TableSize(2),
            ParamDef(id(kMap), L"map", TYPE_TEXMAP, P_SUBANIM),
            ParamDef(id(kOwned), L"owned", TYPE_REFTARG).OwnersRef(1),
            ParamDef(id(kLocked), L"locked", TYPE_FLOAT, P_READ_ONLY),
            ParamDef(id(kUnnamed), L"", TYPE_INT),
            ParamDef(id(kFragile), L"fragile", TYPE_FLOAT).Accessor(&Fragile()),
            ParamDef(id(kNode), L"pivotNode", TYPE_INODE),
        });
}

} // namespace

ParamBlockDesc2& OwnerDesc() {
    static ParamBlockDesc2* desc = MakeDesc(0, &OwnerClass());
    return *desc;
}

ParamBlockDesc2& RenumberedDesc() {
    static ParamBlockDesc2* desc = MakeDesc(100, nullptr);
    return *desc;
}

Owner::Owner(ParamBlockDesc2* desc) {
    ReplaceReference(0, CreateParameterBlock2(desc ? desc : &OwnerDesc(), this));
}

Owner::~Owner() {
    DeleteAllRefs();
}

RefTargetHandle Owner::Clone(RemapDir& remap) {
    auto* copy = new Owner;
    remap.AddEntry(this, copy);
    copy->ReplaceReference(0, remap.CloneRef(block));
    return copy;
}

void Owner::SetReference(int i, RefTargetHandle t) {
    if (i == 0) block = dynamic_cast<IParamBlock2*>(t);
    if (i == 1) owned = t;
}

IParamBlock2* NewOwnerlessBlock() {
    return CreateParameterBlock2(&OwnerDesc(), nullptr);
}

Texmap* NewMap() {
    return static_cast<Texmap*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
}

const ParamBlockDescID kGen1Desc[5] = {
    {TYPE_FLOAT, TRUE, 0, L"size"},   {TYPE_INT, TRUE, 1, L"count"},
    {TYPE_RGBA, TRUE, 2, L"tint"},    {TYPE_POINT3, FALSE, 3, L"offset"},
    {TYPE_BOOL, TRUE, 4, L"enabled"},
};

IParamBlock* NewGen1Block() {
    return CreateParameterBlock(kGen1Desc, 5, 1);
}

IOResult FailingSaver::Write(const void* buf, ULONG n, ULONG* written) {
    if (Fails()) {
        if (written) *written = 0;
        return IO_ERROR;
    }
    return ChunkWriter::Write(buf, n, written);
}

IOResult FailingSaver::WriteWString(const wchar_t* str) {
    return Fails() ? IO_ERROR : ChunkWriter::WriteWString(str);
}

::testing::AssertionResult EveryFailedWriteIsAnError(const std::function<IOResult(ISave*)>& save) {
    FailingSaver counting;
    if (save(&counting) != IO_OK) return ::testing::AssertionFailure() << "an intact save failed";
    for (int n = 1; n <= counting.writes; ++n) {
        FailingSaver failing(n);
        if (save(&failing) == IO_OK)
            return ::testing::AssertionFailure()
                   << "write " << n << " of " << counting.writes << " failed, the save succeeded";
    }
    return ::testing::AssertionSuccess();
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::size_t TopChunk(const std::vector<std::uint8_t>& b, USHORT id) {
    std::size_t pos = 0;
    while (pos + 6 <= b.size()) {
        const auto cid = static_cast<USHORT>(b[pos] | (b[pos + 1] << 8));
        const std::size_t len =
            b[pos + 2] | (b[pos + 3] << 8) | (b[pos + 4] << 16) | (std::size_t(b[pos + 5]) << 24);
        if (cid == id) return pos;
        pos += 6 + len;
    }
    return b.size();
}

namespace {
std::wstring Num(double v) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.9g", v);
    return buf;
}
std::wstring Text(const Point3& p) {
    return Num(p.x) + L"," + Num(p.y) + L"," + Num(p.z);
}
} // namespace

std::wstring Describe(const Pblock2Param* item) {
    std::wstring s = std::to_wstring(item->GetKind()) + L":" + item->Name.str() + L":" +
                     std::to_wstring(item->ParamId) + L":" + std::to_wstring(item->TabIndex) + L"=";
    if (auto* f = dynamic_cast<const FloatParam*>(item)) return s + Num(f->Value);
    if (auto* i = dynamic_cast<const IntParam*>(item)) return s + std::to_wstring(i->Value);
    if (auto* p = dynamic_cast<const Point3Param*>(item)) return s + Text(p->Value);
    if (auto* p = dynamic_cast<const Point2Param*>(item))
        return s + Num(p->Value.x) + L"," + Num(p->Value.y);
    if (auto* p = dynamic_cast<const Point4Param*>(item))
        return s + Num(p->Value.x) + L"," + Num(p->Value.y) + L"," + Num(p->Value.z) + L"," +
               Num(p->Value.w);
    if (auto* m = dynamic_cast<const Matrix3Param*>(item)) {
        for (int r = 0; r < 4; ++r)
            s += Text(m->Value.GetRow(r)) + L";";
        return s + std::to_wstring(m->Value.GetFlags());
    }
    if (auto* t = dynamic_cast<const StringParam*>(item)) return s + t->Value.str();
    if (auto* b = dynamic_cast<const BitmapParam*>(item))
        return s + (b->HasValue ? b->Value.FileName().str() : L"(none)");
    if (auto* t = dynamic_cast<const TabParam*>(item))
        return s + std::to_wstring(t->Count) + L"x" + std::to_wstring(t->BaseType);
    return s;
}

std::wstring Describe(const RefAnimPblock2::ParamList& list) {
    std::wstring s;
    for (const Pblock2Param* item : list)
        s += Describe(item) + L"|";
    return s;
}

} // namespace pbrec
