#pragma once
// Builds the syntax tree of a whole program; any syntax error is reported before anything
// runs.

#include "maxscript/ast.h"

#include <memory>
#include <string>

namespace maxscript::detail {

// Throws ScriptError (syntax) with the position of the offending token.
std::shared_ptr<const Program> Parse(const std::wstring& source);

} // namespace maxscript::detail
