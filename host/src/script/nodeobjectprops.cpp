// Node properties of scripts beyond name, parent and material: the display, render, bone,
// by-layer and global-illumination properties of the Object Properties dialog, the transform's
// rotation and scale, the object offset and the skin pose.
//
// Script writes of the dialog's properties go through host::ui::SetObjectProperties (one node,
// no undo step of its own: `undo on` decides), so they announce themselves as the dialog does.

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/objectproperties.h"
#include "src/script/geomvalues.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

constexpr float kRadToDeg = static_cast<float>(180.0 / std::numbers::pi);

struct NodeProperty {
    const wchar_t* name;
    std::function<Value(INode*)> get;
    std::function<void(INode*, const Value&)> set;
};

TimeValue Now() {
    return GetCOREInterface()->GetTime();
}

// Runs a write the way the Object Properties dialog does.
void ViaDialog(INode* node, const std::function<void(INode*)>& edit) {
    INodeTab one;
    one.AppendNode(node);
    host::ui::SetObjectProperties(one, edit, nullptr);
}

template <class I> I* Iface(INode* node, Interface_ID id) {
    auto* i = static_cast<I*>(node->GetInterface(id));
    if (!i) maxscript::ThrowRuntimeError(L"This node has no such interface");
    return i;
}

// A boolean through a getter and a setter of the node.
NodeProperty Switch(const wchar_t* name, BOOL (INode::*get)(), void (INode::*set)(BOOL)) {
    return {name, [get](INode* n) { return Value::Bool((n->*get)() != 0); },
            [set](INode* n, const Value& v) {
                const BOOL on = v.ToBool();
                ViaDialog(n, [set, on](INode* x) { (x->*set)(on); });
            }};
}

// A boolean of one of the node's interfaces.
template <class I>
NodeProperty IfaceSwitch(const wchar_t* name, Interface_ID id, BOOL (I::*get)(),
                         void (I::*set)(BOOL)) {
    return {name, [id, get](INode* n) { return Value::Bool((Iface<I>(n, id)->*get)() != 0); },
            [id, set](INode* n, const Value& v) {
                const BOOL on = v.ToBool();
                ViaDialog(n, [id, set, on](INode* x) { (Iface<I>(x, id)->*set)(on); });
            }};
}

NodeProperty GINumber(const wchar_t* name, float (INodeGIProperties::*get)(),
                      void (INodeGIProperties::*set)(float)) {
    return {name,
            [get](INode* n) {
                return Value::Float(
                    (Iface<INodeGIProperties>(n, NODEGIPROPERTIES_INTERFACE)->*get)());
            },
            [set](INode* n, const Value& v) {
                const float f = v.ToFloat();
                ViaDialog(n, [set, f](INode* x) {
                    (Iface<INodeGIProperties>(x, NODEGIPROPERTIES_INTERFACE)->*set)(f);
                });
            }};
}

// A choice written as a name (#color) or as its number.
NodeProperty Choice(const wchar_t* name, std::vector<const wchar_t*> names, int (INode::*get)(),
                    void (INode::*set)(int)) {
    return {name,
            [names, get](INode* n) {
                const int i = (n->*get)();
                return i >= 0 && i < static_cast<int>(names.size()) ? Value::Name(names[i])
                                                                    : Value::Integer(i);
            },
            [names, set, name](INode* n, const Value& v) {
                int choice = -1;
                if (v.IsName()) {
                    for (std::size_t i = 0; i < names.size(); ++i)
                        if (SameName(v.AsName(), names[i])) choice = static_cast<int>(i);
                } else if (v.IsNumber()) {
                    choice = v.ToInteger();
                }
                if (choice < 0 || choice >= static_cast<int>(names.size()))
                    maxscript::ThrowRuntimeError(std::wstring(L"Invalid value for ") + name +
                                                 L": " + v.Print());
                ViaDialog(n, [set, choice](INode* x) { (x->*set)(choice); });
            }};
}

// ---- Transform ---------------------------------------------------------------------------------

Point3 LocalScale(INode* n, TimeValue t) {
    Matrix3 local = n->GetNodeTM(t) * Inverse(n->GetParentTM(t));
    return Point3(local.GetRow(0).Length(), local.GetRow(1).Length(), local.GetRow(2).Length());
}

// Only the rotation track changes (in animate mode only it gets a key), as when the user
// rotates the node; without a rotation track the whole transform is set.
void SetRotation(INode* n, const Value& v) {
    const TimeValue t = Now();
    Quat q = ToRotation(v);
    Matrix3 world = n->GetNodeTM(t);
    Matrix3 next = ScaleMatrix(LocalScale(n, t)) * QuatToMatrix(q) * TransMatrix(world.GetTrans());
    Control* tmc = n->GetTMController();
    Control* rotation = tmc ? tmc->GetRotationController() : nullptr;
    if (!rotation) return n->SetNodeTM(t, next);
    Quat local(next * Inverse(n->GetParentTM(t)));
    rotation->SetValue(t, &local, 1, CTRL_ABSOLUTE);
}

// Only the scale track changes, as when the user scales the node; without a scale track the
// whole transform is set.
void SetScale(INode* n, const Value& v) {
    const TimeValue t = Now();
    Point3 s = ToPoint3(v);
    Control* tmc = n->GetTMController();
    if (Control* scale = tmc ? tmc->GetScaleController() : nullptr) {
        ScaleValue next(s);
        scale->SetValue(t, &next, 1, CTRL_ABSOLUTE);
        return;
    }
    Matrix3 parent = n->GetParentTM(t);
    Matrix3 local = n->GetNodeTM(t) * Inverse(parent);
    Matrix3 next = ScaleMatrix(s) * QuatToMatrix(Quat(local)) * TransMatrix(local.GetTrans());
    Matrix3 world = next * parent;
    n->SetNodeTM(t, world);
}

// ---- Skin pose ---------------------------------------------------------------------------------

ISkinPose* Pose(INode* n) {
    return Iface<ISkinPose>(n, SKINPOSE_INTERFACE);
}

Value Degrees(const Point3& radians) {
    // + 0 turns -0 into 0.
    return Value::Point3(radians.x * kRadToDeg + 0.0f, radians.y * kRadToDeg + 0.0f,
                         radians.z * kRadToDeg + 0.0f);
}

NodeProperty PoseSwitch(const wchar_t* name, bool (ISkinPose::*get)(),
                        void (ISkinPose::*set)(bool)) {
    return {name, [get](INode* n) { return Value::Bool((Pose(n)->*get)()); },
            [set](INode* n, const Value& v) { (Pose(n)->*set)(v.ToBool()); }};
}

const std::vector<NodeProperty>& Properties() {
    using I = INode;
    using L = INodeLayerProperties;
    using G = INodeGIProperties;
    const Interface_ID layer = NODELAYERPROPERTIES_INTERFACE;
    const Interface_ID gi = NODEGIPROPERTIES_INTERFACE;
    static const std::vector<NodeProperty> props = {
        // Display.
        Switch(L"xray", &I::HasXRayMtl, &I::XRayMtl),
        Switch(L"ignoreExtents", &I::GetIgnoreExtents, &I::IgnoreExtents),
        Switch(L"vertexTicks", &I::GetVertTicks, &I::VertTicks),
        Switch(L"boxMode", &I::GetBoxMode, &I::BoxMode),
        Switch(L"allEdges", &I::GetAllEdges, &I::AllEdges),
        Switch(L"showTrajectory", &I::GetTrajectoryON, &I::SetTrajectoryON),
        Switch(L"backFaceCull", &I::GetBackCull, &I::BackCull),
        {L"showFrozenInGray", [](INode* n) { return Value::Bool(!n->ShowFrozenWithMtl()); },
         [](INode* n, const Value& v) {
             const BOOL gray = v.ToBool();
             ViaDialog(n, [gray](INode* x) { x->SetShowFrozenWithMtl(!gray); });
         }},
        Switch(L"showVertexColors", &I::GetCVertMode, &I::SetCVertMode),
        Switch(L"vertexColorsShaded", &I::GetShadeCVerts, &I::SetShadeCVerts),
        Choice(L"vertexColorType",
               {L"color", L"illum", L"alpha", L"color_plane", L"soft_select", L"map_channel"},
               &I::GetVertexColorType, &I::SetVertexColorType),
        {L"vertexColorMapChannel",
         [](INode* n) { return Value::Integer(n->GetVertexColorMapChannel()); },
         [](INode* n, const Value& v) {
             const int c = v.ToInteger();
             if (c < -2 || c > 99)
                 maxscript::ThrowRuntimeError(L"Map channel out of range: " + v.Print());
             ViaDialog(n, [c](INode* x) { x->SetVertexColorMapChannel(c); });
         }},
        IfaceSwitch<INodeDisplayProperties>(L"neverDegrade", NODEDISPLAYPROPERTIES_INTERFACE,
                                            &INodeDisplayProperties::GetNeverDegrade,
                                            &INodeDisplayProperties::SetNeverDegrade),
        IfaceSwitch<L>(L"displayByLayer", layer, &L::GetDisplayByLayer, &L::SetDisplayByLayer),
        // Render.
        Switch(L"renderable", &I::Renderable, &I::SetRenderable),
        Switch(L"inheritVisibility", &I::GetInheritVisibility, &I::SetInheritVisibility),
        Switch(L"primaryVisibility", &I::GetPrimaryVisibility, &I::SetPrimaryVisibility),
        Switch(L"secondaryVisibility", &I::GetSecondaryVisibility, &I::SetSecondaryVisibility),
        Switch(L"receiveShadows", &I::RcvShadows, &I::SetRcvShadows),
        Switch(L"castShadows", &I::CastShadows, &I::SetCastShadows),
        Switch(L"applyAtmospherics", &I::ApplyAtmospherics, &I::SetApplyAtmospherics),
        Switch(L"renderOccluded", &I::GetRenderOccluded, &I::SetRenderOccluded),
        {L"gBufferChannel", [](INode* n) { return Value::Integer(int(n->GetGBufID())); },
         [](INode* n, const Value& v) {
             const int id = v.ToInteger();
             if (id < 0) maxscript::ThrowRuntimeError(L"G-buffer channel out of range");
             ViaDialog(n, [id](INode* x) { x->SetGBufID(static_cast<ULONG>(id)); });
         }},
        Choice(L"motionBlur", {L"none", L"object", L"image"}, &I::MotBlur, &I::SetMotBlur),
        {L"motionBlurOn", [](INode* n) { return Value::Bool(n->GetMotBlurOnOff(Now()) != 0); },
         [](INode* n, const Value& v) {
             const BOOL on = v.ToBool();
             ViaDialog(n, [on](INode* x) { x->SetMotBlurOnOff(Now(), on); });
         }},
        {L"imageMotionBlurMultiplier",
         [](INode* n) { return Value::Float(n->GetImageBlurMultiplier(Now())); },
         [](INode* n, const Value& v) {
             const float m = v.ToFloat();
             ViaDialog(n, [m](INode* x) { x->SetImageBlurMultiplier(Now(), m); });
         }},
        {L"visibility", [](INode* n) { return Value::Float(n->GetVisibility(Now())); },
         [](INode* n, const Value& v) {
             const float f = v.IsBool() ? (v.AsBool() ? 1.0f : 0.0f) : v.ToFloat();
             ViaDialog(n, [f](INode* x) { x->SetVisibility(Now(), f); });
         }},
        IfaceSwitch<L>(L"renderByLayer", layer, &L::GetRenderByLayer, &L::SetRenderByLayer),
        IfaceSwitch<L>(L"motionByLayer", layer, &L::GetMotionByLayer, &L::SetMotionByLayer),
        IfaceSwitch<L>(L"globalIlluminationByLayer", layer, &L::GetGIByLayer, &L::SetGIByLayer),
        IfaceSwitch<L>(L"colorByLayer", layer, &L::GetColorByLayer, &L::SetColorByLayer),
        // Global illumination.
        IfaceSwitch<G>(L"isGIExcluded", gi, &G::GIGetIsExcluded, &G::GISetIsExcluded),
        IfaceSwitch<G>(L"GIByLayer", gi, &G::GIGetByLayer, &G::GISetByLayer),
        IfaceSwitch<G>(L"isGIOccluder", gi, &G::GIGetIsOccluder, &G::GISetIsOccluder),
        IfaceSwitch<G>(L"isGIReceiver", gi, &G::GIGetIsReceiver, &G::GISetIsReceiver),
        IfaceSwitch<G>(L"isGIDiffuse", gi, &G::GIGetIsDiffuse, &G::GISetIsDiffuse),
        IfaceSwitch<G>(L"isGISpecular", gi, &G::GIGetIsSpecular, &G::GISetIsSpecular),
        IfaceSwitch<G>(L"isGIExcludedFromRegather", gi, &G::GIGetIsExcludedFromRegather,
                       &G::GISetIsExcludedFromRegather),
        IfaceSwitch<G>(L"GIUseGlobalMeshing", gi, &G::GIGetUseGlobalMeshSettings,
                       &G::GISetUseGlobalMeshSettings),
        IfaceSwitch<G>(L"GIMeshingEnabled", gi, &G::GIGetMeshingEnabled, &G::GISetMeshingEnabled),
        IfaceSwitch<G>(L"GIUseAdaptiveSubdivision", gi, &G::GIGetUseAdaptiveSubdivision,
                       &G::GISetUseAdaptiveSubdivision),
        {L"GINbRefineSteps",
         [](INode* n) {
             return Value::Integer(Iface<G>(n, NODEGIPROPERTIES_INTERFACE)->GIGetNbRefineSteps());
         },
         [](INode* n, const Value& v) {
             const int steps = v.ToInteger();
             if (steps < 0 || steps > 0xFFFF)
                 maxscript::ThrowRuntimeError(L"Refine steps out of range: " + v.Print());
             ViaDialog(n, [steps](INode* x) {
                 Iface<G>(x, NODEGIPROPERTIES_INTERFACE)
                     ->GISetNbRefineSteps(static_cast<unsigned short>(steps));
             });
         }},
        GINumber(L"GIMeshSize", &G::GIGetMeshSize, &G::GISetMeshSize),
        GINumber(L"GIRayMult", &G::GIGetRayMult, &G::GISetRayMult),
        GINumber(L"GIMinMeshSize", &G::GIGetMinMeshSize, &G::GISetMinMeshSize),
        GINumber(L"GIInitialMeshSize", &G::GIGetInitialMeshSize, &G::GISetInitialMeshSize),
        GINumber(L"GIContrastThreshold", &G::GIGetContrastThreshold, &G::GISetContrastThreshold),
        // Bones.
        {L"boneEnable", [](INode* n) { return Value::Bool(n->GetBoneNodeOnOff() != 0); },
         [](INode* n, const Value& v) {
             const BOOL on = v.ToBool();
             ViaDialog(n, [on](INode* x) { x->SetBoneNodeOnOff(on, Now()); });
         }},
        Switch(L"boneFreezeLength", &I::GetBoneFreezeLen, &I::SetBoneFreezeLen),
        Switch(L"boneAutoAlign", &I::GetBoneAutoAlign, &I::SetBoneAutoAlign),
        Switch(L"boneAxisFlip", &I::GetBoneAxisFlip, &I::SetBoneAxisFlip),
        Choice(L"boneScaleType", {L"scale", L"squash", L"none"}, &I::GetBoneScaleType,
               &I::SetBoneScaleType),
        Choice(L"boneAxis", {L"x", L"y", L"z"}, &I::GetBoneAxis, &I::SetBoneAxis),
        // Transform and object offset.
        {L"rotation", [](INode* n) { return MakeQuatValue(Quat(n->GetNodeTM(Now()))); },
         SetRotation},
        {L"scale", [](INode* n) { return ToValue(LocalScale(n, Now())); }, SetScale},
        {L"objectOffsetPos", [](INode* n) { return ToValue(n->GetObjOffsetPos()); },
         [](INode* n, const Value& v) { n->SetObjOffsetPos(ToPoint3(v)); }},
        {L"objectOffsetRot", [](INode* n) { return MakeQuatValue(n->GetObjOffsetRot()); },
         [](INode* n, const Value& v) { n->SetObjOffsetRot(ToRotation(v)); }},
        {L"objectOffsetScale", [](INode* n) { return ToValue(n->GetObjOffsetScale().s); },
         [](INode* n, const Value& v) {
             ScaleValue s = n->GetObjOffsetScale();
             s.s = ToPoint3(v);
             n->SetObjOffsetScale(s);
         }},
        // Skin pose.
        {L"skinPos", [](INode* n) { return ToValue(Pose(n)->SkinPos()); },
         [](INode* n, const Value& v) { Pose(n)->SetSkinPos(ToPoint3(v)); }},
        {L"skinRot", [](INode* n) { return Degrees(Pose(n)->SkinRot().GetEulerXYZ()); },
         [](INode* n, const Value& v) {
             Point3 d = ToPoint3(v);
             Pose(n)->SetSkinRot(Point3(d.x / kRadToDeg, d.y / kRadToDeg, d.z / kRadToDeg));
         }},
        {L"skinScale", [](INode* n) { return ToValue(Pose(n)->SkinScale().s); },
         [](INode* n, const Value& v) { Pose(n)->SetSkinScaleFactors(ToPoint3(v)); }},
        {L"skinScaleOrient", [](INode* n) { return MakeQuatValue(Pose(n)->SkinScale().q); },
         [](INode* n, const Value& v) { Pose(n)->SetSkinScaleOrient(ToRotation(v)); }},
        PoseSwitch(L"skinPosEnabled", &ISkinPose::IsSkinPosEnabled, &ISkinPose::EnableSkinPos),
        PoseSwitch(L"skinRotEnabled", &ISkinPose::IsSkinRotEnabled, &ISkinPose::EnableSkinRot),
        PoseSwitch(L"skinScaleEnabled", &ISkinPose::IsSkinScaleEnabled,
                   &ISkinPose::EnableSkinScale),
        PoseSwitch(L"skinPoseMode", &ISkinPose::SkinPoseMode, &ISkinPose::SetSkinPoseMode),
    };
    return props;
}

const NodeProperty* Find(const std::wstring& name) {
    for (const NodeProperty& p : Properties())
        if (SameName(name, p.name)) return &p;
    return nullptr;
}

} // namespace

void InstallNodeObjectProperties() {
    Provider provider;
    provider.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        const NodeProperty* p = Find(name);
        if (!p) return std::nullopt;
        return p->get(static_cast<INode*>(t));
    };
    provider.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        const NodeProperty* p = Find(name);
        if (!p) return false;
        p->set(static_cast<INode*>(t), v);
        return true;
    };
    provider.call = [](ReferenceTarget* t, const std::wstring& name,
                       const std::vector<Value>& positional,
                       const maxscript::Keywords&) -> std::optional<Value> {
        auto* n = static_cast<INode*>(t);
        if (SameName(name, L"setSkinPose") || SameName(name, L"assumeSkinPose")) {
            maxscript::ExpectArgCount(name, positional.size(), 0);
            if (SameName(name, L"setSkinPose"))
                Pose(n)->SetSkinPose(Now());
            else
                Pose(n)->AssumeSkinPose(Now());
            return Value::Ok();
        }
        return std::nullopt;
    };
    RegisterProvider(SCLASS_NODE, std::move(provider));
}

} // namespace host::script
