#pragma once
// Walks a parsed program: scopes, variables, operators, control flow and calls.

#include "maxscript/ast.h"

#include <memory>

namespace maxscript::detail {

// Runs a program at top level (its undeclared assignments create globals) and answers the
// value of its last expression.
Value RunProgram(const std::shared_ptr<const Program>& program);

// Calls a function or callable host object with MAXScript's checks (call depth, "Call needs
// function or class"); native failures other than script errors become runtime errors.
Value CallValue(const Value& callee, const Args& args);

// `v.name` and `v.name = value` as the interpreter evaluates them (getProperty, setProperty).
// `&x` values (see maxscript::IsReference).
bool IsReferenceValue(const Value& v);
void AssignThroughReference(const Value& reference, const Value& value);
Value DereferenceValue(const Value& v);

Value GetValueProperty(const Value& v, const std::wstring& name);
void SetValueProperty(const Value& v, const std::wstring& name, const Value& value);

} // namespace maxscript::detail
