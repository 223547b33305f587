#include "refanim/classifiertables.h"

#include "sdk/superclasses.h"

namespace classifier_tables {
namespace {

using C = Class_ID;
using L = LeafCondition;

constexpr ClassCode kMaterials[] = {
    {C(0x200, 0), 0x30020},
    {C(0x4b9937e0, 0x3a1c3da4), 0x30009},
    {C(0x272c0d4b, 0x432a414b), 0x30031},
};

constexpr ClassCode kTexmaps[] = {
    {C(0x4c693cd7, 0x05fc76ac), 0x10001},
    {C(0x6ec3730c, 0), 0x30009},
};

constexpr ClassCode kSpaceWarps[] = {
    {C(0x67ea40b3, 0xfe7a30c4), 0x90010},
    {C(0xfa4700be, 0xbbe85051), 0x90010},
};

constexpr ClassCode kRefTargContainers[] = {
    {C(0x46d56aa8, 0x1a0703d4), 0x10001},
};

constexpr ClassCode kOSModifiers[] = {
    {C(0x79aa6e1d, 0x71a075b7), 0x10012},
    {C(0x4dbe3132, 0x614357b9), 0x10012},
    {C(0x60, 0), 0x10012},
    {C(0x02df2e3a, 0x72ba4e1f), 0x10012},
    {C(0x7ce5206b, 0x31181505), 0x10012},
    {C(0x19592732, 0x03407a7a), 0x10012},
    {C(0x73d8ff93, 0), 0x10012},
    {C(0x53446, 0x7145), 0x10012},
    {C(0x98f37a63, 0x3ffe9bca), 0x10012},
    {C(0x8ab36cc5, 0x82d7fe74), 0x10012},
    {C(0x21325596, 0x2cd10bd8), 0x10012},
    {C(0x21325596, 0x2cd10bd9), 0x10012},
    {C(0x21325596, 0x2cd10bd0), 0x10012},
    {C(0x70, 0), 0x10012},
    {C(0x4aa52ae3, 0x35ca1cde), 0x10012},
    {C(0x50, 0), 0x10012},
    {C(0x95c723, 0x15666), 0x30018},
    {C(0x17bb6854, 0xa5cba2a3), 0x30019},
    {C(0xc4d33, 0), 0x3001d},
    {C(0x67c1cd47, 0x7782f878), 0x3001e},
    {C(0x0ee23de9, 0xfa432946), 0x3001e},
    {C(0x7a4202d0, 0x11961722), 0x30025},
    {C(0x270f1fe3, 0x03b14999), 0x3000c},
    {C(0xe11, 0), 0xb0035},
    {C(0x100, 0), 0x30015},
};

constexpr ClassCode kWSModifiers[] = {
    {C(0x370f1fe3, 0x03b14999), 0x3000c},
};

constexpr ClassCode kRefMakers[] = {
    {C(0x4096218c, 0x1bb8133c), 0x110013}, {C(0x4ddc1551, 0x118452eb), 0x110013},
    {C(0x5ddb3626, 0x23b708db), 0x20000}, // the custom-attribute container: descend only
    {C(0x5f2d3a0a, 0x4be75269), 0x30009},  {C(0x14585773, 0x483a7dcf), 2},
};

constexpr ClassCode kGeomObjects[] = {
    {C(0x1bf8338d, 0x192f6098), 0x90010},
    {C(0xe44f10b3, 0), 0x90010},
    {C(0x1030, 0), 0x90010},
    {C(0x76a11646, 0x12a822fb), 0x90010},
    {C(0x28bf6e8d, 0x2ecca840), 0x3000c},
    {C(0x9125, 0), 0},
    {C(0x7bc209af, 0x01bbac5f), 0x3002d},
    {C(0x5c2417bd, 0x44050964), 0x30006},
    {C(0x42567b96, 0x4e9c1aed), 0x30006},
    {C(0x6a877c03, 0x67947186), 0x30006},
    {C(0x31cea620, 0x2257f993), 0x30006},
    {C(0x1d121a84, 0x64994009), 0x30006},
    {C(0x10b0, 0), 0x30006},
    {C(0x367e33ef, 0x07c0670c), 0x30006},
    {C(0x51db4f2f, 0x1c596b1a), 0x30006},
    {C(0x6c3600a5, 0x11634eb8), 0x3002e},
    {C(0x1ab13757, 0x12365b98), 0x30006},
    {C(0x74f93b02, 0x1eb34300), 2},
    {C(0x2a730cdb, 0x746b394f), 0x3000c},
    {C(0x79fe41c2, 0x1d7b4fb1), 0x3003a},
    {C(0x39712def, 0x10a72959), 0x30038},
    {C(0x2e6a0c09, 0x43d5c9c0), 0},
    {C(0x73dc4833, 0x65c93caa), 0},
    {C(0x2a723864, 0x7f603f64), 0x3000c},
    {C(0x87d987f4, 0xbe7c7e52), 0x90010},
    {C(0x7dee4cf0, 0x50e728b9), 0x3000c},
    {C(0xa4e83c21, 0x5f7b092d), 0x3000c},
    {C(0x3f2a6c11, 0x1b7e40d5), 0x3000c},
};

constexpr ClassCode kLights[] = {
    {C(0x27d93542, 0x76f965b2), 0x10001},
};

constexpr ClassCode kShapes[] = {
    {C(0x76a11646, 0x12a822fb), 0x90010},
    {C(0x1040, 0), 0x90010},
    {C(0x1993, 0), 0x3001c},
    {C(0x6b963d5f, 0x6e243528), 0x3002d},
};

constexpr ClassCode kHelpers[] = {
    {C(0x74f93b07, 0x1eb34300), 2}, {C(0x74f93b01, 0x1eb34300), 2},       {C(0x2013, 0), 0x3000c},
    {C(0x876234, 0), 0x3000c},      {C(0x6e34b493, 0xe3c48e41), 0x90032},
};

constexpr ClassCode kXRefObjects[] = {
    {C(0x92aab38c, 0), 0x30031},
};

constexpr LeafControllerRow kLeafControllers[] = {
    {SCLASS_CTRL_FLOAT, C(0xff5826db, 0), 0x30009, L::None},
    {SCLASS_CTRL_FLOAT, C(0x717d7d1f, 0x124c173b), 0x30024, L::None},
    {SCLASS_CTRL_FLOAT, C(0x87a6df24, 0), 0x30006, L::None},
    {SCLASS_CTRL_FLOAT, C(0x17127e3e, 0), 0x3000c, L::None},
    {SCLASS_CTRL_FLOAT, C(0x742d30ac, 0x37984f09), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x43bf76ac, 0x60ab5707), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x4ceb45bd, 0x0b9c062e), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x507514e5, 0x30b07fad), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x0ec62904, 0x185a28dc), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x453f7278, 0x4b8e1dfd), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x74b50fd8, 0x07ad665e), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x04a420b7, 0x7a142aee), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x0b5e496b, 0x15363635), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x46606abf, 0x002d3676), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x40534bdc, 0x3ae34b58), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x265e07a8, 0x0d281541), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x2a234435, 0x750465f5), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x63785366, 0x6d970288), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x18e02664, 0x21d309c3), 0x20000, L::None},
    {SCLASS_CTRL_FLOAT, C(0x7fa7544b, 0x711a51ea), 2, L::None},
    {SCLASS_CTRL_FLOAT, C(0x7c125bf5, 0x3a880ece), 2, L::None},
    {SCLASS_CTRL_FLOAT, C(0x094e2d9c, 0x02c702b5), 0x20000, L::None},
    {SCLASS_CTRL_POINT3, C(0x118f7e02, 0xfeee238b), 0x20000, L::Sub2Listed},
    {SCLASS_CTRL_POINT3, C(0x19080908, 0x3b617839), 0x30024, L::None},
    {SCLASS_CTRL_POINT3, C(0x87a6df26, 0), 0x30006, L::None},
    {SCLASS_CTRL_POINT3, C(0x275c1ac1, 0x08b45ee2), 0x20000, L::None},
    {SCLASS_CTRL_POINT3, C(0xff4826dc, 0), 0x30009, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x2005, 0), 0x20000, L::ParentIsLayerTransform},
    {SCLASS_CTRL_MATRIX3, C(0x2005, 0), 0x30027, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x873fe764, 0xaabe8601), 0x3000d, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x2006, 0), 0x30006, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x32fb4637, 0x65fd482b), 0x30031, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x1edd686d, 0x45a56eb3), 2, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x2de70807, 0x3973713a), 2, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x6e341cba, 0x6f9c52ca), 0x3000c, L::None},
    {SCLASS_CTRL_MATRIX3, C(0x615b56e4, 0x5f0e6032), 0x3003b, L::ParentIsNode},
    {SCLASS_CTRL_POSITION, C(0x118f7e02, 0xffee238a), 0x3000c, L::None},
    {SCLASS_CTRL_POSITION, C(0x2019, 0), 0x3001f, L::None},
    {SCLASS_CTRL_POSITION, C(0x2011, 0), 0x3001f, L::None},
    {SCLASS_CTRL_POSITION, C(0x7ac5cae4, 0x904a56b3), 0x30024, L::None},
    {SCLASS_CTRL_POSITION, C(0x87a6df25, 0), 0x30006, L::None},
    {SCLASS_CTRL_POSITION, C(0xe8334011, 0xaeb330c8), 0x30009, L::None},
    {SCLASS_CTRL_POSITION, C(0xff8826de, 0), 0x30009, L::None},
    {SCLASS_CTRL_POSITION, C(0x79697d2a, 0xf2b8a1c8), 0x30009, L::None},
    {SCLASS_CTRL_ROTATION, C(0x2012, 0), 0x30026, L::None},
    {SCLASS_CTRL_ROTATION, C(0x2020, 0), 0x3001f, L::None},
    {SCLASS_CTRL_ROTATION, C(0x2021, 0), 0x3001f, L::None},
    {SCLASS_CTRL_ROTATION, C(0x2a8734eb, 0x57f47da6), 0x30024, L::None},
    {SCLASS_CTRL_ROTATION, C(0x87a6df27, 0), 0x30006, L::None},
    {SCLASS_CTRL_ROTATION, C(0x67a81cf9, 0x79c62151), 2, L::None},
    {SCLASS_CTRL_ROTATION, C(0x1d1a667c, 0x206521f1), 2, L::None},
    {SCLASS_CTRL_ROTATION, C(0xff7826df, 0), 0x30009, L::None},
    {SCLASS_CTRL_SCALE, C(0x118f7c01, 0xfeee238b), 0x3000c, L::None},
    {SCLASS_CTRL_SCALE, C(0x13c4451c, 0x2ccb3388), 0x30024, L::None},
    {SCLASS_CTRL_SCALE, C(0x87a6df28, 0), 0x30006, L::None},
    {SCLASS_CTRL_SCALE, C(0xff6826da, 0), 0x30009, L::None},
};

constexpr Class_ID kLeafSub2Classes[] = {
    C(0x0ec62904, 0x185a28dc), C(0x74b50fd8, 0x07ad665e), C(0x04a420b7, 0x7a142aee),
    C(0x40534bdc, 0x3ae34b58), C(0x2a234435, 0x750465f5), C(0x63785366, 0x6d970288),
    C(0x7fa7544b, 0x711a51ea),
};

constexpr LeafControllerRow kLocDepCopyRefusers[] = {
    {SCLASS_CTRL_FLOAT, C(0x72930021, 0x06951211), 0x3000c, L::None},
    {SCLASS_CTRL_POINT3, C(0x69f672c0, 0x27927afa), 0x3000c, L::None},
    {SCLASS_CTRL_ROTATION, C(0x19357028, 0x428c5294), 0x3000c, L::None},
};

// The CAT control test comes between the second and the third row (see ClassifyAnim).
constexpr ClassCode kCopyRefusingTransforms[] = {
    {C(0x9156, 0), 0x1000e},
    {C(0x9154, 0), 0x30039},
    {C(0x32fb4637, 0x65fd482b), 0x30031},
    {C(0xbe380a31, 0x310dc9e4), 0xe0034},
};

constexpr BlockParentRow kBlockParents[] = {
    {SCLASS_CTRL_FLOAT, C(0x17127e3e, 0), 0x230004},
    {SCLASS_CTRL_FLOAT, C(0x4ceb45bd, 0x0b9c062e), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x0ec62904, 0x185a28dc), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x74b50fd8, 0x07ad665e), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x7c125bf5, 0x3a880ece), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x04a420b7, 0x7a142aee), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x0b5e496b, 0x15363635), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x46606abf, 0x002d3676), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x40534bdc, 0x3ae34b58), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x7fa7544b, 0x711a51ea), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x265e07a8, 0x0d281541), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x2a234435, 0x750465f5), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x63785366, 0x6d970288), 0x20000},
    {SCLASS_CTRL_FLOAT, C(0x18e02664, 0x21d309c3), 0x20000},
    {SCLASS_CTRL_POINT3, C(0x275c1ac1, 0x08b45ee2), 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x1edd686d, 0x45a56eb3), 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x2de70807, 0x3973713a), 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x542e413e, 0x08241aa2), 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x485a734c, 0x795557cc), 0x20000},
    {SCLASS_CTRL_MATRIX3, C(0x1adf2684, 0x2e3b60d2), 0x20000},
    {SCLASS_CTRL_ROTATION, C(0x67a81cf9, 0x79c62151), 0x20000},
    {SCLASS_CTRL_ROTATION, C(0x1d1a667c, 0x206521f1), 0x20000},
    {SCLASS_GEOMOBJECT, C(0x7bc209af, 0x01bbac5f), 0x23002a},
    {SCLASS_GEOMOBJECT, C(0x6c3600a5, 0x11634eb8), 0x23002a},
    {SCLASS_GEOMOBJECT, C(0x74f93b03, 0x1eb34300), 0x23002a},
    {SCLASS_GEOMOBJECT, C(0x79fe41c2, 0x1d7b4fb1), 0x230029},
    {SCLASS_GEOMOBJECT, C(0x39712def, 0x10a72959), 0x230029},
    {SCLASS_LIGHT, C(0x2eaf2f07, 0x7ec44f31), 0x30036},
    {SCLASS_LIGHT, C(0x3c5575a1, 0x5fd602df), 0x30036},
    {SCLASS_HELPER, C(0x74f93b03, 0x1eb34300), 0x23002a},
    {SCLASS_REFTARGET_CONTAINER, C(0x6e4253a3, 0x7ffa3373), 0x20000},
    {SCLASS_REFTARGET_CONTAINER, C(0x1d473a0e, 0x3b151c9d), 0x20000},
    {SCLASS_REFTARGET_CONTAINER, C(0x0bc975dd, 0x6e1a1ae5), 0x20000},
    {SCLASS_OSMODIFIER, C(0xe11, 0), 0x23002a},
};

} // namespace

std::span<const ClassCode> Materials() {
    return kMaterials;
}
std::span<const ClassCode> Texmaps() {
    return kTexmaps;
}
std::span<const ClassCode> SpaceWarps() {
    return kSpaceWarps;
}
std::span<const ClassCode> RefTargContainers() {
    return kRefTargContainers;
}
std::span<const ClassCode> OSModifiers() {
    return kOSModifiers;
}
std::span<const ClassCode> WSModifiers() {
    return kWSModifiers;
}
std::span<const ClassCode> RefMakers() {
    return kRefMakers;
}
std::span<const ClassCode> GeomObjects() {
    return kGeomObjects;
}
std::span<const ClassCode> Lights() {
    return kLights;
}
std::span<const ClassCode> Shapes() {
    return kShapes;
}
std::span<const ClassCode> Helpers() {
    return kHelpers;
}
std::span<const ClassCode> XRefObjects() {
    return kXRefObjects;
}
std::span<const LeafControllerRow> LeafControllers() {
    return kLeafControllers;
}
std::span<const Class_ID> LeafSub2Classes() {
    return kLeafSub2Classes;
}
std::span<const LeafControllerRow> LocDepCopyRefusers() {
    return kLocDepCopyRefusers;
}
std::span<const ClassCode> CopyRefusingTransforms() {
    return kCopyRefusingTransforms;
}
std::span<const BlockParentRow> BlockParents() {
    return kBlockParents;
}

} // namespace classifier_tables
