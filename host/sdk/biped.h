#pragma once
// Biped character rigs. The master controller on a rig's root node (Class_ID (0x9156, 0)) and
// the limb controllers on its body-part nodes (Class_ID (0x9154, 0)), both transform
// controllers, answer the rig's master interface from GetInterface(I_BIPMASTER). A body part is
// a numbered chain of links, one node each (a leg: thigh, calf, foot).

#include "sdk/matrix3.h"
#include "sdk/maxtypes.h"
#include "sdk/point.h"
#include "sdk/quat.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class INode;
class ReferenceTarget;

constexpr ULONG I_BIPMASTER = 0x9165;
inline constexpr Class_ID BIPMASTER_CLASS_ID{0x9156, 0};
inline constexpr Class_ID BIPLIMB_CLASS_ID{0x9154, 0};

// Mode bits of GetActiveModes, BeginModes and EndModes.
constexpr DWORD BMODE_FIGURE = 0x1;
constexpr DWORD BMODE_FOOTSTEP = 0x2;
constexpr DWORD BMODE_MOTIONFLOW = 0x4;
constexpr DWORD BMODE_MIXER = 0x400;

// Body parts beyond the chains of a new rig: the root itself answers part 12 (link 0); props
// have part numbers from 19 on.
constexpr int BIP_PART_TAIL = 10;
constexpr int BIP_PART_ROOT = 12;
constexpr int BIP_PART_PROP1 = 19;

// Sub-animatables of the master controller: the root's vertical, horizontal and turn tracks.
constexpr int BIP_SUBANIM_VERTICAL = 0;
constexpr int BIP_SUBANIM_HORIZONTAL = 1;
constexpr int BIP_SUBANIM_TURN = 2;

// An extra sub-animatable to save with an animation file (the stand-in saves none).
struct SaveSubAnimInfo {
    INode* node = nullptr;
    int subAnimIndex = 0;
};

// The rig's motion mixer: its clips, saved to and loaded from mixer files.
class IMixer {
public:
    virtual ~IMixer() = default;
    // Writes the mixer's data to path; FALSE (and nothing written) when it cannot.
    virtual BOOL SaveMixFile(const wchar_t* path) = 0;
    // Replaces the mixer's data by the file's; FALSE (and nothing changed) for a file that is
    // missing or no mixer file.
    virtual BOOL LoadMixFile(const wchar_t* path, BOOL redraw) = 0;
};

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
    // Sets a node's rotation or position at t in world space (the other part of its transform
    // kept); setKey also sets a key there. Nodes of other rigs are left alone.
    virtual void SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL setKey) = 0;
    virtual void SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL setKey) = 0;
    // Sets a node's whole transform at t, in world space (global) or relative to its parent.
    virtual void SetBipedTM(TimeValue t, const Matrix3& tm, INode* node, BOOL global) = 0;
    // The world rotation that the rotation of a part's link is measured against: its parent
    // node's rotation at t (the identity for the root and numbers outside the rig).
    virtual Quat GetParentNodeRot(TimeValue t, int part, int link) = 0;

    // The rig's animation (keys and poses of the root and every part) in the stand-in's
    // animation file format. SaveBipFile answers FALSE and writes nothing when it cannot write
    // path; LoadBipFile answers FALSE and changes nothing for a missing or malformed file. The
    // flags and lists are the host's options; the stand-in saves and loads everything.
    virtual BOOL SaveBipFile(const wchar_t* path, BOOL saveListControllers, BOOL saveMaxObjects,
                             Tab<SaveSubAnimInfo>* subAnims, Tab<INode*>* nodes) = 0;
    virtual BOOL LoadBipFile(const wchar_t* path, BOOL zeroHeight, BOOL noRedraw,
                             BOOL retargetHeight, BOOL retargetLimbs, BOOL scaleIK,
                             BOOL loadMaxObjects, BOOL promptForDuplicates, BOOL loadSubAnims,
                             BOOL loadAllSubAnims, BOOL matchNames, Tab<SaveSubAnimInfo>* subAnims,
                             Tab<INode*>* nodes) = 0;
    // The rig's mixer; null until the mixer mode was first switched on or a clip was added.
    virtual IMixer* GetMixer() = 0;

    // The current animation layer (0 the base layer). The setter keeps the value it is given.
    virtual int GetCurrentLayer() = 0;
    virtual void SetCurrentLayer(int layer) = 0;
    // Two display settings of the rig: twist links, and bones shown in place of the figure.
    virtual BOOL GetTwistLinks() = 0;
    virtual void SetTwistLinks(BOOL on) = 0;
    virtual BOOL GetShowBones() = 0;
    virtual void SetShowBones(BOOL on) = 0;
};

namespace host {

// A new rig in the scene: the root node called name, standing at position, with its body parts
// below it, each named after the root ("<name> Pelvis", "<name> Head", "<name> HeadNub", ...)
// and scaled to height. Answers the root node. What MAXScript's biped.createNew makes.
INode* CreateBiped(const WStr& name, float height, const Point3& position);

// A stand-in editing hook of the mixer: appends a clip (PART_ALL change of the master).
void AddBipedMixerClip(IBipMaster* master, const WStr& clip);
// The mixer's clips (empty without a mixer).
Tab<WStr> BipedMixerClips(IBipMaster* master);
// Adds a key at t holding the controller's value there to a limb controller, to the master
// or to one of the root's tracks; FALSE for another controller.
BOOL AddBipedKey(ReferenceTarget* controller, TimeValue t);

} // namespace host
