#pragma once
// Objects: what a node's pipeline holds. Base classes for geometry, shapes, helpers, cameras
// and lights, the light exclusion list, and the pass-through holders.

#include <utility>
#include <vector>

#include "sdk/geom.h"
#include "sdk/reference.h"

class CreateMouseCallBack;
class INode;
class Object;

// The numeric interface id that particle systems answer non-null.
constexpr ULONG I_PARTICLEOBJ = 0x10d0;

// The result of evaluating a pipeline: the object at its end.
class ObjectState {
public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}
    Object* obj = nullptr;
};

// What the command panel edits: objects and modifiers.
class BaseObject : public ReferenceTarget {};

class Object : public BaseObject {
public:
    // The object at the end of this object's pipeline at time t: the object itself for a base
    // object.
    virtual ObjectState Eval(TimeValue t) { return ObjectState(this); }
    // Object kinds this object can be collapsed to; the base appends nothing.
    virtual void GetCollapseTypes(Tab<Class_ID>& classes, Tab<WStr*>& names) {}
    // The interactive-creation callback; null when the object cannot be created by mouse.
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    // Texture coordinates.
    virtual BOOL HasUVW() { return FALSE; }
    virtual void SetGenUVW(BOOL on) {}
    // Whether the renderer draws the object.
    virtual int IsRenderable() { return 0; }
    // The name a new node of this object gets; the default is the class name.
    virtual void InitNodeName(WStr& name) { GetClassName(name, true); }
    // The first object down the pipeline that is not a derived object (this one for a base
    // object).
    virtual Object* FindBaseObject() { return this; }
    virtual BOOL IsParticleSystem() { return GetInterface(I_PARTICLEOBJ) != nullptr; }
    virtual BOOL CanConvertToType(Class_ID type) { return FALSE; }
    virtual Object* ConvertToType(TimeValue t, Class_ID type) { return nullptr; }
    virtual Interval ObjectValidity(TimeValue t) { return FOREVER; }
    virtual void GetLocalBoundBox(TimeValue t, INode* node, Box3& box) { box.Init(); }
    // Objects take a schematic-view name of their own.
    bool SvCanSetName(IGraphObjectManager* gom, IGraphNode* gNode) override { return true; }

    using Animatable::GetInterface;
};

class GeomObject : public Object {
public:
    SClass_ID SuperClassID() override { return SCLASS_GEOMOBJECT; }
    int IsRenderable() override { return 1; }
};

// Shapes: a property list of their own (by id, one entry per id), the physical-scale UV
// switch, and curves (none for the base).
class ShapeObject : public GeomObject {
public:
    SClass_ID SuperClassID() override { return SCLASS_SHAPE; }
    int IsRenderable() override { return 0; }
    void InitNodeName(WStr& name) override { name = WStr(L"Shape"); }

    // Stores data under id: an existing entry of that id keeps its place and takes the new
    // data, otherwise an entry is appended. Answers 1.
    virtual int SetProperty(ULONG id, void* data);
    // The data stored under id, or null.
    virtual void* GetProperty(ULONG id);
    // The real-world map size switch; setting it sends REFMSG_CHANGE with part 2 (also for the
    // same value).
    virtual BOOL GetUsePhysicalScaleUVs() { return usePhysicalScaleUVs_; }
    virtual void SetUsePhysicalScaleUVs(BOOL on) {
        usePhysicalScaleUVs_ = on != 0;
        NotifyDependents(FOREVER, 2, REFMSG_CHANGE);
    }
    BOOL HasUVW() override { return genUVW_; }
    void SetGenUVW(BOOL on) override { genUVW_ = on != 0; }
    virtual int NumberOfCurves(TimeValue t) { return 0; }

protected:
    // The switch as a load or a clone sets it: no message.
    void InitUsePhysicalScaleUVs(BOOL on) { usePhysicalScaleUVs_ = on != 0; }

private:
    std::vector<std::pair<ULONG, void*>> shapeProps_;
    bool usePhysicalScaleUVs_ = false;
    bool genUVW_ = false;
};

class HelperObject : public Object {
public:
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
};

class CameraObject : public Object {
public:
    SClass_ID SuperClassID() override { return SCLASS_CAMERA; }
};

// A light's include/exclude list of nodes. A list bound to an owner keeps its entries as the
// owner's references firstRef.. (so the owner is a dependent of every listed node, deleting a
// node leaves a null entry, and reference transfers re-point entries); an unbound list keeps
// plain pointers. Edits of a bound list are undoable while theHold is holding.
class ExclList {
public:
    // Flag bits.
    static constexpr ULONG INCLUDE = 1;     // the list includes rather than excludes
    static constexpr ULONG ILLUM = 2;       // affects illumination
    static constexpr ULONG SHADOW_CAST = 4; // affects shadow casting

    ExclList() = default;
    ExclList(const ExclList& other);
    // Copies the entries and flags (through the owner's references when bound).
    ExclList& operator=(const ExclList& other);
    ~ExclList() = default;

    int Count() const { return static_cast<int>(nodes_.size()); }
    // Entry i; null for a deleted node; null outside 0..Count()-1.
    INode* operator[](int i) const;
    // Index of node, or -1.
    int FindNode(INode* node) const;
    // Appends node unless it is listed already; answers its index (-1 for null).
    int AddNode(INode* node);
    // Removes entry i (later entries move down); out-of-range indices are ignored.
    void RemoveNode(int i);
    void RemoveAllNodes();

    BOOL TestFlag(ULONG f) const { return (flags_ & f) ? TRUE : FALSE; }
    void SetFlag(ULONG f, BOOL on = TRUE) {
        if (on)
            flags_ |= f;
        else
            flags_ &= ~f;
    }
    ULONG Flags() const { return flags_; }

    // ---- For the owner ----------------------------------------------------------------------
    // Binds the list to owner's references firstRef..firstRef+Count()-1.
    void Bind(ReferenceMaker* owner, int firstRef) {
        owner_ = owner;
        firstRef_ = firstRef;
    }
    // Whether reference index i of the owner is an entry of this list.
    bool OwnsRef(int i) const { return i >= firstRef_ && i < firstRef_ + Count(); }
    RefTargetHandle GetRef(int i) const;
    // The owner's SetReference for an entry index (the host restoring or nulling entries).
    void SetRef(int i, RefTargetHandle target);
    // Sets the number of entries without reference bookkeeping (the owner's Load; the host
    // restores the entries afterwards).
    void SetCountForLoad(int n);

private:
    friend class ExclListRestore;
    void Resize(int n);
    void Assign(int i, INode* node);

    std::vector<INode*> nodes_;
    ULONG flags_ = 0;
    ReferenceMaker* owner_ = nullptr;
    int firstRef_ = 0;
};

class LightObject : public Object {
public:
    SClass_ID SuperClassID() override { return SCLASS_LIGHT; }
    // The light's exclusion list, or null when the light has none.
    virtual ExclList* GetExclList() { return nullptr; }
    virtual BOOL GetUseLight() { return TRUE; }
    virtual void SetUseLight(int onOff) {}
    // Intensity, colour (0..1 per channel) and the shadow switch. The standard lights keep the
    // first two in their parameter block, animatable.
    virtual void SetIntensity(TimeValue t, float f) {}
    virtual float GetIntensity(TimeValue t) { return 1.0f; }
    virtual void SetRGBColor(TimeValue t, const Point3& rgb) {}
    virtual Point3 GetRGBColor(TimeValue t) { return Point3(1, 1, 1); }
    virtual void SetShadow(int onOff) {}
    virtual int GetShadow() { return 0; }
};

// An object that holds one other object and is walked through (superclass 12 or 13): its
// reference 0 is the held object and Eval evaluates it.
class PassThroughHolder : public Object {
public:
    explicit PassThroughHolder(SClass_ID sclass, Object* held = nullptr);
    SClass_ID SuperClassID() override { return sclass_; }
    Class_ID ClassID() override;
    void GetClassName(WStr& s, bool localized = true) const override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool localized = true) override { return WStr(L"Object"); }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
    ObjectState Eval(TimeValue t) override;
    Object* FindBaseObject() override;
    RefTargetHandle Clone(RemapDir& remap) override;
    Object* GetHeld() const { return held_; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    SClass_ID sclass_;
    Object* held_ = nullptr;
};

// Class identifiers of the stand-in's holder classes of superclass 12 and 13.
constexpr Class_ID HOLDER_A_CLASS_ID(0x4a11a001, 0x0000000c);
constexpr Class_ID HOLDER_B_CLASS_ID(0x4a11a001, 0x0000000d);

// The stand-in's standard object classes.
constexpr Class_ID DUMMY_CLASS_ID(0x876234, 0);     // helper (superclass SCLASS_HELPER)
constexpr Class_ID OMNI_LIGHT_CLASS_ID(0x1011, 0);  // light with an exclusion list
constexpr Class_ID FREE_CAMERA_CLASS_ID(0x1001, 0); // camera without a target

namespace host {
HelperObject* NewDummyObject();
LightObject* NewOmniLight();
CameraObject* NewFreeCamera();
} // namespace host
