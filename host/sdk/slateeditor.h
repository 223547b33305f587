#pragma once
// The node-based material editor, as far as function publishing reaches it: the editor's core
// interface "sme" with its views, each view with its nodes. A node shows one item (a material, a
// map, a controller...) at a position; it holds the item weakly, so a deleted item leaves the
// node showing nothing. Views and nodes are interfaces (TYPE_INTERFACE results); positions are
// Point2 values (TYPE_POINT2_BV). Index arguments are TYPE_INDEX (0-based in C++, 1-based in
// scripts).

#include "sdk/fp.h"

// The editor's core interface.
constexpr Interface_ID SME_INTERFACE(0x36A243EE, 0x39B331D6);
enum : FunctionID {
    SME_OPEN = 0,
    SME_CLOSE = 1,
    SME_IS_OPEN = 2,          // -> bool
    SME_GET_NUM_VIEWS = 3,    // -> int
    SME_CREATE_VIEW = 4,      // (name: string) -> index
    SME_DELETE_VIEW = 5,      // (index)
    SME_GET_VIEW = 6,         // (index) -> view interface, undefined for a bad index
    SME_GET_VIEW_BY_NAME = 7, // (name: string) -> index, -1 (0 in scripts) when none
};

// A view's interface.
constexpr Interface_ID SME_VIEW_INTERFACE(0x02E3728C, 0x76591A85);
enum : FunctionID {
    SME_VIEW_GET_NAME = 0,         // -> string
    SME_VIEW_SELECT_ALL = 1,       //
    SME_VIEW_GET_NUM_NODES = 2,    // -> int
    SME_VIEW_GET_NODE = 3,         // (index) -> node interface
    SME_VIEW_GET_NODE_BY_REF = 4,  // (item: reference target) -> node interface or undefined
    SME_VIEW_CREATE_NODE = 5,      // (item: reference target, pos: Point2) -> node interface
    SME_VIEW_DELETE_SELECTION = 6, // deletes the selected nodes
    SME_VIEW_SELECT_NONE = 7,      //
};

// A node's interface (the stand-in's identifier).
constexpr Interface_ID SME_NODE_INTERFACE(0x4a11e5d0, 0x0de00001);
enum : FunctionID {
    SME_NODE_GET_NAME = 0,      // -> string: the item's name, "" when it shows nothing
    SME_NODE_GET_POSITION = 2,  // -> Point2
    SME_NODE_SET_POSITION = 3,  // (pos: Point2)
    SME_NODE_IS_SELECTED = 4,   // -> bool
    SME_NODE_SET_SELECTED = 5,  // (on: bool)
    SME_NODE_GET_REFERENCE = 7, // -> reference target, undefined when it shows nothing
};

namespace host {

// Publishes the editor's core interface (once; it stays for the process). The host application
// installs it at start-up; test programs that want an editor install it themselves.
FPInterface* InstallNodeMaterialEditor();

namespace test {
// No views, the editor closed.
void ResetNodeMaterialEditor();
} // namespace test

} // namespace host
