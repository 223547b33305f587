// The node records receive what the exclusion scans of the core find: this layer sets itself
// as their receiver when the plug-in's code is loaded, before any scan can run.

#include "core/exclusions.h"
#include "records/RefNode.h"
#include "sdk/inode.h"

namespace {

class NodeRecordExclusions final : public ExclusionRecorder {
public:
    void NoteExcludingLight(INode* node, TorvanesHelper* helper, LightObject* light) override {
        if (RefNode* record = RecordOf(node, helper)) record->AddExcludingLight(light);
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
