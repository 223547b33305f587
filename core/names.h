#pragma once
// Names of nodes: numbered suffixes, unique helper-node names, name prefixes, duplicated names.

#include <string>
#include <unordered_set>

#include "core/stringtab.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

// Counts the name's trailing decimal number up by one, keeping its width but writing at least
// three digits ("Box9" -> "Box010", "Box0007" -> "Box0008", "Box999" -> "Box1000"); a name
// without trailing digits gets "001" appended. The count is exact for numbers of any length.
void IncrementNameSuffix(WStr& name);

// The name a new helper takes from its file: the file's base name (up to its first "."); for a
// file name that begins with "." that name up to its next "." (".hidden.max" gives ".hidden");
// for a path that ends with a separator its last folder's name; "Torvane" for a path without
// any name ("", "/").
WStr TorvaneNameForFile(const WStr& fileName);

// The proposed name, its suffix counted up while a helper node of the scene has that name
// (case-sensitive), at most 10,000,000 times.
WStr MakeUniqueTorvaneName(const WStr& proposal);
// Where MakeUniqueTorvaneName takes the names of the scene's helper nodes from: the helper
// layer, which keeps the list of helpers, sets it when the plug-in's code is loaded (without
// it, the scene is walked).
using TorvaneNodeNamesSource = void (*)(std::unordered_set<std::wstring>& names);
void SetTorvaneNodeNamesSource(TorvaneNodeNamesSource source);

// Removes prefix and the "_" that must follow it from the start of name (case-sensitive) and
// answers 0; answers 0 for an empty prefix and 1 when name does not start that way (name
// unchanged in both cases).
int RemoveNamePrefix(const WStr& prefix, WStr& name);

// Appends a new copy of every name that occurs more than once among the nodes, each once, in
// the order in which the second occurrence of each name is met.
void CollectDuplicatedNames(const INodeTab& nodes, WStrTab& names);
// The duplicated names, each followed by "\r\n".
WStr DuplicatedNamesText(const INodeTab& nodes);

// The title of the active window, at most 255 characters.
WStr GetActiveWindowTitle();
