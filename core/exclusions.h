#pragma once
// Scans that let each node record remember which light exclusion lists and which plug-in node
// lists hold its node, before the referenced content leaves the scene. The node records live
// in a layer above this one: that layer sets the receiver of the scans' findings at start-up.

class INode;
class LightObject;
class ReferenceTarget;
class TorvanesHelper;

// Receives what the scans find: a node named by a light's exclusion list or by a published
// node list. It answers for the node's record, when the node has one belonging to helper (to
// any helper when helper is null); nodes without such a record are ignored.
class ExclusionRecorder {
public:
    virtual ~ExclusionRecorder() = default;
    virtual void NoteExcludingLight(INode* node, TorvanesHelper* helper, LightObject* light) = 0;
    virtual void NoteExcludingEffect(INode* node, TorvanesHelper* helper, ReferenceTarget* effect,
                                     int list) = 0;
};

// The receiver of the scans (null: the scans still tidy the lists but record nothing). Not
// owned.
void SetExclusionRecorder(ExclusionRecorder* recorder);

// For every light of the scene, for each node its exclusion list names: the node's record
// remembers the light (all records without a helper, else only that helper's). Empty entries of
// the exclusion lists are removed on the way.
void RecordLightExclusions(TorvanesHelper* helper);
// From BeginGatheringLightsOnce to EndGatheringLightsOnce (one operation, or one pre-save for
// every helper), RecordLightExclusions walks the scene's nodes for lights only the first time
// and afterwards looks only at the nodes created since. A Begin while gathering starts anew.
void BeginGatheringLightsOnce();
void EndGatheringLightsOnce();
bool IsGatheringLightsOnce();
// The same for the node lists of the three plug-in classes that publish them: the record
// remembers the object and the list number.
void RecordLightNodeListsMisc(TorvanesHelper* helper);
// The scene node holder, found once through a temporary node and kept for the process; null
// when the host has none.
ReferenceTarget* GetLightSceneObject();
