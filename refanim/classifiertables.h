#pragma once
// The classifier's knowledge of host and plug-in classes, as data: which Class_IDs get which
// type code. Each table is tried in order; the first row that matches answers.

#include <span>

#include "sdk/maxtypes.h"

struct ClassCode {
    Class_ID id;
    int code;
};

// Extra conditions of leaf-controller rows.
enum class LeafCondition {
    None,
    ParentIsLayerTransform, // the parent's Class_ID is (0x18d026a1, 0x347d1cf3)
    ParentIsNode,
    Sub2Listed, // sub-animatable 2 has one of the Class_IDs of LeafSub2Classes()
};

struct LeafControllerRow {
    SClass_ID sclass;
    Class_ID id;
    int code;
    LeafCondition condition;
};

// A parameter block of the second generation, by its parent's superclass and Class_ID.
struct BlockParentRow {
    SClass_ID parentSclass;
    Class_ID parentId;
    int code;
};

namespace classifier_tables {

// Objects and other non-controllers, by superclass.
std::span<const ClassCode> Materials();         // 0xC00
std::span<const ClassCode> Texmaps();           // 0xC10
std::span<const ClassCode> SpaceWarps();        // 0x830
std::span<const ClassCode> RefTargContainers(); // 0x200
std::span<const ClassCode> OSModifiers();       // 0x810
std::span<const ClassCode> WSModifiers();       // 0x820
std::span<const ClassCode> RefMakers();         // 0x100
std::span<const ClassCode> GeomObjects();       // 0x10
std::span<const ClassCode> Lights();            // 0x30
std::span<const ClassCode> Shapes();            // 0x40
std::span<const ClassCode> Helpers();           // 0x50
std::span<const ClassCode> XRefObjects();       // 0x60

// Leaf controllers.
std::span<const LeafControllerRow> LeafControllers();
std::span<const Class_ID> LeafSub2Classes();

// Controllers that refuse to copy animation: three that are only kept for their local
// dependents inside one owner's block, and the transform controllers.
std::span<const LeafControllerRow> LocDepCopyRefusers();
std::span<const ClassCode> CopyRefusingTransforms();

// Parameter blocks of the second generation.
std::span<const BlockParentRow> BlockParents();

} // namespace classifier_tables
