// The factory: every type code to its record class and type code, and codes without a record.

#include "fixture.h"
#include "refanim/factory.h"

namespace refanimtest {
namespace {

struct FactoryCase {
    int code;
    Class_ID classID;
    int typeCode;
};

const FactoryCase kCases[] = {
    {0x10001, Class_ID(0x10001, 0), 0x10001},   {0x1000e, Class_ID(0x1000e, 0), 0x1000e},
    {0x10012, Class_ID(0x10012, 0), 0x10012},   {0x30003, Class_ID(0x30003, 0), 0x30003},
    {0x30006, Class_ID(0x30006, 0), 0x30006},   {0x30007, Class_ID(0x30007, 0), 0x30007},
    {0x30008, Class_ID(0x30008, 0), 0x30008},   {0x30009, Class_ID(0x30009, 0), 0x30009},
    {0x3000c, Class_ID(0xc, 0), 0x3000c},       {0x3000d, Class_ID(0x3000d, 0), 0x3000d},
    {0x30014, Class_ID(0x30014, 0), 0x30014},   {0x30015, Class_ID(0x30015, 0), 0x30015},
    {0x30016, Class_ID(0x30016, 0), 0x30016},   {0x30017, Class_ID(0x30016, 0), 0x30017},
    {0x30018, Class_ID(0x30018, 0), 0x30018},   {0x30019, Class_ID(0x30019, 0), 0x30019},
    {0x3001a, Class_ID(0x3001a, 0), 0x3001a},   {0x3001b, Class_ID(0x3001b, 0), 0x3001b},
    {0x3001c, Class_ID(0x3001c, 0), 0x3001c},   {0x3001d, Class_ID(0x3001d, 0), 0x3001d},
    {0x3001e, Class_ID(0x3001e, 0), 0x3001e},   {0x3001f, Class_ID(0x3001f, 0), 0x3001f},
    {0x30020, Class_ID(0x30020, 0), 0x30020},   {0x30024, Class_ID(0x30024, 0), 0x30024},
    {0x30025, Class_ID(0x30025, 0), 0x30025},   {0x30026, Class_ID(0x30026, 0), 0x30026},
    {0x30027, Class_ID(0x30027, 0), 0x30027},   {0x30028, Class_ID(0x30028, 0), 0x30028},
    {0x3002b, Class_ID(0x3002b, 0), 0x3002b},   {0x3002d, Class_ID(0x3002d, 0), 0x3002d},
    {0x3002e, Class_ID(0x3002e, 0), 0x3002e},   {0x30031, Class_ID(0x30031, 0), 0x30031},
    {0x30036, Class_ID(0x30004, 0), 0x30036},   {0x30038, Class_ID(0x30038, 0), 0x30038},
    {0x30039, Class_ID(0x30039, 0), 0x30039},   {0x3003a, Class_ID(0x3003a, 0), 0x3003a},
    {0x3003b, Class_ID(0x3003b, 0), 0x3003b},   {0x90010, Class_ID(0x90010, 0), 0x90010},
    {0x90032, Class_ID(0x90032, 0), 0x90032},   {0xb0011, Class_ID(0xb0011, 0), 0xb0011},
    {0xb002c, Class_ID(0xb002c, 0), 0xb002c},   {0xb002f, Class_ID(0xb002f, 0), 0xb002f},
    {0xb0030, Class_ID(0xb0030, 0), 0xb0030},   {0xb0033, Class_ID(0xb0033, 0), 0xb0033},
    {0xb0035, Class_ID(0xb0035, 0), 0xb0035},   {0x110013, Class_ID(0x10001, 0), 0x10001},
    {0x230004, Class_ID(0x30004, 0), 0x230004}, {0x230029, Class_ID(0x30004, 0), 0x230029},
    {0x23002a, Class_ID(0x30004, 0), 0x23002a}, {0x230037, Class_ID(0x230037, 0), 0x230037},
    {0x44000b, Class_ID(0x10001, 0), 0x10001},
};

class FactoryTest : public SceneTest {};

TEST_F(FactoryTest, EveryCodeMakesAnEmptyRecordOfItsClass) {
    for (const FactoryCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
        RefAnim* r = CreateRefAnim(c.code);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ClassID(), c.classID);
        EXPECT_EQ(r->SuperClassID(), REFANIM_SUPERCLASS_ID);
        EXPECT_EQ(r->GetTypeCode(), c.typeCode);
        EXPECT_EQ(r->GetOwner(), nullptr);
        EXPECT_EQ(r->GetAnim(), nullptr);
        EXPECT_EQ(r->GetPathSize(), 0);
        EXPECT_EQ(r->GetPathByNumber().Count(), 0);
        EXPECT_EQ(r->GetOverriddenState(), 0);
        EXPECT_EQ(r->GetLastOperation(), -1);
        // The layer controller's record always forces the generic override.
        EXPECT_EQ(r->GetForceOverride(), c.typeCode == 0xb0030 ? 1 : 0);
        EXPECT_NE(r->GetInterface(RefAnimInterface::kID), nullptr);
        r->MaybeAutoDelete();
    }
}

TEST_F(FactoryTest, CodesWithoutARecordClassMakeNone) {
    for (int code : {0, 2, 0x20000, 0x220000, 0x30004, 0x10002, 0x7fffffff, -1})
        EXPECT_EQ(CreateRefAnim(code), nullptr) << std::hex << code;
}

} // namespace
} // namespace refanimtest
