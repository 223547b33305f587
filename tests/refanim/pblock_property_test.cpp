// Random sequences of parameter edits on tracked blocks of both generations, each followed by
// a collect, with undo and redo at random points (fixed seeds): at every point the records
// hold exactly what they held when the history was at that point.

#include <gtest/gtest.h>

#include <random>

#include "core/opstate.h"
#include "pblock_fixture.h"

using namespace pbrec;

namespace {

constexpr unsigned kSeeds[] = {1, 7, 42, 1234, 99991};
constexpr int kSteps = 80;

float RandomValue(std::mt19937& rng) {
    return static_cast<float>(static_cast<int>(rng() % 200) - 100) / 4.0f;
}

// A second-generation block and its record.
class Gen2World {
public:
    explicit Gen2World(BYTE mode) {
        owner = new Owner;
        record = new Pblock2Record(mode);
        record->ReplaceReference(0, owner->block);
    }
    ~Gen2World() {
        owner->DeleteMe();
        record->DeleteMe();
    }
    void Edit(std::mt19937& rng) {
        IParamBlock2* pb = owner->block;
        switch (rng() % 6) {
        case 0:
            pb->SetValue(kFloat, 0, RandomValue(rng));
            break;
        case 1:
            pb->SetValue(kInt, 0, static_cast<int>(rng() % 50));
            break;
        case 2: {
            // Named draws: the order of arguments' evaluation differs between compilers.
            const float red = RandomValue(rng);
            const float blue = RandomValue(rng);
            pb->SetValue(kColor, 0, Color(red, 0.5f, blue));
            break;
        }
        case 3: {
            const float value = RandomValue(rng);
            const int index = static_cast<int>(rng() % static_cast<unsigned>(pb->Count(kWeights)));
            pb->SetValue(kWeights, 0, value, index);
            break;
        }
        case 4: {
            // Always another count, so that the edit is one undo entry.
            const int count = pb->Count(kWeights);
            pb->SetCount(kWeights, 1 + (count + static_cast<int>(rng() % 5)) % 6);
            break;
        }
        default: {
            static const wchar_t* const labels[] = {L"a", L"b", L"%s", L""};
            pb->SetValue(kString, 0, labels[rng() % 4]);
            break;
        }
        }
    }
    std::wstring State(bool flags) const {
        std::wstring s = Describe(record->GetParams()) + L"#" + Describe(record->GetTabs());
        if (flags) s += L"#" + std::to_wstring(record->GetOverriddenState());
        return s;
    }
    void Collect() { record->Collect(nullptr); }

    Owner* owner;
    Pblock2Record* record;
};

// A first-generation block and its record.
class Gen1World {
public:
    Gen1World() {
        block = NewGen1Block();
        record = new Pblock1Record();
        record->ReplaceReference(0, block);
    }
    ~Gen1World() { record->DeleteMe(); }
    void Edit(std::mt19937& rng) {
        switch (rng() % 5) {
        case 0:
            block->SetValue(0, 0, RandomValue(rng));
            break;
        case 1:
            block->SetValue(1, 0, static_cast<int>(rng() % 50));
            break;
        case 2:
            block->SetValue(2, 0, Color(RandomValue(rng), 0, 1));
            break;
        case 3: {
            const float x = RandomValue(rng);
            const float y = RandomValue(rng);
            block->SetValue(3, 0, Point3(x, y, 0));
            break;
        }
        default:
            block->SetValue(4, 0, static_cast<int>(rng() % 2));
            break;
        }
    }
    std::wstring State(bool flags) const {
        std::wstring s;
        const Tab<PblockParam>& params = record->GetParams();
        for (int i = 0; i < params.Count(); ++i) {
            s += std::to_wstring(params[i].Index) + L"=";
            for (float v : params[i].Value)
                s += std::to_wstring(v) + L",";
            s += L"|";
        }
        if (flags) s += L"#" + std::to_wstring(record->GetOverriddenState());
        return s;
    }
    void Collect() { record->Collect(nullptr); }

    IParamBlock* block;
    Pblock1Record* record;
};

template <class World> void RunHistory(World& world, unsigned seed, bool flags) {
    std::mt19937 rng(seed);
    std::vector<std::wstring> history{world.State(flags)};
    std::size_t at = 0;
    for (int step = 0; step < kSteps; ++step) {
        const unsigned choice = rng() % 10;
        if (choice < 3 && at > 0) {
            ASSERT_TRUE(host::Undo());
            --at;
        } else if (choice < 5 && at + 1 < history.size()) {
            ASSERT_TRUE(host::Redo());
            ++at;
        } else {
            Step(L"edit", [&] { world.Edit(rng); });
            world.Collect();
            history.resize(at + 1);
            history.push_back(world.State(flags));
            ++at;
        }
        ASSERT_EQ(world.State(flags), history[at]) << "seed " << seed << ", step " << step;
    }
}

class PblockProperty : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        SetOperationState(OpIdle);
    }
    void TearDown() override { host::ClearUndoBuffer(); }

    void RunAll(bool flags) {
        for (unsigned seed : kSeeds) {
            for (BYTE mode : {BYTE(0), BYTE(1), BYTE(2)}) {
                SCOPED_TRACE("second generation, mode " + std::to_string(mode));
                Gen2World world(mode);
                RunHistory(world, seed, flags);
                host::ClearUndoBuffer();
            }
            SCOPED_TRACE("first generation");
            Gen1World world;
            RunHistory(world, seed, flags);
            host::ClearUndoBuffer();
        }
    }
};

TEST_F(PblockProperty, UndoAndRedoRestoreTheRecordedValues) {
    RunAll(false);
}

// The Modified bit is set through the record base's undoable flag setter.
TEST_F(PblockProperty, UndoAndRedoRestoreTheRecordedValuesAndFlags) {
    RunAll(true);
}

} // namespace
