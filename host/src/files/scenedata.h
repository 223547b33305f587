#pragma once
// The scripts' state that a scene file keeps beside its objects (persistent globals, file
// properties): named text sections. Each part of the host that keeps such state registers a
// section; saving a scene asks every section for its text, opening one hands each section the
// text the file holds (an empty text when the file holds none), after the scene's objects are in
// place and before the post-open notification. Merging takes none of it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host::files {

struct SceneDataSection {
    std::wstring name;
    std::function<std::wstring()> save;                 // empty: nothing to keep
    std::function<void(const std::wstring& text)> load; // what an opened file holds
};
void RegisterSceneDataSection(SceneDataSection section);

using SceneDataItems = std::vector<std::pair<std::wstring, std::wstring>>; // (name, text)
// The non-empty texts of the registered sections, for the scene writer.
SceneDataItems SaveSceneData();
// Hands each registered section its text from items (read by the scene reader).
void LoadSceneData(const SceneDataItems& items);

} // namespace host::files
