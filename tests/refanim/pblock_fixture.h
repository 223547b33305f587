#pragma once
// Fixtures of the parameter-block record tests: an owner with a second-generation block that
// has a parameter of every recorded kind, tables, reference-valued and owner-held parameters;
// first-generation blocks; records whose path resolution is replaced by a fixed answer (the
// tests here are about what the records do once their block is found); and small helpers for
// messages, undo and chunk images.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "refanim/RefAnimPblock.h"
#include "refanim/RefAnimPblock2.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/iparamb.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"

namespace pbrec {

enum : ParamID {
    kFloat = 1,    // float, animatable
    kInt = 2,      // int
    kBool = 3,     // bool
    kColor = 4,    // colour
    kPoint3 = 5,   // point3
    kPoint4 = 6,   // point4
    kAColor = 7,   // colour with alpha
    kPoint2 = 8,   // point2
    kMatrix = 9,   // matrix3
    kString = 10,  // string
    kFile = 11,    // file name
    kBitmap = 12,  // bitmap
    kAngle = 13,   // angle
    kTime = 14,    // time
    kWeights = 15, // float table of 3, animatable
    kMaps = 16,    // texture-map table of 2
    kMap = 17,     // texture map
    kOwned = 18,   // reference target held by the owner's reference 1
    kLocked = 19,  // float, read-only
    kUnnamed = 20, // int without a name
    kFragile = 21, // float whose accessor throws while armed
    kNode = 22,    // node: reference-valued, kept by the base kind
};

// The number of parameters of the owner's block.
constexpr int kParamCount = 22;

// An accessor that throws a MAXException from Set while armed.
class FragileAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    bool armed = false;
};
FragileAccessor& Fragile();

// References: 0 the block, 1 the target of kOwned.
class Owner : public ReferenceTarget {
public:
    // A new owner with a block of the descriptor (OwnerDesc unless given).
    explicit Owner(ParamBlockDesc2* desc = nullptr);
    ~Owner() override;
    Class_ID ClassID() override { return Class_ID(0x7e57b10c, 1); }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? block : i == 1 ? owned : nullptr;
    }
    // A new owner holding remap's clone of the block.
    RefTargetHandle Clone(RemapDir& remap) override;
    IParamBlock2* block = nullptr;
    ReferenceTarget* owned = nullptr;

protected:
    void SetReference(int i, RefTargetHandle t) override;
};

ParamBlockDesc2& OwnerDesc();
// The same parameters under other identifiers (a changed file's block).
ParamBlockDesc2& RenumberedDesc();
// A block of OwnerDesc without owner.
IParamBlock2* NewOwnerlessBlock();

// A plain reference target.
class Item : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57b10c, 2); }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
};
Texmap* NewMap();

// A float controller with one sub-animatable (the kind the records leave alone).
class PartsControl : public Control {
public:
    SClass_ID SuperClassID() override { return SCLASS_CTRL_FLOAT; }
    Class_ID ClassID() override { return Class_ID(0x7e57b10c, 3); }
    int NumSubs() override { return 1; }
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override {
        *static_cast<float*>(val) = value;
    }
    void SetValue(TimeValue, void* val, int, GetSetMethod) override {
        value = *static_cast<float*>(val);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    float value = 0.0f;
};

// The first-generation descriptor: float, int, colour, point3, bool (0..4), all animatable
// but the point3.
extern const ParamBlockDescID kGen1Desc[5];
IParamBlock* NewGen1Block();

// A record whose path always resolves to `resolveTo` (with `numbers`), and which notes its
// promotions instead of making them.
template <class R> class Resolving : public R {
public:
    using R::R;
    BOOL GetAnimByPath(Animatable*, Animatable** anim, Animatable** parent, int* index,
                       int* tabIndex, Tab<int>* resolved) override {
        *anim = resolveTo;
        *parent = nullptr;
        *index = 0;
        *tabIndex = -1;
        *resolved = numbers;
        return resolves ? TRUE : FALSE;
    }
    void PromoteToParent() override { ++promoted; }
    // The helper's collect stamp: a test starts a new collect pass by counting it up.
    int GetHelperStamp() override { return stamp; }
    Animatable* resolveTo = nullptr;
    int stamp = 1;
    Tab<int> numbers;
    bool resolves = true;
    int promoted = 0;
};
using Pblock1Record = Resolving<RefAnimPblock>;
using Pblock2Record = Resolving<RefAnimPblock2>;

// Logs the messages a target sends.
class Listener : public ReferenceMaker {
public:
    explicit Listener(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Listener() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                               BOOL) override {
        heard.push_back(m);
        return REF_SUCCEED;
    }
    ReferenceTarget* target = nullptr;
    std::vector<RefMessage> heard;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

// Runs f as one undo step.
template <class F> void Step(const wchar_t* label, F f) {
    theHold.Begin();
    f();
    theHold.Accept(label);
}

// A record's saved image and a loader over it.
template <class R> std::vector<std::uint8_t> SavedImage(R* record) {
    host::ChunkWriter w;
    record->Save(&w);
    return w.TakeBytes();
}
// A saver whose write number failAt (Write and WriteWString counted together from 1) answers
// IO_ERROR without writing; 0 never fails. Counts the writes it was asked for.
class FailingSaver : public host::ChunkWriter {
public:
    explicit FailingSaver(int failAt = 0) : failAt_(failAt) {}
    IOResult Write(const void* buf, ULONG n, ULONG* written) override;
    IOResult WriteWString(const wchar_t* str) override;
    int writes = 0;

private:
    bool Fails() { return ++writes == failAt_; }
    int failAt_;
};
// Whether save answers an error for every write that fails (none when it writes nothing).
// save runs once per failing write number.
::testing::AssertionResult EveryFailedWriteIsAnError(const std::function<IOResult(ISave*)>& save);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v);
// Offset of the header of the first top-level chunk with this id, or the size when none.
std::size_t TopChunk(const std::vector<std::uint8_t>& bytes, USHORT id);

// A text of an item: kind, name, identifier, table index and value.
std::wstring Describe(const Pblock2Param* item);
std::wstring Describe(const RefAnimPblock2::ParamList& list);

} // namespace pbrec
