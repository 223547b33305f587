#include "sdk/pfactionlist.h"

bool IPFActionList::IsTest(INode* node) {
    Object* pf = node ? GetPFObject(node->GetObjectRef()) : nullptr;
    return pf && pf->GetInterface(PFTEST_INTERFACE) != nullptr;
}
