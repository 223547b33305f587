// A node's display, render and bone properties.

#include "src/scene/nodesetter.h"

namespace host {

void SceneNode::SetDisplaySwitch(DWORD& field, BOOL on) {
    SetStoredSwitch(field, on, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_PROPS,
                    L"Display Properties");
}

void SceneNode::SetRenderSwitch(DWORD& field, BOOL on) {
    SetStoredSwitch(field, on, REFMSG_NODE_RENDER_SWITCH_CHANGED, PART_ALL, L"Render Properties");
}

void SceneNode::SetBoneSwitch(DWORD& field, BOOL on) {
    SetStoredSwitch(field, on, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_BONE,
                    L"Bone Properties");
}

void SceneNode::SetVertexColorType(int type) {
    if (type < NODE_VCT_COLOR || type > NODE_VCT_MAP_CHANNEL) return;
    SetStored(display_.vertexColorType, type, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_PROPS,
              L"Display Properties");
}

void SceneNode::SetVertexColorMapChannel(int channel) {
    // The host's map channels run from -2 (alpha) to 99.
    if (channel < -2 || channel > 99) return;
    SetStored(display_.vertexColorMapChannel, channel, REFMSG_NODE_DISPLAY_PROP_CHANGED,
              PART_DISPLAY_PROPS, L"Display Properties");
}

void SceneNode::SetGBufID(ULONG id) {
    SetStored(render_.gbufID, id, REFMSG_NODE_RENDER_VALUE_CHANGED, PART_ALL, L"Render Properties");
}

void SceneNode::SetMotBlur(int kind) {
    if (kind < NODE_MOTBLUR_NONE || kind > NODE_MOTBLUR_IMAGE) return;
    SetStored(render_.motBlur, kind, REFMSG_NODE_RENDER_VALUE_CHANGED, PART_ALL,
              L"Render Properties");
}

void SceneNode::SetBoneNodeOnOff(BOOL onOff, TimeValue) {
    SetBoneSwitch(bone_.on, onOff);
}

void SceneNode::SetBoneScaleType(int type) {
    if (type < NODE_BONE_SCALE_SCALE || type > NODE_BONE_SCALE_NONE) return;
    SetStored(bone_.scaleType, type, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_BONE,
              L"Bone Properties");
}

void SceneNode::SetBoneAxis(int axis) {
    if (axis < NODE_BONE_AXIS_X || axis > NODE_BONE_AXIS_Z) return;
    SetStored(bone_.axis, axis, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_BONE,
              L"Bone Properties");
}

} // namespace host
