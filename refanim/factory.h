#pragma once
// The factory: a type code of the classifier turned into a new, empty record of the matching
// class (no owner, no animatable, empty paths, state 0).

class RefAnim;

// The new record, or null for codes without a record class. 0x10001, 0x110013 and 0x44000b
// make a plain RefAnim (whose type code is 0x10001); 0xe0034 makes none but arms the
// IK-creation guard.
RefAnim* CreateRefAnim(int typeCode);

// The parameter-block records, made where their classes live.
RefAnim* NewRefAnimPblock();
// tabResizeOverride 0, 1 or 2; undoAsOneStep 0 or 1.
RefAnim* NewRefAnimPblock2(int tabResizeOverride, int undoAsOneStep);
