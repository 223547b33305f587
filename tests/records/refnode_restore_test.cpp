// RestoreState after the collect of a save: the record is loaded again as it was before the
// collect, and the selection sets the save's scan recorded are forgotten.

#include "core/opstate.h"
#include "records/OperationStateScope.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/standardclasses.h"

namespace {

using namespace recordstest;

class RefNodeRestoreTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        helper = NewHelper(L"Ref");
        record = helper->AddRefNode(Dummy(L"Box"));
    }
    // The collect of a save, then its restore.
    void SaveCycle() {
        {
            OperationStateScope preSave(OpPreSaveCollect);
            record->Recollect();
        }
        OperationStateScope postSave(OpPostSave);
        record->RestoreState();
    }
    // As the save's scan records the named selection sets that hold the node.
    void AddSelectionSets() {
        for (int index : {3, 1})
            record->SelectionSets.Append(1, &index);
        record->SetOverrideFlags(OvrSelectionSets, TRUE, TRUE);
    }

    TorvanesHelper* helper = nullptr;
    RefNode* record = nullptr;
};

TEST_F(RefNodeRestoreTest, ALoadedRecordIsLoadedAgainAndForgetsItsSelectionSets) {
    AddSelectionSets();
    ASSERT_EQ(record->TestOverrideFlags(OvrSelectionSets), OvrSelectionSets);
    {
        OperationStateScope preSave(OpPreSaveCollect);
        record->Recollect();
    }
    EXPECT_EQ(record->IsNodeLoaded(), 0) << "the collect marks the node as leaving";
    record->RestoreState();
    EXPECT_EQ(record->IsNodeLoaded(), 1);
    EXPECT_EQ(record->SelectionSets.Count(), 0);
    EXPECT_EQ(record->TestOverrideFlags(OvrSelectionSets), 0u);
    EXPECT_EQ(record->GetNode(), ip->GetINodeByName(L"Box"));
}

TEST_F(RefNodeRestoreTest, APersistingReferenceStaysLoadedThroughItsSave) {
    helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
    SaveCycle();
    EXPECT_EQ(record->IsNodeLoaded(), 1);
}

TEST_F(RefNodeRestoreTest, ARecordWhoseNodeWasNotLoadedKeepsItsState) {
    record->NodeLoaded = 0;
    AddSelectionSets();
    SaveCycle();
    EXPECT_EQ(record->IsNodeLoaded(), 0);
    EXPECT_EQ(record->SelectionSets.Count(), 2);
    EXPECT_EQ(record->TestOverrideFlags(OvrSelectionSets), OvrSelectionSets);

    // Without a node the restore only puts the loaded state back.
    record->DeleteReference(0);
    record->SavedNodeLoaded = 1;
    record->RestoreState();
    EXPECT_EQ(record->IsNodeLoaded(), 1);
    EXPECT_EQ(record->SelectionSets.Count(), 2);
}

TEST_F(RefNodeRestoreTest, AModifierHeldInAPrivateDerivedObjectIsReferencedAgain) {
    auto* bend = static_cast<Modifier*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    IDerivedObject* holder = CreateDerivedObject(host::NewDummyObject());
    holder->AddModifier(bend);
    auto* entry = new RefModifier;
    entry->State = RefModAdded;
    record->WSRefMods.Append(1, &entry);
    record->ReplaceReference(record->FirstOwnRef() + 3, holder);
    SaveCycle();
    EXPECT_EQ(record->WSRefMods[0]->Mod, bend);
}

} // namespace
