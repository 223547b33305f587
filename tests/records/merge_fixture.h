#pragma once
// Referenced content merged through the host as a load merges it, for the tests of node records
// across a reload: a test builds the content, SaveReferencedFile writes it to a private scene
// file and empties the scene, Load merges the file and gives every merged node its record
// through the helper, and Reload collects, deletes the merged nodes (not those with local
// dependents, which keep their place as an unload keeps them), merges the file again and
// updates each waiting record with the new node of its name.

#include <filesystem>
#include <vector>

#include "records/RefNode.h"
#include "records_fixture.h"

namespace recordstest {

class MergeFixture : public RecordsFixture {
protected:
    void TearDown() override;

    // Writes the scene as the referenced file and empties the scene.
    void SaveReferencedFile();
    // Makes the helper (when there is none), merges the file and adds a record per node.
    void Load();
    // Collects every record, deletes the merged nodes, merges again and updates the records.
    void Reload();
    // The three steps of Reload, for tests that act between them: the collect of every record;
    // the deletion of the merged nodes that have no local dependents; the merge with the
    // update of the waiting record of each new node's name (a new record for a node without).
    void CollectRecords();
    void DeleteMergedNodes();
    void LoadAgain();
    // The nodes the file brings, in scene order (a fresh merge each call).
    std::vector<INode*> MergeFile();

    // The helper's record whose merged name is name; null when there is none.
    RefNode* RecordOf(const wchar_t* name);
    // That record's node.
    INode* NodeOf(const wchar_t* name);

    TorvanesHelper* helper = nullptr;
    std::filesystem::path file;
};

// Every node of the scene below the root, depth first.
std::vector<INode*> SceneNodes();

} // namespace recordstest
