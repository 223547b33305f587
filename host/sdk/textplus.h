#pragma once
// The TextPlus text object (superclass 0x10, Class_ID (0x6c3600a5, 0x11634eb8)) as the stand-in
// models it: parameter block 0 is its reference 0 and holds the int parameter 16 (script name
// `elementState`, the stand-in's own); reference 2 is a reference-target container of element
// nodes, the scene nodes the text places its elements on. It sends
// REFMSG_SUBANIM_STRUCTURE_CHANGED when the number of elements changes (also while undoing);
// other messages of the container and its nodes stop at the text object.
//
// The element nodes' objects are plain triangle-mesh objects (TRIOBJ_CLASS_ID).

#include "sdk/object.h"

inline constexpr Class_ID TEXTPLUS_CLASS_ID{0x6c3600a5, 0x11634eb8};
inline constexpr Class_ID TRIOBJ_CLASS_ID{9, 0};
// The text's block 0 parameter that the stand-in names `elementState`.
inline constexpr ParamID TEXTPLUS_ELEMENT_STATE = 16;
// The reference that holds the element container.
inline constexpr int TEXTPLUS_ELEMENTS_REF = 2;

class IRefTargContainer;

namespace host {

// The text object's element container, or null when obj is no TextPlus or has none.
IRefTargContainer* TextPlusElements(Object* obj);
// Appends node (null gives an empty slot) to the text's elements, undoable while holding;
// answers the new element's index, or -1 when obj is no TextPlus.
int AddTextPlusElement(Object* obj, INode* node);
// Removes element index; false when there is none.
bool RemoveTextPlusElement(Object* obj, int index);

} // namespace host
