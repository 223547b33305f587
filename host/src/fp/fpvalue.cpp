#include "sdk/fpvalue.h"

#include <cwchar>
#include <utility>

namespace host::detail {
namespace {
void* CloneText(const void* p) {
    const auto* text = static_cast<const wchar_t*>(p);
    const size_t n = std::wcslen(text);
    auto* copy = new wchar_t[n + 1];
    std::wmemcpy(copy, text, n + 1);
    return copy;
}
void DestroyText(void* p) {
    delete[] static_cast<wchar_t*>(p);
}
} // namespace
const FPPayloadOps kFPTextOps{&CloneText, &DestroyText};
} // namespace host::detail

FPValue FPValue::AdoptWith(int type, void* payload, const host::detail::FPPayloadOps* ops) {
    FPValue v;
    v.type = type;
    v.ptr = payload;
    v.owner_ = payload ? ops : nullptr;
    return v;
}

FPValue::FPValue(const FPValue& other) : type(other.type), ptr(nullptr) {
    if (other.owner_) {
        ptr = other.owner_->clone(other.ptr);
        owner_ = other.owner_;
    } else {
        // Copy the whole union: the widest member is a pointer.
        ptr = other.ptr;
    }
}

FPValue::FPValue(FPValue&& other) noexcept
    : type(other.type), ptr(other.ptr), owner_(other.owner_) {
    other.type = TYPE_VOID;
    other.ptr = nullptr;
    other.owner_ = nullptr;
}

FPValue& FPValue::operator=(const FPValue& other) {
    if (this != &other) {
        FPValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FPValue& FPValue::operator=(FPValue&& other) noexcept {
    if (this != &other) {
        Free();
        type = other.type;
        ptr = other.ptr;
        owner_ = other.owner_;
        other.type = TYPE_VOID;
        other.ptr = nullptr;
        other.owner_ = nullptr;
    }
    return *this;
}

FPValue::~FPValue() {
    Free();
}

void FPValue::Free() {
    if (owner_) owner_->destroy(ptr);
    owner_ = nullptr;
}

void FPValue::Clear() {
    Free();
    type = TYPE_VOID;
    ptr = nullptr;
}

FPValue FPValue::Float(float v) {
    FPValue r;
    r.type = TYPE_FLOAT;
    r.f = v;
    return r;
}

FPValue FPValue::Int(int v) {
    FPValue r;
    r.type = TYPE_INT;
    r.i = v;
    return r;
}

FPValue FPValue::Bool(BOOL v) {
    FPValue r;
    r.type = TYPE_BOOL;
    r.b = v;
    return r;
}

FPValue FPValue::Index(int zeroBased) {
    FPValue r;
    r.type = TYPE_INDEX;
    r.i = zeroBased;
    return r;
}

FPValue FPValue::String(const wchar_t* text) {
    if (!text) return Null(TYPE_STRING);
    return AdoptWith(TYPE_STRING, host::detail::kFPTextOps.clone(text), &host::detail::kFPTextOps);
}

FPValue FPValue::NameText(const wchar_t* text) {
    if (!text) return Null(TYPE_NAME);
    return AdoptWith(TYPE_NAME, host::detail::kFPTextOps.clone(text), &host::detail::kFPTextOps);
}

FPValue FPValue::TStr(const WStr& text) {
    return Adopt(TYPE_TSTR_BV, new WStr(text));
}

FPValue FPValue::TStrRef(WStr* text) {
    FPValue r = Null(TYPE_TSTR);
    r.tstr = text;
    return r;
}

FPValue FPValue::Node(INode* node) {
    FPValue r = Null(TYPE_INODE);
    r.n = node;
    return r;
}

FPValue FPValue::RefTarg(ReferenceTarget* target) {
    FPValue r = Null(TYPE_REFTARG);
    r.r = target;
    return r;
}

FPValue FPValue::Interface(FPInterface* fpi) {
    FPValue r = Null(TYPE_INTERFACE);
    r.fpi = fpi;
    return r;
}

FPValue FPValue::IntRef(int* value, int type) {
    FPValue r = Null(type);
    r.iptr = value;
    return r;
}

FPValue FPValue::BoolRef(BOOL* value) {
    FPValue r = Null(TYPE_BOOL_BR);
    r.bptr = value;
    return r;
}

FPValue FPValue::NodeTab(const Tab<INode*>& nodes, int type) {
    return Adopt(type, new Tab<INode*>(nodes));
}

FPValue FPValue::RefTargTab(const Tab<ReferenceTarget*>& targets) {
    return Adopt(TYPE_REFTARG_TAB, new Tab<ReferenceTarget*>(targets));
}

FPValue FPValue::IntTab(const Tab<int>& values, int type) {
    return Adopt(type, new Tab<int>(values));
}

FPValue FPValue::Null(int type) {
    FPValue r;
    r.type = type;
    r.ptr = nullptr;
    return r;
}

bool FPValue::IsNullPointer() const {
    switch (FPBaseType(type)) {
    case TYPE_FLOAT:
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_INDEX:
    case TYPE_VOID:
        return FPIsTable(type) || FPIsByRef(type) ? ptr == nullptr : false;
    default:
        return ptr == nullptr;
    }
}

FPParams::FPParams(std::initializer_list<FPValue> values) {
    for (const FPValue& v : values)
        params.Append(v);
}

FPValue& FPParams::List::operator[](int i) {
    if (i < 0 || i >= Count()) throw host::OutOfRangeException();
    return values_[static_cast<size_t>(i)];
}

const FPValue& FPParams::List::operator[](int i) const {
    if (i < 0 || i >= Count()) throw host::OutOfRangeException();
    return values_[static_cast<size_t>(i)];
}
