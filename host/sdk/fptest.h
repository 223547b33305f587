#pragma once
// Test entry points: published functions called from C++ through the same path as scripts
// (name lookup, argument checks, keyword defaults, index conversion, script errors).

#include "maxscript/value.h"

#include <initializer_list>
#include <string>
#include <utility>

class ReferenceTarget;

namespace host::test {

using KeywordArgs = std::initializer_list<std::pair<std::wstring, maxscript::Value>>;

// `Interface.Function args keywords` on the core interface published as `interfaceName`.
maxscript::Value CallFP(const std::wstring& interfaceName, const std::wstring& functionName,
                        std::initializer_list<maxscript::Value> args = {},
                        KeywordArgs keywords = {});
// The same on the mixin `interfaceName` of `object`.
maxscript::Value CallMixin(ReferenceTarget* object, const std::wstring& interfaceName,
                           const std::wstring& functionName,
                           std::initializer_list<maxscript::Value> args = {},
                           KeywordArgs keywords = {});

} // namespace host::test
