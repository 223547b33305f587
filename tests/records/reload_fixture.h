#pragma once
// The merge fixture with the unload and reload of a whole reference, for tests of every
// node-level override across a reload:
//
//     WriteContent([&] { ...make the referenced file's nodes... });
//     LoadContent();            // merged, one record per merged node
//     ...the user's local changes...
//     Unload();                 // scans, collect, every merged node deleted
//     Reload();                 // merged again, each record updated onto its new node
//
// Unlike the merge fixture's own reload, the unload runs the scans of the helper's unload
// (light exclusions, node lists, named selection sets) and deletes every merged node, also one
// that local items depend on, so that each override is seen on a node that is truly new; the
// reload applies the selection-set records after the updates.

#include <functional>

#include "merge_fixture.h"

namespace recordstest {

class ReloadFixture : public MergeFixture {
protected:
    void TearDown() override;

    // build makes the referenced file's content in an empty scene; the content is saved and
    // the scene emptied again.
    void WriteContent(const std::function<void()>& build);
    // Merges the file under a new helper "Ref" and gives every merged node a record.
    void LoadContent() { Load(); }
    // The merged node whose record has that merged name; null when there is none.
    INode* Merged(const wchar_t* name) { return NodeOf(name); }
    // The record with that merged name; null when there is none.
    RefNode* Record(const wchar_t* name) { return RecordOf(name); }
    // Under the unload state: the light and node-list scans, every named selection set that
    // holds a merged node, the collect of every record, then every merged node deleted.
    void Unload();
    // The selection-set records renewed, the file merged again with every record updated onto
    // the new node of its name, then the selection-set records applied.
    void Reload();
};

} // namespace recordstest
