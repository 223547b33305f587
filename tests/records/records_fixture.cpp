#include "records_fixture.h"

#include <cstring>

#include "core/classids.h"
#include "helper/notifications.h"
#include "sdk/iparamb2.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"

namespace recordstest {

void RecordsFixture::SetUp() {
    LoadTorvanes();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
}

void RecordsFixture::TearDown() {
    // The test reset broadcasts nothing: the scene-wide notifications go as a reset takes them.
    ResetGlobalCallbacks(nullptr, nullptr);
    host::test::ResetSceneForTest();
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
}

INode* RecordsFixture::Dummy(const wchar_t* name) {
    return ip->CreateObjectNode(host::NewDummyObject(), name);
}

TorvanesHelper* RecordsFixture::NewHelper(const wchar_t* name, bool prefix) {
    auto* helper = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    ip->CreateObjectNode(helper, name);
    if (prefix) helper->GetParamBlock(0)->SetValue(kHelperUseNamePrefix, 0, 1);
    return helper;
}

Mtl* RecordsFixture::NewMaterial(const wchar_t* name) {
    auto* mtl = static_cast<Mtl*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    mtl->SetName(name);
    return mtl;
}

std::vector<std::uint8_t> SaveBytes(ReferenceMaker* maker) {
    host::ChunkWriter writer;
    EXPECT_EQ(maker->Save(&writer), IO_OK);
    return writer.TakeBytes();
}

IOResult LoadBytes(ReferenceMaker* maker, const std::vector<std::uint8_t>& bytes) {
    host::ChunkReader reader(bytes);
    return maker->Load(&reader);
}

std::vector<std::uint8_t> Bytes(std::initializer_list<RawChunk> chunks) {
    host::ChunkWriter writer;
    for (const RawChunk& c : chunks) {
        writer.BeginChunk(c.id);
        if (!c.content.empty())
            writer.Write(c.content.data(), static_cast<ULONG>(c.content.size()), nullptr);
        writer.EndChunk();
    }
    return writer.TakeBytes();
}

std::vector<std::uint8_t> Int32(std::int32_t v) {
    std::vector<std::uint8_t> out(4);
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return out;
}

std::vector<std::uint8_t> Float(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    return Int32(static_cast<std::int32_t>(bits));
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::pair<USHORT, ULONG>> ChunkList(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::pair<USHORT, ULONG>> out;
    host::ChunkReader reader(bytes);
    while (reader.OpenChunk() == IO_OK) {
        out.emplace_back(reader.CurChunkID(), reader.CurChunkLength());
        reader.CloseChunk();
    }
    return out;
}

} // namespace recordstest
