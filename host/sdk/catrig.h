#pragma once
// CAT character rigs. A rig hangs off a CATParent helper node; the node's transform controller is
// the rig controller (CATParentTrans), which answers the rig interface and the layer-root
// interface and holds, as sub-animatables, the root hub (0), the rig's settings block (1) and the
// layer root (2). Everything else is found from there:
//
//   rig controller ── sub 0: root hub (a transform controller of the hub node)
//                   │    block 0: 11 limb controllers (table), 9 child links (table; each
//                   │    link's block 0 parameter 2 is a child hub)
//                   │    limb controller: block 0: 1 its hub (read through the block, not held),
//                   │      2 IK target node, 3 up node, 4 is arm, 5 carries footprints
//                   │      IK target node: transform controller (CATIKTargetTrans) whose sub 0 is
//                   │      a Transform_Layers controller; its layers are footstep controllers
//                   │      (block 0 parameter 12: footprint nodes) or the excluded class
//                   ├ sub 1: settings block (CAT mode, units, colour mode, length axis, ...)
//                   └ sub 2: layer root, whose sub-animatables are the layers
//                        layer: block as reference 0, the layer transform node as reference 3,
//                        the CATMotion data as sub-animatable 4 (CATMotion layers only)
//                        CATMotion data: block 0 (8 path node, 24 walk mode); sub 0 "Globals",
//                        whose sub 0 "Layers" holds the sub-layers; subs 3.. the branch groups
//                        (group → limb branch → leaf, or leaf with its own sub-leaves; a leaf's
//                        block 0 parameter 9 is 1 while welded, 0 when not; parameter 11 a
//                        table that is empty on a leaf with sub-leaves)
//
// The rig keeps its own list of its nodes (rig function 21, CATRigNodes), with no look through the
// scene: the CATParent node, its hubs' nodes, the nodes whose transform controller names the
// CATParent node as its CAT parent (bones, new CAT nodes, the marker) in the order they took it,
// then the IK targets and up nodes of its limbs.
//
// Where a moved rig node keeps its place, as CAT keeps it: the CATParent's transform is a
// transform controller (PRS) of the rig controller (sub-animatable 3, "Transform"); a hub, bone,
// IK target, marker or new CAT node keeps a move made in Setup mode (CAT mode 0) as its
// controller's setup matrix (the controller transform interface's SetupTM); a move made in
// Animation mode is a key, at the current time, on the selected layer's controller: each rig
// node's controller holds a Transform_Layers controller ("Layers"; an IK target's "RigLayers")
// with one PRS per layer of the rig, which follows the rig's layers as they are inserted and
// removed.
//
// Messages: the rig controller sends 80 when a setting changes (units, length axis, ...) and 258
// when its layers change; a limb controller sends 80 when its IK target or up node changes,
// also when that node is deleted (the limb lets it go); the marker node sends 258 when the
// track display changes and 528 when the colour mode or the CAT mode changes.
//
// The function numbers and the script names of the fake: docs/host.md "CAT rigs".

#include <string>
#include <vector>

#include "sdk/catbone.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/refmessages.h"

class INode;
class IParamBlock2;

// ---- Classes
constexpr Class_ID CATPARENT_CLASS_ID{0x56ae72e5, 0x389b6659};      // helper
constexpr Class_ID CATPARENTTRANS_CLASS_ID{0x022d5030, 0x4344191c}; // rig controller
constexpr Class_ID CAT_BONE_CLASS_ID{0x2e6a0c09, 0x43d5c9c0};       // geometry
constexpr Class_ID CAT_BONE_SEGMENT_CLASS_ID{0x73dc4833, 0x65c93caa};
constexpr Class_ID CAT_NODE_OBJECT_CLASS_ID{0x67a52f20, 0x2eac1b81}; // geometry (new CAT nodes)
constexpr Class_ID CAT_NODE_CONTROL_CLASS_ID{0x71af1a7d, 0x71c05de1};
constexpr Class_ID CAT_MARKER_CONTROL_CLASS_ID{0x1cbb1d2f, 0x30ea5264};
// The hub's controller: of the class family that is not counted as a bone.
constexpr Class_ID CAT_HUB_CONTROL_CLASS_ID{0x38095b21, 0x48554221};
// The stand-in's own classes ("CATL" + a tag).
constexpr Class_ID CAT_LAYER_ROOT_CLASS_ID{0x4341544c, 0x526f6f74};
constexpr Class_ID CAT_LAYER_CLASS_ID{0x4341544c, 0x4c617972};
constexpr Class_ID CAT_MOTION_CLASS_ID{0x4341544c, 0x4d6f746e};
constexpr Class_ID CAT_MOTION_BRANCH_CLASS_ID{0x4341544c, 0x42726e63};
constexpr Class_ID CAT_LIMB_CLASS_ID{0x4341544c, 0x4c696d62};
constexpr Class_ID CAT_HUB_LINK_CLASS_ID{0x4341544c, 0x4c696e6b};
constexpr Class_ID CAT_IKTARGET_CONTROL_CLASS_ID{0x4341544c, 0x494b5467};
constexpr Class_ID CAT_FOOTSTEPS_CONTROL_CLASS_ID{0x4341544c, 0x46746e74};

// ---- Interfaces
constexpr Interface_ID CAT_RIG_INTERFACE{0x686d5371, 0x0aa835ec};
constexpr Interface_ID CAT_LAYER_ROOT_INTERFACE{0x53b56707, 0x26d31718};
constexpr Interface_ID CAT_MOTION_LAYER_INTERFACE{0x28741055, 0x00e820f7};
constexpr Interface_ID CAT_LIMB_INTERFACE{0x230756c7, 0x64d04246};
// CAT_CONTROL_INTERFACE and CAT_CONTROLLER_TM_INTERFACE: sdk/catbone.h.

// Rig interface (CATParentFPInterface) on the rig controller and the CATParent helper.
constexpr FunctionID CATRIG_FN_CREATE_EXTRA_NODE = 5;
constexpr FunctionID CATRIG_FN_GET_CATMODE = 6;
constexpr FunctionID CATRIG_FN_SET_CATMODE = 7;
constexpr FunctionID CATRIG_FN_GET_UNITS = 10;
constexpr FunctionID CATRIG_FN_SET_UNITS = 11;
constexpr FunctionID CATRIG_FN_GET_COLOURMODE = 12;
constexpr FunctionID CATRIG_FN_SET_COLOURMODE = 13;
constexpr FunctionID CATRIG_FN_GET_LENGTHAXIS = 14;
constexpr FunctionID CATRIG_FN_SET_LENGTHAXIS = 15;
constexpr FunctionID CATRIG_FN_GET_ROOTHUB = 17;
constexpr FunctionID CATRIG_FN_GET_RIGNODES = 21;
constexpr FunctionID CATRIG_FN_GET_EXTRA_NODE = 23;
// The stand-in's own: builds the small rig, adds a bone, gives a layer (1-based).
constexpr FunctionID CATRIG_FN_BUILD_RIG = 0x100;
constexpr FunctionID CATRIG_FN_ADD_BONE = 0x101;
constexpr FunctionID CATRIG_FN_GET_LAYER = 0x102;
constexpr FunctionID CATRIG_FN_GET_LIMB = 0x103;
constexpr FunctionID CATRIG_FN_ADD_HUB = 0x104;  // (parent hub, name) -> hub
constexpr FunctionID CATRIG_FN_ADD_LIMB = 0x105; // (hub, name, arm, footprints) -> limb

// Layer-root interface (LayerRootFPInterface) on the rig controller, the helper and the root.
constexpr FunctionID CATROOT_FN_APPEND_LAYER = 0; // (name TYPE_TSTR, method TYPE_NAME) -> index
// (name TYPE_TSTR, index TYPE_INDEX, method TYPE_NAME) -> whether the layer was inserted
constexpr FunctionID CATROOT_FN_INSERT_LAYER = 1;
constexpr FunctionID CATROOT_FN_REMOVE_LAYER = 2; // (index TYPE_INDEX)
constexpr FunctionID CATROOT_FN_GET_SELECTED = 22;
constexpr FunctionID CATROOT_FN_SET_SELECTED = 23;
constexpr FunctionID CATROOT_FN_GET_SOLO = 24;
constexpr FunctionID CATROOT_FN_SET_SOLO = 25;
constexpr FunctionID CATROOT_FN_GET_TRACKDISPLAY = 26;
constexpr FunctionID CATROOT_FN_SET_TRACKDISPLAY = 27;
constexpr FunctionID CATROOT_FN_NUM_LAYERS = 0x100; // the stand-in's own

// CAT control interface of a layer (LayerInfoFPInterface).
constexpr FunctionID CATLAYER_FN_GET_NAME = 1;
constexpr FunctionID CATLAYER_FN_GET_COLOUR = 3;
constexpr FunctionID CATLAYER_FN_SET_COLOUR = 4;
constexpr FunctionID CATLAYER_FN_GET_METHOD = 5;
constexpr FunctionID CATLAYER_FN_GET_ENABLED = 6;
constexpr FunctionID CATLAYER_FN_SET_ENABLED = 7;
constexpr FunctionID CATLAYER_FN_GET_TRANSFORMNODEON = 8;
constexpr FunctionID CATLAYER_FN_SET_TRANSFORMNODEON = 9;
constexpr FunctionID CATLAYER_FN_GET_REMOVEDISP = 10;
constexpr FunctionID CATLAYER_FN_SET_REMOVEDISP = 11;
constexpr FunctionID CATLAYER_FN_SET_NAME = 0x101; // the stand-in's own
// CAT control interface of hubs, limbs and CAT node controllers (CATCONTROL_FN_GET_CATPARENT 9,
// CATCONTROL_FN_GET_NAME 10 of sdk/catbone.h).

// CATMotion layer interface ("CATMotion Functions") on CATMotion layers.
constexpr FunctionID CATMOTION_FN_LOAD_PRESET = 1; // (path TYPE_TSTR, new layer TYPE_BOOL)
constexpr FunctionID CATMOTION_FN_ADD_LAYER = 3;
constexpr FunctionID CATMOTION_FN_GET_STEPMASKS = 11;
constexpr FunctionID CATMOTION_FN_SET_STEPMASKS = 12;
// The stand-in's own: weld or unweld the leaf at a path of sub-animatable names below the
// CATMotion data (an array of names); the number of sub-layers.
constexpr FunctionID CATMOTION_FN_SET_WELDED = 0x100;
constexpr FunctionID CATMOTION_FN_NUM_SUBLAYERS = 0x102;

// Limb interface (LimbFPInterface).
constexpr FunctionID CATLIMB_FN_CREATE_IKTARGET = 0;
constexpr FunctionID CATLIMB_FN_CREATE_UPNODE = 3;
constexpr FunctionID CATLIMB_FN_GET_IKTARGET = 9;
constexpr FunctionID CATLIMB_FN_GET_UPNODE = 10;
constexpr FunctionID CATLIMB_FN_HAS_FOOTPRINTS = 11;
constexpr FunctionID CATLIMB_FN_IS_ARM = 12;
constexpr FunctionID CATLIMB_FN_IS_LEG = 0x100; // the stand-in's own

// ---- Parameters
// The rig controller's settings block (its sub-animatable 1).
enum : ParamID {
    CATRIG_PARAM_CATMODE = 0,
    CATRIG_PARAM_UNITS = 1,
    CATRIG_PARAM_COLOURMODE = 2,
    CATRIG_PARAM_LENGTHAXIS = 3, // string "X", "Y" or "Z"
};
// The layer root's block (its reference 0).
enum : ParamID {
    CATROOT_PARAM_SELECTED = 0,
    CATROOT_PARAM_SOLO = 1,
    CATROOT_PARAM_TRACKDISPLAY = 2,
};
// A layer's block (its reference 0).
enum : ParamID {
    CATLAYER_PARAM_NAME = 0,
    CATLAYER_PARAM_METHOD = 1, // 0 absolute, 1 relative local, 2 relative world, 3 CATMotion
    CATLAYER_PARAM_COLOUR = 2,
    CATLAYER_PARAM_ENABLED = 3,
    CATLAYER_PARAM_TRANSFORMNODEON = 4,
    CATLAYER_PARAM_REMOVEDISP = 5,
    CATLAYER_PARAM_STEPMASKS = 6,
};
// The CATMotion data's block 0.
constexpr ParamID CATMOTION_PARAM_PATHNODE = 8;
constexpr ParamID CATMOTION_PARAM_WALKMODE = 24;
// A CATMotion branch's block 0.
constexpr ParamID CATBRANCH_PARAM_WELDED = 9;
constexpr ParamID CATBRANCH_PARAM_TABLE = 11;
// A hub's block 0.
constexpr ParamID CATHUB_PARAM_CHILDREN = 9;
constexpr ParamID CATHUB_PARAM_LIMBS = 11;
constexpr ParamID CATHUB_PARAM_NAME = 0;
// A hub link's block 0.
constexpr ParamID CATHUBLINK_PARAM_HUB = 2;
// A limb's block 0.
enum : ParamID {
    CATLIMB_PARAM_NAME = 0,
    CATLIMB_PARAM_HUB = 1, // answered through the block; the limb does not hold its hub
    CATLIMB_PARAM_IKTARGET = 2,
    CATLIMB_PARAM_UPNODE = 3,
    CATLIMB_PARAM_ISARM = 4,
    CATLIMB_PARAM_FOOTPRINTS = 5,
};
// A footstep controller's block 0.
constexpr ParamID CATFOOTSTEPS_PARAM_NODES = 12;
// Block 0 of bone objects and of the new-node object: the controller.
constexpr ParamID CATOBJECT_PARAM_CONTROL = 0;

// ---- Messages
constexpr RefMessage CAT_MSG_TRACKDISPLAY = 0x102; // on the marker node
constexpr RefMessage CAT_MSG_COLOURS = 0x210;      // on the marker node

namespace host {

// A new CATParent helper node with its rig controller and an empty layer root (no hub yet).
INode* CreateCATParent(const wchar_t* name);

// Gives the rig of a CATParent node the small rig: a hub "Pelvis" (node "<rig>Pelvis"), a leg
// "LLeg" with an IK target and footprints and an arm "RArm" without IK target or up node, a bone
// node for each limb ("<rig>LLeg1", "<rig>RArm1") and a bone segment ("<rig>RArm1Seg"), the
// marker node ("<rig>Marker"), an absolute layer "Base" and a CATMotion layer "Motion" with two
// sub-layers and a branch tree. False (nothing changed) when the node has no rig controller or
// the rig has a hub already.
bool BuildSmallCATRig(INode* catParent);

// A new bone node of the rig (a CAT bone object with a bone controller), or null.
INode* AddCATBone(INode* catParent, const wchar_t* name);
// A child hub of a hub of the rig (its node "<rig><name>"), linked through the parent hub's
// block parameter 9; null when parentHub is not a hub of that rig. CATMotion layers made
// afterwards have a branch group for it.
Control* AddCATHub(INode* catParent, Control* parentHub, const wchar_t* name);
// A new limb of a hub (without IK target or up node); null when hub is not a hub.
Control* AddCATLimb(Control* hub, const wchar_t* name, bool arm, bool footprints);

// The rig controller of a CATParent node (its transform controller), or null.
Control* GetCATRigControl(INode* catParent);
// The rig's nodes, as rig function 21 answers them (from the rig's own list).
std::vector<INode*> GetCATRigNodes(Control* rig);

// The CAT branch file: the paths of names it holds, parsed from its UTF-16LE text; false when the
// text does not follow the grammar (nothing is returned then).
bool ParseCATBranchFile(const std::u16string& text, std::vector<std::vector<std::wstring>>& paths);

namespace test {
// The paths read by the last load of a CAT branch file through a CATMotion layer (function 1),
// with the path of that file; cleared by ClearCATBranchLoads.
struct CATBranchLoad {
    std::wstring file;
    std::vector<std::vector<std::wstring>> paths;
};
const std::vector<CATBranchLoad>& CATBranchLoads();
void ClearCATBranchLoads();
} // namespace test

} // namespace host
