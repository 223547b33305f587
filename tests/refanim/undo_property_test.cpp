// A property test with fixed seeds: random sequences of value edits on tracked controllers,
// collects, undos and redos leave the controllers' values and the records' bits exactly as a
// simple model of the undo stack says.

#include <random>

#include "core/RefHolder.h"
#include "fixture.h"
#include "sdk/control.h"
#include "sdk/hold.h"

namespace refanimtest {
namespace {

// A record whose collect pass advances the helper's stamp, as the helper does after a pass.
class PassRecord : public RefAnim {
public:
    int GetHelperStamp() override { return stamp; }
    int stamp = 1;
};

struct Edit {
    int index;
    float before;
    float after;
    bool wasModified;
};

struct Model {
    std::vector<float> values;
    std::vector<bool> modified;
    std::vector<bool> locDep;
    std::vector<Edit> undo;
    std::vector<Edit> redo;
};

class UndoPropertyTest : public SceneTest {
protected:
    void TearDown() override {
        host::ClearUndoBuffer();
        SceneTest::TearDown();
    }
};

float ValueOf(Control* c) {
    float v = 0.0f;
    Interval valid = FOREVER;
    c->GetValue(0, &v, valid);
    return v;
}

TEST_F(UndoPropertyTest, RecordsFollowEditsUndoAndRedo) {
    constexpr int kControllers = 3;
    for (unsigned seed : {1u, 7u, 42u, 1234u, 99991u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        host::test::ResetSceneForTest();
        host::ClearUndoBuffer();
        std::mt19937 random(seed);

        std::vector<Control*> controls;
        std::vector<PassRecord*> records;
        auto* holder = new RefHolder(kControllers + 1);
        for (int k = 0; k < kControllers; ++k) {
            controls.push_back(host::NewDefaultController(SCLASS_CTRL_FLOAT));
            auto* r = new PassRecord();
            r->SetPath(Names({L"c"}));
            r->SetPathByNumber(Numbers({k + 1}), FALSE);
            r->SetAnim(controls.back());
            holder->ReplaceReference(k, r);
            records.push_back(r);
        }
        // Something local holds the first controller too.
        holder->ReplaceReference(kControllers, controls[0]);
        ip->CreateObjectNode(holder, L"holder");

        Model model;
        model.values.assign(kControllers, 0.0f);
        model.modified.assign(kControllers, false);
        model.locDep.assign(kControllers, false);
        int stamp = 1;

        for (int step = 0; step < 200; ++step) {
            const int op = std::uniform_int_distribution<int>(0, 9)(random);
            if (op < 5) {
                const int k = std::uniform_int_distribution<int>(0, kControllers - 1)(random);
                float v = float(std::uniform_int_distribution<int>(-50, 50)(random));
                theHold.Begin();
                controls[k]->SetValue(0, &v);
                theHold.Accept(L"edit");
                model.undo.push_back({k, model.values[k], v, model.modified[k]});
                model.redo.clear();
                model.values[k] = v;
                model.modified[k] = true;
            } else if (op < 7) {
                ++stamp;
                for (int k = 0; k < kControllers; ++k) {
                    records[k]->stamp = stamp;
                    records[k]->Collect(nullptr);
                    // Only an unmodified record follows the outside holders.
                    if (!model.modified[k]) model.locDep[k] = k == 0;
                }
            } else if (op < 9) {
                const bool done = host::Undo();
                ASSERT_EQ(done, !model.undo.empty());
                if (done) {
                    const Edit e = model.undo.back();
                    model.undo.pop_back();
                    model.values[e.index] = e.before;
                    model.modified[e.index] = e.wasModified;
                    model.redo.push_back(e);
                }
            } else {
                const bool done = host::Redo();
                ASSERT_EQ(done, !model.redo.empty());
                if (done) {
                    const Edit e = model.redo.back();
                    model.redo.pop_back();
                    model.values[e.index] = e.after;
                    model.modified[e.index] = true;
                    model.undo.push_back(e);
                }
            }
            for (int k = 0; k < kControllers; ++k) {
                ASSERT_EQ(ValueOf(controls[k]), model.values[k]) << "step " << step << " #" << k;
                ASSERT_EQ(records[k]->TestOverriddenFlag(REFANIM_MODIFIED) != 0, model.modified[k])
                    << "step " << step << " #" << k;
                ASSERT_EQ(records[k]->TestOverriddenFlag(REFANIM_LOCDEP) != 0, model.locDep[k])
                    << "step " << step << " #" << k;
            }
        }
    }
}

} // namespace
} // namespace refanimtest
