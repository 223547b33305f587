#pragma once
// A referenced file merged into the scene, its node records made by a helper, and what an
// unload and a reload do to them, for tests of the node records' collect and overrides:
//
//     WriteContent([&] { ...make the referenced file's nodes... });
//     LoadContent();            // merged, one record per merged node
//     ...the user's local changes...
//     Unload();                 // scans, collect, the merged nodes deleted
//     Reload();                 // merged again, each record bound to its new node by name
//
// Until the helper loads references itself, Unload and Reload do the record side of its unload
// and load by hand: the same scans, the collect under the unload state, and binding each record
// to the newly merged node of its name under the load state, then its override.

#include <functional>
#include <memory>
#include <vector>

#include "core/hosttempfile.h"
#include "records/RefNode.h"
#include "records_fixture.h"

namespace recordstest {

class ReloadFixture : public RecordsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // build makes the referenced file's content in an empty scene; the content is saved to a
    // private file and the scene emptied again.
    void WriteContent(const std::function<void()>& build);
    // Merges the file under a new helper "Ref" (the load state while it runs) and gives every
    // merged node a record through the helper.
    void LoadContent();
    // The merged node whose record has that merged name; null when there is none.
    INode* Merged(const wchar_t* name);
    // The record with that merged name; null when there is none.
    RefNode* Record(const wchar_t* name);
    // Under the unload state: the light and node-list scans, every named selection set that
    // holds a merged node, the collect of every record, then the merged nodes deleted.
    void Unload();
    // Under the load state: the file merged again, every record bound to the newly merged node
    // of its name, then each record's override; the selection-set records are applied last.
    void Reload();
    // Binds record to node and re-applies its overrides as the node record's update does.
    static void BindAndOverride(RefNode* record, INode* node);

    TorvanesHelper* helper = nullptr;
    std::unique_ptr<HostTempFile> content;

private:
    // The nodes the merge added.
    std::vector<INode*> MergeOnce();
};

} // namespace recordstest
