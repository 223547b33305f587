#pragma once
// Pblock2Param: one recorded item of a second-generation parameter block (a single parameter,
// one item of a table, or a table's size), found again by the parameter's internal name when
// its identifier changed. Each kind keeps the value of its parameter types; the base kind keeps
// none. Items are plain objects owned by the list that holds them.
//
// Saved form of an item: chunk 0 the name, chunk 1 the identifier and table index, chunk 2 the
// value (the kind's bytes).

#include <climits>

#include "sdk/chunkio.h"
#include "sdk/geom.h"
#include "sdk/iparamb2.h"
#include "sdk/wstr.h"

class RefAnimPblock2;

// The kinds, as saved in the item lists.
enum Pblock2ParamKind : int {
    PB2PARAM_BASE = 0,
    PB2PARAM_POINT3 = 1,
    PB2PARAM_POINT4 = 2,
    PB2PARAM_INT = 3,
    PB2PARAM_FLOAT = 4,
    PB2PARAM_MATRIX3 = 5,
    PB2PARAM_STRING = 6,
    PB2PARAM_BITMAP = 7,
    PB2PARAM_TAB = 8,
    PB2PARAM_POINT2 = 9,
};

constexpr USHORT PB2PARAM_NAME_CHUNK = 0;
constexpr USHORT PB2PARAM_ID_CHUNK = 1;
constexpr USHORT PB2PARAM_VALUE_CHUNK = 2;

// The kind that records values of a parameter type (the table bit ignored).
int Pblock2KindForType(int type);

class Pblock2Param {
public:
    virtual ~Pblock2Param() = default;

    virtual int GetKind() const { return PB2PARAM_BASE; }
    // Chunks 0, 1 and 2 (the value through LoadValue); unknown chunks are skipped.
    virtual IOResult Load(ILoad* iload);
    virtual IOResult Save(ISave* isave);
    // The value inside the open value chunk.
    virtual IOResult LoadValue(ILoad* iload) { return IO_OK; }
    virtual IOResult SaveValue(ISave* isave) { return IO_OK; }
    // The value of (ParamId, TabIndex) at time 0.
    virtual void ReadFromBlock(IParamBlock2* block) {}
    // Writes the value back when IsParamValid holds and the parameter's type belongs to the
    // kind; otherwise the item is disabled (ParamId -1) and nothing is written.
    void ApplyToBlock(IParamBlock2* block);
    // A new item of the same kind with the same data.
    virtual Pblock2Param* Clone() const;
    // Name, identifier and table index of from.
    void CopyBaseFrom(const Pblock2Param& from);
    // CopyBaseFrom, and the value when from is of the same kind.
    virtual void CopyFrom(const Pblock2Param& from) { CopyBaseFrom(from); }

    // Name, identifier and table index from the block's parameter id, then ReadFromBlock.
    static void Init(Pblock2Param* item, ParamID id, int tabIndex, IParamBlock2* block);

    WStr Name;        // the parameter's internal name ("unnamed" for an empty one)
    int ParamId = -1; // -1 marks an item whose parameter no longer exists
    int TabIndex = 0; // 0 for a single parameter, -1 for a table size

protected:
    // The kind's write, after the checks of ApplyToBlock.
    virtual void Write(IParamBlock2* block) {}
};

// A value item of one plain type.
template <class T, int Kind> class Pblock2ValueParam : public Pblock2Param {
public:
    int GetKind() const override { return Kind; }
    IOResult LoadValue(ILoad* iload) override;
    IOResult SaveValue(ISave* isave) override;
    void ReadFromBlock(IParamBlock2* block) override;
    void CopyFrom(const Pblock2Param& from) override;

    T Value{};

protected:
    void Write(IParamBlock2* block) override;
};

using Point2Param = Pblock2ValueParam<Point2, PB2PARAM_POINT2>;
using Point3Param = Pblock2ValueParam<Point3, PB2PARAM_POINT3>;
using Point4Param = Pblock2ValueParam<Point4, PB2PARAM_POINT4>;
using IntParam = Pblock2ValueParam<int, PB2PARAM_INT>;
using FloatParam = Pblock2ValueParam<float, PB2PARAM_FLOAT>;
// Saved as four rows of three floats and the flags word (52 bytes).
using Matrix3Param = Pblock2ValueParam<Matrix3, PB2PARAM_MATRIX3>;

class StringParam : public Pblock2Param {
public:
    int GetKind() const override { return PB2PARAM_STRING; }
    IOResult LoadValue(ILoad* iload) override;
    IOResult SaveValue(ISave* isave) override;
    void ReadFromBlock(IParamBlock2* block) override;
    void CopyFrom(const Pblock2Param& from) override;

    WStr Value;

protected:
    void Write(IParamBlock2* block) override;
};

// A bitmap parameter's value, saved as the bitmap's BitmapInfo data.
class BitmapParam : public Pblock2Param {
public:
    int GetKind() const override { return PB2PARAM_BITMAP; }
    IOResult LoadValue(ILoad* iload) override;
    IOResult SaveValue(ISave* isave) override;
    void ReadFromBlock(IParamBlock2* block) override;
    void CopyFrom(const Pblock2Param& from) override;

    PBBitmap Value;
    bool HasValue = false;

protected:
    void Write(IParamBlock2* block) override;
};

// A table's size: its item count and its type without the table bit. The count, read from a
// file, is a hint: a write grows the table at most to GrowthLimit items (which the record sets
// from the items it holds); shrinking is never limited.
class TabParam : public Pblock2Param {
public:
    TabParam() { TabIndex = -1; }
    int GetKind() const override { return PB2PARAM_TAB; }
    IOResult LoadValue(ILoad* iload) override;
    IOResult SaveValue(ISave* isave) override;
    void ReadFromBlock(IParamBlock2* block) override;
    void CopyFrom(const Pblock2Param& from) override;

    int Count = 0;
    int BaseType = 0;
    int GrowthLimit = INT_MAX; // not saved or copied

protected:
    void Write(IParamBlock2* block) override;
};

// Whether item still names a parameter of block: by its identifier when the parameter there
// still has the item's name, else by the name (the item takes the new identifier). Outputs the
// parameter's type (without the table bit for a table) and the table bit. False, with the
// identifier -1, when no parameter has the name or the parameter is read-only (0x8000); for a
// single parameter, false when the table index is above 0; for a table, when the table has no
// item at the table index.
bool IsParamValid(Pblock2Param* item, IParamBlock2* block, int* type, int* tableFlag);
// A new item of the kind of parameter id's type in the record's block, initialised from it.
Pblock2Param* CreatePblock2ParamForType(RefAnimPblock2* record, ParamID id, int tabIndex);
// A new empty item of a saved kind; an unknown kind gives a base item.
Pblock2Param* CreatePblock2ParamForKind(int kind);
