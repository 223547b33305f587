#pragma once
// A referenced file merged, changed and merged again, as a reload does it, for the tests of the
// node records' modifier stacks: the referenced content is written to scene files, merged under
// a helper whose node records are made as a load makes them, and after the edits and the
// collect the merged nodes leave and the (changed) file comes back; the records are then bound
// to the newly merged nodes. The records' message handling is simulated where the tests need
// it: a stack edit runs what the record does when its node reports the change.

#include <functional>
#include <string>
#include <vector>

#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"

namespace recordstest {

class ModReloadFixture : public RecordsFixture {
protected:
    void TearDown() override;

    // A scene file holding what build makes (in a scene of its own); removed at tear-down.
    std::wstring WriteScene(const std::function<void()>& build);
    // Merges file and answers the merged node of each name (null when missing).
    std::vector<INode*> Merge(const std::wstring& file,
                              std::initializer_list<const wchar_t*> names);
    // The first load: a new helper whose node records are made for the merged nodes (also
    // added to records).
    std::vector<RefNode*> Load(const std::wstring& file,
                               std::initializer_list<const wchar_t*> names);
    // Collect, the merged nodes deleted, file merged again and each record in turn bound to the
    // node of its merged name and overridden (the modifier stack only), in the order of the
    // list, as a reload does. All records of the fixture without a list.
    void Reload(const std::wstring& file);
    void Reload(const std::wstring& file, const std::vector<RefNode*>& reloaded);
    // A stack edit as the user makes it, in an undo step of its own; every record hears that
    // its node's stack changed.
    void Edit(const std::function<void()>& edit);
    // A rename or a switch of mod as the user makes it; the records that hold it hear it.
    void Rename(Modifier* mod, const wchar_t* name);
    void Switch(Modifier* mod, void (Modifier::*change)());
    // Whether every reference of record is one that the host counts it a dependent for.
    static bool ReferencesKept(RefNode* record);

    // Stack building.
    static Modifier* Bend(const wchar_t* name);
    static Modifier* Displace(const wchar_t* name);
    // A node named name over a dummy with the object-space modifiers (top first) and the
    // world-space ones (top first).
    INode* StackedNode(const wchar_t* name, std::initializer_list<Modifier*> objectSpace,
                       std::initializer_list<Modifier*> worldSpace = {});
    // The names of node's whole stack from the top ("|" between two derived objects).
    static std::vector<std::wstring> StackNames(INode* node);
    // The records' RefAnims whose paths run through "Mods": "name:number" each, sorted.
    static std::vector<std::wstring> ModPaths(RefNode* record);
    // A plain RefAnim under the modifier name with number n, appended to record.
    static RefAnim* TrackModifier(RefNode* record, const wchar_t* name, int n);

    TorvanesHelper* helper = nullptr;
    std::vector<RefNode*> records;

private:
    std::vector<std::wstring> files_;
};

} // namespace recordstest
