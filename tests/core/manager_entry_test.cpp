// The manager window's script entry exists as soon as the plug-in's code is in the process.
#include <gtest/gtest.h>

#include "sdk/mxs.h"

namespace {

TEST(ManagerEntry, PrimitiveIsRegisteredByStaticInitialisation) {
    // The plug-in is deliberately not loaded here: static initialisation alone registered it.
    const Primitive* primitive = host::FindPrimitive(L"OpenTorvanesManager");
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->Flags(), 0);
    // An argument is refused before any window exists (opening it is the UI tests' business).
    maxscript::Args args;
    args.positional.push_back(maxscript::Value::Integer(1));
    EXPECT_THROW(primitive->Call(args), maxscript::ScriptError);
}

} // namespace
