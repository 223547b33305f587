// A fixed-seed reference workflow whose observable results are kept as golden files: the
// helper's full dump (PrintData mode 2) after each step and the bytes of each saved shot must
// stay exactly what they were when the files were taken. A change of how loads, reloads and
// saves do their work must leave every one of them as it is.
//
// The workflow: a file of boxes under PRS controllers with Bend modifiers and Standard
// materials with bitmaps, ten nodes to a parent, is referenced; a fixed sequence of overrides
// of every kind (name, transform, wire colour, local material, box length, file material's
// colour, Bend angle, name, switch and deletion, added Tapers, node deletion) is made; the
// reference is reloaded, the file changes (a length, an angle, a node gained, a node lost) and
// is reloaded again, the shot is saved and reopened, and the reference is reset and saved again.
//
// Golden files: tests/data/golden/reference_workflow/ (dumps as UTF-8 text, shots as bytes).
// In the dumps, addresses are masked; in the shots, the random part of the private folder
// that holds the files. To take them again on purpose (when what a user or a file sees
// changes by design, e.g. new record classes), run the test with TORVANES_UPDATE_GOLDEN=1:
//
//     export TORVANES_UPDATE_GOLDEN=1 TORVANES_TEST_DATA=<repo>/tests/data
//     build/test/tests/helper_tests --gtest_filter='ReferenceGolden.*'
//
// and review the difference of the files before committing it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "maxscript/maxscript.h"
#include "reference_fixture.h"
#include "sdk/derivedobject.h"
#include "sdk/fpscript.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/textconv.h"

namespace {

using reftest::ReferenceTest;
namespace fs = std::filesystem;

constexpr int kNodes = 20;

// A linear congruential generator of its own, so every compiler and library draws the same.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : state_(seed) {}
    int Below(int n) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
    }

private:
    std::uint32_t state_;
};

// What the workflow knows of each node of the file.
struct NodeModel {
    std::wstring name;
    std::wstring bend = L"Bend";
    bool bendDeleted = false;
    bool bendOn = true;
    bool deleted = false;
    bool inFile = true;
};

fs::path GoldenDir() {
    const char* data = std::getenv("TORVANES_TEST_DATA");
    return fs::path(data ? data : TORVANES_TESTS_DIR "/data") / "golden" / "reference_workflow";
}

bool Updating() {
    const char* update = std::getenv("TORVANES_UPDATE_GOLDEN");
    return update && *update && std::string(update) != "0";
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Replaces every occurrence of from by to (of the same length) in bytes.
void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to) {
    for (std::size_t at = bytes.find(from); at != std::string::npos;
         at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
}

std::string Utf16(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

std::string Utf32(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide.append(3, '\0');
    }
    return wide;
}

class ReferenceGolden : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        // A private folder whose name has the same length on every machine, so that the
        // shot's bytes differ only in its random part, which is masked.
        std::string pattern = "/tmp/tvgolden-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        masked_ = "/tmp/tvgolden-######";
        ip->SetQuietMode(TRUE);
        host::InstallScriptBridge();
        maxscript::Execute(L"fn goldenNode nm = getNodeByName nm exact:true\n"
                           L"fn goldenMod n nm = (\n"
                           L"    local found = undefined\n"
                           L"    for m in n.modifiers where m.name == nm do found = m\n"
                           L"    found\n"
                           L")\n");
    }
    void TearDown() override {
        ReferenceTest::TearDown();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path In(const char* name) const { return fs::path(dir_) / name; }
    WStr WideIn(const char* name) const { return WStr(host::FromUtf8(In(name).string())); }

    template <class T> T* Make(SClass_ID sclass, Class_ID id) {
        return static_cast<T*>(static_cast<Animatable*>(ip->CreateInstance(sclass, id)));
    }

    // The referenced file of that version (file), and its second version has node 3 longer,
    // node 7 bent further, node 12 gone and a node gained. Its write time is fixed, as the shot
    // saves it.
    void WriteReferenced(int version, const char* file) {
        host::test::ResetSceneForTest();
        std::vector<Mtl*> materials;
        for (int m = 0; m < kNodes / 10; ++m) {
            auto* mtl = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
            mtl->SetName((L"mat" + std::to_wstring(m)).c_str());
            auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
            map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0,
                                            (L"maps/m" + std::to_wstring(m) + L".png").c_str());
            mtl->SetSubTexmap(ID_DI, map);
            materials.push_back(mtl);
        }
        INode* parent = nullptr;
        for (int i = 0; i < kNodes + (version == 2 ? 1 : 0); ++i) {
            if (version == 2 && i == 12) continue;
            auto* box = Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID);
            float length = 1.0f + float(i);
            if (version == 2 && i == 3) length = 50.0f;
            box->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, length);
            IDerivedObject* derived = CreateDerivedObject(box);
            auto* bend = Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
            bend->GetParamBlock(0)->SetValue(BEND_ANGLE, 0,
                                             version == 2 && i == 7 ? 120.0f : float(i * 4));
            derived->AddModifier(bend);
            INode* node = ip->CreateObjectNode(derived, (L"node" + std::to_wstring(i)).c_str());
            node->SetMtl(materials[i % materials.size()]);
            Matrix3 tm;
            tm.SetTrans(Point3(float(i), 0, 0));
            node->SetNodeTM(0, tm);
            if (i % 10 == 0)
                parent = node;
            else
                parent->AttachChild(node, FALSE);
        }
        ASSERT_TRUE(ip->SaveToFile(WideIn(file).data()));
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
        SetWriteTime(file, version);
    }
    void SetWriteTime(const char* file, int version) {
        fs::last_write_time(In(file),
                            fs::file_time_type(std::chrono::seconds(1'700'000'000 + version)));
    }

    TorvanesHelper* Helper() {
        INode* node = ip->GetINodeByName(L"Ref");
        return node ? dynamic_cast<TorvanesHelper*>(node->GetObjectRef()) : nullptr;
    }

    void Script(const std::wstring& text) {
        try {
            maxscript::Execute(text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "script failed: " << e.what() << "\n" << host::ToUtf8(text);
        } catch (...) {
            ADD_FAILURE() << "script failed: " << host::ToUtf8(text);
        }
    }

    std::wstring Quoted(const std::wstring& name) { return L"(goldenNode \"" + name + L"\")"; }

    // One override of a random kind on a random live node.
    void OverrideOne(Draw& draw) {
        std::vector<int> live;
        for (int i = 0; i < kNodes; ++i)
            if (model_[i].inFile && !model_[i].deleted) live.push_back(i);
        NodeModel& m = model_[live[draw.Below(int(live.size()))]];
        INode* node = ip->GetINodeByName(m.name.c_str());
        ASSERT_NE(node, nullptr) << host::ToUtf8(m.name);
        const std::wstring n = Quoted(m.name);
        const std::wstring bend = L"(goldenMod " + n + L" \"" + m.bend + L"\")";
        const std::wstring value = std::to_wstring(1 + draw.Below(60));
        int kind = draw.Below(12);
        if (kind >= 7 && kind <= 10 && m.bendDeleted) kind = 0;
        ++renames_;
        switch (kind) {
        case 0:
            node->SetWireColor(0x00000000u | DWORD(draw.Below(0xFFFFFF)));
            break;
        case 1: {
            // Drawn one by one: compilers order a call's arguments differently.
            const float x = float(draw.Below(100));
            const float z = float(draw.Below(10));
            Matrix3 tm = node->GetNodeTM(0);
            tm.SetTrans(Point3(x, 5, z));
            node->SetNodeTM(0, tm);
            break;
        }
        case 2:
            m.name = L"shot" + std::to_wstring(renames_);
            node->SetName(m.name.c_str());
            break;
        case 3: {
            if (!paint_) {
                paint_ = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
                paint_->SetName(L"ShotPaint");
            }
            node->SetMtl(paint_);
            break;
        }
        case 4:
            Script(n + L".length = " + value);
            break;
        case 5:
            Script(n + L".material.diffuse = color " + value + L" 20 7");
            break;
        case 6:
            Script(n + L".material = Standardmaterial name:\"L" + std::to_wstring(renames_) +
                   L"\" diffuse:(color 5 " + value + L" 5)");
            break;
        case 7:
            Script(bend + L".angle = " + value);
            break;
        case 8: {
            const std::wstring name = L"B" + std::to_wstring(renames_);
            Script(bend + L".name = \"" + name + L"\"");
            m.bend = name;
            break;
        }
        case 9:
            m.bendOn = !m.bendOn;
            Script(bend + L".enabled = " + (m.bendOn ? L"true" : L"false"));
            break;
        case 10:
            m.bendDeleted = true;
            Script(L"deleteModifier " + n + L" " + bend);
            break;
        case 11:
            if (draw.Below(3) == 0) {
                m.deleted = true;
                ip->DeleteNode(node);
            } else {
                Script(L"addModifier " + n + L" (Taper name:\"T" + std::to_wstring(renames_) +
                       L"\" amount:" + std::to_wstring(1 + draw.Below(9)) + L")");
            }
            break;
        }
    }

    // The helper's full dump with addresses masked.
    std::string Dump() {
        TorvanesHelper* helper = Helper();
        if (!helper) return "no helper\n";
        listener.clear();
        // Mode 2 of the script interface: every record with its RefAnims.
        helper->PrintData(1);
        std::string text = host::ToUtf8(listener);
        // Addresses print as numbers (a null one stays 0).
        const char* const kAddressed[][2] = {
            {R"(0x[0-9A-Fa-f]+)", "0x#"},
            {R"(\(-?[1-9][0-9]*\) SuperClassID)", "(#) SuperClassID"},
            {R"((Ref[A-Za-z]+: [^\n]*) - -?[1-9][0-9]*\n)", "$1 - #\n"},
            {R"((Toggles: -?[0-9]+) - -?[1-9][0-9]*)", "$1 - #"},
            {R"(, Modifier: -?[1-9][0-9]*)", ", Modifier: #"},
            {R"(Overridden Material: -?[1-9][0-9]*)", "Overridden Material: #"},
            {R"(\nNode: ([^\n]*) - -?[1-9][0-9]*)", "\nNode: $1 - #"},
        };
        for (const auto& [pattern, mask] : kAddressed)
            text = std::regex_replace(text, std::regex(pattern), mask);
        return text;
    }

    std::string Shot(const char* name) {
        std::string bytes = ReadBytes(In(name));
        for (auto encode : {+[](const std::string& s) { return s; }, &Utf16, &Utf32})
            ReplaceAll(bytes, encode(dir_), encode(masked_));
        return bytes;
    }

    // Compares what the step produced with its golden file, or takes the file again.
    void Expect(const std::string& file, const std::string& actual) {
        const fs::path golden = GoldenDir() / file;
        if (Updating()) {
            WriteBytes(golden, actual);
            return;
        }
        ASSERT_TRUE(fs::exists(golden))
            << golden << " is missing (TORVANES_UPDATE_GOLDEN=1 takes it)";
        const std::string expected = ReadBytes(golden);
        if (expected == actual) return;
        std::size_t at = 0;
        while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
            ++at;
        const std::size_t from = at > 80 ? at - 80 : 0;
        ADD_FAILURE() << file << " differs from its golden file at byte " << at << " (sizes "
                      << expected.size() << " and " << actual.size() << ")\nexpected: ..."
                      << expected.substr(from, 200) << "\nactual: ..." << actual.substr(from, 200);
        WriteBytes(fs::path(dir_).parent_path() / (fs::path(dir_).filename().string() + "-" + file),
                   actual);
    }

    std::string dir_;
    std::string masked_;
    NodeModel model_[kNodes];
    Mtl* paint_ = nullptr;
    int renames_ = 0;
};

TEST_F(ReferenceGolden, WorkflowDumpsAndShotsStayAsTaken) {
    for (int i = 0; i < kNodes; ++i)
        model_[i].name = L"node" + std::to_wstring(i);
    WriteReferenced(2, "street-changed.max");
    WriteReferenced(1, "street.max");
    AddHelper(WideIn("street.max"));
    ASSERT_EQ(LoadReference(Helper()), 1);
    Expect("01-loaded.txt", Dump());

    Draw draw(20261214u);
    for (int step = 0; step < 40; ++step)
        OverrideOne(draw);
    Expect("02-overridden.txt", Dump());

    ASSERT_EQ(Helper()->Reload(), 1);
    Expect("03-reloaded.txt", Dump());

    // The file changes: its second version takes its place.
    fs::copy_file(In("street-changed.max"), In("street.max"), fs::copy_options::overwrite_existing);
    SetWriteTime("street.max", 2);
    model_[12].inFile = false;
    ASSERT_EQ(Helper()->Reload(), 1);
    Expect("04-changed-reloaded.txt", Dump());
    for (int step = 0; step < 10; ++step)
        OverrideOne(draw);
    Expect("05-overridden-again.txt", Dump());

    ASSERT_TRUE(ip->SaveToFile(WideIn("shot.max").data()));
    Expect("06-shot.max", Shot("shot.max"));
    host::test::ResetSceneForTest();
    ASSERT_TRUE(ip->LoadFromFile(WideIn("shot.max").data()));
    Expect("07-reopened.txt", Dump());

    ASSERT_NE(Helper(), nullptr);
    ASSERT_EQ(Helper()->Reset(), 1);
    Expect("08-reset.txt", Dump());
    ASSERT_TRUE(ip->SaveToFile(WideIn("shot-reset.max").data()));
    Expect("09-shot-reset.max", Shot("shot-reset.max"));
}

} // namespace
