#pragma once
// The reaction controllers (float, point3, position, rotation and scale): a controller that
// follows another object. Reference 0 is a holder whose reference 0 is the followed object;
// reference 1 is the reaction master, whose kind (its superclass) is REACTION_MASTER_KIND and
// whose first sub-animatable is the set of reactions (IReactionSet). When the followed object
// changes, the controller tells its dependents the count of reactions + 2 times (0x23000 once
// per reaction, then 80 twice); the followed object's own message reaches its older dependents
// after its newer ones, so a watcher that refers to the followed object after the controller
// hears the object first. Scripts reach the reactions as the mixin "reactions".

#include "sdk/fp.h"
#include "sdk/refmessages.h"

inline constexpr Class_ID FLOAT_REACTION_CLASS_ID{0x717d7d1f, 0x124c173b};
inline constexpr Class_ID POINT3_REACTION_CLASS_ID{0x19080908, 0x3b617839};
inline constexpr Class_ID POSITION_REACTION_CLASS_ID{0x7ac5cae4, 0x904a56b3};
inline constexpr Class_ID ROTATION_REACTION_CLASS_ID{0x2a8734eb, 0x57f47da6};
inline constexpr Class_ID SCALE_REACTION_CLASS_ID{0x13c4451c, 0x2ccb3388};
// A maker that depends on reaction controllers without following their changes.
inline constexpr Class_ID REACTION_DEPENDENT_CLASS_ID{0x55293bb4, 0x4ad13dad};

// REFMSG_REACTION_ECHO (refmessages.h) is what it sends for each of its reactions.

constexpr SClass_ID REACTION_MASTER_KIND = 0xff9ff;
inline constexpr Interface_ID REACTION_SET_INTERFACE{0x52454143, 0x53455453};
inline constexpr Interface_ID REACTIONS_INTERFACE{0x52454143, 0x54494f4e};

// The set of reactions of one controller: how many there are.
class IReactionSet : public BaseInterface {
public:
    Interface_ID GetID() override { return REACTION_SET_INTERFACE; }
    virtual int GetReactionCount() = 0;
};

// The script mixin "reactions" of a reaction controller.
class IReactions : public FPMixinInterface {
public:
    enum FunctionIDs : FunctionID { kReactTo = 0, kGetCount, kCreate, kDelete };
    // The followed object (null: none); undoable.
    virtual void ReactTo(ReferenceTarget* target) = 0;
    virtual int GetCount() = 0;
    // Adds a reaction; undoable, 258.
    virtual void Create() = 0;
    // Removes reaction index (0-based); false out of range; undoable, 258.
    virtual BOOL Delete(int index) = 0;
};
