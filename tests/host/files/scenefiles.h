#pragma once
// Shared pieces of the scene-file tests: a fixture with an empty scene and a private folder
// for files, and a text picture of the scene to compare scenes by.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/interface.h"
#include "sdk/notify.h"

namespace filetest {

class SceneFileTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A path in the test's own folder.
    std::wstring PathOf(const wchar_t* name) const;
    INode* MakeNode(const wchar_t* name, INode* parent = nullptr);
    // The codes logged since the fixture started, restricted to the given ones.
    static std::vector<int> Logged(std::initializer_list<int> codes);

    Interface13* ip = nullptr;

private:
    std::wstring folder_;
};

// Registers fn with param for the codes for as long as it lives.
class Registration {
public:
    Registration(NOTIFYPROC fn, void* param, std::initializer_list<int> codes)
        : fn_(fn), param_(param), codes_(codes) {
        for (int c : codes_)
            RegisterNotification(fn_, param_, c);
    }
    ~Registration() {
        for (int c : codes_)
            UnRegisterNotification(fn_, param_, c);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    NOTIFYPROC fn_;
    void* param_;
    std::vector<int> codes_;
};

// The scene as text: each node depth-first ("name:class[layer]" with its children indented),
// the layers with their parents, the current layer, the named selection sets, the
// external-reference entries and the number of render effects.
std::wstring DescribeScene();
// Every scene node, depth-first from the root.
std::vector<INode*> SceneNodes();

// Offset in a scene file of the header of the chunk reached by path: each step opens the nth
// chunk with that id inside the chunk of the step before (after its raw data); the file size
// when there is no such chunk.
std::size_t ChunkAt(const std::vector<std::uint8_t>& bytes,
                    std::initializer_list<std::pair<USHORT, int>> path);
// Writes a little-endian 32-bit value at an offset.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v);

std::vector<std::uint8_t> ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes);

} // namespace filetest
