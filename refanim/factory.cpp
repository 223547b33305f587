#include "refanim/factory.h"

#include "refanim/RefAnim.h"
#include "refanim/RefAnimLocDep.h"
#include "refanim/classifier.h"
#include "refanim/ikguard.h"

namespace {

// The framework's own record classes; the type-specific ones come from their table.
constexpr RefAnimFactoryRow kFrameworkRows[] = {
    {0x10001, []() -> RefAnim* { return new RefAnim(); }},
    {0x3000c, []() -> RefAnim* { return new RefAnimLocDep(); }},
    {0x110013, []() -> RefAnim* { return new RefAnim(); }},
    {0x44000b, []() -> RefAnim* { return new RefAnim(); }},
    {0x30003, &NewRefAnimPblock},
    {0x30036, []() -> RefAnim* { return NewRefAnimPblock2(0, 1); }},
    {0x230004, []() -> RefAnim* { return NewRefAnimPblock2(0, 0); }},
    {0x230029, []() -> RefAnim* { return NewRefAnimPblock2(1, 0); }},
    {0x23002a, []() -> RefAnim* { return NewRefAnimPblock2(2, 0); }},
};

const RefAnimFactoryRow* typeRows = nullptr;
int typeRowCount = 0;

} // namespace

void SetTypeRecordRows(const RefAnimFactoryRow* rows, int count) {
    typeRows = rows;
    typeRowCount = rows ? count : 0;
}

RefAnim* CreateRefAnim(int typeCode) {
    if (typeCode == TYPECODE_IK_GUARD) {
        ArmIKCreationGuard();
        return nullptr;
    }
    for (const RefAnimFactoryRow& row : kFrameworkRows)
        if (row.code == typeCode) return row.make();
    for (int i = 0; i < typeRowCount; ++i)
        if (typeRows[i].code == typeCode) return typeRows[i].make();
    return nullptr;
}
