// Random sequences of parameter edits on tracked blocks of both generations, each followed by
// a collect, with undo and redo at random points (fixed seeds): at every point the records
// hold exactly what they held when the history was at that point, and every recorded item of
// a second-generation block that the block still has holds the block's value. Each run draws
// the values of an edit in one fixed order; both orders run, since the histories differ.

#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <utility>

#include "core/opstate.h"
#include "pblock_fixture.h"

using namespace pbrec;

namespace {

constexpr unsigned kSeeds[] = {1, 7, 42, 1234, 99991};
constexpr int kSteps = 80;

float RandomValue(std::mt19937& rng) {
    return static_cast<float>(static_cast<int>(rng() % 200) - 100) / 4.0f;
}

// Two values drawn for one edit, in the order the run asks for.
template <class F, class G> auto DrawTwo(std::mt19937& rng, bool reversed, F first, G second) {
    if (reversed) {
        auto b = second(rng);
        auto a = first(rng);
        return std::make_pair(a, b);
    }
    auto a = first(rng);
    auto b = second(rng);
    return std::make_pair(a, b);
}

// A second-generation block and its record.
class Gen2World {
public:
    Gen2World(BYTE mode, bool reversed) : reversed(reversed) {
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
            // Drawn apart from the call: the order of arguments' evaluation differs between
            // compilers.
            const auto [red, blue] = DrawTwo(rng, reversed, RandomValue, RandomValue);
            pb->SetValue(kColor, 0, Color(red, 0.5f, blue));
            break;
        }
        case 3: {
            const int count = pb->Count(kWeights);
            const auto [value, index] =
                DrawTwo(rng, reversed, RandomValue, [count](std::mt19937& r) {
                    return static_cast<int>(r() % static_cast<unsigned>(count));
                });
            pb->SetValue(kWeights, 0, value, index);
            break;
        }
        case 4: {
            // Always another count, so that the edit is one undo entry.
            const int count = pb->Count(kWeights);
            const int grown = 1 + (count + static_cast<int>(rng() % 5)) % 6;
            for (const Pblock2Param* item : record->GetParams())
                if (item->ParamId == kWeights && item->TabIndex >= count && item->TabIndex < grown)
                    ++regrown;
            pb->SetCount(kWeights, grown);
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
    // The recorded items that the block has and whose value differs from the block's.
    std::wstring Stale() const {
        IParamBlock2* pb = owner->block;
        std::wstring stale;
        for (const Pblock2Param* item : record->GetParams()) {
            const auto id = static_cast<ParamID>(item->ParamId);
            const bool table = ParamIsTable(pb->GetParameterType(id));
            if (table ? item->TabIndex >= pb->Count(id) : item->TabIndex != 0) continue;
            Pblock2Param* now = item->Clone();
            now->ReadFromBlock(pb);
            if (Describe(now) != Describe(item))
                stale += Describe(item) + L" (block: " + Describe(now) + L") ";
            delete now;
        }
        return stale;
    }

    Owner* owner;
    Pblock2Record* record;
    bool reversed;
    // Edits that grew the table over recorded items.
    int regrown = 0;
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
        if constexpr (std::is_same_v<World, Gen2World>) {
            ASSERT_EQ(world.Stale(), L"") << "seed " << seed << ", step " << step;
        }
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
        int regrown = 0;
        for (unsigned seed : kSeeds) {
            for (bool reversed : {false, true})
                for (BYTE mode : {BYTE(0), BYTE(1), BYTE(2)}) {
                    SCOPED_TRACE("second generation, mode " + std::to_string(mode) +
                                 (reversed ? ", draws reversed" : ""));
                    Gen2World world(mode, reversed);
                    RunHistory(world, seed, flags);
                    regrown += world.regrown;
                    host::ClearUndoBuffer();
                }
            SCOPED_TRACE("first generation");
            Gen1World world;
            RunHistory(world, seed, flags);
            host::ClearUndoBuffer();
        }
        EXPECT_GT(regrown, 0) << "no run grew a table over a recorded item";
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
