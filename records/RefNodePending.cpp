// Node-record operations still answered by the record base or by nothing; each moves to the
// file of its own kind (collect, apply, modifier stack, reset and clone) as it is built.

#include "records/RefModifier.h"
#include "records/RefNode.h"

void RefNode::CollectModifiers() {}
void RefNode::OverrideModifiers() {}
void RefNode::CollectDependentRefNodes(Object*, INode*, Tab<RefNode*>&) {}
void RefNode::DropOSRefMods() {}
void RefNode::ResetModifierRecords() {}
void RefNode::CopyRefModContext(RefModifier*, ModContext*) {}
void RefNode::RebindModifierReferences() {}

ModsResetFlag::ModsResetFlag(int stamp) : Stamp(stamp) {}
DWORD ModsResetFlag::ID() {
    return kID;
}

// The modifier monitors that the notifications call, until the modifier code takes their place.
int ModifierOverrideActive = 0;

void RefNode::CheckOSStackStructure() {}
void RefNode::OnModifierStackChanged() {}
void RefNode::RecordModToggles(Tab<RefModifier*>&, int) {}
void RefNode::RecordModRename(Tab<RefModifier*>&, int) {}
