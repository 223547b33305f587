// Conversion of values between MAXScript and function publishing.

#include "maxscript/bitarray.h"
#include "maxscript/scriptindex.h"
#include "sdk/bitarray.h"
#include "sdk/fpscript.h"
#include "sdk/inode.h"
#include "sdk/point.h"
#include "sdk/scriptwrap.h"
#include "sdk/superclasses.h"
#include "src/classes/script_color.h"
#include "src/fp/script_objects.h"
#include "src/script/matrixvalue.h"

#include <algorithm>
#include <limits>

using maxscript::Value;

namespace host {
namespace {

const wchar_t* TypeName(int base) {
    switch (base) {
    case TYPE_FLOAT:
        return L"Float";
    case TYPE_INT:
    case TYPE_INDEX:
        return L"Integer";
    case TYPE_BOOL:
        return L"Boolean";
    case TYPE_STRING:
    case TYPE_TSTR:
        return L"String";
    case TYPE_NAME:
        return L"Name";
    case TYPE_INODE:
        return L"node";
    case TYPE_REFTARG:
        return L"ReferenceTarget";
    case TYPE_INTERFACE:
        return L"Interface";
    case TYPE_BITARRAY:
        return L"BitArray";
    case TYPE_POINT2:
        return L"Point2";
    case TYPE_MATRIX3:
        return L"Matrix3";
    default:
        return L"Value";
    }
}

[[noreturn]] void Unsupported(int type) {
    maxscript::ThrowTypeError(L"values of type " + std::to_wstring(type) +
                              L" cannot be passed between scripts and published functions");
}

INode* NodeOf(const Value& value) {
    ReferenceTarget* t = detail::TargetOf(value);
    if (!t || t->SuperClassID() != SCLASS_NODE) maxscript::ThrowConversionError(value, L"node");
    return static_cast<INode*>(t);
}

// A bit array from the 1-based numbers of its set bits (MAXScript's #{...} written as an array).
FPValue BitsOf(const Value& value) {
    int size = 0;
    for (const Value& item : value.AsArray()) {
        if (!item.IsInteger() || item.AsInteger() < 1)
            maxscript::ThrowConversionError(value, L"BitArray");
        size = std::max(size, item.AsInteger());
    }
    auto* bits = new BitArray(size);
    for (const Value& item : value.AsArray())
        bits->Set(item.AsInteger() - 1);
    return FPValue::Adopt(TYPE_BITARRAY, bits);
}

Value NumbersOf(const BitArray& bits) {
    std::vector<Value> numbers;
    for (int i = 0; i < bits.GetSize(); ++i)
        if (bits[i]) numbers.push_back(Value::Integer(i + 1));
    return Value::Array(std::move(numbers));
}

// One item of a table or a single value of base kind `base` (not undefined).
FPValue FromScalar(const Value& value, int base) {
    switch (base) {
    case TYPE_FLOAT:
        if (value.IsNumber()) return FPValue::Float(value.ToFloat());
        break;
    case TYPE_INT:
        if (value.IsNumber()) return FPValue::Int(value.ToInteger());
        break;
    case TYPE_INDEX:
        if (value.IsNumber()) return FPValue::Index(maxscript::ToIndex(value));
        break;
    case TYPE_BOOL:
        if (value.IsBool()) return FPValue::Bool(value.AsBool() ? TRUE : FALSE);
        break;
    case TYPE_STRING:
        if (value.IsString() || value.IsName()) return FPValue::String(value.ToString().c_str());
        break;
    case TYPE_NAME:
        if (value.IsString() || value.IsName()) return FPValue::NameText(value.ToString().c_str());
        break;
    case TYPE_TSTR:
        if (value.IsString() || value.IsName())
            return FPValue::Adopt(TYPE_TSTR, new WStr(value.ToString()));
        break;
    case TYPE_INODE:
        return FPValue::Node(NodeOf(value));
    case TYPE_REFTARG:
        if (ReferenceTarget* t = detail::TargetOf(value)) return FPValue::RefTarg(t);
        break;
    case TYPE_INTERFACE:
        if (value.IsObject())
            if (auto* o = dynamic_cast<detail::InterfaceObject*>(value.AsObject().get()))
                return FPValue::Interface(o->Interface());
        break;
    case TYPE_BITARRAY:
        if (const std::vector<bool>* bits = maxscript::BitArrayBits(value)) {
            auto* copy = new BitArray(static_cast<int>(bits->size()));
            for (std::size_t i = 0; i < bits->size(); ++i)
                if ((*bits)[i]) copy->Set(static_cast<int>(i));
            return FPValue::Adopt(TYPE_BITARRAY, copy);
        }
        if (value.IsArray()) return BitsOf(value);
        break;
    case TYPE_POINT2:
        if (value.IsPoint2()) {
            const auto p = value.AsPoint2();
            return FPValue::Copy(TYPE_POINT2_BV, Point2(p.x, p.y));
        }
        break;
    case TYPE_COLOR:
        return FPValue::Copy(TYPE_COLOR_BV, script::ToColor(value));
    case TYPE_MATRIX3:
        if (const Matrix3* m = script::MatrixOf(value)) return FPValue::Copy(TYPE_MATRIX3_BV, *m);
        break;
    default:
        Unsupported(base);
    }
    maxscript::ThrowConversionError(value, TypeName(base));
}

// The items of an array, or of a collection that is no scene object itself (the selection,
// `objects`, a path with wildcards), for a table argument.
std::vector<Value> TableItems(const Value& value) {
    if (value.IsArray()) return value.AsArray();
    if (value.IsObject() && !dynamic_cast<const script::TargetObject*>(value.AsObject().get()))
        if (auto items = value.AsObject()->Items()) return std::move(*items);
    maxscript::ThrowConversionError(value, L"Array");
}

FPValue FromTable(const Value& value, int type) {
    const int base = FPBaseType(type);
    const std::vector<Value> items = TableItems(value);
    switch (base) {
    case TYPE_INODE: {
        Tab<INode*> nodes;
        for (const Value& item : items) {
            INode* n = item.IsUndefined() ? nullptr : NodeOf(item);
            nodes.Append(1, &n);
        }
        return FPValue::Adopt(type, new Tab<INode*>(std::move(nodes)));
    }
    case TYPE_REFTARG: {
        Tab<ReferenceTarget*> targets;
        for (const Value& item : items) {
            ReferenceTarget* t = item.IsUndefined() ? nullptr : FromScalar(item, TYPE_REFTARG).r;
            targets.Append(1, &t);
        }
        return FPValue::Adopt(type, new Tab<ReferenceTarget*>(std::move(targets)));
    }
    case TYPE_INT:
    case TYPE_INDEX: {
        Tab<int> numbers;
        for (const Value& item : items) {
            int n = FromScalar(item, base).i;
            numbers.Append(1, &n);
        }
        return FPValue::Adopt(type, new Tab<int>(std::move(numbers)));
    }
    default:
        Unsupported(type);
    }
}

Value IntegerResult(int n, int actualBase, int declaredBase) {
    if (declaredBase == TYPE_BOOL || (actualBase == TYPE_BOOL && declaredBase != TYPE_INT))
        return Value::Bool(n != 0);
    if (declaredBase == TYPE_INDEX || actualBase == TYPE_INDEX) {
        if (n == std::numeric_limits<int>::max())
            maxscript::ThrowRuntimeError(L"index out of range: " + std::to_wstring(n) + L" + 1");
        return Value::Integer(n + 1);
    }
    return Value::Integer(n);
}

template <class T, class F> Value TableResult(const Tab<T>* tab, F item) {
    std::vector<Value> items;
    for (int i = 0; i < tab->Count(); ++i)
        items.push_back(item((*tab)[i]));
    return Value::Array(std::move(items));
}

} // namespace

Value MakeInterfaceValue(FPInterface* fpi) {
    if (!fpi) return Value::Undefined();
    return Value::Object(std::make_shared<detail::InterfaceObject>(fpi));
}

FPValue FromScriptValue(const Value& value, int type) {
    if (FPIsByRef(type)) Unsupported(type);
    const int base = FPBaseType(type);
    // undefined passes a null pointer; a by-value argument always carries a value the
    // function can use, so there undefined is a conversion error like any other.
    const bool pointerKind = FPIsTable(type) || (base != TYPE_FLOAT && base != TYPE_INT &&
                                                 base != TYPE_INDEX && base != TYPE_BOOL);
    if (value.IsUndefined() && pointerKind && !FPIsByValue(type)) return FPValue::Null(type);
    if (FPIsTable(type)) return FromTable(value, type);
    if (FPIsByValue(type) && base != TYPE_TSTR && base != TYPE_POINT2 && base != TYPE_COLOR &&
        base != TYPE_MATRIX3)
        Unsupported(type);
    FPValue v = FromScalar(value, base);
    v.type = type; // a by-value string holds its own WStr like type 57
    return v;
}

Value ToScriptValue(const FPValue& value, int declaredType) {
    const int type = value.type;
    if (type == TYPE_VOID) return declaredType == TYPE_VOID ? Value::Ok() : Value::Undefined();
    if (value.IsNullPointer()) return Value::Undefined();
    const int base = FPBaseType(type);
    const int declaredBase = FPBaseType(declaredType);
    if (FPIsByRef(type)) {
        if (base == TYPE_BOOL) return Value::Bool(*value.bptr != 0);
        if (base == TYPE_INT || base == TYPE_INDEX)
            return IntegerResult(*value.iptr, base, declaredBase);
        Unsupported(type);
    }
    if (FPIsTable(type)) {
        switch (base) {
        case TYPE_INODE:
            return TableResult(value.n_tab, [](INode* n) { return script::Wrap(n); });
        case TYPE_REFTARG:
            return TableResult(value.r_tab, &script::Wrap);
        case TYPE_INT:
        case TYPE_INDEX:
            return TableResult(value.i_tab,
                               [&](int n) { return IntegerResult(n, base, declaredBase); });
        default:
            Unsupported(type);
        }
    }
    switch (base) {
    case TYPE_FLOAT:
        return Value::Float(value.f);
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_INDEX:
        return IntegerResult(value.i, base, declaredBase);
    case TYPE_STRING:
        return Value::String(value.s);
    case TYPE_NAME:
        return Value::Name(value.s);
    case TYPE_TSTR:
        return Value::String(value.tstr->data());
    case TYPE_INODE:
        return script::Wrap(value.n);
    case TYPE_REFTARG:
        return script::Wrap(value.r);
    case TYPE_INTERFACE:
        return MakeInterfaceValue(value.fpi);
    case TYPE_BITARRAY:
        return NumbersOf(*value.bits);
    case TYPE_POINT2:
        return Value::Point2(value.p2->x, value.p2->y);
    case TYPE_COLOR:
        return script::FromColor(*value.clr);
    case TYPE_MATRIX3:
        return script::MakeMatrixValue(*value.m);
    default:
        Unsupported(type);
    }
}

} // namespace host
