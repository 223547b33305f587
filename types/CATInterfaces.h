#pragma once
// The CAT plug-in as the rig records see it: the class and interface identifiers of its rig
// parts, and small calls of its function-publishing interfaces. A getter that fails, or answers
// a value of another kind where the kind matters, gives the default named at each call.

#include "sdk/color.h"
#include "sdk/fp.h"
#include "sdk/fpvalue.h"

class Animatable;
class INode;
class ReferenceTarget;

namespace cat {

constexpr Class_ID kRigControllerClass{0x022d5030, 0x4344191c};
constexpr Class_ID kMarkerControllerClass{0x1cbb1d2f, 0x30ea5264};
constexpr Class_ID kNewNodeObjectClass{0x67a52f20, 0x2eac1b81};
constexpr Class_ID kNodeControlClass{0x71af1a7d, 0x71c05de1};

constexpr Interface_ID kRigInterface{0x686d5371, 0x0aa835ec};
constexpr Interface_ID kLayerRootInterface{0x53b56707, 0x26d31718};
constexpr Interface_ID kControlInterface{0x00d83dc1, 0x4c851b6c};
constexpr Interface_ID kMotionLayerInterface{0x28741055, 0x00e820f7};
constexpr Interface_ID kLimbInterface{0x230756c7, 0x64d04246};

// Functions of the rig interface.
enum RigFunction : FunctionID {
    kCreateAuxNode = 5,
    kGetCATMode = 6,
    kSetCATMode = 7,
    kGetCATUnits = 10,
    kSetCATUnits = 11,
    kGetColoringMode = 12,
    kSetColoringMode = 13,
    kGetLengthAxis = 14,
    kSetLengthAxis = 15,
    kGetRootHub = 17,
    kGetRigNodes = 21,
    kGetAuxNode = 23,
};

// Functions of the layer-root interface.
enum LayerRootFunction : FunctionID {
    kAddLayer = 0,
    // (name, index, method text): a layer inserted at index.
    kInsertLayer = 1,
    kRemoveLayer = 2,
    kGetLayerIndexA = 22,
    kSetLayerIndexA = 23,
    kGetLayerIndexB = 24,
    kSetLayerIndexB = 25,
    kGetTrackDisplay = 26,
    kSetTrackDisplay = 27,
};

// Functions of the CAT control interface (layers, limbs, hubs, new CAT nodes).
enum ControlFunction : FunctionID {
    kGetLayerName = 1,
    kGetLayerColor = 3,
    kSetLayerColor = 4,
    kGetLayerMethod = 5,
    kGetLayerEnabled = 6,
    kSetLayerEnabled = 7,
    kGetTransformNodeOn = 8,
    kSetTransformNodeOn = 9,
    kGetRemoveDisp = 10,
    kSetRemoveDisp = 11,
    kSetLayerName = 0x101,
    kGetRigParentNode = 9,
    kGetControlName = 10,
};

// Functions of the CATMotion layer interface.
enum MotionLayerFunction : FunctionID {
    kLoadBranchFile = 1,
    kAddSubLayer = 3,
    kGetStepMasks = 11,
    kSetStepMasks = 12,
};

// Functions of the limb interface.
enum LimbFunction : FunctionID {
    kCreateIKTarget = 0,
    kCreateUpNode = 3,
    kGetIKTarget = 9,
    kGetUpNode = 10,
    kHasFootprints = 11,
    kIsArm = 12,
};

// The interface of an animatable, or null.
FPInterface* InterfaceOf(Animatable* anim, Interface_ID id);

// A getter's answer; a void value when the call fails or there is no interface.
FPValue Get(FPInterface* fpi, FunctionID fid);
// The low byte of the answer (0 on failure).
BYTE GetByte(FPInterface* fpi, FunctionID fid);
int GetInt(FPInterface* fpi, FunctionID fid);
float GetFloat(FPInterface* fpi, FunctionID fid, float fallback);
// A text answer of the by-value text kind; the empty text for any other answer.
WStr GetText(FPInterface* fpi, FunctionID fid);
// A colour answer of the by-value colour kind; black for any other answer.
Color GetColor(FPInterface* fpi, FunctionID fid);
// A node answer (a node or a reference target that is a node); null for any other answer.
INode* GetNode(FPInterface* fpi, FunctionID fid);
// An object answer (any reference-target kind); null for any other answer.
ReferenceTarget* GetTarget(FPInterface* fpi, FunctionID fid);
// A setter (one parameter, no result) and an action (nothing).
void Set(FPInterface* fpi, FunctionID fid, FPValue value);
void Act(FPInterface* fpi, FunctionID fid);

} // namespace cat
