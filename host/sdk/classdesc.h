#pragma once
// Class descriptors and the class directory: how the host finds and creates every class, both a
// plug-in's (registered by the loader from LibClassDesc) and the stand-in's own built-in ones.

#include "sdk/maxtypes.h"

class Animatable;
class IObjParam;
class IParamMap2;
class FPInterfaceDesc;
class ParamBlockDesc2;
class ReferenceMaker;

class ClassDesc {
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    // A new instance on the heap; `loading` is TRUE when the scene reader makes it.
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const wchar_t* ClassName() = 0;
    virtual const wchar_t* NonLocalizedClassName() { return ClassName(); }
    virtual const wchar_t* InternalName() { return nullptr; }
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const wchar_t* Category() = 0;
    virtual HINSTANCE HInstance() { return nullptr; }
    virtual void BeginEditParams(IObjParam* ip, Animatable* obj, ULONG flags, Animatable* prev) {}
    virtual void EndEditParams(IObjParam* ip, Animatable* obj, ULONG flags, Animatable* next) {}

    // The function-publishing mixin descriptors bound to this class, in construction order.
    int NumInterfaces();
    FPInterfaceDesc* GetInterface(int i); // null outside 0..NumInterfaces()-1
    FPInterfaceDesc* GetInterface(Interface_ID id);
};

class ClassDesc2 : public ClassDesc {
public:
    // The parameter-block descriptors built for this class, in construction order.
    int NumParamBlockDescs();
    ParamBlockDesc2* GetParamBlockDesc(int i); // null outside 0..NumParamBlockDescs()-1
    // Builds the auto-constructed parameter blocks of `owner` (done by the parameter-block system).
    virtual void MakeAutoParamBlocks(ReferenceMaker* owner);
    // The automatic rollouts: BeginEditParams opens a parameter map for each P_AUTO_UI block of
    // obj made from this class's descriptors; EndEditParams closes obj's maps (iparamm2.h).
    void BeginEditParams(IObjParam* ip, Animatable* obj, ULONG flags, Animatable* prev) override;
    void EndEditParams(IObjParam* ip, Animatable* obj, ULONG flags, Animatable* next) override;
    // The open map of a descriptor (map 0), or null.
    IParamMap2* GetParamMap(ParamBlockDesc2* pbd, int mapId = 0);
};

namespace host {

// Registers a built-in class of the stand-in host. Safe from static constructors. A class whose
// (superclass, Class_ID) is already registered is not registered again (answers false).
bool RegisterHostClass(ClassDesc* cd);
void UnregisterHostClass(ClassDesc* cd);

// The class registered for (superclass, Class_ID), or null.
ClassDesc* FindClass(SClass_ID superClassID, const Class_ID& classID);
// The class whose internal name or class name is `name` (case-insensitive), or null.
ClassDesc* FindClassByName(const wchar_t* name);
int NumClasses();
ClassDesc* GetClassAt(int i); // in registration order; null outside the range

// A new instance of the class, or null for an unknown class.
void* CreateInstance(SClass_ID superClassID, const Class_ID& classID);

// Binds descriptors to a class. FPInterfaceDesc binds its mixins itself; the parameter-block
// system binds its ParamBlockDesc2s. Both are safe from static constructors.
void BindInterfaceDesc(ClassDesc* cd, FPInterfaceDesc* desc);
void UnbindInterfaceDesc(ClassDesc* cd, FPInterfaceDesc* desc);
void BindParamBlockDesc(ClassDesc2* cd, ParamBlockDesc2* desc);
void UnbindParamBlockDesc(ClassDesc2* cd, ParamBlockDesc2* desc);

} // namespace host
