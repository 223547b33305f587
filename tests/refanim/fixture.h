#pragma once
// The plug-in loaded and an empty scene for each test of the record framework, a small owner
// for records (the tests' own RefBase), and helpers that build paths.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "records/RefBase.h"
#include "refanim/RefAnim.h"
#include "sdk/interface.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"
#include "support/record_paths.h"
#include "support/torvanes_loaded.h"

namespace refanimtest {

// An owner of records: holds an item as reference 0 and appends records as references 1..n,
// as the scene records do.
class TestOwner : public RefBase {
public:
    TestOwner() : RefBase(FALSE) {}
    explicit TestOwner(ReferenceTarget* item) : RefBase(FALSE) { ReplaceReference(0, item); }
    // Appends r (it becomes reference count + 1, owned by this record).
    void Add(RefAnim* r) {
        RefAnim* none = nullptr;
        RefAnims.Append(1, &none);
        ReplaceReference(RefAnims.Count(), r);
    }
    // Drops entry i (the record is deleted when nothing else holds it).
    void Drop(int i) { DeleteReference(i + 1); }
};

// A name path and a number path.
using testsupport::Names;
using testsupport::NamesOf;
using testsupport::Numbers;
using testsupport::NumbersOf;

// A new instance of a class of the class directory.
Animatable* New(SClass_ID sc, const Class_ID& id);

// A record of the plain class with the given paths and state.
RefAnim* NewRecord(std::initializer_list<const wchar_t*> names, std::initializer_list<int> numbers,
                   BYTE state = 0);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Interface13* ip = GetCOREInterface13();
};

} // namespace refanimtest
