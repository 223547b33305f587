// What a RefAnim record asks of the reference it belongs to: its owner's helper answers, and a
// record without owner or helper gets null, 0 or nothing.

#include "helper/TorvanesHelper.h"
#include "records/RefBase.h"
#include "refanim/RefAnim.h"

TorvanesHelper* RefAnim::GetHelper() {
    return Owner ? Owner->GetHelper() : nullptr;
}

RefNode* RefAnim::AddRefNodeForNode(INode* node, const wchar_t* name) {
    TorvanesHelper* helper = GetHelper();
    return helper ? helper->AddRefNodeForNode(node, name) : nullptr;
}

void RefAnim::RemoveNodeToDelete(const WStr& name) {
    if (TorvanesHelper* helper = GetHelper()) helper->RemoveNodeToDelete(name);
}

void RefAnim::RegisterWithHelper() {
    if (TorvanesHelper* helper = GetHelper()) helper->AppendRefAnim(this);
}

int RefAnim::GetHelperStamp() {
    TorvanesHelper* helper = GetHelper();
    return helper ? helper->GetCollectStamp() : 0;
}

BOOL RefAnim::IsOwnerPersistRef() {
    return Owner ? Owner->IsPersistRef() : FALSE;
}
