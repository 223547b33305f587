#pragma once
// The stand-in's scene-file layout.
//
//   "TVHSCENE", u32 format version
//   CLASSES  { CLASS { u32 superclass, u32 class id part A, u32 part B; CLASS_NAME } ... }
//   OBJECTS  { OBJECT { u32 class index, u32 object id; DATA { the object's Save };
//                       REFS { u32 count, then per index a target (see below) }
//                       [CUSTATTRIBS { per attribute of the object's custom-attribute
//                                      container: its object id or -1 }] } ... }
//   SCENE    { ROOT { object id of each top-level node, in child order }
//              HIERARCHY { per other node: node id, parent id (parents come first) }
//              LAYERS { LAYER { layer id, parent layer id or -1, u32 flags } ... }
//              MTL_LIBRARY { object ids }
//              SEL_SETS { SEL_SET { SEL_SET_NAME; SEL_SET_NODES { node ids } } ... }
//              XREFS { XREF { u32 flags; XREF_FILE } ... }
//              EFFECTS { object ids }
//              SCRIPT_DATA { SCRIPT_SECTION { SCRIPT_SECTION_NAME; SCRIPT_SECTION_TEXT } ... }
//              VIEWPORT_VIEWS { per viewport view: i32 slot (0-3 camera, 4-7 light of viewport
//                               slot % 4), node id } }
//
// Objects are numbered from 0 in the order they are written; every integer is little-endian.
// A reference target is an object id, -1 for null, or -2 - k for the scene's own object k
// (External): those are never written, a loaded reference goes to the open scene's one.

#include <cstdint>

#include "sdk/maxtypes.h"

namespace host::files {

inline constexpr char kMagic[8] = {'T', 'V', 'H', 'S', 'C', 'E', 'N', 'E'};
inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::size_t kPreambleSize = sizeof kMagic + 4;

enum ChunkId : USHORT {
    CLASSES = 0x0100,
    CLASS = 0x0101,
    CLASS_NAME = 0x0102,
    OBJECTS = 0x0200,
    OBJECT = 0x0201,
    DATA = 0x0202,
    REFS = 0x0203,
    CUSTATTRIBS = 0x0204,
    SCENE = 0x0300,
    ROOT = 0x0301,
    HIERARCHY = 0x0302,
    LAYERS = 0x0303,
    LAYER = 0x0304,
    MTL_LIBRARY = 0x0305,
    SEL_SETS = 0x0306,
    SEL_SET = 0x0307,
    SEL_SET_NAME = 0x0308,
    SEL_SET_NODES = 0x0309,
    XREFS = 0x030A,
    XREF = 0x030B,
    XREF_FILE = 0x030C,
    EFFECTS = 0x030D,
    SCRIPT_DATA = 0x030E, // the scripts' state kept with the scene (see scenedata.h)
    SCRIPT_SECTION = 0x030F,
    SCRIPT_SECTION_NAME = 0x0310,
    SCRIPT_SECTION_TEXT = 0x0311,
    VIEWPORT_VIEWS = 0x0312,
};

// The open scene's own objects that saved references may name.
enum External : std::int32_t {
    kExternalRoot = 0,         // the scene root node
    kExternalMtlLibrary = 1,   // the material library
    kExternalLayerManager = 2, // the layer manager
    kExternalNodeHolder = 3,   // the scene node holder
    kExternalCount = 4,
};

// Reference-table values.
inline constexpr std::int32_t kNullRef = -1;
inline constexpr std::int32_t ExternalRef(std::int32_t k) {
    return -2 - k;
}
inline constexpr std::int32_t ExternalOf(std::int32_t ref) {
    return -2 - ref;
}

// LAYER flags.
inline constexpr std::uint32_t kLayerCurrent = 0x1;

// XREF flags.
inline constexpr std::uint32_t kXRefHidden = 0x1;
inline constexpr std::uint32_t kXRefDisabled = 0x2;

} // namespace host::files
