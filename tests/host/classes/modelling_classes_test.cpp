// The modelling classes under their script names: the host's Class_ID and superclass, one
// class per id, and their first parameter by its script name.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "sdk/classdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/modellingclasses.h"
#include "sdk/reference.h"

namespace {

struct ModellingClass {
    const wchar_t* name;
    SClass_ID superClass;
    Class_ID id;
    const wchar_t* firstParameter; // null: no parameters
};

const ModellingClass kClasses[] = {
    {L"Twist", SCLASS_OSMODIFIER, TWIST_CLASS_ID, L"angle"},
    {L"Stretch", SCLASS_OSMODIFIER, STRETCH_CLASS_ID, L"stretch"},
    {L"Skew", SCLASS_OSMODIFIER, SKEW_CLASS_ID, L"amount"},
    {L"NoiseModifier", SCLASS_OSMODIFIER, NOISE_MODIFIER_CLASS_ID, L"seed"},
    {L"Edit_Mesh", SCLASS_OSMODIFIER, EDIT_MESH_CLASS_ID, nullptr},
    {L"Smooth", SCLASS_OSMODIFIER, SMOOTH_CLASS_ID, L"autosmooth"},
    {L"Shell", SCLASS_OSMODIFIER, SHELL_CLASS_ID, L"innerAmount"},
    {L"Symmetry", SCLASS_OSMODIFIER, SYMMETRY_CLASS_ID, L"axis"},
    {L"FFD_2x2x2", SCLASS_OSMODIFIER, FFD_2X2X2_CLASS_ID, L"dispLattice"},
    {L"UVWMap", SCLASS_OSMODIFIER, UVWMAP_CLASS_ID, L"maptype"},
    {L"Displace", SCLASS_OSMODIFIER, DISPLACE_CLASS_ID, L"strength"},
    {L"Push", SCLASS_OSMODIFIER, PUSH_CLASS_ID, L"Push_Value"},
    {L"Relax", SCLASS_OSMODIFIER, RELAX_CLASS_ID, L"iterations"},
    {L"Lattice", SCLASS_OSMODIFIER, LATTICE_CLASS_ID, L"Strut_Radius"},
    {L"Wave", SCLASS_OSMODIFIER, WAVE_CLASS_ID, L"amplitude1"},
    {L"Ripple", SCLASS_OSMODIFIER, RIPPLE_CLASS_ID, L"amplitude1"},
    {L"Spherify", SCLASS_OSMODIFIER, SPHERIFY_CLASS_ID, L"percent"},
    {L"Melt", SCLASS_OSMODIFIER, MELT_CLASS_ID, L"Melt_Amount"},
    {L"Mirror", SCLASS_OSMODIFIER, MIRROR_CLASS_ID, L"mirror_axis"},
    {L"XForm", SCLASS_OSMODIFIER, XFORM_CLASS_ID, nullptr},
    {L"Optimize", SCLASS_OSMODIFIER, OPTIMIZE_CLASS_ID, L"renderLOD"},
    {L"Extrude", SCLASS_OSMODIFIER, EXTRUDE_CLASS_ID, L"amount"},
    {L"Lathe", SCLASS_OSMODIFIER, LATHE_CLASS_ID, L"degrees"},
    {L"Unwrap_UVW", SCLASS_OSMODIFIER, UNWRAP_UVW_CLASS_ID, L"vertexSnap"},
    {L"GeoSphere", SCLASS_GEOMOBJECT, GEOSPHERE_CLASS_ID, L"radius"},
    {L"Cone", SCLASS_GEOMOBJECT, CONE_CLASS_ID, L"radius1"},
    {L"Torus", SCLASS_GEOMOBJECT, TORUS_CLASS_ID, L"segs"},
    {L"Tube", SCLASS_GEOMOBJECT, TUBE_CLASS_ID, L"radius1"},
    {L"Pyramid", SCLASS_GEOMOBJECT, PYRAMID_CLASS_ID, L"width"},
    {L"BoneGeometry", SCLASS_GEOMOBJECT, BONE_GEOMETRY_CLASS_ID, L"width"},
    {L"Editable_Mesh", SCLASS_GEOMOBJECT, EDITABLE_MESH_CLASS_ID, nullptr},
    {L"Editable_Poly", SCLASS_GEOMOBJECT, EDITABLE_POLY_CLASS_ID, nullptr},
};

std::string Narrow(const wchar_t* s) {
    return std::string(s, s + std::wcslen(s));
}

TEST(ModellingClasses, EachIsRegisteredUnderItsNameWithTheHostsClassId) {
    for (const ModellingClass& c : kClasses) {
        SCOPED_TRACE(Narrow(c.name));
        ClassDesc* cd = host::FindClassByName(c.name);
        ASSERT_NE(cd, nullptr);
        EXPECT_EQ(cd->ClassID(), c.id);
        EXPECT_EQ(cd->SuperClassID(), c.superClass);
        // No other class took the id first.
        EXPECT_EQ(host::FindClass(c.superClass, c.id), cd);

        auto* made = static_cast<ReferenceTarget*>(
            static_cast<Animatable*>(host::CreateInstance(c.superClass, c.id)));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassID(), c.id);
        EXPECT_EQ(made->SuperClassID(), c.superClass);
        IParamBlock2* block = made->GetParamBlock(0);
        if (c.firstParameter) {
            ASSERT_NE(block, nullptr);
            const ParamDef& first = block->GetDesc()->GetParamDefByIndex(0);
            ASSERT_NE(first.int_name, nullptr);
            EXPECT_STREQ(first.int_name, c.firstParameter);
        } else {
            EXPECT_EQ(block, nullptr);
        }
        made->DeleteMe();
    }
}

TEST(ModellingClasses, ModifiersShowTheirUserNames) {
    const std::pair<Class_ID, const wchar_t*> shown[] = {
        {UVWMAP_CLASS_ID, L"UVW Map"},
        {EDIT_MESH_CLASS_ID, L"Edit Mesh"},
        {NOISE_MODIFIER_CLASS_ID, L"Noise"},
        {FFD_2X2X2_CLASS_ID, L"FFD 2x2x2"},
    };
    for (const auto& [id, name] : shown) {
        auto* mod = static_cast<ReferenceTarget*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, id)));
        ASSERT_NE(mod, nullptr);
        WStr localized;
        mod->GetClassName(localized, true);
        EXPECT_EQ(localized, WStr(name));
        mod->DeleteMe();
    }
}

} // namespace
