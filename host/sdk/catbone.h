#pragma once
// The bone controllers of CAT rigs. A bone's transform controller answers the CAT control
// interface (the rig's parent node, the bone's name) and the controller transform interface
// (the bone's setup matrix, get and set). Setting the matrix sends a change message (80). The
// bone's transform is its setup matrix moved by its rig layers, which a move in Animation mode
// keys; a move in Setup mode changes the setup matrix (sdk/catrig.h).
//
// Script names (mixins of the controller class "CATBoneControl"):
//   CATControlFPInterface      .CATParent (function 9, set by the stand-in's function 0x109),
//                              .CATName (function 10, set by 0x10A)
//   CATNodeControlFPInterface  .SetupTM (function 8 get, 9 set; a matrix by value);
//                              the stand-in's own hostLayerValue <layer> (0x110) and
//                              hostKeyLayer <layer> <matrix> (0x111): the value and a key of the
//                              node's controller of a rig layer at the current time

#include "sdk/control.h"
#include "sdk/fp.h"

// The CAT control interface on layers, limbs, hubs and bone controllers.
constexpr Interface_ID CAT_CONTROL_INTERFACE{0x00d83dc1, 0x4c851b6c};
// The controller transform interface of bone controllers.
constexpr Interface_ID CAT_CONTROLLER_TM_INTERFACE{0x1d956991, 0x7a721746};

// The stand-in's bone controller class ("CATB", "oneC").
constexpr Class_ID CATBONE_CONTROL_CLASS_ID{0x43415442, 0x6f6e6543};

// CAT control interface.
constexpr FunctionID CATCONTROL_FN_GET_CATPARENT = 9;
constexpr FunctionID CATCONTROL_FN_GET_NAME = 10;
constexpr FunctionID CATCONTROL_FN_SET_CATPARENT = 0x109; // the stand-in's own setter
constexpr FunctionID CATCONTROL_FN_SET_NAME = 0x10a;      // the stand-in's own setter
// Controller transform interface.
constexpr FunctionID CATTM_FN_GET_SETUPTM = 8;
constexpr FunctionID CATTM_FN_SET_SETUPTM = 9;
constexpr FunctionID CATTM_FN_HOST_LAYER_VALUE = 0x110; // the stand-in's own
constexpr FunctionID CATTM_FN_HOST_KEY_LAYER = 0x111;   // the stand-in's own

namespace host {
// A new bone controller of the rig whose parent node is catParent (may be null), with a name.
Control* NewCATBoneControl(INode* catParent, const WStr& name);
} // namespace host
