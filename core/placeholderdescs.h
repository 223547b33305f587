#pragma once
// Descriptors of the placeholder objects and of the reference holder, each a static instance
// built on first use.

class ClassDesc2;

ClassDesc2* GetEmptyBaseObjectDesc();
ClassDesc2* GetEmptyControllerDesc();
ClassDesc2* GetRefHolderDesc();
ClassDesc2* GetEmptyShapeDesc();
