/*
 * Builds the scenes of the modifier record tests. Stacked puts the given modifiers into one
 * derived object over a dummy and makes a node of it, and StackOf reads that derived object back
 * from the node's object reference. Track then points a record at one entry of that stack and
 * hands it to a new TestOwner kept in owner. TearDown clears the operation state, the deferred
 * record list and the undo buffer before the base teardown runs.
 */
#include "modrecord_fixture.h"

#include "core/opstate.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"
#include "support/record_paths.h"

namespace typestest {

void ModRecordFixture::TearDown() {
    SetOperationState(OpIdle);
    // Empties the deferred record list, so records queued during one test are not carried into the
    // next.
    GetDeferredRecordList().ZeroCount();
    host::ClearUndoBuffer();
    RecordsFixture::TearDown();
}

Modifier* ModRecordFixture::Bend(const wchar_t* name) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
    mod->SetName(name);
    return mod;
}

INode* ModRecordFixture::Stacked(const wchar_t* name, std::initializer_list<Modifier*> mods) {
    IDerivedObject* dobj = CreateDerivedObject(host::NewDummyObject());
    int index = 0;
    for (Modifier* mod : mods)
        dobj->AddModifier(mod, nullptr, index++);
    return ip->CreateObjectNode(dobj, name);
}

IDerivedObject* ModRecordFixture::StackOf(INode* node) {
    return static_cast<IDerivedObject*>(node->GetObjectRef());
}

RefAnim* ModRecordFixture::Track(RefAnim* record, INode* node, int fromTop, BYTE state) {
    IDerivedObject* stack = StackOf(node);
    Modifier* mod = stack->GetModifier(fromTop);
    const WStr name = mod->GetName(false);
    record->SetPath(testsupport::Names({L"Mods", name.data()}));
    // The number counts from the bottom: with three modifiers and fromTop 0 it is 3, and with
    // fromTop 2 it is 1.
    record->SetPathByNumber(testsupport::Numbers({2, stack->NumModifiers() - fromTop}), FALSE);
    record->SetOverriddenState(state);
    record->SetAnim(mod);
    // Each call makes a new owner and overwrites the owner field, which then holds only the latest
    // one.
    owner = new TestOwner(node);
    owner->Add(record);
    return record;
}

} // namespace typestest
