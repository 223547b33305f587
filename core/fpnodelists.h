#pragma once
// Node lists that three classes of other plug-ins keep and publish through function-publishing
// interfaces: the first class keeps three lists (0, 1, 2), the others one.

#include "sdk/animatable.h"
#include "sdk/tab.h"

class INode;

// The published classes, their interfaces and the function ids of list 0 (read, write); the
// first class's lists 1 and 2 use the ids 4 and 5, 8 and 9.
constexpr Class_ID FPLIST_CLASS_A(0x963a9436, 0x30d57a4a);
constexpr Interface_ID FPLIST_INTERFACE_A(0x21482d22, 0x2f863572);
constexpr Class_ID FPLIST_CLASS_B(0x6d5c764b, 0x084f18fd);
constexpr Interface_ID FPLIST_INTERFACE_B(0x540f10a8, 0x30521421);
constexpr Class_ID FPLIST_CLASS_C(0x7e99293c, 0x0a9013c7);
constexpr Interface_ID FPLIST_INTERFACE_C(0x3e9f3354, 0x13dc2f00);

// The number of lists obj keeps: 3 for the first class, 1 for the others, 0 for any other.
int NumFPNodeLists(Animatable* obj);
// A new copy of list n of obj, owned by the caller; null for another class, a missing
// interface, or a read that answers no node table. The first class reads list 0 for an n other
// than 1 or 2; the others always read their one list.
Tab<INode*>* GetFPNodeList(Animatable* obj, int n);
// Reads list n, appends node and writes the list back. False when obj is of none of the classes,
// the interface is missing or the list cannot be read; true otherwise (the write is not checked).
bool AddNodeToFPNodeList(Animatable* obj, int n, INode* node);
