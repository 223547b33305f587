#pragma once
// Test classes for the scene files: a reference target with a payload and any number of
// references whose Save/Load use the chunk API the way plug-in objects do.

#include <string>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/modifier.h"
#include "sdk/reference.h"

namespace filetest {

// What an Item's Load does after reading its chunks (saved with the item).
enum class LoadEnd : int {
    Ok = 0,
    End = 1,        // answers IO_END, as a loader that ran into the end of its chunks
    Error = 2,      // answers IO_ERROR
    Throw = 3,      // throws the host's exception
    DropLastRef = 4 // sizes its list one shorter than saved
};

class Item : public ReferenceTarget {
public:
    static constexpr Class_ID kClassID{0x7e570001, 0x1};

    Item() = default;
    explicit Item(int value, int numRefs = 0) : value(value), refs(numRefs, nullptr) {}

    Class_ID ClassID() override { return kClassID; }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    void GetClassName(WStr& s, bool) const override { s = L"TestItem"; }

    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }
    BOOL IsRealDependency(ReferenceTarget* target) override;

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    // Sets every reference (ReplaceReference) from the list, growing it as needed.
    void Link(const std::vector<ReferenceTarget*>& targets);

    int value = 0;
    std::wstring text;
    std::vector<ReferenceTarget*> refs;
    std::vector<int> notRealIndices; // IsRealDependency answers false for what these hold
    bool writeUnknownChunks = false; // Save adds chunks the loader does not know
    LoadEnd loadEnd = LoadEnd::Ok;
    // Save first appends a reference to this (as records that tidy their lists when saved).
    ReferenceTarget* linkOnSave = nullptr;
    // Whether the class descriptor made it with the loading flag.
    bool madeForLoading = false;

    // Filled while loading: whether Load had run when each SetReference came.
    bool loaded = false;
    std::vector<std::pair<int, bool>> setLog;
    // Filled while loading: for each SetReference, whether its target (an item) had all its own
    // references back; and once the load ended (a post-load callback), whether every target had.
    std::vector<bool> targetsBackAtSet;
    bool targetsBackAfterLoad = false;

protected:
    void SetReference(int i, RefTargetHandle target) override;
};

// A second class, with raw data followed by sub-chunks inside one chunk.
class Leaf : public ReferenceTarget {
public:
    static constexpr Class_ID kClassID{0x7e570002, 0x1};
    Class_ID ClassID() override { return kClassID; }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    void GetClassName(WStr& s, bool) const override { s = L"TestLeaf"; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    std::vector<float> samples;
};

// An object-space modifier with one value of its own besides the modifier's name and switches.
class TestModifier : public OSModifier {
public:
    static constexpr Class_ID kClassID{0x7e570004, 0x1};
    Class_ID ClassID() override { return kClassID; }
    void GetClassName(WStr& s, bool) const override { s = L"TestModifier"; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    float strength = 1.0f;
};

// A class the loaders in the tests do not know.
class Stranger : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x7e570003, 0x1); }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    void GetClassName(WStr& s, bool) const override { s = L"TestStranger"; }
};

// Creates Item and Leaf for loading; null for any other class. Both are also registered in
// the host's class directory, so scene files find them.
ReferenceTarget* CreateTestClass(SClass_ID superclass, Class_ID id);

} // namespace filetest
