// The node-level classes of a rig: the bone and bone-segment objects and the object of new CAT
// nodes (each with block parameter 0 naming a controller), the CAT node controller and the
// marker node's controller (both with the CAT control interface: the rig's parent node and a
// name; and the controller transform interface of a rig node's pose). Both controllers join
// their rig's node list while they name its CATParent node.

#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/cat/cat_parts.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host::cat {
namespace {

// Chunk id of NodeControl's name; NodeControl::LoadChunk skips every other id.
constexpr USHORT kNameChunk = 0x0230;

// One class serves the bone, bone-segment and CAT node objects; the Class_ID given at construction
// picks the class name, and any id other than the two bone ids reads as CATNodeObject.
class CATObject : public BlockOwner<GeomObject> {
public:
    explicit CATObject(const Class_ID& id) : id_(id) {}
    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override {
        s = id_ == CAT_BONE_CLASS_ID           ? L"CATBone"
            : id_ == CAT_BONE_SEGMENT_CLASS_ID ? L"CATBoneSegment"
                                               : L"CATNodeObject";
    }
    // The copy keeps the same Class_ID, so a cloned bone stays a bone.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new CATObject(id_);
        CloneBlockInto(copy, remap);
        return copy;
    }

private:
    Class_ID id_;
};

// A rig node's controller that names the rig's parent node as its reference 0; its rig layers
// are reference 1.
class ParentedControl : public PartControl {
public:
    // Leaving on destruction takes this pointer out of the rig's member list.
    ~ParentedControl() override { LeaveRig(this); }
    INode* Parent() { return parent_; }
    // Going through ReplaceReference lets SetReference record the node and join its rig.
    void SetParent(INode* node) { ReplaceReference(0, node); }
    // Reference 0 is the CATParent node, reference 1 the rig layers.
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return parent_;
        return i == 1 ? rigLayers_ : nullptr;
    }

protected:
    // These hooks tell PartControl that this controller is a rig node, which node is its rig's
    // parent and which reference holds the layers.
    bool IsRigNode() override { return true; }
    INode* RigParentNode() override { return parent_; }
    int RigLayersRef() override { return 1; }
    // Reference 0 accepts only nodes; any other target, or null, clears the parent, and JoinRig
    // then only takes this out of its old rig. A node makes this join that node's rig, at the end
    // of its member list.
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 1) rigLayers_ = dynamic_cast<Control*>(target);
        if (i != 0) return;
        parent_ =
            target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
        JoinRig(this, parent_);
    }
    // AddEntry comes before the layers are cloned, so references back to this from inside them
    // remap to the copy.
    void CopyParentedTo(ParentedControl* copy, RemapDir& remap) {
        CopyPartTo(copy);
        remap.AddEntry(this, copy);
        copy->ReplaceReference(0, parent_); // a cloned rig gives the copy its own at Backpatch
        copy->ReplaceReference(1, remap.CloneRef(rigLayers_));
        BaseClone(this, copy, remap);
    }

private:
    INode* parent_ = nullptr;
};

FPInterfaceDesc* NodeControlDesc();
FPInterfaceDesc* NodeSetupDesc();
FPInterfaceDesc* MarkerControlDesc();
FPInterfaceDesc* MarkerSetupDesc();

class NodeControl;
// Answers the CAT control interface for a NodeControl: parent node and name both come from the
// owner, read at each call.
class NodeControlMixin : public CATControlMixin {
public:
    explicit NodeControlMixin(NodeControl* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return NodeControlDesc(); }

protected:
    INode* ParentNode() override;
    WStr PartName() override;

private:
    NodeControl* owner_;
};

class NodeControl : public ParentedControl {
public:
    NodeControl() : mixin_(this) {}
    Class_ID ClassID() override { return CAT_NODE_CONTROL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CAT_Node_Control"; }
    using ParentedControl::GetInterface;
    // The CAT control interface is the mixin member; other ids go to ParentedControl.
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &mixin_;
        return ParentedControl::GetInterface(id);
    }
    const WStr& Name() const { return name_; }
    void SetName(const WStr& name) { name_ = name; }
    FPInterfaceDesc* SetupDesc() override { return NodeSetupDesc(); }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new NodeControl;
        copy->name_ = name_;
        CopyParentedTo(copy, remap);
        return copy;
    }

protected:
    // Only the name is saved; on load, chunks other than the name are skipped with IO_OK.
    IOResult SaveMore(ISave* isave) override { return SaveText(isave, kNameChunk, name_); }
    IOResult LoadChunk(ILoad* iload, USHORT id) override {
        return id == kNameChunk ? LoadText(iload, name_) : IO_OK;
    }

private:
    WStr name_;
    NodeControlMixin mixin_;
};

INode* NodeControlMixin::ParentNode() {
    return owner_->Parent();
}
WStr NodeControlMixin::PartName() {
    return owner_->Name();
}

class MarkerControl;
// Like the node mixin, but the part name is always "Marker".
class MarkerControlMixin : public CATControlMixin {
public:
    explicit MarkerControlMixin(MarkerControl* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return MarkerControlDesc(); }

protected:
    INode* ParentNode() override;
    WStr PartName() override { return WStr(L"Marker"); }

private:
    MarkerControl* owner_;
};

// Parented like NodeControl but with no stored name, so it adds no saved data of its own.
class MarkerControl : public ParentedControl {
public:
    MarkerControl() : mixin_(this) {}
    Class_ID ClassID() override { return CAT_MARKER_CONTROL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATMarkerTrans"; }
    using ParentedControl::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &mixin_;
        return ParentedControl::GetInterface(id);
    }
    FPInterfaceDesc* SetupDesc() override { return MarkerSetupDesc(); }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new MarkerControl;
        CopyParentedTo(copy, remap);
        return copy;
    }

private:
    MarkerControlMixin mixin_;
};

INode* MarkerControlMixin::ParentNode() {
    return owner_->Parent();
}

BuiltinClassDesc* BoneClass();
BuiltinClassDesc* SegmentClass();
BuiltinClassDesc* NodeObjectClass();

// The descriptor is passed as an accessor because the descriptors are defined below; cd is called
// only when an object is created. When not loading, the factory builds the auto parameter block;
// when loading, it does not.
BuiltinClassDesc::Factory ObjectFactory(Class_ID id, BuiltinClassDesc* (*cd)()) {
    return [id, cd](BOOL loading) -> void* {
        auto* obj = new CATObject(id);
        if (!loading) MakeAutoParamBlocks(cd(), obj);
        return static_cast<Animatable*>(static_cast<GeomObject*>(obj));
    };
}

// All three object classes share CATObject and differ only in Class_ID and descriptor.
BuiltinClassDesc theBoneClass(L"CATBone", SCLASS_GEOMOBJECT, CAT_BONE_CLASS_ID,
                              ObjectFactory(CAT_BONE_CLASS_ID, &BoneClass), L"CAT", 0);
BuiltinClassDesc theSegmentClass(L"CATBoneSegment", SCLASS_GEOMOBJECT, CAT_BONE_SEGMENT_CLASS_ID,
                                 ObjectFactory(CAT_BONE_SEGMENT_CLASS_ID, &SegmentClass), L"CAT",
                                 0);
BuiltinClassDesc theNodeObjectClass(L"CATNodeObject", SCLASS_GEOMOBJECT, CAT_NODE_OBJECT_CLASS_ID,
                                    ObjectFactory(CAT_NODE_OBJECT_CLASS_ID, &NodeObjectClass),
                                    L"CAT", 0);
BuiltinClassDesc theNodeControlClass(L"CAT_Node_Control", SCLASS_CTRL_MATRIX3,
                                     CAT_NODE_CONTROL_CLASS_ID, MakeFactory<NodeControl>(), L"CAT",
                                     0);
BuiltinClassDesc theMarkerClass(L"CATMarkerTrans", SCLASS_CTRL_MATRIX3, CAT_MARKER_CONTROL_CLASS_ID,
                                MakeFactory<MarkerControl>(), L"CAT", 0);

BuiltinClassDesc* BoneClass() {
    return &theBoneClass;
}
BuiltinClassDesc* SegmentClass() {
    return &theSegmentClass;
}
BuiltinClassDesc* NodeObjectClass() {
    return &theNodeObjectClass;
}

// Each object class's block has one parameter, CATOBJECT_PARAM_CONTROL, holding the controller the
// object names.
ParamBlockDesc2 theBoneParams(0, L"BoneParams", 0, &theBoneClass, P_AUTO_CONSTRUCT, 0,
                              {ParamDef(CATOBJECT_PARAM_CONTROL, L"Controller", TYPE_REFTARG)});
ParamBlockDesc2 theSegmentParams(0, L"SegmentParams", 0, &theSegmentClass, P_AUTO_CONSTRUCT, 0,
                                 {ParamDef(CATOBJECT_PARAM_CONTROL, L"Controller", TYPE_REFTARG)});
ParamBlockDesc2
    theNodeObjectParams(0, L"NodeParams", 0, &theNodeObjectClass, P_AUTO_CONSTRUCT, 0,
                        {ParamDef(CATOBJECT_PARAM_CONTROL, L"Controller", TYPE_REFTARG)});

// getCATParent and getCATName are exposed both as functions and as read-only properties
// (FP_NO_FUNCTION as setter); the marker's interface below has the same shape.
FPInterfaceDesc theNodeControlInterface(
    CAT_CONTROL_INTERFACE, L"CATControlFPInterface", 0, &theNodeControlClass, FP_MIXIN,
    {FPFunctionDef(CATCONTROL_FN_GET_CATPARENT, L"getCATParent", TYPE_INODE),
     FPFunctionDef(CATCONTROL_FN_GET_NAME, L"getCATName", TYPE_TSTR_BV)},
    {FPPropertyDef{CATCONTROL_FN_GET_CATPARENT, FP_NO_FUNCTION, L"CATParent", TYPE_INODE},
     FPPropertyDef{CATCONTROL_FN_GET_NAME, FP_NO_FUNCTION, L"CATName", TYPE_TSTR_BV}});

FPInterfaceDesc theMarkerControlInterface(
    CAT_CONTROL_INTERFACE, L"CATControlFPInterface", 0, &theMarkerClass, FP_MIXIN,
    {FPFunctionDef(CATCONTROL_FN_GET_CATPARENT, L"getCATParent", TYPE_INODE),
     FPFunctionDef(CATCONTROL_FN_GET_NAME, L"getCATName", TYPE_TSTR_BV)},
    {FPPropertyDef{CATCONTROL_FN_GET_CATPARENT, FP_NO_FUNCTION, L"CATParent", TYPE_INODE},
     FPPropertyDef{CATCONTROL_FN_GET_NAME, FP_NO_FUNCTION, L"CATName", TYPE_TSTR_BV}});
// The controller transform interfaces start with no functions; DescribeSetup fills them at static
// initialisation.
FPInterfaceDesc theNodeSetupInterface(CAT_CONTROLLER_TM_INTERFACE, L"CATNodeControlFPInterface", 0,
                                      &theNodeControlClass, FP_MIXIN);
FPInterfaceDesc theMarkerSetupInterface(CAT_CONTROLLER_TM_INTERFACE, L"CATNodeControlFPInterface",
                                        0, &theMarkerClass, FP_MIXIN);

// Its constructor runs at static initialisation, after the two setup descriptors defined above it
// in this file.
struct SetupDescribed {
    SetupDescribed() {
        DescribeSetup(theNodeSetupInterface);
        DescribeSetup(theMarkerSetupInterface);
    }
} theSetupDescribed;

FPInterfaceDesc* NodeControlDesc() {
    return &theNodeControlInterface;
}
FPInterfaceDesc* NodeSetupDesc() {
    return &theNodeSetupInterface;
}
FPInterfaceDesc* MarkerControlDesc() {
    return &theMarkerControlInterface;
}
FPInterfaceDesc* MarkerSetupDesc() {
    return &theMarkerSetupInterface;
}

// Created through the core interface so the factory builds the block; the controller is stored at
// time 0 only when one is given.
Object* NewObject(const Class_ID& id, Control* control) {
    auto* obj = static_cast<Object*>(
        static_cast<Animatable*>(GetCOREInterface()->CreateInstance(SCLASS_GEOMOBJECT, id)));
    if (obj && control)
        obj->GetParamBlock(0)->SetValue(CATOBJECT_PARAM_CONTROL, 0,
                                        static_cast<ReferenceTarget*>(control));
    return obj;
}

} // namespace

// segment picks CATBoneSegment; otherwise CATBone.
Object* NewBoneObject(bool segment, Control* control) {
    return NewObject(segment ? CAT_BONE_SEGMENT_CLASS_ID : CAT_BONE_CLASS_ID, control);
}

Object* NewNodeObject(Control* control) {
    return NewObject(CAT_NODE_OBJECT_CLASS_ID, control);
}

// SetParent runs before SetName, so the controller is already in the rig's member list when named;
// a null catParent leaves it in no rig.
Control* NewNodeControl(INode* catParent, const WStr& name) {
    auto* c = new NodeControl;
    c->SetParent(catParent);
    c->SetName(name);
    return c;
}

// The marker joins catParent's rig at once.
Control* NewMarkerControl(INode* catParent) {
    auto* c = new MarkerControl;
    c->SetParent(catParent);
    return c;
}

// Null for any controller that is not a marker.
INode* MarkerParent(Control* control) {
    auto* marker = dynamic_cast<MarkerControl*>(control);
    return marker ? marker->Parent() : nullptr;
}

} // namespace host::cat
