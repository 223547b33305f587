#pragma once
// A record's two paths as the tests write and read them: the names of the sub-animatables
// from the item down, and their numbers.

#include <initializer_list>
#include <string>
#include <vector>

#include "refanim/RefAnim.h"

namespace testsupport {

NamePath Names(std::initializer_list<const wchar_t*> names);
Tab<int> Numbers(std::initializer_list<int> numbers);
std::vector<std::wstring> NamesOf(RefAnim* r);
std::vector<int> NumbersOf(RefAnim* r);

} // namespace testsupport
