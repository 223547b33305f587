#include "scenedata.h"

namespace host::files {

namespace {

std::vector<SceneDataSection>& Sections() {
    static auto* sections = new std::vector<SceneDataSection>();
    return *sections;
}

} // namespace

void RegisterSceneDataSection(SceneDataSection section) {
    Sections().push_back(std::move(section));
}

SceneDataItems SaveSceneData() {
    SceneDataItems items;
    for (const SceneDataSection& section : Sections())
        if (std::wstring text = section.save(); !text.empty())
            items.emplace_back(section.name, std::move(text));
    return items;
}

void LoadSceneData(const SceneDataItems& items) {
    for (const SceneDataSection& section : Sections()) {
        std::wstring text;
        for (const auto& [name, held] : items)
            if (name == section.name) text = held;
        section.load(text);
    }
}

} // namespace host::files
