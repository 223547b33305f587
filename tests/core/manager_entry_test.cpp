// The manager window's script entry exists as soon as the plug-in's code is in the process.
#include <gtest/gtest.h>

#include "sdk/mxs.h"

namespace {

TEST(ManagerEntry, PrimitiveIsRegisteredByStaticInitialisation) {
    // The plug-in is deliberately not loaded here: static initialisation alone registered it.
    const Primitive* primitive = host::FindPrimitive(L"OpenTorvanesManager");
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->Flags(), 0);
    EXPECT_TRUE(primitive->Call(maxscript::Args{}).IsOk());
}

} // namespace
