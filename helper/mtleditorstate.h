#pragma once
// The node-based material editor during an operation: nodes that show referenced items leave
// the views at the start and nodes for the items that replaced them come back at the same
// places at the end, with the local items that used them re-pointed.

class Animatable;

void CaptureMaterialEditorState();
void RestoreMaterialEditorState();
// Whether anim belongs to a material tree (a material, map or controller, or something they
// depend on).
int IsInMaterialTree(Animatable* anim);
