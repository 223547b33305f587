#pragma once
// Named selection sets of scene nodes.

#include "sdk/fp.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

// The core interface identifier of the named-selection-set manager.
constexpr Interface_ID NAMED_SEL_SET_MANAGER_INTERFACE(0x042A42B3, 0x01CF1CC5);

// Sets in creation order; a set holds each node once, in the order added. Deleting a node
// removes it from every set (NOTIFY_NAMED_SEL_SET_CHANGED once per affected set). The manager is
// a core interface: GetCOREInterface(NAMED_SEL_SET_MANAGER_INTERFACE) answers it.
class INamedSelectionSetManager : public FPInterfaceDesc {
public:
    static INamedSelectionSetManager* GetInstance();

    virtual int GetNumNamedSelSets() = 0;
    virtual const wchar_t* GetNamedSelSetName(int i) = 0; // null outside the list
    virtual int GetNamedSelSetItemCount(int i) = 0;
    virtual INode* GetNamedSelSetItem(int i, int j) = 0;
    virtual bool GetNamedSelSetList(INodeTab& nodes, int i) = 0;
    // Replaces the members of set i (duplicates and nulls dropped);
    // NOTIFY_NAMED_SEL_SET_CHANGED.
    virtual bool ReplaceNamedSelSet(INodeTab& nodes, int i) = 0;
    // A new set (false when the name is empty or taken); NOTIFY_NAMED_SEL_SET_CREATED.
    virtual bool AddNewNamedSelSet(INodeTab& nodes, const WStr& name) = 0;
    // NOTIFY_NAMED_SEL_SET_DELETED after removing it; false when there is no such set.
    virtual bool RemoveNamedSelSet(const WStr& name) = 0;
    // Renames set i; NOTIFY_NAMED_SEL_SET_CHANGED.
    virtual bool SetNamedSelSetName(int i, const WStr& name) = 0;
    // Index of the set of that name, or -1.
    virtual int GetNamedSelSetIndex(const WStr& name) = 0;

protected:
    INamedSelectionSetManager()
        : FPInterfaceDesc(NAMED_SEL_SET_MANAGER_INTERFACE, L"NamedSelectionSetManager", 0, nullptr,
                          FP_CORE) {}
};
