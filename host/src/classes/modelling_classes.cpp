// The modifiers and objects users model with around references, in one table: each class
// under its MAXScript name with the host's Class_ID (as the MAXScript reference lists it),
// its superclass, and its main parameters in one block by their script names. Like the box
// they have no mesh; their parameters are what scenes and scripts keep.

#include <memory>
#include <numbers>

#include "sdk/iparamb2.h"
#include "sdk/modellingclasses.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

struct ClassInfo {
    const wchar_t* name;      // the class name scripts use
    const wchar_t* shownName; // a modifier's name in the stack, an object's node base name
    SClass_ID sclass;
    Class_ID id;
    const wchar_t* category;
};

// A class without parameters has no block: no reference and no sub-animatable.
template <class Base> class TableInstance : public BlockOwner<Base> {
public:
    TableInstance(const ClassInfo& info, bool hasBlock) : info_(info), hasBlock_(hasBlock) {}
    int NumSubs() override { return hasBlock_ ? 1 : 0; }
    int NumRefs() override { return hasBlock_ ? 1 : 0; }
    int NumParamBlocks() override { return hasBlock_ ? 1 : 0; }
    Class_ID ClassID() override { return info_.id; }
    // The localized name is the one users see ("UVW Map").
    void GetClassName(WStr& s, bool localized) const override {
        s = localized ? info_.shownName : info_.name;
    }

protected:
    const ClassInfo& info_;
    bool hasBlock_;
};

class TableObject final : public TableInstance<GeomObject> {
public:
    using TableInstance::TableInstance;
    void InitNodeName(WStr& name) override { name = info_.shownName; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TableObject(info_, hasBlock_);
        CloneBlockInto(copy, remap);
        return copy;
    }
};

class TableModifier final : public TableInstance<OSModifier> {
public:
    using TableInstance::TableInstance;
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TableModifier(info_, hasBlock_);
        if (HasOwnName()) copy->SetName(GetName());
        CopySwitchesTo(copy);
        CloneBlockInto(copy, remap);
        return copy;
    }
};

// One class of the table: its descriptor and (when it has parameters) its block descriptor.
// Lives as long as the program, at a fixed place (the descriptor's factory refers to it).
class TableClass {
public:
    TableClass(ClassInfo info, std::initializer_list<ParamDef> params)
        : info_(info), desc_(
                           info.name, info.sclass, info.id,
                           [this](BOOL loading) { return Make(loading); }, info.category) {
        if (params.size() > 0)
            block_ = std::make_unique<ParamBlockDesc2>(0, L"params", 0, &desc_, P_AUTO_CONSTRUCT, 0,
                                                       params);
    }
    TableClass(const TableClass&) = delete;
    TableClass& operator=(const TableClass&) = delete;

private:
    void* Make(BOOL loading) {
        Animatable* made = nullptr;
        if (info_.sclass == SCLASS_OSMODIFIER) {
            auto* mod = new TableModifier(info_, block_ != nullptr);
            if (!loading && block_) MakeAutoParamBlocks(&desc_, mod);
            made = mod;
        } else {
            auto* obj = new TableObject(info_, block_ != nullptr);
            if (!loading && block_) MakeAutoParamBlocks(&desc_, obj);
            made = obj;
        }
        return made;
    }

    ClassInfo info_;
    BuiltinClassDesc desc_;
    std::unique_ptr<ParamBlockDesc2> block_;
};

constexpr float Radians(float degrees) {
    return degrees * static_cast<float>(std::numbers::pi / 180.0);
}

ParamDef PFloat(ParamID id, const wchar_t* name, float def, DWORD flags = P_ANIMATABLE) {
    return ParamDef(id, name, TYPE_FLOAT, flags).Default(def);
}
ParamDef PWorld(ParamID id, const wchar_t* name, float def, DWORD flags = P_ANIMATABLE) {
    return ParamDef(id, name, TYPE_WORLD, flags).Default(def);
}
// Degrees in scripts, radians in the block.
ParamDef PAngle(ParamID id, const wchar_t* name, float degrees, DWORD flags = P_ANIMATABLE) {
    return ParamDef(id, name, TYPE_ANGLE, flags).Default(Radians(degrees));
}
ParamDef PInt(ParamID id, const wchar_t* name, int def, DWORD flags = 0) {
    return ParamDef(id, name, TYPE_INT, flags).Default(def);
}
ParamDef PBool(ParamID id, const wchar_t* name, bool def, DWORD flags = 0) {
    return ParamDef(id, name, TYPE_BOOL, flags).Default(def ? 1 : 0);
}
ParamDef PPoint(ParamID id, const wchar_t* name, Point3 def, DWORD flags = P_ANIMATABLE) {
    return ParamDef(id, name, TYPE_POINT3, flags).Default(def);
}
ParamDef PTime(ParamID id, const wchar_t* name, int def, DWORD flags = P_ANIMATABLE) {
    return ParamDef(id, name, TYPE_TIMEVALUE, flags).Default(def);
}

constexpr DWORD kAnim = P_ANIMATABLE;
constexpr const wchar_t* kModifiers = L"Modifiers";
constexpr const wchar_t* kPrimitives = L"Standard Primitives";

// ---- Modifiers ----

TableClass theTwist({L"Twist", L"Twist", SCLASS_OSMODIFIER, TWIST_CLASS_ID, kModifiers},
                    {PFloat(0, L"angle", 0.0f), PInt(1, L"bias", 0, kAnim), PInt(2, L"axis", 2),
                     PBool(3, L"limit", false), PFloat(4, L"upperlimit", 0.0f),
                     PFloat(5, L"lowerlimit", 0.0f)});
TableClass theStretch({L"Stretch", L"Stretch", SCLASS_OSMODIFIER, STRETCH_CLASS_ID, kModifiers},
                      {PFloat(0, L"stretch", 0.0f), PFloat(1, L"amplify", 0.0f),
                       PInt(2, L"axis", 2), PBool(3, L"limit", false), PFloat(4, L"from", 0.0f),
                       PFloat(5, L"to", 0.0f)});
TableClass theSkew({L"Skew", L"Skew", SCLASS_OSMODIFIER, SKEW_CLASS_ID, kModifiers},
                   {PFloat(0, L"amount", 25.0f), PFloat(1, L"direction", 0.0f), PInt(2, L"axis", 2),
                    PBool(3, L"limit", false), PFloat(4, L"upperlimit", 0.0f),
                    PFloat(5, L"lowerlimit", 0.0f)});
TableClass theNoise({L"NoiseModifier", L"Noise", SCLASS_OSMODIFIER, NOISE_MODIFIER_CLASS_ID,
                     kModifiers},
                    {PInt(0, L"seed", 0, kAnim), PFloat(1, L"scale", 100.0f),
                     PBool(2, L"fractal", false, kAnim), PFloat(3, L"roughness", 0.0f),
                     PFloat(4, L"iterations", 6.0f), PPoint(5, L"strength", Point3(0, 0, 0)),
                     PBool(6, L"animate", false), PFloat(7, L"frequency", 0.25f, 0),
                     PTime(8, L"phase", 0)});
TableClass theEditMesh({L"Edit_Mesh", L"Edit Mesh", SCLASS_OSMODIFIER, EDIT_MESH_CLASS_ID,
                        kModifiers},
                       {});
TableClass theSmooth({L"Smooth", L"Smooth", SCLASS_OSMODIFIER, SMOOTH_CLASS_ID, kModifiers},
                     {PBool(0, L"autosmooth", false), PBool(1, L"preventIndirect", false),
                      PAngle(2, L"threshold", 30.0f), PInt(3, L"smoothingBits", 0)});
TableClass theShell({L"Shell", L"Shell", SCLASS_OSMODIFIER, SHELL_CLASS_ID, kModifiers},
                    {PWorld(0, L"innerAmount", 0.0f), PWorld(1, L"outerAmount", 1.0f),
                     PInt(2, L"segments", 1, kAnim), PBool(3, L"overrideMatID", false),
                     PInt(4, L"matID", 1, kAnim), PBool(5, L"overrideSmoothingGroup", false),
                     PInt(6, L"smoothGroup", 0, kAnim), PInt(7, L"edgeMapping", 0),
                     PFloat(8, L"tvOffset", 0.05f)});
TableClass theSymmetry({L"Symmetry", L"Symmetry", SCLASS_OSMODIFIER, SYMMETRY_CLASS_ID, kModifiers},
                       {PInt(0, L"axis", 0), PBool(1, L"flip", false), PInt(2, L"slice", 1),
                        PInt(3, L"weld", 1), PFloat(4, L"threshold", 0.1f)});
TableClass theFfd222({L"FFD_2x2x2", L"FFD 2x2x2", SCLASS_OSMODIFIER, FFD_2X2X2_CLASS_ID,
                      kModifiers},
                     {PBool(0, L"dispLattice", true), PBool(1, L"dispSource", false),
                      PInt(2, L"deformType", 0), PBool(3, L"inPoints", true),
                      PBool(4, L"outPoints", true), PFloat(5, L"offset", 0.05f)});
TableClass theUvwMap({L"UVWMap", L"UVW Map", SCLASS_OSMODIFIER, UVWMAP_CLASS_ID, kModifiers},
                     {PInt(0, L"maptype", 0), PBool(1, L"cap", false), PWorld(2, L"length", 1.0f),
                      PWorld(3, L"width", 1.0f), PWorld(4, L"height", 1.0f),
                      PFloat(5, L"utile", 1.0f), PFloat(6, L"vtile", 1.0f),
                      PFloat(7, L"wtile", 1.0f), PBool(8, L"uflip", false),
                      PBool(9, L"vflip", false), PBool(10, L"wflip", false),
                      PInt(11, L"mapChannel", 1), PInt(12, L"axis", 2)});
TableClass theDisplace({L"Displace", L"Displace", SCLASS_OSMODIFIER, DISPLACE_CLASS_ID, kModifiers},
                       {PFloat(0, L"strength", 0.0f), PFloat(1, L"decay", 0.0f),
                        PBool(2, L"lumCenterEnable", false), PFloat(3, L"center", 0.5f),
                        PFloat(4, L"blur", 0.0f), PInt(5, L"maptype", 0),
                        PWorld(6, L"length", 0.0f), PWorld(7, L"width", 0.0f),
                        PWorld(8, L"height", 0.0f)});
TableClass thePush({L"Push", L"Push", SCLASS_OSMODIFIER, PUSH_CLASS_ID, kModifiers},
                   {PWorld(0, L"Push_Value", 0.0f)});
TableClass theRelax({L"Relax", L"Relax", SCLASS_OSMODIFIER, RELAX_CLASS_ID, kModifiers},
                    {PInt(0, L"iterations", 1, kAnim), PFloat(1, L"Relax_Value", 0.5f),
                     PInt(2, L"Keep_Boundary_Pts_Fixed", 1)});
TableClass theLattice({L"Lattice", L"Lattice", SCLASS_OSMODIFIER, LATTICE_CLASS_ID, kModifiers},
                      {PWorld(0, L"Strut_Radius", 2.0f), PInt(1, L"Strut_Segments", 1, kAnim),
                       PInt(2, L"Strut_Sides", 4, kAnim), PWorld(3, L"Joint_Radius", 5.0f),
                       PInt(4, L"Joint_Segs", 1, kAnim)});
TableClass theWave({L"Wave", L"Wave", SCLASS_OSMODIFIER, WAVE_CLASS_ID, kModifiers},
                   {PWorld(0, L"amplitude1", 5.0f), PWorld(1, L"amplitude2", 5.0f),
                    PWorld(2, L"wavelength", 25.0f), PFloat(3, L"phase", 0.0f),
                    PFloat(4, L"decay", 0.0f)});
TableClass theRipple({L"Ripple", L"Ripple", SCLASS_OSMODIFIER, RIPPLE_CLASS_ID, kModifiers},
                     {PWorld(0, L"amplitude1", 5.0f), PWorld(1, L"amplitude2", 5.0f),
                      PWorld(2, L"wavelength", 25.0f), PFloat(3, L"phase", 0.0f),
                      PFloat(4, L"decay", 0.0f)});
TableClass theSpherify({L"Spherify", L"Spherify", SCLASS_OSMODIFIER, SPHERIFY_CLASS_ID, kModifiers},
                       {PFloat(0, L"percent", 100.0f)});
TableClass theMelt({L"Melt", L"Melt", SCLASS_OSMODIFIER, MELT_CLASS_ID, kModifiers},
                   {PFloat(0, L"Melt_Amount", 0.0f), PFloat(1, L"Spread", 19.0f),
                    PInt(2, L"Solidity_Preset", 0), PFloat(3, L"Solidity_Custom_Value", 1.0f),
                    PInt(4, L"axis", 0), PInt(5, L"Negative_Axis", 0)});
TableClass theMirror({L"Mirror", L"Mirror", SCLASS_OSMODIFIER, MIRROR_CLASS_ID, kModifiers},
                     {PInt(0, L"mirror_axis", 0), PWorld(1, L"Mirror_Offset", 0.0f),
                      PBool(2, L"copy", false)});
TableClass theXForm({L"XForm", L"XForm", SCLASS_OSMODIFIER, XFORM_CLASS_ID, kModifiers}, {});
TableClass theOptimize({L"Optimize", L"Optimize", SCLASS_OSMODIFIER, OPTIMIZE_CLASS_ID, kModifiers},
                       {PInt(0, L"renderLOD", 0), PInt(1, L"viewLOD", 0),
                        PAngle(2, L"facethreshold1", 4.0f), PAngle(3, L"edgethreshold1", 1.0f),
                        PFloat(4, L"bias1", 0.1f), PWorld(5, L"MaxEdgeLength1", 0.0f),
                        PBool(6, L"preservemat1", false), PBool(7, L"preservesmooth1", false)});
TableClass theExtrude({L"Extrude", L"Extrude", SCLASS_OSMODIFIER, EXTRUDE_CLASS_ID, kModifiers},
                      {PWorld(0, L"amount", 25.0f), PInt(1, L"segs", 1, kAnim),
                       PBool(2, L"capStart", true), PBool(3, L"capEnd", true),
                       PInt(4, L"capType", 0), PInt(5, L"output", 1), PBool(6, L"matIDs", true),
                       PBool(7, L"useShapeIDs", false), PBool(8, L"smooth", true),
                       PBool(9, L"mapCoords", false)});
TableClass theLathe({L"Lathe", L"Lathe", SCLASS_OSMODIFIER, LATHE_CLASS_ID, kModifiers},
                    {PAngle(0, L"degrees", 360.0f), PBool(1, L"weldCore", false),
                     PBool(2, L"flipNormals", false), PInt(3, L"segs", 16, kAnim),
                     PBool(4, L"capStart", false), PBool(5, L"capEnd", false),
                     PInt(6, L"capType", 0), PInt(7, L"output", 1), PBool(8, L"mapCoords", false)});
TableClass theUnwrap({L"Unwrap_UVW", L"Unwrap UVW", SCLASS_OSMODIFIER, UNWRAP_UVW_CLASS_ID,
                      kModifiers},
                     {PBool(0, L"vertexSnap", true), PBool(1, L"edgeSnap", true),
                      PBool(2, L"gridSnap", true), PBool(3, L"showImageAlpha", false)});

// ---- Objects ----

TableClass
    theGeoSphere({L"GeoSphere", L"GeoSphere", SCLASS_GEOMOBJECT, GEOSPHERE_CLASS_ID, kPrimitives},
                 {PWorld(0, L"radius", 25.0f), PInt(1, L"segs", 4, kAnim), PInt(2, L"baseType", 2),
                  PBool(3, L"smooth", true, kAnim), PBool(4, L"hemisphere", false, kAnim),
                  PBool(5, L"baseToPivot", false), PBool(6, L"mapCoords", false)});
TableClass theCone({L"Cone", L"Cone", SCLASS_GEOMOBJECT, CONE_CLASS_ID, kPrimitives},
                   {PWorld(0, L"radius1", 15.0f), PWorld(1, L"radius2", 0.0f),
                    PWorld(2, L"height", 25.0f), PInt(3, L"heightsegs", 5, kAnim),
                    PInt(4, L"capsegs", 1, kAnim), PInt(5, L"sides", 24, kAnim),
                    PBool(6, L"smooth", true, kAnim), PBool(7, L"slice", false, kAnim),
                    PAngle(8, L"sliceFrom", 0.0f), PAngle(9, L"sliceTo", 0.0f),
                    PBool(10, L"mapCoords", false)});
TableClass theTorus({L"Torus", L"Torus", SCLASS_GEOMOBJECT, TORUS_CLASS_ID, kPrimitives},
                    {PInt(0, L"segs", 24, kAnim), PWorld(1, L"radius1", 25.0f),
                     PWorld(2, L"radius2", 10.0f), PAngle(3, L"tubeRotation", 0.0f),
                     PAngle(4, L"tubeTwist", 0.0f), PInt(5, L"sides", 12, kAnim),
                     PInt(6, L"smooth", 0, kAnim), PBool(7, L"slice", false, kAnim),
                     PAngle(8, L"sliceFrom", 0.0f), PAngle(9, L"sliceTo", 0.0f),
                     PBool(10, L"mapCoords", false)});
TableClass theTube({L"Tube", L"Tube", SCLASS_GEOMOBJECT, TUBE_CLASS_ID, kPrimitives},
                   {PWorld(0, L"radius1", 25.0f), PWorld(1, L"radius2", 20.0f),
                    PWorld(2, L"height", 50.0f), PInt(3, L"heightsegs", 1, kAnim),
                    PInt(4, L"capsegs", 1, kAnim), PInt(5, L"sides", 24, kAnim),
                    PBool(6, L"smooth", true, kAnim), PBool(7, L"slice", false, kAnim),
                    PAngle(8, L"sliceFrom", 0.0f), PAngle(9, L"sliceTo", 0.0f),
                    PBool(10, L"mapCoords", false)});
TableClass thePyramid({L"Pyramid", L"Pyramid", SCLASS_GEOMOBJECT, PYRAMID_CLASS_ID, kPrimitives},
                      {PWorld(0, L"width", 25.0f), PWorld(1, L"depth", 25.0f),
                       PWorld(2, L"height", 25.0f), PInt(3, L"widthsegs", 1, kAnim),
                       PInt(4, L"depthSegs", 1, kAnim), PInt(5, L"heightsegs", 1, kAnim),
                       PBool(6, L"mapCoords", false)});
TableClass theBone({L"BoneGeometry", L"Bone", SCLASS_GEOMOBJECT, BONE_GEOMETRY_CLASS_ID,
                    L"Systems"},
                   {PWorld(0, L"width", 10.0f), PWorld(1, L"height", 10.0f),
                    PFloat(2, L"taper", 90.0f), PWorld(3, L"length", 10.0f),
                    PBool(4, L"sidefins", false), PWorld(5, L"sidefinssize", 10.0f),
                    PBool(6, L"frontfin", false), PWorld(7, L"frontfinsize", 10.0f),
                    PBool(8, L"backfin", false), PWorld(9, L"backfinsize", 10.0f)});
TableClass theEditableMesh({L"Editable_Mesh", L"Object", SCLASS_GEOMOBJECT, EDITABLE_MESH_CLASS_ID,
                            L"Standard"},
                           {});
TableClass theEditablePoly({L"Editable_Poly", L"Object", SCLASS_GEOMOBJECT, EDITABLE_POLY_CLASS_ID,
                            L"Standard"},
                           {});

} // namespace
} // namespace host
