#pragma once
// The value of a node's `modifiers` property.

#include "maxscript/value.h"
#include "sdk/inode.h"

namespace host::script {

maxscript::Value MakeModifierArray(INode* node);

} // namespace host::script
