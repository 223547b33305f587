#pragma once
// Function publishing: interfaces that expose C++ functions and properties to MAXScript by name.
//
// A core interface is one static FPInterfaceDesc (often of a derived class that overrides
// _dispatch_fn) built with the flag FP_CORE; its construction registers it in the core registry,
// and scripts reach it by its internal name:
//
//     class MyCore : public FPInterfaceDesc {
//     public:
//         MyCore() : FPInterfaceDesc(Interface_ID(1, 2), L"MyCore", 0, nullptr, FP_CORE,
//                        {{0, L"Add", TYPE_INT, {{L"a", TYPE_INT}, FPKeyword(L"b", TYPE_INT,
//                          FPValue::Int(1))}}}) {}
//         FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p)
//         override;
//     };
//     static MyCore theMyCore;
//
// A mixin is an FPMixinInterface base of a plug-in class; its static descriptor (flags 0) names
// the class descriptor, and the object answers the interface's id from GetInterface(Interface_ID).

#include "sdk/fpvalue.h"
#include "sdk/maxtypes.h"

#include <initializer_list>
#include <string>
#include <vector>

class ClassDesc;
class FPInterfaceDesc;

// Flags of an FPInterfaceDesc.
constexpr ULONG FP_MIXIN = 0;
constexpr ULONG FP_CORE = 4;

// Root of every interface an animatable answers from GetInterface(Interface_ID).
class BaseInterface {
public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() = 0;
};

// An interface whose functions are described by an FPInterfaceDesc and reached by function id.
class FPInterface : public BaseInterface {
public:
    virtual FPInterfaceDesc* GetDesc() = 0;
    Interface_ID GetID() override;

    // Runs function `fid` at the current time. The result of a function without one stays void.
    FPStatus Invoke(FunctionID fid, FPValue& result, FPParams* p = nullptr);
    FPStatus Invoke(FunctionID fid, FPParams* p = nullptr);

    // The dispatch operation: runs function `fid` with the arguments in declaration order.
    // Answers FPS_OK, or FPS_NO_SUCH_FUNCTION for an id it does not know (the default).
    virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p);
};

// One argument of a published function; a keyword argument carries its default.
struct FPParamDef {
    FPParamDef(const wchar_t* name, int type) : name(name), type(type) {}
    FPParamDef(const wchar_t* name, int type, FPValue defaultValue)
        : name(name), type(type), keyword(true), defaultValue(std::move(defaultValue)) {}

    std::wstring name;
    int type;
    bool keyword = false;
    FPValue defaultValue;
};

// A keyword argument with its default (reads better in function tables).
inline FPParamDef FPKeyword(const wchar_t* name, int type, FPValue defaultValue) {
    return FPParamDef(name, type, std::move(defaultValue));
}

struct FPFunctionDef {
    FPFunctionDef(FunctionID id, const wchar_t* name, int resultType,
                  std::initializer_list<FPParamDef> params = {})
        : id(id), name(name), resultType(resultType), params(params) {}

    FunctionID id;
    std::wstring name;
    int resultType;
    std::vector<FPParamDef> params; // positional arguments first, then keyword arguments

    int NumPositional() const;
    int NumKeywords() const { return static_cast<int>(params.size()) - NumPositional(); }
};

struct FPPropertyDef {
    FunctionID getterID;
    FunctionID setterID; // FP_NO_FUNCTION when read-only
    std::wstring name;
    int type;
};

// Describes one interface: its id, its internal (published) name, its functions and properties in
// declaration order. A core descriptor is itself the interface object (GetDesc answers this).
class FPInterfaceDesc : public FPInterface {
public:
    FPInterfaceDesc(Interface_ID id, const wchar_t* internalName, StringResID descriptionID,
                    ClassDesc* classDesc, ULONG flags,
                    std::initializer_list<FPFunctionDef> functions = {},
                    std::initializer_list<FPPropertyDef> properties = {});
    ~FPInterfaceDesc() override;
    FPInterfaceDesc(const FPInterfaceDesc&) = delete;
    FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;

    FPInterfaceDesc* GetDesc() override { return this; }
    Interface_ID GetID() override { return id_; }

    const wchar_t* InternalName() const { return internalName_.c_str(); }
    StringResID DescriptionID() const { return descriptionID_; }
    ClassDesc* GetClassDesc() const { return classDesc_; }
    ULONG Flags() const { return flags_; }
    bool IsCore() const { return (flags_ & FP_CORE) != 0; }

    void AppendFunction(FPFunctionDef def) { functions_.push_back(std::move(def)); }
    void AppendProperty(FPPropertyDef def) { properties_.push_back(std::move(def)); }

    int NumFunctions() const { return static_cast<int>(functions_.size()); }
    const FPFunctionDef& GetFunction(int i) const; // throws host::OutOfRangeException
    const FPFunctionDef* FindFunction(FunctionID id) const;
    const FPFunctionDef* FindFunction(const wchar_t* name) const; // case-insensitive
    int NumProperties() const { return static_cast<int>(properties_.size()); }
    const FPPropertyDef& GetProperty(int i) const; // throws host::OutOfRangeException
    const FPPropertyDef* FindProperty(const wchar_t* name) const; // case-insensitive

private:
    Interface_ID id_;
    std::wstring internalName_;
    StringResID descriptionID_;
    ClassDesc* classDesc_;
    ULONG flags_;
    std::vector<FPFunctionDef> functions_;
    std::vector<FPPropertyDef> properties_;
};

// The interface part of a plug-in object; the object answers it from GetInterface(Interface_ID)
// and implements GetDesc (its static descriptor) and _dispatch_fn.
class FPMixinInterface : public FPInterface {};

// The core registry: every FP_CORE descriptor, in construction order.
FPInterface* GetCOREInterface(Interface_ID id);
int NumCOREInterfaces();
FPInterface* GetCOREInterfaceAt(int i);

namespace host {
// The core interface published under `name` (case-insensitive), or null.
FPInterfaceDesc* FindCoreInterface(const wchar_t* name);
// Case-insensitive comparison of published names, as MAXScript compares identifiers.
bool SameFPName(const wchar_t* a, const wchar_t* b);
} // namespace host
