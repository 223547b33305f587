#pragma once
// The notification codes the host broadcasts, and the layouts of their call parameters where
// a code has one. Codes not listed here are ordinary numbers for RegisterNotification too.

#include "sdk/hostversion.h"

class INode;
class INodeTab;
class ILayer;
class Modifier;

// Scene life cycle; no call parameter unless noted.
constexpr int NOTIFY_SYSTEM_PRE_RESET = 5;
constexpr int NOTIFY_SYSTEM_POST_RESET = 6;
constexpr int NOTIFY_SYSTEM_PRE_NEW = 7;
constexpr int NOTIFY_SYSTEM_POST_NEW = 8;
constexpr int NOTIFY_FILE_PRE_OPEN = 9;   // int* file kind, 0 for an ordinary open
constexpr int NOTIFY_FILE_POST_OPEN = 10; // always follows 9, also when the open failed
constexpr int NOTIFY_FILE_PRE_SAVE = 13;  // const wchar_t* file name
// Always follows 13, also when the save failed: const wchar_t* name of the file written, null
// when the host wrote nothing.
constexpr int NOTIFY_FILE_POST_SAVE = 14;
constexpr int NOTIFY_FILE_POST_MERGE = host::kPostMergeNotification; // 267, 12 up to 2021
constexpr int NOTIFY_PRE_RENDER = 20;
constexpr int NOTIFY_POST_RENDER = 21;
constexpr int NOTIFY_SYSTEM_SHUTDOWN = 73;
constexpr int NOTIFY_SYSTEM_STARTUP = 0x50; // after every plug-in's LibInitialize

// Nodes.
constexpr int NOTIFY_NODE_LINKED = 59;             // INode* child whose parent changed
constexpr int NOTIFY_NODE_UNFREEZE = 64;           // INode*
constexpr int NOTIFY_NODE_CREATED = 67;            // INode*, one per node
constexpr int NOTIFY_SCENE_PRE_DELETED_NODE = 68;  // INode* about to be deleted
constexpr int NOTIFY_SCENE_POST_DELETED_NODE = 69; // INode* already deleted: never read it
constexpr int NOTIFY_POST_NODES_CLONED = 135;      // NotifyNodesCloned*
constexpr int NOTIFY_NODE_LAYER_CHANGED = 150;     // NotifyNodeLayerChange*
constexpr int NOTIFY_NODE_RENAMED = 153;           // NotifyNodeRename*

// Property edits made through the user interface; INodeTab* of the edited nodes.
constexpr int NOTIFY_BONE_PROPERTIES_CHANGED = 130;
constexpr int NOTIFY_USER_PROPERTIES_CHANGED = 132;
constexpr int NOTIFY_RENDER_PROPERTIES_CHANGED = 197;
constexpr int NOTIFY_DISPLAY_PROPERTIES_CHANGED = 199;

// Merge suspension pair, raised around the loading of external-reference entry trees.
constexpr int NOTIFY_MERGE_SUSPEND_BEGIN = 103;
constexpr int NOTIFY_MERGE_SUSPEND_END = 104;

// Modifier stack edits through the user-level calls; NotifyModifierChange*.
constexpr int NOTIFY_PRE_MODIFIER_ADDED = 113;
constexpr int NOTIFY_POST_MODIFIER_ADDED = 114;
constexpr int NOTIFY_PRE_MODIFIER_DELETED = 115;
constexpr int NOTIFY_POST_MODIFIER_DELETED = 116;

// Layers.
constexpr int NOTIFY_LAYER_DELETED = 149; // ILayer*, still valid during the broadcast

// Named selection sets; no call parameter.
constexpr int NOTIFY_NAMED_SEL_SET_CREATED = 184;
constexpr int NOTIFY_NAMED_SEL_SET_DELETED = 185;
constexpr int NOTIFY_NAMED_SEL_SET_CHANGED = 188; // renamed, or its members changed

// An object's sub-animatable structure changed now (213) or will change later (214); the call
// parameter starts with the object's ReferenceTarget*.
constexpr int NOTIFY_SUBANIM_STRUCTURE_CHANGED = 213;
constexpr int NOTIFY_SUBANIM_STRUCTURE_CHANGE_PENDING = 214;

struct NotifyNodeLayerChange {
    INode* node;
    ILayer* oldLayer;
    ILayer* newLayer;
};

struct NotifyNodeRename {
    const wchar_t* oldName;
    const wchar_t* newName;
    INode* node;
};

struct NotifyModifierChange {
    INode* node;
    Modifier* modifier;
};

struct NotifyNodesCloned {
    INodeTab* originals;
    INodeTab* clones; // clones[i] is the copy of originals[i]
    int cloneType;    // copy, instance or reference
};
