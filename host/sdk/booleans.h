#pragma once
// The Boolean compound objects: operands held as pairs of sub-animatables (the operand's object,
// then its transform), from sub-animatable 1 of the geometry Boolean and from 3 of the shape
// Boolean, each named by its operand's name. The operands' objects are the items of the
// reference table BOOLEAN_OPERANDS of parameter block 0 (reference and sub-animatable 0), so
// the geometry Boolean's block holds its operands' derived objects as their parent. The geometry
// Boolean publishes its operands' states through one interface, the shape Boolean through another;
// a third, plain Boolean of the stand-in's own publishes neither. A changed active state or solo
// index sends REFMSG_CHANGE, a replaced operand object REFMSG_BOOLEAN_OPERAND_REPLACED.

#include <string>

#include "sdk/fp.h"

class Animatable;
class ReferenceTarget;

inline constexpr Class_ID BOOLEAN_GEOMETRY_CLASS_ID{0x7bc209af, 0x01bbac5f};
inline constexpr Class_ID BOOLEAN_SHAPE_CLASS_ID{0x6b963d5f, 0x6e243528};
// The stand-in's own Boolean without either interface.
inline constexpr Class_ID BOOLEAN_PLAIN_CLASS_ID{0x424f4f4c, 0x504c4e00};

inline constexpr Interface_ID BOOLEAN_GEOMETRY_INTERFACE{0x0404345e, 0x43c0523d};
inline constexpr Interface_ID BOOLEAN_SHAPE_INTERFACE{0x6c414844, 0x46866190};

// Functions: whether operand i is switched off (an index, then a BOOL by reference), and the solo
// index (an int by reference; -1 for none).
// Parameter block 0's table of operand objects.
inline constexpr short BOOLEAN_OPERANDS = 0;

enum : FunctionID {
    BOOLEAN_GEOMETRY_FN_SOLO = 11,
    BOOLEAN_GEOMETRY_FN_OPERAND_OFF = 12,
    BOOLEAN_SHAPE_FN_SOLO = 15,
    BOOLEAN_SHAPE_FN_OPERAND_OFF = 16,
};

namespace host {
// Operand edits of any of the three Booleans; each answers false for another object or an index
// out of range. Undoable while holding.
int NumBooleanOperands(Animatable* boolean);
// Appends an operand (object, name); answers its index (-1 for a Boolean without its block).
int AddBooleanOperand(Animatable* boolean, ReferenceTarget* object, const std::wstring& name);
// Operand i's object (null out of range).
ReferenceTarget* GetBooleanOperandObject(Animatable* boolean, int i);
bool SetBooleanOperandObject(Animatable* boolean, int i, ReferenceTarget* object);
bool SetBooleanOperandName(Animatable* boolean, int i, const std::wstring& name);
bool SetBooleanOperandActive(Animatable* boolean, int i, bool active);
bool SetBooleanSoloIndex(Animatable* boolean, int index);
// What a user reads off a Boolean: operand i's name ("" out of range), whether it is active,
// the solo index (-1 for none).
std::wstring GetBooleanOperandName(Animatable* boolean, int i);
bool GetBooleanOperandActive(Animatable* boolean, int i);
int GetBooleanSoloIndex(Animatable* boolean);
} // namespace host
