#pragma once
// Parameter blocks of the second generation. A ParamBlockDesc2, built at static initialisation
// and bound to its class descriptor, describes the parameters of one block of a class; an
// IParamBlock2 (superclass 0x82) holds one object's values: plain values, tables of values,
// controllers of animatable parameters and references to materials, maps, nodes and other
// targets.
//
// Reference numbering of a block: parameters in index order; each reference-typed parameter
// (material, texture map, node, reference target, parameter block) and each animatable
// parameter (P_ANIMATABLE: its controller slot) takes one reference per table item (a single
// parameter counts as one item); the items of a table are consecutive. Parameters flagged
// P_OWNERS_REF take no reference of the block: their target is the owner's reference refno.

#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sdk/assetuser.h"
#include "sdk/bitmap.h"
#include "sdk/fpvalue.h"
#include "sdk/geom.h"
#include "sdk/reference.h"

class ClassDesc2;
class Control;
class INode;
class IParamBlock2;
class Mtl;
class ParamBlockDesc2;
class PBBitmap;
class ParamMap2UserDlgProc;
class Texmap;

// Parameter type codes (the codes TYPE_FLOAT 0, TYPE_INT 1, TYPE_BOOL 4, TYPE_STRING 8,
// TYPE_INODE 17, TYPE_REFTARG 18, TYPE_INDEX 19, TYPE_MATRIX3 20, TYPE_POINT2 30 and the table bit
// TYPE_TAB 0x800 are function publishing's, shared). A table parameter's type is its item type |
// 0x800.
enum : int {
    TYPE_RGBA = 2, // Color
    TYPE_POINT3 = 3,
    TYPE_ANGLE = 5,     // float, radians
    TYPE_PCNT_FRAC = 6, // float
    TYPE_WORLD = 7,     // float, a world distance
    TYPE_FILENAME = 9,  // string
    TYPE_COLOR_CHANNEL = 11,
    TYPE_TIMEVALUE = 12,      // int
    TYPE_RADIOBTN_INDEX = 13, // int
    TYPE_MTL = 14,
    TYPE_TEXMAP = 15,
    TYPE_BITMAP = 16, // PBBitmap
    TYPE_PBLOCK2 = 21,
    TYPE_POINT4 = 22,
    TYPE_FRGBA = 23,         // AColor
    TYPE_REFTARG_EXT_A = 54, // further reference-target kinds, held like TYPE_REFTARG
    TYPE_REFTARG_EXT_B = 55,

    TYPE_FLOAT_TAB = 0x800,
    TYPE_PCNT_FRAC_TAB = 0x806,
    TYPE_MTL_TAB = 0x80E,
    TYPE_TEXMAP_TAB = 0x80F,
    TYPE_STRING_TAB = 0x808,
};

// The item type of a parameter type (without the table bit and the modifier bits).
constexpr int ParamBaseType(int type) {
    return type & 0xFF;
}
constexpr bool ParamIsTable(int type) {
    return (type & 0x800) != 0;
}
// Types whose values are references (held by the block unless P_OWNERS_REF).
bool IsReferenceParamType(int type);

// Flags of a parameter definition.
constexpr DWORD P_ANIMATABLE = 0x1;   // may carry a controller (takes a reference per item)
constexpr DWORD P_TRANSIENT = 0x2;    // not saved; a loaded block holds the default
constexpr DWORD P_INVISIBLE = 0x10;   // hidden from the track view
constexpr DWORD P_SUBANIM = 0x40;     // a reference parameter shown as a sub-animatable
constexpr DWORD P_OWNERS_REF = 0x200; // the target is the owner's reference ParamDef::refno
constexpr DWORD P_READ_ONLY = 0x8000; // not written by users

// Flags of a block descriptor.
constexpr DWORD P_AUTO_CONSTRUCT = 0x1; // MakeAutoParamBlocks makes the block
constexpr DWORD P_AUTO_UI = 0x2;        // the class descriptor shows its rollout itself

// A parameter value passed to accessors: the member that the parameter's type selects holds
// the value (i: int, bool, time, radio index, index; f: float kinds; p: Point3 and Color;
// p4: Point4 and AColor; p2: Point2; m: Matrix3; s: strings, may be null; r: reference kinds;
// bm: bitmaps). Pointers point into the block or the caller and are valid during the call.
struct PB2Value {
    union {
        int i;
        float f;
        Point2* p2;
        Point3* p;
        Point4* p4;
        Matrix3* m;
        const wchar_t* s;
        ReferenceTarget* r;
        PBBitmap* bm;
    };
    PB2Value() : r(nullptr) {}
};

// Called by the block for every value written (Set) or read (Get) of the parameters that name
// it. Set runs after the block stored the value (the block reads back the new value), on every
// SetValue, also when the value did not change; a change the accessor makes to v is stored.
class PBAccessor {
public:
    virtual ~PBAccessor() = default;
    virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
                     Interval& valid) {}
    virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {}
};

// A bitmap parameter's value: the image's BitmapInfo (its file, size, gamma and so on).
class PBBitmap {
public:
    PBBitmap() = default;
    explicit PBBitmap(const BitmapInfo& info) : bi(info) {}
    explicit PBBitmap(const WStr& fileName) : bi(fileName.data()) {}
    WStr FileName() const { return WStr(bi.Name()); }
    void SetFileName(const WStr& name) { bi.SetName(name.data()); }
    bool operator==(const PBBitmap& o) const { return bi == o.bi; }

    BitmapInfo bi;
};

// A default, range bound or stored value: ints (int, bool, time, radio, index), floats, points
// (Color as Point3, AColor as Point4), matrices, strings (monostate: null string).
using ParamValue = std::variant<std::monostate, int, float, Point2, Point3, Point4, Matrix3,
                                std::wstring, PBBitmap>;

// One parameter of a block descriptor. Built by chaining:
//   ParamDef(kLength, L"length", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f)
class ParamDef {
public:
    ParamDef() = default;
    ParamDef(ParamID id, const wchar_t* internalName, int type, DWORD flags = 0,
             StringResID localName = 0)
        : ID(id), int_name(internalName), type(type), flags(flags), local_name(localName) {}

    ParamDef& Default(int v);
    ParamDef& Default(float v);
    ParamDef& Default(const Point2& v);
    ParamDef& Default(const Point3& v);
    ParamDef& Default(const Point4& v);
    ParamDef& Default(const Color& v);
    ParamDef& Default(const AColor& v);
    ParamDef& Default(const Matrix3& v);
    ParamDef& Default(const wchar_t* v); // null: a null string
    ParamDef& Range(float low, float high);
    ParamDef& Range(int low, int high);
    ParamDef& Caption(StringResID id) {
        local_name = id;
        return *this;
    }
    ParamDef& Accessor(PBAccessor* a) {
        accessor = a;
        return *this;
    }
    // A table's item count in a new block.
    ParamDef& TableSize(int n) {
        tab_size = n;
        return *this;
    }
    ParamDef& FileTypes(StringResID id) {
        file_types = id;
        return *this;
    }
    ParamDef& AssetType(int t) {
        asset_type_id = t;
        return *this;
    }
    // P_OWNERS_REF: the owner's reference that holds the value.
    ParamDef& OwnersRef(int ref) {
        refno = ref;
        flags |= P_OWNERS_REF;
        return *this;
    }
    // Dialog controls bound to the parameter (parameter maps).
    ParamDef& Controls(std::initializer_list<int> ids) {
        ctrl_ids = ids;
        return *this;
    }

    ParamID ID = -1;
    const wchar_t* int_name = nullptr; // internal name; may be null or empty
    int type = -1;
    DWORD flags = 0;
    StringResID local_name = 0;
    ParamValue def;
    ParamValue range_low, range_high; // monostate: no range
    PBAccessor* accessor = nullptr;
    int tab_size = 0;
    StringResID file_types = 0;
    int asset_type_id = 0;
    int refno = -1;
    std::vector<int> ctrl_ids;
};

class ParamBlockDesc2 {
public:
    // Binds itself to cd (cd->GetParamBlockDesc); ref is the owner's reference that holds
    // blocks of this descriptor. Safe at static initialisation.
    ParamBlockDesc2(BlockID id, const wchar_t* internalName, StringResID localName, ClassDesc2* cd,
                    DWORD flags, int ref, std::initializer_list<ParamDef> params);
    // With an automatic rollout: dialog template and title string ids.
    ParamBlockDesc2(BlockID id, const wchar_t* internalName, StringResID localName, ClassDesc2* cd,
                    DWORD flags, int ref, int dialogTemplate, StringResID title,
                    std::initializer_list<ParamDef> params);
    ~ParamBlockDesc2();
    ParamBlockDesc2(const ParamBlockDesc2&) = delete;
    ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

    int Count() const { return static_cast<int>(params_.size()); }
    // The user dialog procedure of the descriptor's rollout (map mapId): it goes to the open
    // map (newest first), or waits for the next map that opens (iparamm2.h).
    void SetUserDlgProc(ParamMap2UserDlgProc* proc = nullptr);
    void SetUserDlgProc(int mapId, ParamMap2UserDlgProc* proc);
    // -1 / an invalid id when missing.
    int IDtoIndex(ParamID id) const;
    ParamID IndextoID(int index) const;
    // The definition of parameter id; a definition with ID -1, type -1 and no name when the
    // descriptor has no such parameter.
    const ParamDef& GetParamDef(ParamID id) const;
    const ParamDef& GetParamDefByIndex(int index) const;

    BlockID ID;
    const wchar_t* int_name;
    StringResID local_name;
    ClassDesc2* cd;
    DWORD flags;
    int ref_no;
    int dlg_template = 0;
    StringResID title = 0;

private:
    std::vector<ParamDef> params_;
};

class IParamBlock2 : public ReferenceTarget {
public:
    ~IParamBlock2() override;

    Class_ID ClassID() override { return Class_ID(0x82, 0); }
    SClass_ID SuperClassID() override { return SCLASS_PARAMBLOCK2; }
    void GetClassName(WStr& s, bool localized = true) const override { s = L"ParamBlock2"; }

    ParamBlockDesc2* GetDesc() { return desc_; }
    BlockID ID() const;
    // The maker that created the block (null once it is gone).
    ReferenceMaker* GetOwner();
    void SetOwner(ReferenceMaker* owner);

    int NumParams() const;
    ParamID IndextoID(int index) const;
    int IDtoIndex(ParamID id) const; // -1 when missing
    const ParamDef& GetParamDef(ParamID id) const;
    int GetParameterType(ParamID id) const; // -1 when missing
    // The parameter's caption (string-table text of local_name; the internal name when the
    // class has no such text).
    virtual WStr GetLocalName(ParamID id, int tabIndex = 0);

    // Tables. Count of a single parameter is 1, of a missing one 0. SetCount grows with default
    // items and drops the surplus (their references released), marks (id, -1) as last notified
    // and sends REFMSG_CHANGE; undoable while holding. Answers the new count (or -1).
    int Count(ParamID id) const;
    int SetCount(ParamID id, int n);
    int Delete(ParamID id, int start, int num);

    // Typed values. Answers FALSE for a missing parameter or item, or a value kind the
    // parameter's type does not hold. A value at any time of an item with a controller is the
    // controller's.
    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Point2& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, AColor& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, const wchar_t*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Mtl*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Texmap*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, INode*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, IParamBlock2*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& valid, int tabIndex = 0);

    // Stores the value (a time-0 value of a controlled item goes to the controller), calls
    // the parameter's accessor Set, marks (id, tabIndex) as last notified, then sends
    // REFMSG_CHANGE (not for P_OWNERS_REF parameters). Every call does this, also when the
    // value is unchanged. Undoable while holding.
    BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Point2& v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const AColor& v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const wchar_t* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, Mtl* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, Texmap* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, INode* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, IParamBlock2* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const PBBitmap& v, int tabIndex = 0);

    // A file-name parameter as an asset of the parameter's asset type (an invalid asset for
    // an empty name or another kind of parameter), and setting it from one (its file name).
    MaxSDK::AssetManagement::AssetUser GetAssetUser(ParamID id, TimeValue t = 0, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, const MaxSDK::AssetManagement::AssetUser& v,
                  int tabIndex = 0);

    // Shorthands at time t (default 0); a missing parameter answers 0 / null.
    int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
    float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
    const wchar_t* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0); // may be null
    Mtl* GetMtl(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
    INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);
    ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);

    // Controllers of animatable parameters (null when none). SetController with
    // preserveValue keeps the value at time 0 by writing it into the new controller.
    Control* GetController(ParamID id, int tabIndex = 0);
    BOOL SetController(ParamID id, int tabIndex, Control* c, BOOL preserveValue = TRUE);
    BOOL RemoveController(ParamID id, int tabIndex = 0);

    // The parameter item named by the last change message (set before REFMSG_CHANGE is sent,
    // also for messages from held targets and controllers); -1 before any. A table's SetCount
    // leaves tab index -1.
    ParamID LastNotifyParamID() const { return lastID_; }
    ParamID LastNotifyParamID(int& tabIndex) const {
        tabIndex = lastTab_;
        return lastID_;
    }

    // The reference number of item tabIndex of parameter id, or -1 when it takes none.
    int GetRefNum(ParamID id, int tabIndex = 0) const;
    // The parameter item that holds reference refNum; false (id -1, tab -1) when none.
    bool FindRefParam(int refNum, ParamID& id, int& tabIndex) const;
    bool FindRefParam(int refNum, ParamID* id, int* tabIndex) const {
        ParamID i;
        int t;
        const bool found = FindRefParam(refNum, i, t);
        if (id) *id = i;
        if (tabIndex) *tabIndex = t;
        return found;
    }

    // Sub-animatables: one per item of the animatable parameters, in reference order (the
    // controller, null until one is assigned).
    int NumSubs() override;
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool localized = true) override;
    int SubNumToRefNum(int subNum) override;
    BOOL CanAssignController(int subNum) override;
    BOOL AssignController(Animatable* control, int subNum) override;

    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    struct Impl;

protected:
    void SetReference(int i, RefTargetHandle target) override;

public:
    // Use CreateParameterBlock2; the scene reader makes blocks without a descriptor, and Load
    // finds it again (through the owner class saved with the block).
    IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);

private:
    ParamBlockDesc2* desc_;
    Impl* impl_;
    ParamID lastID_ = -1;
    int lastTab_ = -1;
};

// A new block with the descriptor's defaults, owned by owner (which should reference it).
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);

namespace host {
// For each auto-constructed descriptor of cd: a new block with the defaults, handed to the
// owner with ReplaceReference(desc->ref_no, block), so the owner's SetReference runs.
// ClassDesc2::MakeAutoParamBlocks calls it.
void MakeAutoParamBlocks(ClassDesc2* cd, ReferenceMaker* owner);
} // namespace host
