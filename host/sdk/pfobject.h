#pragma once
// Particle Flow as far as the host's other classes see it: the classes of its objects and the
// Particle Flow object that each of them exposes.

#include "sdk/fp.h"
#include "sdk/object.h"

// The interface every Particle Flow object answers from GetInterface(Interface_ID).
inline constexpr Interface_ID PFOBJECT_INTERFACE{0x74f93d00, 0x1eb34500};
// What Particle Flow actions answer (the stand-in's identifier), and tests besides.
inline constexpr Interface_ID PFACTION_INTERFACE{0x74f93d01, 0x1eb34500};
inline constexpr Interface_ID PFTEST_INTERFACE{0x74F93D02, 0x1EB34500};
// The action list of a Particle Flow source or list helper.
inline constexpr Interface_ID PFACTIONLIST_INTERFACE{0x74F93D04, 0x1EB34500};

// Particle Flow classes (superclass in brackets).
inline constexpr Class_ID PF_SOURCE_CLASS_ID{0x50320C9A, 0};              // geometry (0x10)
inline constexpr Class_ID PF_SYSTEM_CLASS_ID{0x74F93B02, 0x1EB34300};     // geometry (0x10)
inline constexpr Class_ID PF_PARENT_CLASS_ID{0x74F93B01, 0x1EB34300};     // helper (0x50)
inline constexpr Class_ID PF_ENGINE_CLASS_ID{0x74F93B03, 0x1EB34300};     // helper (0x50)
inline constexpr Class_ID PF_HELPER_B04_CLASS_ID{0x74F93B04, 0x1EB34300}; // helper (0x50)
inline constexpr Class_ID PF_HELPER_B07_CLASS_ID{0x74F93B07, 0x1EB34300}; // helper (0x50)
// The stand-in's action classes: an operator and a test (helpers) in an action list.
inline constexpr Class_ID PF_OPERATOR_CLASS_ID{0x4a11b0f1, 0x1EB34300}; // helper (0x50)
inline constexpr Class_ID PF_TEST_CLASS_ID{0x4a11b0f2, 0x1EB34300};     // helper (0x50)
// A test whose output can be wired to a next action list (it answers IPFTest).
inline constexpr Class_ID PF_TEST_ACTION_CLASS_ID{0x50465445, 0x53544143}; // helper (0x50)

// The Particle Flow object of obj: obj itself for an object of one of the classes above
// (which answers PFOBJECT_INTERFACE), null for any other object and for null.
Object* GetPFObject(Object* obj);

class INode;

// The action list of a Particle Flow source or action-list helper, asked for with
// GetInterface(PFACTIONLIST_INTERFACE): an ordered list of action nodes, each on or off; a
// collapsed list is drawn as one item. Each insertion or removal sends one list message to the
// object's dependents, each activity change one activity message.
class IPFActionList : public BaseInterface {
public:
    Interface_ID GetID() override { return PFACTIONLIST_INTERFACE; }
    virtual int NumActions() const = 0;
    // Null outside the list.
    virtual INode* GetAction(int index) const = 0;
    virtual bool IsActionActive(int index) const = 0;
    // false for a null node, an index outside 0..NumActions() or a node already in a list.
    virtual bool InsertAction(INode* action, int index) = 0;
    virtual bool AppendAction(INode* action) = 0;
    virtual bool RemoveAction(int index) = 0;
    virtual bool ActivateAction(int index, bool active) = 0;
    virtual bool IsCollapsed() const = 0;
    virtual void Collapse() = 0;
    virtual void Expand() = 0;

    // Whether the node's object is a Particle Flow action (it answers PFACTION_INTERFACE):
    // an operator or a test. False for null and for nodes without an object.
    static bool IsAction(INode* node);
    // Whether the node's object is a Particle Flow test (an action that answers
    // PFTEST_INTERFACE).
    static bool IsTest(INode* node);
};

// The action lists a Particle Flow source feeds (its connections), asked for with
// GetInterface(PFACTIONLISTSET_INTERFACE); each wired or unwired list sends one message.
inline constexpr Interface_ID PFACTIONLISTSET_INTERFACE{0x07216B6F, 0x634253C5};

class IPFActionListSet : public BaseInterface {
public:
    Interface_ID GetID() override { return PFACTIONLISTSET_INTERFACE; }
    virtual int NumActionLists() const = 0;
    virtual INode* GetActionList(int index) const = 0;
    virtual bool AppendActionList(INode* list) = 0;
    virtual bool RemoveActionList(int index) = 0;
};

// The test interface of a Particle Flow test, asked for with GetInterface(PFTEST_INTERFACE): the
// action list (an action-list helper's node) the test's output is wired to. The calls name the
// test's own node; a node that does not hold this test is refused. Each rewiring or unwiring
// sends REFMSG_PF_TEST_REWIRED to the test node's dependents, with the test node as target.
class IPFTest : public BaseInterface {
public:
    Interface_ID GetID() override { return PFTEST_INTERFACE; }
    // The wired action list's node, or null; linkActive (when given) tells whether there is one.
    virtual INode* GetNextActionList(INode* test, bool* linkActive = nullptr) = 0;
    // false for a list that is no action-list helper's node or a test node of another test.
    virtual bool SetNextActionList(INode* nextList, INode* test) = 0;
    // Removes the wire; false for a test node of another test.
    virtual bool ClearNextActionList(INode* test) = 0;
    // The object the test keeps for its next action list (the list's Particle Flow object), or
    // null when unwired.
    virtual Object* GetNextActionListObject() = 0;
};
