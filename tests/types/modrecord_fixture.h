#pragma once
// The scenes of the modifier record tests: nodes with one modifier stack, the modifier's
// record owned by a small owner of the tests' own, and local data a derived object keeps for a
// modifier.

#include <initializer_list>

#include "../records/records_fixture.h"
#include "../refanim/fixture.h"
#include "records/RefBase.h"
#include "refanim/RefAnim.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/modifier.h"

namespace typestest {

using refanimtest::TestOwner;

// Local data that tells its copies apart by a value.
class MarkedModData : public LocalModData {
public:
    explicit MarkedModData(int mark) : mark(mark) {}
    LocalModData* Clone() override { return new MarkedModData(mark); }
    int mark;
};

class ModRecordFixture : public recordstest::RecordsFixture {
protected:
    void TearDown() override;

    static Modifier* Bend(const wchar_t* name);
    // A node named name whose one derived object holds mods (top first) over a dummy.
    INode* Stacked(const wchar_t* name, std::initializer_list<Modifier*> mods);
    static IDerivedObject* StackOf(INode* node);
    // record, with the paths of stack entry fromTop of node ("Mods" level 2, then the modifier
    // by name and number from the bottom), tracking that modifier and owned by a new owner of
    // node.
    RefAnim* Track(RefAnim* record, INode* node, int fromTop, BYTE state = 0);

    TestOwner* owner = nullptr;
};

} // namespace typestest
