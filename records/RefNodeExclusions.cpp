// The node records receive what the exclusion scans of the core find: this layer sets itself
// as their receiver when the plug-in's code is loaded, before any scan can run. A node record
// keeps the lights that are not its own reference's: the list of a light of the reference is
// that light's record's to keep.

#include "core/exclusions.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "sdk/inode.h"
#include "sdk/object.h"

bool IsLightOfReference(LightObject* light, TorvanesHelper* helper) {
    if (!light || !helper) return false;
    Tab<RefAnim*> records;
    FindRefAnimsOf(light, records);
    for (int i = 0; i < records.Count(); ++i)
        if (records[i] && records[i]->GetHelper() == helper) return true;
    DependentIterator it(light);
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->SuperClassID() != SCLASS_NODE) continue;
        RefNode* record = GetRefNodeOf(maker);
        if (record && record->GetHelper() == helper) return true;
    }
    return false;
}

namespace {

class NodeRecordExclusions final : public ExclusionRecorder {
public:
    void NoteExcludingLight(INode* node, TorvanesHelper* helper, LightObject* light) override {
        RefNode* record = RecordOf(node, helper);
        if (record && !IsLightOfReference(light, record->GetHelper()))
            record->AddExcludingLight(light);
    }
    void NoteExcludingEffect(INode* node, TorvanesHelper* helper, ReferenceTarget* effect,
                             int list) override {
        if (RefNode* record = RecordOf(node, helper)) record->AddExcludingEffect(effect, list);
    }

private:
    // The node's record when it belongs to helper (or to any helper when none is given).
    static RefNode* RecordOf(INode* node, TorvanesHelper* helper) {
        RefNode* record = GetRefNodeOf(node);
        if (!record || (helper && record->GetHelper() != helper)) return nullptr;
        return record;
    }
};

NodeRecordExclusions theRecorder;
[[maybe_unused]] const bool registered = (SetExclusionRecorder(&theRecorder), true);

} // namespace
