/*
 * Rebuilds a kept shot inside a Model. KeptFile gives the nodes of each kept file.
 * OpenPreviousShot writes those files into the model and replays the shot's edits. It then stores
 * the result as the saved scene, optionally swaps or damages t7A.max, and reopens, so the load
 * path runs against the files as chosen.
 */
#include "keptshot.h"

#include <stdexcept>

namespace refmodel {

FileState KeptFile(const std::string& name) {
    FileState f;
    if (name == "t7A.max")
        f.nodes = {{"A1", {"", {0, 0, 0}, 128}}, {"A2", {"", {20, 0, 0}, 128}}};
    else if (name == "t7A_changed.max")
        f.nodes = {{"A1", {"", {0, 0, 0}, 128}},
                   {"A2", {"", {20, 40, 0}, 128}},
                   {"A3", {"", {60, 0, 0}, 128}}};
    else if (name == "t7P.max")
        f.nodes = {{"P1", {"", {0, -50, 0}, 128}}, {"P2", {"", {40, -50, 0}, 128}}};
    else
        throw std::logic_error("no kept file " + name);
    return f;
}

void OpenPreviousShot(Model& m, KeptA a) {
    // Each file is written anew in place.
    auto put = [&](const std::string& file, const FileState& content) {
        // A file not yet present starts at version 0, and one already present gets its old version
        // plus one. Reopen's version check therefore sees a file put twice as changed.
        const int version = m.files.count(file) ? m.files.at(file).version + 1 : 0;
        m.files[file] = content;
        m.files[file].version = version;
    };
    put("t7A.max", KeptFile("t7A.max"));
    put("t7P.max", KeptFile("t7P.max"));
    // The shot as make_shot.ms made it.
    m.scene = Scene{};
    m.Add("t7A", "t7A.max");
    m.Add("t7P", "t7P.max");
    m.Link("t7P:P1", "t7A:A2");
    m.Link("t7P:P2", "t7P:P1");
    m.Create("Kid", {0, 30, 0}, "t7A:A2", 128);
    m.Move("t7A:A1", {0, 0, 10});
    m.Color("t7A:A1", 200);
    m.saved = m.scene;
    m.everSaved = true;
    // Reopen then has no world places from the saved scene, and every waiting link keeps its
    // offset as relative to its parent.
    m.savedWorldless = true;
    // This is done after the save, so the saved scene holds what the first t7A.max gave while the
    // disk now differs.
    if (a == KeptA::Changed) put("t7A.max", KeptFile("t7A_changed.max"));
    if (a == KeptA::Away) m.Damage("t7A.max");
    m.Reopen();
}

} // namespace refmodel
