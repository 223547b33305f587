#pragma once
// A small owner class with one parameter block of every storage kind, an accessor that logs
// its calls, and a dependent that logs the messages it hears with the block's last-notified
// item at that moment.

#include <string>
#include <vector>

#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/builtin_class.h"

namespace pbtest {

enum : ParamID {
    kWidth = 1,   // float, animatable
    kCount = 2,   // int
    kLabel = 3,   // string
    kMaps = 4,    // texmap table of 2, a reference per item
    kColour = 5,  // colour, animatable
    kWeights = 6, // float table of 3, animatable: a controller slot per item
    kOwned = 7,   // reference target held by the owner's reference 1
    kTemp = 8,    // int, transient
    kTargets = 9, // reference-target table, empty
    kNode = 10,   // node
};

struct AccessorCall {
    ParamID id;
    int tab;
    int value;  // what the accessor was given, for int parameters
    int stored; // what the block held then, for int parameters
};

class LoggingAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    std::vector<AccessorCall> calls;
};
LoggingAccessor& Accessor();

// References: 0 the block, 1 a target the block's kOwned parameter stands for.
class Owner : public ReferenceTarget {
public:
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return 0x100; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? block : i == 1 ? owned : nullptr;
    }
    // Each SetReference: (index, target).
    std::vector<std::pair<int, ReferenceTarget*>> setCalls;
    IParamBlock2* block = nullptr;
    ReferenceTarget* owned = nullptr;

protected:
    void SetReference(int i, RefTargetHandle t) override;
};

// A new owner with its auto-constructed block.
Owner* NewOwner();
ClassDesc2& OwnerClass();
ParamBlockDesc2& OwnerBlockDesc();

// A plain target to hold in reference parameters.
class Item : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 2); }
    SClass_ID SuperClassID() override { return 0x100; }
};

struct Heard {
    RefMessage message;
    PartID part;
    ParamID lastID;
    int lastTab;
};

// Logs each message from the block with the block's last-notified item at that moment.
class Listener : public ReferenceMaker {
public:
    explicit Listener(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Listener() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID& part, RefMessage m,
                               BOOL) override;
    ReferenceTarget* target = nullptr;
    std::vector<Heard> heard;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

} // namespace pbtest
