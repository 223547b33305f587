#include "records/nodepropwords.h"

#include "sdk/inode.h"
#include "sdk/nodeinterfaces.h"

#include <array>
#include <type_traits>
#include <vector>

namespace {

// The node's own switches and values.
template <BOOL (INode::*Get)()> bool Switch(INode* node, double& value) {
    value = (node->*Get)() ? 1.0 : 0.0;
    return true;
}
template <void (INode::*Set)(BOOL)> bool SetSwitch(INode* node, double value) {
    (node->*Set)(value != 0.0 ? TRUE : FALSE);
    return true;
}
template <int (INode::*Get)()> bool Number(INode* node, double& value) {
    value = (node->*Get)();
    return true;
}
template <void (INode::*Set)(int)> bool SetNumber(INode* node, double value) {
    (node->*Set)(static_cast<int>(value));
    return true;
}

// Switches and values of the node's property interfaces.
template <class I> Interface_ID InterfaceOf();
template <> Interface_ID InterfaceOf<INodeDisplayProperties>() {
    return NODEDISPLAYPROPERTIES_INTERFACE;
}
template <> Interface_ID InterfaceOf<INodeLayerProperties>() {
    return NODELAYERPROPERTIES_INTERFACE;
}
template <> Interface_ID InterfaceOf<INodeGIProperties>() {
    return NODEGIPROPERTIES_INTERFACE;
}
// The property interfaces of the node one read works on, each looked up once: a record reads
// dozens of rows of one node at a time, most of them through the same three interfaces.
class InterfaceLookups {
public:
    explicit InterfaceLookups(INode* node) : node_(node), saved_(active) { active = this; }
    ~InterfaceLookups() { active = saved_; }
    InterfaceLookups(const InterfaceLookups&) = delete;
    InterfaceLookups& operator=(const InterfaceLookups&) = delete;

    template <class I> static I* Find(INode* node) {
        InterfaceLookups* lookups = active;
        if (!lookups || lookups->node_ != node) return Lookup<I>(node);
        auto& slot = lookups->found_[SlotOf<I>()];
        if (!slot.looked) slot = {true, Lookup<I>(node)};
        return static_cast<I*>(slot.iface);
    }

private:
    template <class I> static I* Lookup(INode* node) {
        return dynamic_cast<I*>(node->GetInterface(InterfaceOf<I>()));
    }
    template <class I> static constexpr std::size_t SlotOf() {
        if constexpr (std::is_same_v<I, INodeDisplayProperties>)
            return 0;
        else if constexpr (std::is_same_v<I, INodeLayerProperties>)
            return 1;
        else
            return 2;
    }
    struct Slot {
        bool looked = false;
        void* iface = nullptr;
    };
    static inline InterfaceLookups* active = nullptr;
    INode* node_;
    InterfaceLookups* saved_;
    std::array<Slot, 3> found_{};
};

template <class I> I* Find(INode* node) {
    return InterfaceLookups::Find<I>(node);
}
template <class I, BOOL (I::*Get)()> bool IfaceSwitch(INode* node, double& value) {
    I* i = Find<I>(node);
    if (i) value = (i->*Get)() ? 1.0 : 0.0;
    return i != nullptr;
}
template <class I, void (I::*Set)(BOOL)> bool SetIfaceSwitch(INode* node, double value) {
    I* i = Find<I>(node);
    if (i) (i->*Set)(value != 0.0 ? TRUE : FALSE);
    return i != nullptr;
}
template <float (INodeGIProperties::*Get)()> bool GINumber(INode* node, double& value) {
    auto* gi = Find<INodeGIProperties>(node);
    if (gi) value = (gi->*Get)();
    return gi != nullptr;
}
template <void (INodeGIProperties::*Set)(float)> bool SetGINumber(INode* node, double value) {
    auto* gi = Find<INodeGIProperties>(node);
    if (gi) (gi->*Set)(static_cast<float>(value));
    return gi != nullptr;
}

template <int Type, int Axis> bool Lock(INode* node, double& value) {
    value = node->GetTransformLock(Type, Axis) ? 1.0 : 0.0;
    return true;
}
template <int Type, int Axis> bool SetLock(INode* node, double value) {
    node->SetTransformLock(Type, Axis, value != 0.0 ? TRUE : FALSE);
    return true;
}
constexpr DWORD LockBit(int type, int axis) {
    return 1u << (3 * type + axis);
}

using Display = INodeDisplayProperties;
using Layer = INodeLayerProperties;
using GI = INodeGIProperties;
using F = NodeField;

const NodeProperty kProperties[] = {
    // DisplayFlags. Hidden and frozen have steps of their own; display-by-layer is written
    // last, around the others.
    {F::DisplayFlags, kDisplayHiddenBit, L"isHidden",
     [](INode* n, double& v) {
         v = n->IsHidden() ? 1.0 : 0.0;
         return true;
     },
     &SetSwitch<&INode::Hide>},
    {F::DisplayFlags, kDisplayFrozenBit, L"isFrozen", &Number<&INode::IsFrozen>,
     &SetSwitch<&INode::Freeze>},
    {F::DisplayFlags, 0x4, L"xray", &Switch<&INode::HasXRayMtl>, &SetSwitch<&INode::XRayMtl>},
    {F::DisplayFlags, 0x8, L"ignoreExtents", &Switch<&INode::GetIgnoreExtents>,
     &SetSwitch<&INode::IgnoreExtents>},
    {F::DisplayFlags, 0x10, L"vertexTicks", &Switch<&INode::GetVertTicks>,
     &SetSwitch<&INode::VertTicks>},
    {F::DisplayFlags, 0x20, L"boxMode", &Switch<&INode::GetBoxMode>, &SetSwitch<&INode::BoxMode>},
    {F::DisplayFlags, 0x40, L"allEdges", &Switch<&INode::GetAllEdges>,
     &SetSwitch<&INode::AllEdges>},
    {F::DisplayFlags, 0x80, L"showTrajectory", &Switch<&INode::GetTrajectoryON>,
     &SetSwitch<&INode::SetTrajectoryON>},
    {F::DisplayFlags, 0x100, L"backFaceCull", &Switch<&INode::GetBackCull>,
     &SetSwitch<&INode::BackCull>},
    // The script's showFrozenInGray is the opposite switch.
    {F::DisplayFlags, 0x200, L"showFrozenWithMaterial", &Switch<&INode::ShowFrozenWithMtl>,
     &SetSwitch<&INode::SetShowFrozenWithMtl>},
    {F::DisplayFlags, 0x400, L"neverDegrade", &IfaceSwitch<Display, &Display::GetNeverDegrade>,
     &SetIfaceSwitch<Display, &Display::SetNeverDegrade>},
    {F::DisplayFlags, 0x800, L"showVertexColors", &Switch<&INode::GetCVertMode>,
     &SetSwitch<&INode::SetCVertMode>},
    {F::DisplayFlags, 0x1000, L"vertexColorsShaded", &Switch<&INode::GetShadeCVerts>,
     &SetSwitch<&INode::SetShadeCVerts>},
    {F::DisplayFlags, kDisplayByLayerBit, L"displayByLayer",
     &IfaceSwitch<Layer, &Layer::GetDisplayByLayer>,
     &SetIfaceSwitch<Layer, &Layer::SetDisplayByLayer>},
    {F::DisplayBytes, 0, L"vertexColorType", &Number<&INode::GetVertexColorType>,
     &SetNumber<&INode::SetVertexColorType>},
    {F::DisplayBytes, 1, L"vertexColorMapChannel", &Number<&INode::GetVertexColorMapChannel>,
     &SetNumber<&INode::SetVertexColorMapChannel>},

    // RenderFlags: the node's switches, the ten illumination switches, the by-layer switches.
    {F::RenderFlags, 0x1, L"renderable", &Switch<&INode::Renderable>,
     &SetSwitch<&INode::SetRenderable>},
    {F::RenderFlags, 0x2, L"inheritVisibility", &Switch<&INode::GetInheritVisibility>,
     &SetSwitch<&INode::SetInheritVisibility>},
    {F::RenderFlags, 0x4, L"secondaryVisibility", &Switch<&INode::GetSecondaryVisibility>,
     &SetSwitch<&INode::SetSecondaryVisibility>},
    {F::RenderFlags, 0x8, L"applyAtmospherics", &Switch<&INode::ApplyAtmospherics>,
     &SetSwitch<&INode::SetApplyAtmospherics>},
    {F::RenderFlags, 0x10, L"receiveShadows", &Switch<&INode::RcvShadows>,
     &SetSwitch<&INode::SetRcvShadows>},
    {F::RenderFlags, 0x20, L"castShadows", &Switch<&INode::CastShadows>,
     &SetSwitch<&INode::SetCastShadows>},
    {F::RenderFlags, 0x40, L"primaryVisibility", &Switch<&INode::GetPrimaryVisibility>,
     &SetSwitch<&INode::SetPrimaryVisibility>},
    {F::RenderFlags, 0x80, L"renderOccluded", &Switch<&INode::GetRenderOccluded>,
     &SetSwitch<&INode::SetRenderOccluded>},
    {F::RenderFlags, 0x100, L"motionBlurOn",
     [](INode* n, double& v) {
         v = n->GetMotBlurOnOff(0) ? 1.0 : 0.0;
         return true;
     },
     [](INode* n, double v) {
         n->SetMotBlurOnOff(0, v != 0.0 ? TRUE : FALSE);
         return true;
     }},
    {F::RenderFlags, 0x200, L"isGIExcluded", &IfaceSwitch<GI, &GI::GIGetIsExcluded>,
     &SetIfaceSwitch<GI, &GI::GISetIsExcluded>},
    {F::RenderFlags, 0x400, L"isGIOccluder", &IfaceSwitch<GI, &GI::GIGetIsOccluder>,
     &SetIfaceSwitch<GI, &GI::GISetIsOccluder>},
    {F::RenderFlags, 0x800, L"isGIReceiver", &IfaceSwitch<GI, &GI::GIGetIsReceiver>,
     &SetIfaceSwitch<GI, &GI::GISetIsReceiver>},
    {F::RenderFlags, 0x1000, L"isGIDiffuse", &IfaceSwitch<GI, &GI::GIGetIsDiffuse>,
     &SetIfaceSwitch<GI, &GI::GISetIsDiffuse>},
    {F::RenderFlags, 0x2000, L"isGISpecular", &IfaceSwitch<GI, &GI::GIGetIsSpecular>,
     &SetIfaceSwitch<GI, &GI::GISetIsSpecular>},
    {F::RenderFlags, 0x4000, L"GIUseGlobalMeshing",
     &IfaceSwitch<GI, &GI::GIGetUseGlobalMeshSettings>,
     &SetIfaceSwitch<GI, &GI::GISetUseGlobalMeshSettings>},
    {F::RenderFlags, 0x8000, L"GIMeshingEnabled", &IfaceSwitch<GI, &GI::GIGetMeshingEnabled>,
     &SetIfaceSwitch<GI, &GI::GISetMeshingEnabled>},
    {F::RenderFlags, 0x10000, L"isGIExcludedFromRegather",
     &IfaceSwitch<GI, &GI::GIGetIsExcludedFromRegather>,
     &SetIfaceSwitch<GI, &GI::GISetIsExcludedFromRegather>},
    {F::RenderFlags, 0x20000, L"GIByLayer", &IfaceSwitch<GI, &GI::GIGetByLayer>,
     &SetIfaceSwitch<GI, &GI::GISetByLayer>},
    {F::RenderFlags, 0x40000, L"GIUseAdaptiveSubdivision",
     &IfaceSwitch<GI, &GI::GIGetUseAdaptiveSubdivision>,
     &SetIfaceSwitch<GI, &GI::GISetUseAdaptiveSubdivision>},
    // The illumination by-layer switch is the same as GIByLayer above; written last, its value
    // wins when the two were read at different times.
    {F::RenderFlags, 0x20000000, L"renderByLayer", &IfaceSwitch<Layer, &Layer::GetRenderByLayer>,
     &SetIfaceSwitch<Layer, &Layer::SetRenderByLayer>},
    {F::RenderFlags, 0x40000000, L"motionByLayer", &IfaceSwitch<Layer, &Layer::GetMotionByLayer>,
     &SetIfaceSwitch<Layer, &Layer::SetMotionByLayer>},
    {F::RenderFlags, 0x80000000, L"globalIlluminationByLayer",
     &IfaceSwitch<Layer, &Layer::GetGIByLayer>, &SetIfaceSwitch<Layer, &Layer::SetGIByLayer>},
    {F::RenderValues, 0, L"gBufferChannel",
     [](INode* n, double& v) {
         v = static_cast<double>(n->GetGBufID());
         return true;
     },
     [](INode* n, double v) {
         n->SetGBufID(static_cast<ULONG>(v));
         return true;
     }},
    {F::RenderValues, 1, L"motionBlur", &Number<&INode::MotBlur>, &SetNumber<&INode::SetMotBlur>},
    {F::RenderValues, 2, L"GINbRefineSteps",
     [](INode* n, double& v) {
         auto* gi = Find<GI>(n);
         if (gi) v = gi->GIGetNbRefineSteps();
         return gi != nullptr;
     },
     [](INode* n, double v) {
         auto* gi = Find<GI>(n);
         if (gi) gi->GISetNbRefineSteps(static_cast<unsigned short>(v));
         return gi != nullptr;
     }},
    {F::RenderFloats, 0, L"visibility",
     [](INode* n, double& v) {
         v = n->GetVisibility(0);
         return true;
     },
     [](INode* n, double v) {
         n->SetVisibility(0, static_cast<float>(v));
         return true;
     }},
    {F::RenderFloats, 1, L"imageMotionBlurMultiplier",
     [](INode* n, double& v) {
         v = n->GetImageBlurMultiplier(0);
         return true;
     },
     [](INode* n, double v) {
         n->SetImageBlurMultiplier(0, static_cast<float>(v));
         return true;
     }},
    {F::RenderFloats, 2, L"GIMeshSize", &GINumber<&GI::GIGetMeshSize>,
     &SetGINumber<&GI::GISetMeshSize>},
    {F::RenderFloats, 3, L"GIRayMult", &GINumber<&GI::GIGetRayMult>,
     &SetGINumber<&GI::GISetRayMult>},
    {F::RenderFloats, 4, L"GIMinMeshSize", &GINumber<&GI::GIGetMinMeshSize>,
     &SetGINumber<&GI::GISetMinMeshSize>},
    {F::RenderFloats, 5, L"GIInitialMeshSize", &GINumber<&GI::GIGetInitialMeshSize>,
     &SetGINumber<&GI::GISetInitialMeshSize>},
    {F::RenderFloats, 6, L"GIContrastThreshold", &GINumber<&GI::GIGetContrastThreshold>,
     &SetGINumber<&GI::GISetContrastThreshold>},

    // BoneFlags; bit 0x8 stays 0.
    {F::BoneFlags, 0x1, L"boneEnable",
     [](INode* n, double& v) {
         v = n->GetBoneNodeOnOff() ? 1.0 : 0.0;
         return true;
     },
     [](INode* n, double v) {
         n->SetBoneNodeOnOff(v != 0.0 ? TRUE : FALSE, 0);
         return true;
     }},
    {F::BoneFlags, 0x2, L"boneFreezeLength", &Switch<&INode::GetBoneFreezeLen>,
     &SetSwitch<&INode::SetBoneFreezeLen>},
    {F::BoneFlags, 0x4, L"boneAutoAlign", &Switch<&INode::GetBoneAutoAlign>,
     &SetSwitch<&INode::SetBoneAutoAlign>},
    {F::BoneFlags, 0x10, L"boneAxisFlip", &Switch<&INode::GetBoneAxisFlip>,
     &SetSwitch<&INode::SetBoneAxisFlip>},
    {F::BoneBytes, 0, L"boneScaleType", &Number<&INode::GetBoneScaleType>,
     &SetNumber<&INode::SetBoneScaleType>},
    {F::BoneBytes, 1, L"boneAxis", &Number<&INode::GetBoneAxis>, &SetNumber<&INode::SetBoneAxis>},

    // TMLockFlags: bit 3 * type + axis, position, rotation, scale, each X, Y, Z.
    {F::TMLockFlags, LockBit(0, 0), L"move X lock", &Lock<0, 0>, &SetLock<0, 0>},
    {F::TMLockFlags, LockBit(0, 1), L"move Y lock", &Lock<0, 1>, &SetLock<0, 1>},
    {F::TMLockFlags, LockBit(0, 2), L"move Z lock", &Lock<0, 2>, &SetLock<0, 2>},
    {F::TMLockFlags, LockBit(1, 0), L"rotate X lock", &Lock<1, 0>, &SetLock<1, 0>},
    {F::TMLockFlags, LockBit(1, 1), L"rotate Y lock", &Lock<1, 1>, &SetLock<1, 1>},
    {F::TMLockFlags, LockBit(1, 2), L"rotate Z lock", &Lock<1, 2>, &SetLock<1, 2>},
    {F::TMLockFlags, LockBit(2, 0), L"scale X lock", &Lock<2, 0>, &SetLock<2, 0>},
    {F::TMLockFlags, LockBit(2, 1), L"scale Y lock", &Lock<2, 1>, &SetLock<2, 1>},
    {F::TMLockFlags, LockBit(2, 2), L"scale Z lock", &Lock<2, 2>, &SetLock<2, 2>},

    // GroupFlags.
    {F::GroupFlags, 0x1, L"isGroupMember", &Switch<&INode::IsGroupMember>,
     &SetSwitch<&INode::SetGroupMember>},
    {F::GroupFlags, 0x2, L"isGroupHead", &Switch<&INode::IsGroupHead>,
     &SetSwitch<&INode::SetGroupHead>},
    {F::GroupFlags, 0x4, L"isOpenGroupMember", &Switch<&INode::IsOpenGroupMember>,
     &SetSwitch<&INode::SetGroupMemberOpen>},
    {F::GroupFlags, 0x8, L"isOpenGroupHead", &Switch<&INode::IsOpenGroupHead>,
     &SetSwitch<&INode::SetGroupHeadOpen>},
};

} // namespace

std::span<const NodeProperty> NodeProperties() {
    return kProperties;
}

namespace {
constexpr std::size_t kFieldCount = static_cast<std::size_t>(NodeField::GroupFlags) + 1;

// The rows of each field in table order, gathered once.
const std::array<std::vector<const NodeProperty*>, kFieldCount>& RowsByField() {
    static const auto rows = [] {
        std::array<std::vector<const NodeProperty*>, kFieldCount> byField;
        for (const NodeProperty& p : kProperties)
            byField[static_cast<std::size_t>(p.field)].push_back(&p);
        return byField;
    }();
    return rows;
}
} // namespace

const NodeProperty* FindNodeProperty(NodeField field, DWORD bit) {
    for (const NodeProperty* p : RowsByField()[static_cast<std::size_t>(field)])
        if (p->bit == bit) return p;
    return nullptr;
}

DWORD ReadNodeFlags(INode* node, NodeField field, DWORD mask) {
    const InterfaceLookups lookups(node);
    DWORD flags = 0;
    for (const NodeProperty* p : RowsByField()[static_cast<std::size_t>(field)]) {
        if (!(p->bit & mask)) continue;
        double value = 0.0;
        if (p->get(node, value) && value != 0.0) flags |= p->bit;
    }
    return flags;
}

void WriteNodeFlags(INode* node, NodeField field, DWORD flags, DWORD mask) {
    for (const NodeProperty* p : RowsByField()[static_cast<std::size_t>(field)])
        if (p->bit & mask) p->set(node, (flags & p->bit) ? 1.0 : 0.0);
}
