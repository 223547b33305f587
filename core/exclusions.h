#pragma once
// Scans that let each node record remember which light exclusion lists and which plug-in node
// lists hold its node, before the referenced content leaves the scene.

class TorvanesHelper;
class ReferenceTarget;

// For every light of the scene, for each node its exclusion list names: the node's record
// remembers the light (all records without a helper, else only that helper's). Empty entries of
// the exclusion lists are removed on the way.
void RecordLightExclusions(TorvanesHelper* helper);
// The same for the node lists of the three plug-in classes that publish them: the record
// remembers the object and the list number.
void RecordLightNodeListsMisc(TorvanesHelper* helper);
// The scene node holder, found once through a temporary node and kept for the process; null
// when the host has none.
ReferenceTarget* GetLightSceneObject();
