#pragma once
// How the CAT classes make and reach each other inside the host (their files keep the classes
// themselves private).

#include <string>
#include <vector>

#include "src/cat/cat_common.h"

namespace host::cat {

// ---- Layers (cat_layers.cpp)
Control* NewLayerRoot();
// Layer methods: 0 absolute, 1 relative local, 2 relative world, 3 CATMotion; the texts the
// layer answers ("Relative Local") and the ones AppendLayer takes ("RelativeLocal", any case,
// spaces ignored); -1 for an unknown text.
const wchar_t* LayerMethodText(int method);
int ParseLayerMethod(const WStr& text);
// Appends a layer to a layer root (undoable); its index, or -1.
int AppendLayer(Control* root, const WStr& name, int method);
Control* LayerAt(Control* root, int index);
int NumLayers(Control* root);
// The selected layer's index (-1 for none or another controller).
int SelectedLayer(Control* root);
void NotifyMarker(Control* rig, RefMessage message);
// Appends the layer-root interface's functions and properties to a descriptor.
void DescribeLayerRoot(FPInterfaceDesc& d);

// ---- CATMotion (cat_motion.cpp)
// New CATMotion data for a layer of the rig: one sub-layer and a branch group per hub, a limb
// branch per limb of that hub with the leaves "Swing", "Lift" (with "Bend" and "Twist") and
// "Twist", all welded.
Control* NewCATMotionData(Control* rig);
void AddSubLayer(Control* data);
int NumSubLayers(Control* data);
// Sets the welded switch of the leaf at a path of sub-animatable names below the data.
bool SetBranchWelded(Control* data, const std::vector<std::wstring>& path, bool welded);
// Reads a CAT branch file and unwelds the paths it names; false when it cannot be read or does
// not follow the grammar (nothing changes then).
bool LoadBranchFile(Control* data, const WStr& path);

// ---- Hubs and limbs (cat_limbs.cpp)
Control* NewHub(const WStr& name);
Control* NewLimb(const WStr& name, bool arm, bool footprints);
void AddLimbToHub(Control* hub, Control* limb);
WStr HubName(ReferenceTarget* hub);
WStr LimbName(ReferenceTarget* limb);
INode* LimbIKTarget(Control* limb);
INode* LimbUpNode(Control* limb);
// Creates the IK target (with its footprint nodes when the limb carries footprints) or the up
// node; the existing one when there is one already.
INode* CreateIKTarget(Control* limb);
INode* CreateUpNode(Control* limb);

// ---- Nodes (cat_nodes.cpp)
Object* NewBoneObject(bool segment, Control* control);
Control* NewNodeControl(INode* catParent, const WStr& name);
Control* NewMarkerControl(INode* catParent);
Object* NewNodeObject(Control* control);
// The marker node's parent (null for another controller).
INode* MarkerParent(Control* control);

} // namespace host::cat
