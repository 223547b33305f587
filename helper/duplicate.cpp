// Duplication of references: the helper nodes are cloned together with their records (the
// records collect first, so the copies carry the current overrides), and every copy then reloads
// to merge its own content and apply the copied overrides.

#include "helper/referencetools.h"

#include <exception>
#include <vector>

#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "sdk/interface.h"

namespace {

// The duplicate state (8) from the first collect until the records are put back. Whichever way
// the duplicate ends, the collected references get their records' states back, the deferred
// records drop what they stored, and the operation state returns to what it was.
class DuplicateScope {
public:
    DuplicateScope() : saved_(GetOperationState()) {
        SetOperationState(OpDuplicate);
        GetDeferredRecordList().ZeroCount();
    }
    ~DuplicateScope() {
        try {
            Finish();
        } catch (...) {
            // An exception is already on its way; Finish has put the state back all the same.
        }
    }
    DuplicateScope(const DuplicateScope&) = delete;
    DuplicateScope& operator=(const DuplicateScope&) = delete;

    // Records that its helper's records collected and must be restored.
    void Collected(TorvanesHelper* helper) { collected_.push_back(helper); }

    // Every helper and every deferred record is put back even when one of them throws; the
    // first failure is thrown on once the list is empty and the state is back.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        std::exception_ptr failure;
        auto attempt = [&failure](auto&& step) {
            try {
                step();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        };
        for (TorvanesHelper* helper : collected_)
            attempt([helper] { helper->RestoreRecordStates(); });
        Tab<RefAnim*>& deferred = GetDeferredRecordList();
        for (int i = 0; i < deferred.Count(); ++i)
            if (RefAnim* record = deferred[i]) attempt([record] { record->ResetStoredData(); });
        deferred.ZeroCount();
        SetOperationState(saved_);
        if (failure) std::rethrow_exception(failure);
    }

private:
    int saved_;
    bool finished_ = false;
    std::vector<TorvanesHelper*> collected_;
};

void AppendOnce(INodeTab& nodes, INode* node) {
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] == node) return;
    nodes.Append(1, &node);
}

} // namespace

void DuplicateTorvanes(const Tab<int>& indices) {
    std::vector<TorvanesHelper*> copies;
    {
        DuplicateScope scope;
        const INodeTab helperNodes = GetTorvaneNodes();
        // A repeated index is duplicated once: its records are collected and handed over once.
        std::vector<INode*> sources;
        for (int i = 0; i < indices.Count(); ++i) {
            const int index = indices[i];
            if (index < 0 || index >= helperNodes.Count()) continue;
            INode* node = helperNodes[index];
            if (!GetTorvanesHelperOf(node)) continue;
            bool listed = false;
            for (INode* source : sources)
                listed = listed || source == node;
            if (!listed) sources.push_back(node);
        }

        for (INode* node : sources) {
            TorvanesHelper* helper = GetTorvanesHelperOf(node);
            scope.Collected(helper);
            helper->CollectRecords();
        }

        INodeTab toClone;
        for (INode* node : sources) {
            AppendOnce(toClone, node);
            TorvanesHelper* helper = GetTorvanesHelperOf(node);
            for (int i = 0; i < helper->NumRefNodes(); ++i)
                if (RefNode* record = helper->GetRefNode(i)) record->ApplyNodeTable(toClone);
            for (int j = 0; j < helper->NumRefMaterials(); ++j)
                if (RefMaterial* record = helper->GetRefMaterial(j))
                    record->ApplyNodeTable(toClone);
        }

        INodeTab clones;
        if (toClone.Count() > 0) {
            Point3 offset(0.0f, 0.0f, 0.0f);
            GetCOREInterface()->CloneNodes(toClone, offset, false, NODE_COPY, nullptr, &clones);
        }
        for (int i = 0; i < clones.Count(); ++i) {
            TorvanesHelper* copy = GetTorvanesHelperOf(clones[i]);
            if (!copy) continue;
            bool listed = false;
            for (TorvanesHelper* known : copies)
                listed = listed || known == copy;
            if (!listed) copies.push_back(copy);
        }
        scope.Finish();
    }
    // In the state that was current before: each copy opens its own bracket.
    for (TorvanesHelper* copy : copies)
        copy->Reload();
    RefreshManager();
}
