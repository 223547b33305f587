#pragma once
// Biped character rigs. The master controller on a rig's root node (Class_ID (0x9156, 0)) and
// the limb controllers on its body-part nodes (Class_ID (0x9154, 0)), both transform
// controllers, answer the rig's master interface from GetInterface(I_BIPMASTER). A body part is
// a numbered chain of links, one node each (a leg: thigh, calf, foot).

#include "sdk/matrix3.h"
#include "sdk/maxtypes.h"
#include "sdk/point.h"
#include "sdk/quat.h"
#include "sdk/wstr.h"

class INode;

constexpr ULONG I_BIPMASTER = 0x9165;
inline constexpr Class_ID BIPMASTER_CLASS_ID{0x9156, 0};
inline constexpr Class_ID BIPLIMB_CLASS_ID{0x9154, 0};

// Mode bits of GetActiveModes, BeginModes and EndModes.
constexpr DWORD BMODE_FIGURE = 0x1;
constexpr DWORD BMODE_FOOTSTEP = 0x2;
constexpr DWORD BMODE_MIXER = 0x400;

class IBipMaster {
public:
    virtual ~IBipMaster() = default;

    // Body parts are numbered 0..GetMaxNodes()-1; GetMaxLinks is the most links a part has.
    virtual int GetMaxNodes() = 0;
    virtual int GetMaxLinks() = 0;
    // The links of part; 0 for a number that names no part.
    virtual int NumLinks(int part) = 0;
    // The node of the link of part; null for numbers outside the rig or a node that is gone.
    virtual INode* GetNode(int part, int link = 0) = 0;
    // The part and link of a node of this rig; FALSE (part and link untouched) for another node.
    virtual BOOL GetIdLink(INode* node, int& part, int& link) = 0;

    virtual DWORD GetActiveModes() = 0;
    // Switches the modes on or off; redraw asks for the views to be redrawn.
    virtual void BeginModes(DWORD modes, int redraw = TRUE) = 0;
    virtual void EndModes(DWORD modes, int redraw = TRUE) = 0;

    // A node's rotation and position at t, in world space (local: relative to its parent node).
    // Nodes of other rigs answer the identity and the origin.
    virtual Quat GetBipedRot(TimeValue t, INode* node, BOOL local = FALSE) = 0;
    virtual Point3 GetBipedPos(TimeValue t, INode* node) = 0;
    // Sets a node's rotation, position or whole transform at t, in world space (global) or
    // relative to its parent node. Nodes of other rigs are left alone.
    virtual void SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL global) = 0;
    virtual void SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL global) = 0;
    virtual void SetBipedTM(TimeValue t, const Matrix3& tm, INode* node, BOOL global) = 0;
};

namespace host {

// A new rig in the scene: the root node called name, standing at position, with its body parts
// below it, each named after the root ("<name> Pelvis", "<name> Head", "<name> HeadNub", ...)
// and scaled to height. Answers the root node. What MAXScript's biped.createNew makes.
INode* CreateBiped(const WStr& name, float height, const Point3& position);

} // namespace host
