// The helper's PrintData on a loaded reference, called as scripts call it: the short form by
// default and the full record dumps with mode:2, texts exact.

#include <gtest/gtest.h>

#include <regex>

#include "helper/loadreference.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/fptest.h"

namespace {

using reftest::ReferenceTest;

class HelperDumpTest : public ReferenceTest {};

TEST_F(HelperDumpTest, ALoadedReferenceInBothForms) {
    const WStr file = WriteFile(L"street.max", [&] {
        Dummy(L"Lamp")->SetMtl(Material(L"Glass"));
        Dummy(L"Bench");
    });
    TorvanesHelper* helper = AddHelper(file, L"Street");
    ASSERT_EQ(LoadReference(helper), 1);
    ip->DeleteNode(Find(L"Bench"));
    ASSERT_EQ(helper->NumRefNodes(), 2);
    ASSERT_EQ(helper->GetRefNode(1), nullptr) << "the deleted node's slot";
    ASSERT_EQ(helper->NumRefMaterials(), 1);

    const std::wstring head = L"\nNum RefNodes: 2\nNum RefMaterials:1\nNum RefLayers:0\n"
                              L"Num NodesToDelete:1\n\n"
                              L"\nNodesToDelete:\nBench,\n"
                              L"\nRenamedLayers:\nNone\n"
                              L"\n";
    struct Case {
        const char* name;
        host::test::KeywordArgs keywords;
        int level;
    };
    const Case cases[] = {
        {"default", {}, 0},
        {"mode:1", {{L"mode", maxscript::Value::Integer(1)}}, 0},
        {"mode:2", {{L"mode", maxscript::Value::Integer(2)}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.clear();
        helper->GetRefNode(0)->PrintData(c.level);
        const std::wstring node = listener;
        listener.clear();
        helper->GetRefMaterial(0)->PrintData(c.level);
        const std::wstring material = listener;
        listener.clear();
        host::test::CallMixin(helper, L"TorvanesHelper", L"PrintData", {}, c.keywords);
        EXPECT_EQ(listener, head + node + L"\nRefNode: NULL\n\n" + material);
        if (c.level == 0) {
            EXPECT_TRUE(std::regex_match(node, std::wregex(L"\nRefNode: Lamp - -?[0-9]+\n"
                                                           L"RefAnims: [0-9]+\n")))
                << std::string(node.begin(), node.end());
        } else {
            EXPECT_EQ(node.rfind(L"\n\n***************************\nRefNode: Lamp - ", 0), 0u);
        }
    }
}

} // namespace
