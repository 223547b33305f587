#pragma once
// Particle Flow action lists as far as the host's other classes ask them: whether a node holds
// a test action.

#include "sdk/inode.h"
#include "sdk/pfobject.h"

// The interface a Particle Flow test action's object answers from GetInterface(Interface_ID).
inline constexpr Interface_ID PFTEST_INTERFACE{0x74f93d02, 0x1eb34500};

class IPFActionList {
public:
    // Whether node's object is a Particle Flow object that answers PFTEST_INTERFACE; false for
    // null and for every other node.
    static bool IsTest(INode* node);
};
