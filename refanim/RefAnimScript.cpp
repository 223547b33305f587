// The script mixin "RefAnim": a record's paths, read and written without undo and without
// touching the tracked animatable.

#include <memory>
#include <new>
#include <utility>

#include "refanim/RefAnim.h"
#include "refanim/RefAnimMixin.h"
#include "sdk/classdesc.h"

namespace {

// The mixin's descriptor, bound to the record class cd.
FPInterfaceDesc* MakeRefAnimInterfaceDesc(ClassDesc* cd) {
    return new FPInterfaceDesc(
        RefAnimInterface::kID, L"RefAnim", 0, cd, FP_MIXIN,
        {
            {RefAnimInterface::kGetPathSize, L"GetPathSize", TYPE_INT},
            {RefAnimInterface::kSetPathSize, L"SetPathSize", TYPE_VOID, {{L"Size", TYPE_INT}}},
            {RefAnimInterface::kGetPathItem, L"GetPathItem", TYPE_STRING, {{L"Index", TYPE_INDEX}}},
            {RefAnimInterface::kSetPathItem,
             L"SetPathItem",
             TYPE_VOID,
             {{L"Index", TYPE_INDEX}, {L"PathItem", TYPE_STRING}}},
            {RefAnimInterface::kGetPathByNumberItem,
             L"GetPathByNumberItem",
             TYPE_INT,
             {{L"Index", TYPE_INDEX}}},
            {RefAnimInterface::kSetPathByNumberItem,
             L"SetPathByNumberItem",
             TYPE_VOID,
             {{L"Index", TYPE_INDEX}, {L"PathItem", TYPE_INT}}},
        });
}

// The plain record's, which every record's GetDesc answers.
FPInterfaceDesc& RefAnimInterfaceDesc() {
    static const std::unique_ptr<FPInterfaceDesc> desc(MakeRefAnimInterfaceDesc(GetRefAnimDesc()));
    return *desc;
}
// Published with the class, before any script asks for it.
[[maybe_unused]] FPInterfaceDesc& theRefAnimInterfaceDesc = RefAnimInterfaceDesc();

// The longest path a script may ask for.
constexpr int kMaxScriptPathSize = 1 << 24;

// Indices below 0 are the host's range error; at or past the end they get neutral answers.
void CheckIndex(int index) {
    if (index < 0) throw host::OutOfRangeException();
}

} // namespace

FPInterfaceDesc* RefAnimInterface::GetDesc() {
    return &RefAnimInterfaceDesc();
}

std::unique_ptr<FPInterfaceDesc> NewRefAnimInterfaceDesc(ClassDesc* cd) {
    return std::unique_ptr<FPInterfaceDesc>(MakeRefAnimInterfaceDesc(cd));
}

FPStatus RefAnimInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    // A missing argument reads as the host's range error, as the host's own accessors do.
    auto arg = [p](int i) -> FPValue& {
        if (!p) throw host::OutOfRangeException();
        return (*p)[i];
    };
    switch (fid) {
    case kGetPathSize:
        result = FPValue::Int(GetPathSize());
        return FPS_OK;
    case kSetPathSize:
        SetPathSize(arg(0).i);
        return FPS_OK;
    case kGetPathItem:
        result = FPValue::String(GetPathItem(arg(0).i).data());
        return FPS_OK;
    case kSetPathItem:
        SetPathItem(arg(0).i, WStr(arg(1).s));
        return FPS_OK;
    case kGetPathByNumberItem:
        result = FPValue::Int(GetPathByNumberItem(arg(0).i));
        return FPS_OK;
    case kSetPathByNumberItem:
        SetPathByNumberItem(arg(0).i, arg(1).i);
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

void RefAnim::SetPathSize(int size) {
    if (size < 0) return;
    // A path this long cannot be held: the host's out-of-memory error, paths unchanged.
    if (size > kMaxScriptPathSize) throw std::bad_alloc();
    // Everything is built before anything changes, so that a failure leaves the paths alone.
    NamePath names;
    Tab<int> numbers;
    names.Resize(size);
    numbers.Resize(size);
    for (int i = 0; i < size; ++i) {
        const int number = i < PathByNumber.Count() ? PathByNumber[i] : 0;
        numbers.Append(1, &number);
        const WStr name = i < Path.Count() ? Path[i] : WStr();
        names.Append(1, &name);
    }
    Path = std::move(names);
    PathByNumber = std::move(numbers);
}

WStr RefAnim::GetPathItem(int index) {
    CheckIndex(index);
    return index < Path.Count() ? Path[index] : WStr();
}

void RefAnim::SetPathItem(int index, const WStr& item) {
    CheckIndex(index);
    if (index < Path.Count()) Path.Set(index, item);
}

int RefAnim::GetPathByNumberItem(int index) {
    CheckIndex(index);
    return index < PathByNumber.Count() ? PathByNumber[index] : -1;
}

void RefAnim::SetPathByNumberItem(int index, int item) {
    CheckIndex(index);
    if (index < PathByNumber.Count()) PathByNumber[index] = item;
}
