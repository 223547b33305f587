// More of the host's everyday classes, each with its parameters in one block as scripts know
// them: the cylinder, teapot and plane primitives, the point helper, the free camera, the circle
// and rectangle shapes, and the taper, TurboSmooth, MeshSmooth and Edit_Poly modifiers. Like the
// box they have no mesh; their parameters are what scenes and scripts keep.

#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

struct ClassSpec {
    const wchar_t* name;
    const wchar_t* nodeName; // new nodes are "<nodeName>001", ...; a modifier's default name
    Class_ID id;
};

template <class Base> class SimpleObject : public BlockOwner<Base> {
public:
    explicit SimpleObject(const ClassSpec& spec) : spec_(spec) {}
    Class_ID ClassID() override { return spec_.id; }
    void GetClassName(WStr& s, bool) const override { s = spec_.name; }
    void InitNodeName(WStr& name) override { name = spec_.nodeName; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new SimpleObject(spec_);
        this->CloneBlockInto(copy, remap);
        return copy;
    }

private:
    const ClassSpec& spec_;
};

class SimpleModifier : public BlockOwner<OSModifier> {
public:
    explicit SimpleModifier(const ClassSpec& spec) : spec_(spec) {}
    Class_ID ClassID() override { return spec_.id; }
    // The localized name is the one users see ("Edit Poly").
    void GetClassName(WStr& s, bool localized) const override {
        s = localized ? spec_.nodeName : spec_.name;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new SimpleModifier(spec_);
        if (HasOwnName()) copy->SetName(GetName());
        CopySwitchesTo(copy);
        CloneBlockInto(copy, remap);
        return copy;
    }

private:
    const ClassSpec& spec_;
};

template <class T> void* Make(ClassDesc2* desc, const ClassSpec& spec, BOOL loading) {
    auto* made = new T(spec);
    if (!loading) MakeAutoParamBlocks(desc, made);
    return static_cast<Animatable*>(made);
}

// Class_IDs: the cylinder's is the host's documented one; the others are the stand-in's own,
// spelling the class in their first part.
const ClassSpec kCylinder{L"Cylinder", L"Cylinder", Class_ID(0x12, 0)};
const ClassSpec kTeapot{L"Teapot", L"Teapot", Class_ID(0x54504F54, 0x53544E44)};
const ClassSpec kPlane{L"Plane", L"Plane", Class_ID(0x504C414E, 0x53544E44)};
const ClassSpec kPoint{L"Point", L"Point", Class_ID(0x504F4E54, 0x53544E44)};
const ClassSpec kFreeCamera{L"Freecamera", L"Camera", Class_ID(0x4643414D, 0x53544E44)};
const ClassSpec kCircle{L"Circle", L"Circle", Class_ID(0x43495243, 0x53544E44)};
const ClassSpec kRectangle{L"Rectangle", L"Rectangle", Class_ID(0x52454354, 0x53544E44)};
const ClassSpec kTaper{L"Taper", L"Taper", Class_ID(0x54415052, 0x53544E44)};
const ClassSpec kTurboSmooth{L"TurboSmooth", L"TurboSmooth", Class_ID(0x5455524B, 0x53544E44)};
const ClassSpec kMeshSmooth{L"MeshSmooth", L"MeshSmooth", Class_ID(0x4D534D4F, 0x53544E44)};
const ClassSpec kEditPoly{L"Edit_Poly", L"Edit Poly", Class_ID(0x45504F4C, 0x53544E44)};

// ---- Geometry ----

BuiltinClassDesc theCylinderClass(
    kCylinder.name, SCLASS_GEOMOBJECT, kCylinder.id,
    [](BOOL loading) {
        return Make<SimpleObject<GeomObject>>(&theCylinderClass, kCylinder, loading);
    },
    L"Standard Primitives");
ParamBlockDesc2 theCylinderParams(
    0, L"params", 0, &theCylinderClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"radius", TYPE_WORLD, P_ANIMATABLE).Default(15.0f).Range(0.0f, 1e6f),
        ParamDef(1, L"height", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(-1e6f, 1e6f),
        ParamDef(2, L"heightsegs", TYPE_INT, P_ANIMATABLE).Default(1).Range(1, 200),
        ParamDef(3, L"capsegs", TYPE_INT, P_ANIMATABLE).Default(1).Range(1, 100),
        ParamDef(4, L"sides", TYPE_INT, P_ANIMATABLE).Default(24).Range(3, 200),
        ParamDef(5, L"smooth", TYPE_BOOL, P_ANIMATABLE).Default(1),
        ParamDef(6, L"slice", TYPE_BOOL, P_ANIMATABLE).Default(0),
        ParamDef(7, L"sliceFrom", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
        ParamDef(8, L"sliceTo", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
        ParamDef(9, L"mapCoords", TYPE_BOOL).Default(0),
    });

BuiltinClassDesc theTeapotClass(
    kTeapot.name, SCLASS_GEOMOBJECT, kTeapot.id,
    [](BOOL loading) { return Make<SimpleObject<GeomObject>>(&theTeapotClass, kTeapot, loading); },
    L"Standard Primitives");
ParamBlockDesc2 theTeapotParams(
    0, L"params", 0, &theTeapotClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"radius", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(1, L"segs", TYPE_INT, P_ANIMATABLE).Default(4).Range(1, 64),
        ParamDef(2, L"smooth", TYPE_BOOL, P_ANIMATABLE).Default(1),
        ParamDef(3, L"body", TYPE_BOOL, P_ANIMATABLE).Default(1),
        ParamDef(4, L"handle", TYPE_BOOL, P_ANIMATABLE).Default(1),
        ParamDef(5, L"spout", TYPE_BOOL, P_ANIMATABLE).Default(1),
        ParamDef(6, L"lid", TYPE_BOOL, P_ANIMATABLE).Default(1),
        ParamDef(7, L"mapCoords", TYPE_BOOL).Default(1),
    });

BuiltinClassDesc thePlaneClass(
    kPlane.name, SCLASS_GEOMOBJECT, kPlane.id,
    [](BOOL loading) { return Make<SimpleObject<GeomObject>>(&thePlaneClass, kPlane, loading); },
    L"Standard Primitives");
ParamBlockDesc2 thePlaneParams(
    0, L"params", 0, &thePlaneClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"length", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(1, L"width", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(2, L"lengthsegs", TYPE_INT, P_ANIMATABLE).Default(4).Range(1, 1000),
        ParamDef(3, L"widthsegs", TYPE_INT, P_ANIMATABLE).Default(4).Range(1, 1000),
        ParamDef(4, L"renderScale", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
        ParamDef(5, L"renderDensity", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
        ParamDef(6, L"mapCoords", TYPE_BOOL).Default(1),
    });

// ---- Helper, camera, shapes ----

BuiltinClassDesc thePointClass(
    kPoint.name, SCLASS_HELPER, kPoint.id,
    [](BOOL loading) { return Make<SimpleObject<HelperObject>>(&thePointClass, kPoint, loading); },
    L"Standard");
ParamBlockDesc2 thePointParams(
    0, L"params", 0, &thePointClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"size", TYPE_WORLD, P_ANIMATABLE).Default(20.0f).Range(0.0f, 1e6f),
        ParamDef(1, L"centermarker", TYPE_BOOL).Default(0),
        ParamDef(2, L"axistripod", TYPE_BOOL).Default(0),
        ParamDef(3, L"cross", TYPE_BOOL).Default(1),
        ParamDef(4, L"box", TYPE_BOOL).Default(0),
        ParamDef(5, L"constantscreensize", TYPE_BOOL).Default(0),
        ParamDef(6, L"drawontop", TYPE_BOOL).Default(0),
    });

BuiltinClassDesc theFreeCameraClass(
    kFreeCamera.name, SCLASS_CAMERA, kFreeCamera.id,
    [](BOOL loading) {
        return Make<SimpleObject<CameraObject>>(&theFreeCameraClass, kFreeCamera, loading);
    },
    L"Standard");
ParamBlockDesc2 theFreeCameraParams(
    0, L"params", 0, &theFreeCameraClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"fov", TYPE_FLOAT, P_ANIMATABLE).Default(45.0f).Range(0.0f, 180.0f),
        ParamDef(1, L"nearclip", TYPE_WORLD, P_ANIMATABLE).Default(1.0f),
        ParamDef(2, L"farclip", TYPE_WORLD, P_ANIMATABLE).Default(1000.0f),
        ParamDef(3, L"clipManually", TYPE_BOOL).Default(0),
        ParamDef(4, L"orthoProjection", TYPE_BOOL).Default(0),
        ParamDef(5, L"targetDistance", TYPE_WORLD, P_ANIMATABLE).Default(160.0f),
    });

BuiltinClassDesc theCircleClass(
    kCircle.name, SCLASS_SHAPE, kCircle.id,
    [](BOOL loading) { return Make<SimpleObject<ShapeObject>>(&theCircleClass, kCircle, loading); },
    L"Splines");
ParamBlockDesc2 theCircleParams(
    0, L"params", 0, &theCircleClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"radius", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
    });

BuiltinClassDesc theRectangleClass(
    kRectangle.name, SCLASS_SHAPE, kRectangle.id,
    [](BOOL loading) {
        return Make<SimpleObject<ShapeObject>>(&theRectangleClass, kRectangle, loading);
    },
    L"Splines");
ParamBlockDesc2 theRectangleParams(
    0, L"params", 0, &theRectangleClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"length", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(1, L"width", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(2, L"cornerRadius", TYPE_WORLD, P_ANIMATABLE).Default(0.0f).Range(0.0f, 1e6f),
    });

// ---- Modifiers ----

BuiltinClassDesc theTaperClass(
    kTaper.name, SCLASS_OSMODIFIER, kTaper.id,
    [](BOOL loading) { return Make<SimpleModifier>(&theTaperClass, kTaper, loading); },
    L"Modifiers");
ParamBlockDesc2 theTaperParams(
    0, L"params", 0, &theTaperClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(-10.0f, 10.0f),
        ParamDef(1, L"curve", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(-10.0f, 10.0f),
        ParamDef(2, L"primaryaxis", TYPE_RADIOBTN_INDEX).Default(2).Range(0, 2),
        ParamDef(3, L"symmetry", TYPE_BOOL).Default(0),
    });

BuiltinClassDesc theTurboSmoothClass(
    kTurboSmooth.name, SCLASS_OSMODIFIER, kTurboSmooth.id,
    [](BOOL loading) { return Make<SimpleModifier>(&theTurboSmoothClass, kTurboSmooth, loading); },
    L"Modifiers");
ParamBlockDesc2 theTurboSmoothParams(
    0, L"params", 0, &theTurboSmoothClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"iterations", TYPE_INT, P_ANIMATABLE).Default(1).Range(0, 10),
        ParamDef(1, L"useRenderIterations", TYPE_BOOL).Default(0),
        ParamDef(2, L"renderIterations", TYPE_INT).Default(0).Range(0, 10),
        ParamDef(3, L"isolineDisplay", TYPE_BOOL).Default(0),
        ParamDef(4, L"explicitNormals", TYPE_BOOL).Default(0),
    });

BuiltinClassDesc theMeshSmoothClass(
    kMeshSmooth.name, SCLASS_OSMODIFIER, kMeshSmooth.id,
    [](BOOL loading) { return Make<SimpleModifier>(&theMeshSmoothClass, kMeshSmooth, loading); },
    L"Modifiers");
ParamBlockDesc2 theMeshSmoothParams(
    0, L"params", 0, &theMeshSmoothClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"iterations", TYPE_INT, P_ANIMATABLE).Default(1).Range(0, 10),
        ParamDef(1, L"smoothness", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(0.0f, 1.0f),
        ParamDef(2, L"useRenderIterations", TYPE_BOOL).Default(0),
        ParamDef(3, L"renderIterations", TYPE_INT).Default(0).Range(0, 10),
    });

BuiltinClassDesc theEditPolyClass(
    kEditPoly.name, SCLASS_OSMODIFIER, kEditPoly.id,
    [](BOOL loading) { return Make<SimpleModifier>(&theEditPolyClass, kEditPoly, loading); },
    L"Modifiers");
ParamBlockDesc2 theEditPolyParams(0, L"params", 0, &theEditPolyClass, P_AUTO_CONSTRUCT, 0,
                                  {
                                      ParamDef(0, L"selectMode", TYPE_INT).Default(0).Range(0, 5),
                                  });

} // namespace
} // namespace host
