// The class tests of the core on the host's own classes of those ids: every standard light
// class and every listed node-object class exists in the host and is recognised.

#include <gtest/gtest.h>

#include "core/classtests.h"
#include "sdk/classdesc.h"
#include "sdk/object.h"

namespace {

ReferenceTarget* Make(SClass_ID sc, const Class_ID& id) {
    return static_cast<ReferenceTarget*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

TEST(HostClassIds, TheStandardLightsAreStandardLights) {
    const Class_ID lights[] = {Class_ID(0x1011, 0),
                               Class_ID(0x1012, 0),
                               Class_ID(0x1013, 0),
                               Class_ID(0x1014, 0),
                               Class_ID(0x1015, 0),
                               Class_ID(0x32375fcc, 0x0b025cf0),
                               Class_ID(0x658d4f97, 0x72cd4259)};
    for (const Class_ID& id : lights) {
        ReferenceTarget* light = Make(SCLASS_LIGHT, id);
        ASSERT_NE(light, nullptr) << std::hex << id.PartA();
        EXPECT_TRUE(IsStdLightClass(light));
        EXPECT_FALSE(IsListedNodeObjectClass(light));
        light->MaybeAutoDelete();
    }
    ReferenceTarget* other = Make(SCLASS_LIGHT, Class_ID(0x27d93542, 0x76f965b2));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(IsStdLightClass(other));
    other->MaybeAutoDelete();
}

TEST(HostClassIds, TheListedNodeObjectClassesAreModifiersOfTheHost) {
    const Class_ID listed[] = {Class_ID(0xe11, 0), Class_ID(0x67c1cd47, 0x7782f878),
                               Class_ID(0x0ee23de9, 0xfa432946)};
    for (const Class_ID& id : listed) {
        ReferenceTarget* mod = Make(SCLASS_OSMODIFIER, id);
        ASSERT_NE(mod, nullptr) << std::hex << id.PartA();
        EXPECT_TRUE(IsListedNodeObjectClass(mod));
        mod->MaybeAutoDelete();
    }
}

} // namespace
