#pragma once
// Values that cross the function-publishing layer: a tagged value (`FPValue`), the ordered
// argument list of a call (`FPParams`) and the status a call answers (`FPStatus`).

#include "sdk/maxtypes.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

#include <initializer_list>
#include <vector>

namespace host::detail {
// How an FPValue copies and frees a payload it owns.
struct FPPayloadOps {
    void* (*clone)(const void*);
    void (*destroy)(void*);
};
template <class T> struct FPPayloadOpsFor {
    static void* Clone(const void* p) { return new T(*static_cast<const T*>(p)); }
    static void Destroy(void* p) { delete static_cast<T*>(p); }
    static constexpr FPPayloadOps ops{&Clone, &Destroy};
};
extern const FPPayloadOps kFPTextOps; // a new[]-allocated, null-terminated wide text
} // namespace host::detail

class INode;
class ReferenceTarget;
class FPInterface;
class BitArray;
class Matrix3;
class Color;
class Point2;

using FunctionID = short;
using PropertyID = short;
using StringResID = int;

// Result of FPInterface::Invoke and of every dispatch operation.
using FPStatus = int;
constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

// A property without a setter (read-only) names this as its setter.
constexpr FunctionID FP_NO_FUNCTION = -1;

// Type codes. A code is a base kind, optionally combined with one modifier: a table of the kind
// (TYPE_TAB), a reference to a value the callee may change (TYPE_BR), or a value the FPValue owns
// (TYPE_BV).
enum ParamType2 : int {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_BOOL = 4,
    TYPE_STRING = 8, // const wchar_t*
    TYPE_INODE = 17,
    TYPE_REFTARG = 18,
    TYPE_INDEX = 19, // 1-based in scripts, 0-based in C++
    TYPE_MATRIX3 = 20,
    TYPE_POINT2 = 30, // Point2*
    TYPE_VOID = 46,
    TYPE_BITARRAY = 51,
    TYPE_TSTR = 57, // WStr*
    TYPE_INTERFACE = 59,
    TYPE_NAME = 61, // a name or method text, const wchar_t*
    TYPE_COLOR = 62,

    TYPE_TAB = 0x800,
    TYPE_BR = 0x1000,
    TYPE_BV = 0x2000,

    TYPE_INT_TAB = TYPE_INT | TYPE_TAB,
    TYPE_INODE_TAB = TYPE_INODE | TYPE_TAB,
    TYPE_REFTARG_TAB = TYPE_REFTARG | TYPE_TAB,
    TYPE_INDEX_TAB = TYPE_INDEX | TYPE_TAB,
    TYPE_INT_BR = TYPE_INT | TYPE_BR,
    TYPE_BOOL_BR = TYPE_BOOL | TYPE_BR,
    TYPE_INDEX_BR = TYPE_INDEX | TYPE_BR,
    TYPE_MATRIX3_BV = TYPE_MATRIX3 | TYPE_BV,
    TYPE_POINT2_BV = TYPE_POINT2 | TYPE_BV,
    TYPE_TSTR_BV = TYPE_TSTR | TYPE_BV,
    TYPE_COLOR_BV = TYPE_COLOR | TYPE_BV,
    TYPE_INODE_TAB_BV = TYPE_INODE_TAB | TYPE_BV,
};

constexpr int FPBaseType(int type) {
    return type & 0xFF;
}
constexpr bool FPIsTable(int type) {
    return (type & TYPE_TAB) != 0;
}
constexpr bool FPIsByRef(int type) {
    return (type & TYPE_BR) != 0;
}
constexpr bool FPIsByValue(int type) {
    return (type & TYPE_BV) != 0;
}

// A tagged value. The union member that `type` selects holds the value; pointer kinds are
// borrowed unless the value was built by one of the owning constructors below (strings given as
// text, by-value kinds, tables built by the host), whose payload it copies with itself and frees.
class FPValue {
public:
    int type = TYPE_VOID;
    union {
        float f;
        int i;
        BOOL b;
        const wchar_t* s;
        WStr* tstr;
        INode* n;
        ReferenceTarget* r;
        FPInterface* fpi;
        BitArray* bits;
        Matrix3* m;
        Point2* p2;
        Color* clr;
        Tab<INode*>* n_tab;
        Tab<ReferenceTarget*>* r_tab;
        Tab<int>* i_tab;
        int* iptr;
        BOOL* bptr;
        void* ptr;
    };

    FPValue() : ptr(nullptr) {}
    FPValue(const FPValue& other);
    FPValue(FPValue&& other) noexcept;
    FPValue& operator=(const FPValue& other);
    FPValue& operator=(FPValue&& other) noexcept;
    ~FPValue();

    static FPValue Void() { return FPValue(); }
    static FPValue Float(float v);
    static FPValue Int(int v);
    static FPValue Bool(BOOL v);
    static FPValue Index(int zeroBased);
    static FPValue String(const wchar_t* text);   // TYPE_STRING, owns a copy of the text
    static FPValue NameText(const wchar_t* text); // TYPE_NAME, owns a copy of the text
    static FPValue TStr(const WStr& text);        // TYPE_TSTR_BV, owns a copy
    static FPValue TStrRef(WStr* text);           // TYPE_TSTR, borrowed
    static FPValue Node(INode* node);
    static FPValue RefTarg(ReferenceTarget* target);
    static FPValue Interface(FPInterface* fpi);
    static FPValue IntRef(int* value, int type = TYPE_INT_BR);
    static FPValue BoolRef(BOOL* value);
    static FPValue NodeTab(const Tab<INode*>& nodes, int type = TYPE_INODE_TAB); // owns a copy
    static FPValue RefTargTab(const Tab<ReferenceTarget*>& targets);             // owns a copy
    static FPValue IntTab(const Tab<int>& values, int type = TYPE_INT_TAB);      // owns a copy
    // A pointer kind holding null: "undefined" for scripts.
    static FPValue Null(int type);

    // Takes ownership of a new-allocated payload (by-value kinds: Matrix3, Color, WStr, tables).
    template <class T> static FPValue Adopt(int type, T* payload) {
        return AdoptWith(type, payload, &host::detail::FPPayloadOpsFor<T>::ops);
    }
    // Owns a copy of `value` (by-value kinds of types this header only declares).
    template <class T> static FPValue Copy(int type, const T& value) {
        return Adopt(type, new T(value));
    }

    void Clear();
    bool IsVoid() const { return type == TYPE_VOID; }
    // True when the value is a pointer kind holding null (a script's "undefined").
    bool IsNullPointer() const;
    bool OwnsPayload() const { return owner_ != nullptr; }

private:
    static FPValue AdoptWith(int type, void* payload, const host::detail::FPPayloadOps* ops);
    void Free();
    const host::detail::FPPayloadOps* owner_ = nullptr;
};

// The argument list of a call, in declaration order (keyword arguments after the positional ones,
// each at its declared position). Indexed access is range-checked and throws
// host::OutOfRangeException.
class FPParams {
public:
    class List {
    public:
        FPValue& operator[](int i);
        const FPValue& operator[](int i) const;
        int Count() const { return static_cast<int>(values_.size()); }
        void Append(FPValue v) { values_.push_back(std::move(v)); }
        void Clear() { values_.clear(); }

    private:
        std::vector<FPValue> values_;
    };

    FPParams() = default;
    FPParams(std::initializer_list<FPValue> values);

    List params;

    int Count() const { return params.Count(); }
    FPValue& operator[](int i) { return params[i]; }
    const FPValue& operator[](int i) const { return params[i]; }
    void Append(FPValue v) { params.Append(std::move(v)); }
};
