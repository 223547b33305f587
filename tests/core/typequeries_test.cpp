// The classifier's questions about host animatables on behalf of the type-specific records.
#include <gtest/gtest.h>

#include <vector>

#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "core/typequeries.h"

namespace {

// A controller that answers the CAT control interface.
class CATLikeControl : public ReferenceTarget, public FPMixinInterface {
public:
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == Interface_ID(0x00d83dc1, 0x4c851b6c)) return this;
        return ReferenceTarget::GetInterface(id);
    }
    using ReferenceTarget::GetInterface;
    FPInterfaceDesc* GetDesc() override { return nullptr; }
};

TEST(TypeQueries, CATControlIsKnownByItsInterface) {
    CATLikeControl cat;
    EXPECT_TRUE(IsCATControl(&cat));
    auto* plain = static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_FLOAT, FLOAT_CONTROL_CLASS_ID));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(IsCATControl(plain));
    plain->DeleteThis();
    EXPECT_FALSE(IsCATControl(nullptr));
}

// The host's float controller whose block 0 holds a table of references as parameter 7.
Animatable* NewBlockTableFloat() {
    return static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_FLOAT, Class_ID(0x094e2d9c, 0x02c702b5)));
}

TEST(TypeQueries, EmptyLastTabItemOnlyWithTwoItemsOrMore) {
    const struct {
        std::vector<bool> filled; // per item: a string set (possibly empty), or null
        BOOL expected;
    } cases[] = {
        {{}, FALSE},
        {{false}, FALSE},
        {{true, false}, TRUE},
        {{false, false}, TRUE},
        {{false, true}, FALSE},
        {{true, false, true}, FALSE},
        {{true, true, false}, TRUE},
    };
    for (const auto& c : cases) {
        Animatable* ctrl = NewBlockTableFloat();
        ASSERT_NE(ctrl, nullptr);
        IParamBlock2* block = ctrl->GetParamBlock(0);
        ASSERT_NE(block, nullptr);
        const int n = static_cast<int>(c.filled.size());
        block->SetCount(7, n);
        for (int i = 0; i < n; ++i)
            if (c.filled[static_cast<std::size_t>(i)]) block->SetValue(7, 0, i % 2 ? L"" : L"x", i);
        EXPECT_EQ(HasEmptyLastTabItem(ctrl), c.expected) << "items " << n;
        ctrl->DeleteThis();
    }
}

TEST(TypeQueries, NoBlockMeansNoEmptyLastTabItem) {
    auto* plain = static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_FLOAT, FLOAT_CONTROL_CLASS_ID));
    EXPECT_FALSE(HasEmptyLastTabItem(plain));
    plain->DeleteThis();
    EXPECT_FALSE(HasEmptyLastTabItem(nullptr));
}

} // namespace
