#include "refanim/Pblock2Param.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "core/paramutil.h"
#include "core/values.h"
#include "refanim/RefAnimPblock2.h"
#include "sdk/control.h"

namespace {

IOResult ReadExactly(ILoad* iload, void* data, ULONG size) {
    ULONG read = 0;
    const IOResult res = iload->Read(data, size, &read);
    if (res != IO_OK) return res;
    return read == size ? IO_OK : IO_ERROR;
}

IOResult WriteBytes(ISave* isave, const void* data, ULONG size) {
    ULONG written = 0;
    return isave->Write(data, size, &written);
}

// The block's parameter index of an item's identifier, -1 when the identifier is not one.
int IndexOf(IParamBlock2* block, int id) {
    if (id < 0 || id > SHRT_MAX) return -1;
    return block->IDtoIndex(static_cast<ParamID>(id));
}

// A value's file image: its floats (a matrix's four rows, then its flags word).
template <class T> IOResult SaveRaw(ISave* isave, const T& v) {
    if constexpr (std::is_same_v<T, Matrix3>) {
        for (int r = 0; r < 4; ++r) {
            const Point3 row = v.GetRow(r);
            if (IOResult res = WriteBytes(isave, &row, sizeof(row)); res != IO_OK) return res;
        }
        const std::uint32_t flags = v.GetFlags();
        return WriteBytes(isave, &flags, sizeof(flags));
    } else {
        return WriteBytes(isave, &v, sizeof(v));
    }
}

template <class T> IOResult LoadRaw(ILoad* iload, T& v) {
    if constexpr (std::is_same_v<T, Matrix3>) {
        Point3 rows[4];
        std::uint32_t flags = 0;
        if (IOResult res = ReadExactly(iload, rows, sizeof(rows)); res != IO_OK) return res;
        if (IOResult res = ReadExactly(iload, &flags, sizeof(flags)); res != IO_OK) return res;
        for (int r = 0; r < 4; ++r)
            v.SetRow(r, rows[r]);
        v.SetFlags(flags);
        return IO_OK;
    } else {
        T read{};
        if (IOResult res = ReadExactly(iload, &read, sizeof(read)); res != IO_OK) return res;
        v = read;
        return IO_OK;
    }
}

template <class T> bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Matrix3>)
        return MatricesEqual(a, b);
    else
        return a == b;
}

} // namespace

int Pblock2KindForType(int type) {
    switch (type & ~TYPE_TAB) {
    case TYPE_RGBA:
    case TYPE_POINT3:
        return PB2PARAM_POINT3;
    case TYPE_POINT4:
    case TYPE_FRGBA:
        return PB2PARAM_POINT4;
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_INDEX:
        return PB2PARAM_INT;
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
        return PB2PARAM_FLOAT;
    case TYPE_MATRIX3:
        return PB2PARAM_MATRIX3;
    case TYPE_STRING:
    case TYPE_FILENAME:
        return PB2PARAM_STRING;
    case TYPE_BITMAP:
        return PB2PARAM_BITMAP;
    case TYPE_POINT2:
        return PB2PARAM_POINT2;
    default:
        return PB2PARAM_BASE;
    }
}

// ---- The base item -----------------------------------------------------------------------------

IOResult Pblock2Param::Save(ISave* isave) {
    isave->BeginChunk(PB2PARAM_NAME_CHUNK);
    IOResult res = isave->WriteWString(Name.data());
    isave->EndChunk();
    if (res != IO_OK) return res;
    isave->BeginChunk(PB2PARAM_ID_CHUNK);
    res = WriteBytes(isave, &ParamId, sizeof(ParamId));
    if (res == IO_OK) res = WriteBytes(isave, &TabIndex, sizeof(TabIndex));
    isave->EndChunk();
    if (res != IO_OK) return res;
    isave->BeginChunk(PB2PARAM_VALUE_CHUNK);
    res = SaveValue(isave);
    isave->EndChunk();
    return res;
}

IOResult Pblock2Param::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        switch (iload->CurChunkID()) {
        case PB2PARAM_NAME_CHUNK: {
            wchar_t* text = nullptr;
            err = iload->ReadWStringChunk(text);
            if (err == IO_OK) Name = WStr(text);
            break;
        }
        case PB2PARAM_ID_CHUNK: {
            int ids[2] = {0, 0};
            err = ReadExactly(iload, ids, sizeof(ids));
            // Only a table size has no item index; any other negative index is corrupt data.
            if (err == IO_OK && ids[1] < 0 && GetKind() != PB2PARAM_TAB) err = IO_ERROR;
            if (err == IO_OK) {
                ParamId = ids[0];
                TabIndex = ids[1];
            }
            break;
        }
        case PB2PARAM_VALUE_CHUNK:
            err = LoadValue(iload);
            break;
        default:
            break;
        }
        if (err != IO_OK) return err;
        if (IOResult closed = iload->CloseChunk(); closed != IO_OK) return closed;
    }
    return res == IO_END ? IO_OK : res;
}

void Pblock2Param::ApplyToBlock(IParamBlock2* block) {
    int type = -1;
    int tableFlag = 0;
    if (!IsParamValid(this, block, &type, &tableFlag)) {
        ParamId = -1;
        return;
    }
    const bool belongs =
        GetKind() == PB2PARAM_TAB ? tableFlag != 0 : Pblock2KindForType(type) == GetKind();
    if (!belongs) {
        ParamId = -1;
        return;
    }
    Write(block);
}

Pblock2Param* Pblock2Param::Clone() const {
    Pblock2Param* copy = CreatePblock2ParamForKind(GetKind());
    copy->CopyFrom(*this);
    return copy;
}

void Pblock2Param::CopyBaseFrom(const Pblock2Param& from) {
    Name = from.Name;
    ParamId = from.ParamId;
    TabIndex = from.TabIndex;
}

void Pblock2Param::Init(Pblock2Param* item, ParamID id, int tabIndex, IParamBlock2* block) {
    item->Name = GetParamName(block, id);
    item->ParamId = id;
    item->TabIndex = tabIndex;
    item->ReadFromBlock(block);
}

// ---- Plain values ------------------------------------------------------------------------------

template <class T, int Kind> IOResult Pblock2ValueParam<T, Kind>::LoadValue(ILoad* iload) {
    return LoadRaw(iload, Value);
}

template <class T, int Kind> IOResult Pblock2ValueParam<T, Kind>::SaveValue(ISave* isave) {
    return SaveRaw(isave, Value);
}

template <class T, int Kind> void Pblock2ValueParam<T, Kind>::ReadFromBlock(IParamBlock2* block) {
    Interval valid = FOREVER;
    T v{};
    if (IndexOf(block, ParamId) >= 0 &&
        block->GetValue(static_cast<ParamID>(ParamId), 0, v, valid, TabIndex))
        Value = v;
}

template <class T, int Kind> void Pblock2ValueParam<T, Kind>::Write(IParamBlock2* block) {
    const auto id = static_cast<ParamID>(ParamId);
    Interval valid = FOREVER;
    T current{};
    if (block->GetValue(id, 0, current, valid, TabIndex) && SameValue(current, Value)) return;
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int>) {
        // An item driven by a controller of several parts cannot take one value.
        if (Control* c = block->GetController(id, TabIndex); c && c->NumSubs() > 0) {
            ParamId = -1;
            return;
        }
    }
    block->SetValue(id, 0, Value, TabIndex);
}

template <class T, int Kind> void Pblock2ValueParam<T, Kind>::CopyFrom(const Pblock2Param& from) {
    CopyBaseFrom(from);
    if (const auto* same = dynamic_cast<const Pblock2ValueParam*>(&from)) Value = same->Value;
}

template class Pblock2ValueParam<Point2, PB2PARAM_POINT2>;
template class Pblock2ValueParam<Point3, PB2PARAM_POINT3>;
template class Pblock2ValueParam<Point4, PB2PARAM_POINT4>;
template class Pblock2ValueParam<int, PB2PARAM_INT>;
template class Pblock2ValueParam<float, PB2PARAM_FLOAT>;
template class Pblock2ValueParam<Matrix3, PB2PARAM_MATRIX3>;

// ---- Strings and bitmaps -----------------------------------------------------------------------

IOResult StringParam::LoadValue(ILoad* iload) {
    wchar_t* text = nullptr;
    const IOResult res = iload->ReadWStringChunk(text);
    if (res == IO_OK) Value = WStr(text);
    return res;
}

IOResult StringParam::SaveValue(ISave* isave) {
    return isave->WriteWString(Value.data());
}

void StringParam::ReadFromBlock(IParamBlock2* block) {
    if (IndexOf(block, ParamId) < 0) return;
    Value = WStr(block->GetStr(static_cast<ParamID>(ParamId), 0, TabIndex));
}

void StringParam::Write(IParamBlock2* block) {
    block->SetValue(static_cast<ParamID>(ParamId), 0, Value.data(), TabIndex);
}

void StringParam::CopyFrom(const Pblock2Param& from) {
    CopyBaseFrom(from);
    if (const auto* same = dynamic_cast<const StringParam*>(&from)) Value = same->Value;
}

// The bitmap's BitmapInfo data lies in a chunk of this id inside the value chunk. Older files
// hold the bare file name there instead; read as UTF-16 this id is a noncharacter, which no
// saved name begins with.
constexpr USHORT kBitmapInfoChunk = 0xFFFE;

// An empty value chunk stands for no bitmap.
IOResult BitmapParam::LoadValue(ILoad* iload) {
    if (iload->CurChunkLength() == 0) {
        HasValue = false;
        Value = PBBitmap();
        return IO_OK;
    }
    if (iload->PeekNextChunkID() == kBitmapInfoChunk) {
        if (IOResult opened = iload->OpenChunk(); opened != IO_OK) return opened;
        PBBitmap read;
        IOResult res = read.bi.Load(iload);
        const IOResult closed = iload->CloseChunk();
        if (res == IO_OK) res = closed;
        if (res != IO_OK) return res;
        Value = read;
        HasValue = true;
        return IO_OK;
    }
    wchar_t* text = nullptr;
    const IOResult res = iload->ReadWStringChunk(text);
    if (res != IO_OK) return res;
    Value = PBBitmap(WStr(text));
    HasValue = true;
    return IO_OK;
}

IOResult BitmapParam::SaveValue(ISave* isave) {
    if (!HasValue) return IO_OK;
    isave->BeginChunk(kBitmapInfoChunk);
    const IOResult res = Value.bi.Save(isave);
    isave->EndChunk();
    return res;
}

void BitmapParam::ReadFromBlock(IParamBlock2* block) {
    if (IndexOf(block, ParamId) < 0) return;
    Interval valid = FOREVER;
    PBBitmap* bm = nullptr;
    if (!block->GetValue(static_cast<ParamID>(ParamId), 0, bm, valid, TabIndex)) return;
    HasValue = bm != nullptr;
    Value = bm ? *bm : PBBitmap();
}

void BitmapParam::Write(IParamBlock2* block) {
    if (HasValue) block->SetValue(static_cast<ParamID>(ParamId), 0, Value, TabIndex);
}

void BitmapParam::CopyFrom(const Pblock2Param& from) {
    CopyBaseFrom(from);
    if (const auto* same = dynamic_cast<const BitmapParam*>(&from)) {
        Value = same->Value;
        HasValue = same->HasValue;
    }
}

// ---- Table sizes -------------------------------------------------------------------------------

IOResult TabParam::LoadValue(ILoad* iload) {
    int v[2] = {0, 0};
    const IOResult res = ReadExactly(iload, v, sizeof(v));
    if (res != IO_OK) return res;
    // A negative count is corrupt data; a large one is a hint the record bounds when it writes.
    if (v[0] < 0) return IO_ERROR;
    Count = v[0];
    BaseType = v[1];
    return IO_OK;
}

IOResult TabParam::SaveValue(ISave* isave) {
    const int v[2] = {Count, BaseType};
    return WriteBytes(isave, v, sizeof(v));
}

void TabParam::ReadFromBlock(IParamBlock2* block) {
    if (IndexOf(block, ParamId) < 0) return;
    const auto id = static_cast<ParamID>(ParamId);
    Count = block->Count(id);
    BaseType = block->GetParameterType(id) & ~TYPE_TAB;
}

void TabParam::Write(IParamBlock2* block) {
    const auto id = static_cast<ParamID>(ParamId);
    // A negative count (a damaged file) is not a size.
    if ((block->GetParameterType(id) & ~TYPE_TAB) != BaseType || Count < 0) return;
    const int now = block->Count(id);
    const int count = Count > now ? std::max(now, std::min(Count, GrowthLimit)) : Count;
    if (now != count) block->SetCount(id, count);
}

void TabParam::CopyFrom(const Pblock2Param& from) {
    CopyBaseFrom(from);
    if (const auto* same = dynamic_cast<const TabParam*>(&from)) {
        Count = same->Count;
        BaseType = same->BaseType;
    }
}

// ---- Free functions ----------------------------------------------------------------------------

bool IsParamValid(Pblock2Param* item, IParamBlock2* block, int* type, int* tableFlag) {
    auto fail = [&] {
        item->ParamId = -1;
        if (type) *type = -1;
        if (tableFlag) *tableFlag = 0;
        return false;
    };
    if (!item || !block) return item ? fail() : false;
    int index = IndexOf(block, item->ParamId);
    if (index < 0 || !(GetParamName(block, static_cast<ParamID>(item->ParamId)) == item->Name)) {
        index = -1;
        for (int i = 0; i < block->NumParams(); ++i)
            if (GetParamName(block, block->IndextoID(i)) == item->Name) {
                index = i;
                break;
            }
        if (index < 0) return fail();
        item->ParamId = block->IndextoID(index);
    }
    const auto id = static_cast<ParamID>(item->ParamId);
    const ParamDef& def = block->GetParamDef(id);
    const int t = def.type;
    if (type) *type = t;
    if (tableFlag) *tableFlag = t & TYPE_TAB;
    if (def.flags & P_READ_ONLY) {
        item->ParamId = -1;
        return false;
    }
    if (!(t & TYPE_TAB)) return item->TabIndex < 1;
    if (type) *type = t & ~TYPE_TAB;
    return block->Count(id) > item->TabIndex;
}

Pblock2Param* CreatePblock2ParamForKind(int kind) {
    switch (kind) {
    case PB2PARAM_POINT3:
        return new Point3Param;
    case PB2PARAM_POINT4:
        return new Point4Param;
    case PB2PARAM_INT:
        return new IntParam;
    case PB2PARAM_FLOAT:
        return new FloatParam;
    case PB2PARAM_MATRIX3:
        return new Matrix3Param;
    case PB2PARAM_STRING:
        return new StringParam;
    case PB2PARAM_BITMAP:
        return new BitmapParam;
    case PB2PARAM_TAB:
        return new TabParam;
    case PB2PARAM_POINT2:
        return new Point2Param;
    default:
        return new Pblock2Param;
    }
}

Pblock2Param* CreatePblock2ParamForType(RefAnimPblock2* record, ParamID id, int tabIndex) {
    IParamBlock2* block = record ? record->GetBlock() : nullptr;
    Pblock2Param* item =
        CreatePblock2ParamForKind(block ? Pblock2KindForType(block->GetParameterType(id)) : 0);
    if (block)
        Pblock2Param::Init(item, id, tabIndex, block);
    else {
        item->ParamId = id;
        item->TabIndex = tabIndex;
    }
    return item;
}
