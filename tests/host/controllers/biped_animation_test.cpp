// Biped rigs as animation: world poses with and without keys, the root's tracks, the messages
// each edit sends and from whom, the animation and mixer files, layers and settings.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "host/files/scenefiles.h"
#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/refmessages.h"

namespace {

using filetest::SceneFileTest;

// Returns null in three cases: the node is null, the node has no transform controller, or the
// controller does not answer I_BIPMASTER. Otherwise it returns the controller's biped master
// interface.
IBipMaster* MasterOf(INode* node) {
    Control* control = node ? node->GetTMController() : nullptr;
    return control ? static_cast<IBipMaster*>(control->GetInterface(I_BIPMASTER)) : nullptr;
}

// Compares each axis separately with a tolerance of 1e-3. For example, (1, 2, 3) and (1.0005, 2,
// 3) count as near, but a difference of 0.002 on any one axis does not.
bool Near(const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
           std::fabs(a.z - b.z) < 1e-3f;
}

// Holds targets and notes each change message: which of them it came from, and its part.
class ChangeWatcher : public ReferenceMaker {
public:
    // One recorded change message. from is the index of the sender in the targets given to the
    // constructor, and part is the PartID it carried. The defaulted equality compares both fields.
    struct Heard {
        int from;
        PartID part;
        bool operator==(const Heard&) const = default;
    };
    // refs_ is sized before any reference is set. SetReference writes refs_ by index, so each
    // target needs a slot to exist already.
    explicit ChangeWatcher(std::vector<ReferenceTarget*> targets) {
        refs_.resize(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i)
            ReplaceReference(static_cast<int>(i), targets[i]);
    }
    // Drops every held reference before destruction, so the targets no longer list this watcher.
    ~ChangeWatcher() override { DeleteAllRefs(); }
    int NumRefs() override { return static_cast<int>(refs_.size()); }
    RefTargetHandle GetReference(int i) override { return refs_[static_cast<std::size_t>(i)]; }
    // Only REFMSG_CHANGE is recorded, and every other message is ignored. A target held at two
    // indices is recorded once per index. The result is always REF_SUCCEED, whatever the message.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL) override {
        if (message != REFMSG_CHANGE) return REF_SUCCEED;
        for (std::size_t i = 0; i < refs_.size(); ++i)
            if (refs_[i] == hTarget) heard.push_back({static_cast<int>(i), partID});
        return REF_SUCCEED;
    }
    // Whether a message came from target index from with that part.
    bool HeardFrom(int from, PartID part) const {
        for (const Heard& h : heard)
            if (h.from == from && h.part == part) return true;
        return false;
    }
    // Matches a message from that index with any part. The tests use it to prove that a target
    // stayed silent.
    bool HeardFrom(int from) const {
        for (const Heard& h : heard)
            if (h.from == from) return true;
        return false;
    }
    // Messages in arrival order. It is never cleared, so each case builds a fresh watcher.
    std::vector<Heard> heard;

protected:
    // Stores exactly what it is given, including null when references are dropped.
    void SetReference(int i, RefTargetHandle target) override {
        refs_[static_cast<std::size_t>(i)] = target;
    }

private:
    std::vector<ReferenceTarget*> refs_;
};

// Each test starts with a fresh rig named Bip001, height 100, at the origin, along with its left
// calf. A fatal assert in SetUp skips the test body, so no test runs with a null master or calf.
class BipedAnimationTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        root = host::CreateBiped(WStr(L"Bip001"), 100.0f, Point3(0.0f, 0.0f, 0.0f));
        master = MasterOf(root);
        ASSERT_NE(master, nullptr);
        rootControl = root->GetTMController();
        calf = ip->GetINodeByName(L"Bip001 L Calf");
        ASSERT_NE(calf, nullptr);
        calfControl = calf->GetTMController();
    }
    // Casts the root controller's sub-anim i. Indices 0 to 2 are named Vertical, Horizontal and
    // Turn.
    Control* Track(int i) { return static_cast<Control*>(rootControl->SubAnim(i)); }

    INode* root = nullptr;
    IBipMaster* master = nullptr;
    Control* rootControl = nullptr;
    INode* calf = nullptr;
    Control* calfControl = nullptr;
};

// The root controller holds four references, with the rig's animation at 0, and three keyless
// tracks. A limb controller holds two references: the root controller, then its own part data.
TEST_F(BipedAnimationTest, ReferencesAndTracksOfTheControllers) {
    EXPECT_FALSE(rootControl->IsReplaceable());
    EXPECT_FALSE(calfControl->IsReplaceable());
    ASSERT_EQ(rootControl->NumRefs(), 4);
    ASSERT_NE(rootControl->GetReference(0), nullptr) << "the rig's animation";
    ASSERT_EQ(rootControl->NumSubs(), 3);
    const wchar_t* names[] = {L"Vertical", L"Horizontal", L"Turn"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Track(i), nullptr);
        EXPECT_EQ(rootControl->SubAnimName(i), WStr(names[i]));
        EXPECT_EQ(Track(i)->NumKeys(), 0);
    }
    ASSERT_EQ(calfControl->NumRefs(), 2);
    EXPECT_EQ(calfControl->GetReference(0), rootControl);
    ReferenceTarget* data = calfControl->GetReference(1);
    ASSERT_NE(data, nullptr) << "the part's data";
    // The part data may be replaced by another part's.
    Control* thigh = master->GetNode(4, 0)->GetTMController();
    // Puts the data of part 4, link 0 into the calf's data slot. Both controllers then point at
    // the same target.
    calfControl->ReplaceReference(1, thigh->GetReference(1));
    EXPECT_EQ(calfControl->GetReference(1), thigh->GetReference(1));
}

// Positions and rotations are world values at the given time. The final argument FALSE sets no
// key, while TRUE at time 10 leaves exactly one key, at time 10.
TEST_F(BipedAnimationTest, PosesAreWorldValuesAndTheLastArgumentSetsAKey) {
    const Point3 at(5.0f, 6.0f, 7.0f);
    master->SetBipedPos(at, 0, calf, FALSE);
    // The value read back equals the value set, so the parent's transform is not applied a second
    // time.
    EXPECT_TRUE(Near(master->GetBipedPos(0, calf), at)) << "no second pass through the parent";
    EXPECT_EQ(calfControl->NumKeys(), 0);
    const Quat turn(AngAxis(Point3(0.0f, 0.0f, 1.0f), 0.7f));
    master->SetBipedRot(turn, 0, calf, FALSE);
    EXPECT_TRUE(master->GetBipedRot(0, calf).Equals(turn, 1e-4f));
    EXPECT_TRUE(Near(master->GetBipedPos(0, calf), at)) << "the position kept";
    master->SetBipedPos(at + Point3(1.0f, 0.0f, 0.0f), 10, calf, TRUE);
    EXPECT_EQ(calfControl->NumKeys(), 1) << "set key";
    EXPECT_EQ(calfControl->GetKeyTime(0), 10);
}

// Rotating part 4, link 0 makes that rotation the parent rotation of link 1 of the same part.
// Asking about the root part, or about part 99 outside the rig, gives the identity quaternion
// exactly, with zero tolerance.
TEST_F(BipedAnimationTest, TheParentRotationOfAPart) {
    const Quat turn(AngAxis(Point3(0.0f, 1.0f, 0.0f), 0.4f));
    master->SetBipedRot(turn, 0, master->GetNode(4, 0), FALSE);
    EXPECT_TRUE(master->GetParentNodeRot(0, 4, 1).Equals(turn, 1e-4f)) << "the thigh's";
    EXPECT_TRUE(master->GetParentNodeRot(0, BIP_PART_ROOT, 0).Equals(Quat(), 0.0f));
    EXPECT_TRUE(master->GetParentNodeRot(0, 99, 0).Equals(Quat(), 0.0f));
}

// Who hears what: the watcher holds the animation (0), the root controller (1), a limb (2)
// and another limb (3).
TEST_F(BipedAnimationTest, MessagesOfEachEdit) {
    // The second limb watched, index 3. It belongs to a different part than the calf.
    Control* foot = master->GetNode(5, 2)->GetTMController();
    // Every pair in expected must be heard. Every index in silent must send no change message with
    // any part.
    struct Case {
        const char* edit;
        std::function<void()> run;
        std::vector<ChangeWatcher::Heard> expected;
        std::vector<int> silent;
    };
    // Poses first: on a keyed controller a pose at a new time is a new key.
    const std::vector<Case> cases = {
        {"root pose",
         [&] { master->SetBipedPos(Point3(1.0f, 1.0f, 1.0f), 0, root, FALSE); },
         {{1, 0}},
         {0}},
        {"limb pose",
         [&] { master->SetBipedPos(Point3(1.0f, 1.0f, 1.0f), 0, calf, FALSE); },
         {{2, 0}},
         {0, 1}},
        {"root key", [&] { host::AddBipedKey(rootControl, 5); }, {{0, 0}, {1, 0}}, {2, 3}},
        {"track key",
         [&] { host::AddBipedKey(Track(BIP_SUBANIM_TURN), 5); },
         {{0, 0}, {1, 0}},
         {2, 3}},
        {"limb key",
         [&] { host::AddBipedKey(calfControl, 5); },
         {{0, 0}, {2, static_cast<PartID>(PART_ALL)}},
         {1, 3}},
        {"figure mode",
         [&] { master->BeginModes(BMODE_FIGURE, FALSE); },
         {{1, static_cast<PartID>(PART_ALL)}},
         {0, 2, 3}},
        {"mixer mode",
         [&] { master->BeginModes(BMODE_MIXER, FALSE); },
         {{1, static_cast<PartID>(PART_ALL)}},
         {0, 2, 3}},
        {"mixer clip",
         [&] { host::AddBipedMixerClip(master, WStr(L"walk")); },
         {{1, static_cast<PartID>(PART_ALL)}},
         {0, 2, 3}},
    };
    // The watcher is rebuilt for each case, but the rig's keys and modes carry over from earlier
    // cases. That is why the order of the cases matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // The order of these four targets fixes the indices 0 to 3 used in expected and silent.
        ChangeWatcher watcher({rootControl->GetReference(0), rootControl, calfControl, foot});
        c.run();
        for (const auto& h : c.expected)
            EXPECT_TRUE(watcher.HeardFrom(h.from, h.part)) << h.from << " part " << h.part;
        for (int s : c.silent)
            EXPECT_FALSE(watcher.HeardFrom(s)) << s << " stays silent";
    }
}

// Adding a key at a time that already has one still succeeds but adds no key. Times 0, 0 and 20
// leave 2 keys, and the sibling track keeps 0.
TEST_F(BipedAnimationTest, KeysOfTheRootTracksAndLimbsAreCounted) {
    EXPECT_TRUE(host::AddBipedKey(Track(BIP_SUBANIM_VERTICAL), 0));
    EXPECT_TRUE(host::AddBipedKey(Track(BIP_SUBANIM_VERTICAL), 0));
    EXPECT_TRUE(host::AddBipedKey(Track(BIP_SUBANIM_VERTICAL), 20));
    EXPECT_EQ(Track(BIP_SUBANIM_VERTICAL)->NumKeys(), 2);
    EXPECT_EQ(Track(BIP_SUBANIM_HORIZONTAL)->NumKeys(), 0);
    EXPECT_TRUE(host::AddBipedKey(calfControl, 0));
    EXPECT_EQ(calfControl->NumKeys(), 1);
    INode* other = MakeNode(L"Sphere001");
    // A controller that is not part of a biped is refused: the call returns false.
    EXPECT_FALSE(host::AddBipedKey(other->GetTMController(), 0));
}

// A keyed calf pose and a Turn key are saved, then loaded into a second rig. The load is expected
// to send part 0 from that rig's animation and to reproduce one key on each.
TEST_F(BipedAnimationTest, AnAnimationFileCarriesKeysAndPosesToAnotherRig) {
    const Point3 at(3.0f, 4.0f, 5.0f);
    master->SetBipedPos(at, 0, calf, TRUE);
    host::AddBipedKey(Track(BIP_SUBANIM_TURN), 40);
    const std::wstring file = PathOf(L"walk.bip");
    ASSERT_TRUE(master->SaveBipFile(file.c_str(), TRUE, TRUE, nullptr, nullptr));

    // The second rig stands at x 50, so absolute positions differ from the first rig. Only the
    // calf's offset from its root is compared.
    INode* other = host::CreateBiped(WStr(L"Bip002"), 100.0f, Point3(50.0f, 0.0f, 0.0f));
    IBipMaster* second = MasterOf(other);
    ChangeWatcher watcher({other->GetTMController()->GetReference(0)});
    ASSERT_TRUE(second->LoadBipFile(file.c_str(), FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
                                    FALSE, FALSE, FALSE, nullptr, nullptr));
    EXPECT_TRUE(watcher.HeardFrom(0, 0)) << "a load is an animation edit";
    // Part 4, link 1 is taken as the second rig's counterpart of the calf.
    INode* otherCalf = second->GetNode(4, 1);
    EXPECT_EQ(otherCalf->GetTMController()->NumKeys(), 1);
    EXPECT_EQ(static_cast<Control*>(other->GetTMController()->SubAnim(BIP_SUBANIM_TURN))->NumKeys(),
              1);
    // The local transforms travel: the second rig's calf stands where the first one's does
    // relative to its root.
    const Point3 offset = master->GetBipedPos(0, calf) - master->GetBipedPos(0, root);
    EXPECT_TRUE(Near(second->GetBipedPos(0, otherCalf) - second->GetBipedPos(0, other), offset));
}

// A file that starts like an animation file but holds junk fails to load, and so does a file that
// does not exist. Either way the calf keeps its one key. A save into a folder that does not exist
// fails and leaves no file behind.
TEST_F(BipedAnimationTest, BadFilesChangeNothingAndAFailedSaveWritesNothing) {
    host::AddBipedKey(calfControl, 0);
    const std::wstring bad = PathOf(L"bad.bip");
    {
        std::ofstream out(std::string(bad.begin(), bad.end()), std::ios::binary);
        out << "TVBIP001 and then nothing sensible";
    }
    const std::wstring missing = PathOf(L"missing.bip");
    // Both bad paths go through the same checks, and the key count is verified after each one.
    for (const std::wstring& path : {bad, missing}) {
        EXPECT_FALSE(master->LoadBipFile(path.c_str(), FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
                                         FALSE, FALSE, FALSE, FALSE, nullptr, nullptr));
        EXPECT_EQ(calfControl->NumKeys(), 1);
    }
    const std::wstring unwritable = PathOf(L"no/such/folder/walk.bip");
    EXPECT_FALSE(master->SaveBipFile(unwritable.c_str(), TRUE, TRUE, nullptr, nullptr));
    EXPECT_FALSE(std::ifstream(std::string(unwritable.begin(), unwritable.end())).good());
}

// The mixer exists only once mixer mode has begun. A load with FALSE replaces the clip list rather
// than adding to it, so jump disappears and walk and run return in order. A failed load leaves the
// two clips.
TEST_F(BipedAnimationTest, TheMixerComesWithItsModeAndTravelsInFiles) {
    EXPECT_EQ(master->GetMixer(), nullptr);
    master->BeginModes(BMODE_MIXER, FALSE);
    ASSERT_NE(master->GetMixer(), nullptr);
    host::AddBipedMixerClip(master, WStr(L"walk"));
    host::AddBipedMixerClip(master, WStr(L"run"));
    const std::wstring file = PathOf(L"mix.mix");
    ASSERT_TRUE(master->GetMixer()->SaveMixFile(file.c_str()));
    host::AddBipedMixerClip(master, WStr(L"jump"));
    ASSERT_TRUE(master->GetMixer()->LoadMixFile(file.c_str(), FALSE));
    Tab<WStr> clips = host::BipedMixerClips(master);
    ASSERT_EQ(clips.Count(), 2);
    EXPECT_EQ(clips[1], WStr(L"run"));
    EXPECT_FALSE(master->GetMixer()->LoadMixFile(PathOf(L"none.mix").c_str(), FALSE));
    EXPECT_EQ(host::BipedMixerClips(master).Count(), 2);
}

// Layer 3, both switches, two combined modes, a clip and one key on each of a track and the calf
// survive a scene save, reset and load. So do the root's animation reference and the calf's part
// data reference.
TEST_F(BipedAnimationTest, LayerSettingsModesAndMixerAreSavedWithTheScene) {
    master->SetCurrentLayer(3);
    master->SetTwistLinks(TRUE);
    master->SetShowBones(TRUE);
    master->BeginModes(BMODE_MIXER | BMODE_MOTIONFLOW, FALSE);
    host::AddBipedMixerClip(master, WStr(L"walk"));
    host::AddBipedKey(Track(BIP_SUBANIM_VERTICAL), 15);
    host::AddBipedKey(calfControl, 15);
    const std::wstring file = PathOf(L"rig.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    // The reset leaves no old rig behind, so this name finds the loaded one.
    INode* loaded = ip->GetINodeByName(L"Bip001");
    IBipMaster* again = MasterOf(loaded);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCurrentLayer(), 3);
    EXPECT_TRUE(again->GetTwistLinks());
    EXPECT_TRUE(again->GetShowBones());
    EXPECT_EQ(again->GetActiveModes(), BMODE_MIXER | BMODE_MOTIONFLOW);
    ASSERT_EQ(host::BipedMixerClips(again).Count(), 1);
    Control* control = loaded->GetTMController();
    EXPECT_EQ(static_cast<Control*>(control->SubAnim(BIP_SUBANIM_VERTICAL))->NumKeys(), 1);
    EXPECT_EQ(again->GetNode(4, 1)->GetTMController()->NumKeys(), 1);
    EXPECT_NE(control->GetReference(0), nullptr);
    EXPECT_NE(again->GetNode(4, 1)->GetTMController()->GetReference(1), nullptr);
}

} // namespace
