#pragma once
// The factory: a type code of the classifier turned into a new, empty record of the matching
// class (no owner, no animatable, empty paths, state 0).

class RefAnim;

// One row of a table of record classes: the type code and what makes its empty record.
using RefAnimMaker = RefAnim* (*)();
struct RefAnimFactoryRow {
    int code;
    RefAnimMaker make;
};

// The type-specific records sit above the framework: their table hands its rows here when the
// library loads (static initialisation, before the host calls the first export), so the
// framework never names them. A later call replaces the rows.
void SetTypeRecordRows(const RefAnimFactoryRow* rows, int count);

// The new record, or null for codes without a record class. 0x10001, 0x110013 and 0x44000b
// make a plain RefAnim (whose type code is 0x10001); 0xe0034 makes none but arms the
// IK-creation guard.
RefAnim* CreateRefAnim(int typeCode);

// The parameter-block records, made where their classes live.
RefAnim* NewRefAnimPblock();
// tabResizeOverride 0, 1 or 2; undoAsOneStep 0 or 1.
RefAnim* NewRefAnimPblock2(int tabResizeOverride, int undoAsOneStep);
