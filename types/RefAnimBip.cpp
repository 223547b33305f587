/*
 * Records a referenced biped rig: at collect time its animation and mixer are saved through
 * temporary files and kept as byte images, together with its settings (layer, twist links, show
 * bones, mixer mode) and the root pose. NotifyRefChanged watches the master and the controller to
 * set the Modified and Toggled marks and MixerEdited, and BipMarksRestore undoes those marks as a
 * group. On reload, Override restores the animation image and then the settings marked as local
 * into the rig found by path, and only then follows it with SetAnim. AfterOverride then puts the
 * saved root pose back on any root track that has no keys. Save and Load keep everything in
 * chunks, and the size chunks are used to check the images.
 */
#include "types/RefAnimBip.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "core/errors.h"
#include "core/hosttempfile.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "helper/TorvanesHelper.h"
#include "sdk/biped.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/crt.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"
#include "sdk/refmessages.h"
#include "sdk/tempdir.h"
#include "sdk/timer.h"
#include "sdk/ui.h"
#include "types/BipCallbacks.h"
#include "types/BipPose.h"
#include "types/RefAnimMod.h"

namespace {

void Print(const wchar_t* text) {
    // Writes the text to the listener and flushes it, so the text shows at once.
    the_listener->edit_stream->puts(text);
    the_listener->edit_stream->flush();
}

// A temporary file named after a string-table text ("TorvanesBipData.bip"): its stem and
// extension around the last dot.
HostTempFile TempFileFor(UINT textId) {
    const WStr name(LoadResourceString(textId));
    const std::wstring text = name.data();
    // For example, "TorvanesBipData.bip" gives the stem "TorvanesBipData" and the extension
    // ".bip", dot included. A name with no dot is all stem with an empty extension.
    const std::size_t dot = text.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? text : text.substr(0, dot);
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : text.substr(dot);
    return HostTempFile(WStr(stem.c_str()), WStr(ext.c_str()));
}

enum class ReadResult { Read, NoStream, NoBuffer, Short };

// The whole file into image.
ReadResult ReadImage(const WStr& path, std::vector<std::uint8_t>& image) {
    // Opened in binary mode with _SH_DENYNO, so other handles to the file are not refused.
    std::FILE* f = _wfsopen(path.data(), L"rb", _SH_DENYNO);
    if (!f) return ReadResult::NoStream;
    long size = -1;
    // The size comes from seeking to the end; a failed seek or a negative size is reported as
    // NoStream, the same as a failed open.
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return ReadResult::NoStream;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // resize can throw bad_alloc, which is reported as NoBuffer.
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return ReadResult::NoBuffer;
    }
    // An empty file reads nothing and still counts as Read, giving an empty image.
    const std::size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // On a short read, image is left untouched; it is replaced only on success.
    if (read < bytes.size()) return ReadResult::Short;
    image = std::move(bytes);
    return ReadResult::Read;
}

bool WriteImage(const WStr& path, const std::vector<std::uint8_t>& image) {
    std::FILE* f = _wfsopen(path.data(), L"wb", _SH_DENYNO);
    if (!f) return false;
    // An empty image writes nothing and counts as written. The result of fclose is also required,
    // since buffered bytes are written at close.
    const bool written =
        image.empty() || std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && written;
}

// Step 1 of a capture: a pre-save of a file that is no ".max" file and lies directly in the
// system's temporary folder captures nothing.
bool IsTemporarySave() {
    // Only a pre-save collect can be a temporary save.
    if (GetOperationState() != OpPreSaveCollect) return false;
    const WStr saving = GetSavingFileName();
    wchar_t drive[_MAX_DRIVE] = {};
    wchar_t dir[_MAX_DIR] = {};
    wchar_t ext[_MAX_EXT] = {};
    _wsplitpath(saving.data(), drive, dir, nullptr, ext);
    // A ".max" file always captures, wherever it lies.
    if (std::wstring(ext) == L".max") return false;
    wchar_t temp[261] = {};
    GetTempPathW(260, temp);
    // Compares drive plus folder with the temporary path, so a file in a subfolder of the
    // temporary folder does not match and is captured.
    return std::wstring(drive) + dir == std::wstring(temp);
}

// Whether a change of the controller's root tracks leaves any of them unkeyed; -1 when the
// controller has no three tracks.
int AnyTrackUnkeyed(Animatable* controller) {
    // For example, three tracks with 3, 0 and 5 keys give 1; a track that is missing also counts
    // as unkeyed.
    if (!controller || controller->NumSubs() < 3) return -1;
    for (int i = 0; i < 3; ++i) {
        Animatable* track = controller->SubAnim(i);
        if (!track || track->NumKeys() < 1) return 1;
    }
    return 0;
}

int KeysOf(Animatable* controller, int sub) {
    Animatable* track = controller->SubAnim(sub);
    // A missing track counts as having no keys.
    return track ? track->NumKeys() : 0;
}

} // namespace

// The record's marks before and after one edit of the rig; the record is held by the host's
// serial and left alone once freed.
class BipMarksRestore : public RestoreObj {
public:
    // after_ starts equal to before_ until an undo takes the marks as they are at that point.
    BipMarksRestore(RefAnimBip* record, const RefAnimBip::Marks& before)
        : record_(record), serial_(record->HostSerial()), before_(before), after_(before) {}
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        if (isUndo) after_ = record_->GetMarks();
        record_->SetMarks(before_);
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->SetMarks(after_);
    }

private:
    RefAnimBip* record_;
    std::uint64_t serial_;
    RefAnimBip::Marks before_;
    RefAnimBip::Marks after_;
};

RefAnimBip::RefAnimBip() = default;

RefAnimBip::~RefAnimBip() = default;

WStr RefAnimBip::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBIP));
}

BOOL RefAnimBip::MayTransferReference(int i) {
    if (i <= 0) return RefAnim::MayTransferReference(i);
    // Reference 1, the master, is never transferable; the part references always are.
    return i == 1 ? FALSE : TRUE;
}

RefTargetHandle RefAnimBip::GetReference(int i) {
    if (i <= 0) return RefAnim::GetReference(i);
    if (i == 1) return MasterRef;
    // Part references use indexes 2 and up and map to PartRefs[i - 2]; an index past them gives
    // null.
    if (i < kNumRefs) return PartRefs[i - 2];
    return nullptr;
}

void RefAnimBip::SetReference(int i, RefTargetHandle target) {
    if (i <= 0) {
        RefAnim::SetReference(i, target);
    } else if (i == 1) {
        MasterRef = target;
    } else if (i < kNumRefs) {
        PartRefs[i - 2] = target;
    }
}

BOOL RefAnimBip::DependsOnAnim(ReferenceTarget* target) {
    // Every target except the controller and the master counts as depended on.
    return target != Anim && target != MasterRef;
}

void RefAnimBip::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

void RefAnimBip::HoldMarks(const Marks& before) {
    const Marks now = GetMarks();
    // A restore is put only when the hold is holding and at least one of the three marks differs
    // from before. For example, mixerEdited going from 0 to 1 adds one restore.
    if (!theHold.Holding() ||
        (now.mixerEdited == before.mixerEdited && now.mixerMode == before.mixerMode &&
         now.toggledBySettings == before.toggledBySettings))
        return;
    theHold.Put(new BipMarksRestore(this, before));
}

void RefAnimBip::SetModified() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimBip::SetAnim(Animatable* a) {
    if (a) {
        if (IBipMaster* master = GetBipMaster(a)) {
            const DWORD modes = master->GetActiveModes();
            // Figure mode is ended before MixerMode is read, and MixerMode is read again
            // afterwards.
            if (modes & BMODE_FIGURE) master->EndModes(BMODE_FIGURE, 0);
            MixerMode = static_cast<int>(master->GetActiveModes() & BMODE_MIXER);
            // A new record's rig is the file's as it was merged.
            if (!FileSettingsKnown) TakeFileSettings(master);
        }
        auto* maker = dynamic_cast<ReferenceMaker*>(a);
        // The master reference is the controller's reference 0, or null when the controller is not
        // a reference maker.
        ReplaceReference(1, maker ? maker->GetReference(0) : nullptr);
    }
    // The base's SetAnim runs last, after the master and the mixer mode are in place.
    return RefAnim::SetAnim(a);
}

RefTargetHandle RefAnimBip::Clone(RemapDir& remap) {
    auto* copy = new RefAnimBip();
    BaseClone(this, copy, remap);
    // The same part targets, not their copies.
    for (int i = 0; i < 5; ++i)
        copy->ReplaceReference(2 + i, PartRefs[i]);
    // Images, pose, marks and both the local and the file settings are copied as values.
    copy->BipImage = BipImage;
    copy->HasBipImage = HasBipImage;
    copy->MixerImage = MixerImage;
    copy->HasMixerImage = HasMixerImage;
    copy->LayerValue = LayerValue;
    copy->BipSwitch1 = BipSwitch1;
    copy->BipSwitch2 = BipSwitch2;
    copy->RootPos = RootPos;
    copy->RootRot = RootRot;
    copy->MixerEdited = MixerEdited;
    copy->MixerMode = MixerMode;
    copy->LocalSettings = LocalSettings;
    copy->FileSettingsKnown = FileSettingsKnown;
    copy->FileLayer = FileLayer;
    copy->FileSwitch1 = FileSwitch1;
    copy->FileSwitch2 = FileSwitch2;
    copy->FileMixerMode = FileMixerMode;
    copy->ToggledBySettings = ToggledBySettings;
    return copy;
}

// ---- Capture -------------------------------------------------------------------------------

void RefAnimBip::Collect(Animatable*) {
    // A save of a temporary file captures nothing, not even the settings.
    if (IsTemporarySave()) return;
    if (!Anim) return;
    // The root pose is captured only when the record was toggled for the pose, not for its
    // settings.
    if (TestOverriddenFlag(REFANIM_TOGGLED) && !ToggledBySettings) {
        INode* node = GetOwnerNodeData();
        RootRot = node ? GetBipNodeRot(node) : Quat();
        RootPos = node ? GetBipNodePos(node) : Point3(0.0f, 0.0f, 0.0f);
    }
    IBipMaster* master = GetBipMaster(Anim);
    // Settings are captured at every collect, even for a record that is not modified.
    if (master) CaptureSettings(master);
    // Images are captured only for a record that is modified or whose mixer was edited.
    if (!TestOverriddenFlag(REFANIM_MODIFIED) && MixerEdited == 0) return;
    const bool timing = GetPrintTimes() != 0;
    host::PerformanceTimer timer;
    if (!master) {
        Print(L"\nError Collecting Refed Biped - bipMaster error.");
        return;
    }
    // A failed capture has already printed its error in CaptureFile.
    if (!CaptureImagesOf(master)) return;
    if (timing) {
        the_listener->edit_stream->printf(L"\nBipCollect Time: %f\n", timer.ElapsedSeconds());
        the_listener->edit_stream->flush();
    }
}

namespace {

// The texts of one image's capture errors.
struct CaptureTexts {
    const wchar_t* stream;
    const wchar_t* allocating;
    const wchar_t* copying;
};

constexpr CaptureTexts kBipTexts = {
    L"\nError Collecting Refed Biped - Stream error.",
    L"\nError Collecting Refed Biped - Allocating Buffer.",
    L"\nError Collecting Refed Biped - Copying buffer.",
};
constexpr CaptureTexts kMixerTexts = {
    L"\nError Collecting Refed Biped Mixer Data - Stream error.",
    L"\nError Collecting Refed Biped Mixer Data - Allocating Buffer.",
    L"\nError Collecting Refed Biped Mixer Data - Copying buffer.",
};

// Has save write the file named after textId and reads it whole into image / hasImage. A file
// that could not be made or written leaves the image as it was; a failed allocation or a short
// read drops it. False, with the error written to the listener, when the capture failed.
template <class SaveFn>
bool CaptureFile(UINT textId, SaveFn save, const CaptureTexts& texts,
                 std::vector<std::uint8_t>& image, bool& hasImage) {
    // Making the temporary file may throw; that is reported as a stream error.
    std::unique_ptr<HostTempFile> file;
    try {
        file = std::make_unique<HostTempFile>(TempFileFor(textId));
    } catch (const std::exception&) {
        Print(texts.stream);
        return false;
    }
    if (!save(file->Path())) {
        Print(texts.stream);
        return false;
    }
    // NoStream leaves the image as it was, while NoBuffer and Short fall through and drop it.
    switch (ReadImage(file->Path(), image)) {
    case ReadResult::Read:
        hasImage = true;
        return true;
    case ReadResult::NoStream:
        Print(texts.stream);
        return false;
    case ReadResult::NoBuffer:
        Print(texts.allocating);
        break;
    case ReadResult::Short:
        Print(texts.copying);
        break;
    }
    image.clear();
    hasImage = false;
    return false;
}

// Writes the image to a new temporary file named after textId and has load read it; false when
// the file could not be made or written (nothing loaded).
template <class LoadFn>
bool RestoreFile(UINT textId, const std::vector<std::uint8_t>& image, LoadFn load) {
    std::unique_ptr<HostTempFile> file;
    try {
        // A temporary file that cannot be made means nothing is loaded, and false is returned.
        file = std::make_unique<HostTempFile>(TempFileFor(textId));
    } catch (const std::exception&) {
        return false;
    }
    if (!WriteImage(file->Path(), image)) return false;
    load(file->Path());
    return true;
}

// Runs fn with the host's reference messages off.
template <class Fn> auto WithoutRefMsgs(Fn fn) {
    // The destructor of Enable turns messages back on however fn returns, including by a throw,
    // and fn's result is passed through.
    DisableRefMsgs();
    struct Enable {
        ~Enable() { EnableRefMsgs(); }
    } enable;
    return fn();
}

} // namespace

void RefAnimBip::TakeFileSettings(IBipMaster* master) {
    // Records the rig's settings as they came from the file; CaptureSettings compares against
    // these later.
    FileLayer = master->GetCurrentLayer();
    FileSwitch1 = static_cast<BYTE>(master->GetTwistLinks());
    FileSwitch2 = static_cast<BYTE>(master->GetShowBones());
    FileMixerMode = static_cast<int>(master->GetActiveModes() & BMODE_MIXER);
    FileSettingsKnown = true;
}

void RefAnimBip::CaptureSettings(IBipMaster* master) {
    const int layer = master->GetCurrentLayer();
    const int twist = static_cast<BYTE>(master->GetTwistLinks());
    const int bones = static_cast<BYTE>(master->GetShowBones());
    const int mixer = static_cast<int>(master->GetActiveModes() & BMODE_MIXER);
    // Bits are only ever set here, never cleared, so a setting stays local once it has differed.
    // For example, a file layer of 2 against a current layer of 3 sets kLocalLayer.
    if (FileSettingsKnown) {
        if (layer != FileLayer) LocalSettings |= kLocalLayer;
        if (twist != FileSwitch1) LocalSettings |= kLocalTwistLinks;
        if (bones != FileSwitch2) LocalSettings |= kLocalShowBones;
        if (mixer != FileMixerMode) LocalSettings |= kLocalMixerMode;
    }
    // The layer is kept plus one, 0 meaning none, as scenes have always stored it.
    LayerValue = layer + 1;
    BipSwitch1 = twist;
    BipSwitch2 = bones;
    MixerMode = mixer;
    // When HoldsSettings is true and the record is not yet toggled, it becomes toggled without
    // undo and is marked as toggled by settings.
    if (HoldsSettings() && !TestOverriddenFlag(REFANIM_TOGGLED)) {
        SetOverriddenFlag(REFANIM_TOGGLED, TRUE, FALSE);
        ToggledBySettings = true;
    }
}

bool RefAnimBip::CaptureImagesOf(IBipMaster* master) {
    // The animation is captured only when the record is Modified, and a failure there stops before
    // the mixer is captured.
    if (TestOverriddenFlag(REFANIM_MODIFIED) && !CaptureAnimationOf(master)) return false;
    IMixer* mixer = master->GetMixer();
    // A rig with no mixer has nothing more to capture and counts as success.
    if (!mixer) return true;
    const auto saveMixer = [&](const WStr& path) {
        return WithoutRefMsgs([&] { return mixer->SaveMixFile(path.data()) != FALSE; });
    };
    return CaptureFile(IDS_BIP_MIXER_FILE, saveMixer, kMixerTexts, MixerImage, HasMixerImage);
}

bool RefAnimBip::CaptureAnimationOf(IBipMaster* master) {
    const DWORD modes = master->GetActiveModes();
    // Reference 1 of each of the five part controllers is held, so that RestoreAnimationTo can put
    // it back after a reload.
    for (int i = 0; i < 5; ++i) {
        INode* node = master->GetNode(kPartIds[i], 0);
        Control* control = node ? node->GetTMController() : nullptr;
        ReplaceReference(2 + i, control ? control->GetReference(1) : nullptr);
    }
    const auto saveAnimation = [&](const WStr& path) {
        return WithoutRefMsgs([&] {
            // Mixer and motion flow are ended around the save and begun again afterwards,
            // depending on the modes that were active when capture started.
            if (modes & BMODE_MIXER) master->EndModes(BMODE_MIXER, 0);
            if (modes & BMODE_MOTIONFLOW) master->EndModes(BMODE_MOTIONFLOW, 0);
            Tab<SaveSubAnimInfo> subAnims;
            Tab<INode*> nodes;
            const BOOL saved = master->SaveBipFile(path.data(), TRUE, TRUE, &subAnims, &nodes);
            if (modes & BMODE_MIXER) master->BeginModes(BMODE_MIXER, 0);
            if (modes & BMODE_MOTIONFLOW) master->BeginModes(BMODE_MOTIONFLOW, 0);
            return saved != FALSE;
        });
    };
    return CaptureFile(IDS_BIP_DATA_FILE, saveAnimation, kBipTexts, BipImage, HasBipImage);
}

// ---- Reload --------------------------------------------------------------------------------

void RefAnimBip::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = 0;
    int tabIndex = 0;
    Tab<int> numbers;
    // The path must resolve to a biped master controller; otherwise nothing is restored and the
    // record keeps its current controller.
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    if (!found || found->ClassID() != BIPMASTER_CLASS_ID) return;
    if (IBipMaster* master = GetBipMaster(found)) {
        // File settings are taken again from the reloaded rig before anything is restored, so the
        // next collect compares against the file.
        TakeFileSettings(master);
        // The animation is restored only for a Modified record that has a captured image.
        if (TestOverriddenFlag(REFANIM_MODIFIED) && HasBipImage) RestoreAnimationTo(master);
        RestoreSettingsTo(master, found);
    }
    if (TestOverriddenFlag(REFANIM_TOGGLED)) RegisterWithHelper();
    // SetAnim follows the restore; it does not take the file settings again, because they are
    // known by now.
    SetAnim(found);
    SetPathByNumber(numbers, FALSE);
}

void RefAnimBip::RestoreAnimationTo(IBipMaster* master) {
    for (int i = 0; i < 5; ++i) {
        INode* node = master->GetNode(kPartIds[i], 0);
        // Each part controller gets back the reference the record held for it.
        if (Control* control = node ? node->GetTMController() : nullptr)
            control->ReplaceReference(1, PartRefs[i]);
    }
    const auto loadAnimation = [&](const WStr& path) {
        // The modes are ended before the load and not started again here; RestoreSettingsTo
        // decides the mixer mode afterwards.
        if (master->GetActiveModes() & BMODE_MIXER) master->EndModes(BMODE_MIXER, 0);
        if (master->GetActiveModes() & BMODE_MOTIONFLOW) master->EndModes(BMODE_MOTIONFLOW, 0);
        master->LoadBipFile(path.data(), FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
                            FALSE, FALSE, nullptr, nullptr);
    };
    if (!RestoreFile(IDS_BIP_DATA_FILE, BipImage, loadAnimation))
        Print(L"\nError Overriding Refed Biped.");
}

void RefAnimBip::RestoreSettingsTo(IBipMaster* master, Animatable* controller) {
    // Only settings marked as local are written back into the rig.
    if (LocalSettings & kLocalTwistLinks) master->SetTwistLinks(BipSwitch1 != 0);
    if (LocalSettings & kLocalShowBones) master->SetShowBones(BipSwitch2 != 0);
    // The stored value is the layer plus one.
    if ((LocalSettings & kLocalLayer) && LayerValue != 0)
        RegisterBipLayerCallback(controller, LayerValue - 1);
    if (LocalSettings & kLocalMixerMode) {
        const bool mixerOn = (master->GetActiveModes() & BMODE_MIXER) != 0;
        // The mixer mode is switched only when it differs from the stored one.
        if (MixerMode == 0 && mixerOn) master->EndModes(BMODE_MIXER, 0);
        if (MixerMode != 0 && !mixerOn) master->BeginModes(BMODE_MIXER, 0);
    }
    if (MixerEdited != 0) {
        IMixer* mixer = master->GetMixer();
        const std::vector<std::uint8_t> none;
        // With no mixer image, an empty file is loaded. A rig with no mixer, or a file that could
        // not be written, prints the error.
        const bool restored =
            mixer && RestoreFile(IDS_BIP_MIXER_FILE, HasMixerImage ? MixerImage : none,
                                 [&](const WStr& path) { mixer->LoadMixFile(path.data(), 0); });
        if (!restored) Print(L"\nError Overriding Refed Biped.");
    }
}

void RefAnimBip::AfterOverride() {
    // Acts only for a toggled record that has a controller.
    if (!TestOverriddenFlag(REFANIM_TOGGLED) || !Anim) return;
    const int unkeyed = AnyTrackUnkeyed(Anim);
    if (unkeyed < 0) return;
    // When every root track is keyed there is no pose to restore, and the toggle is cleared with
    // undo unless settings still hold it.
    if (unkeyed == 0) {
        if (!HoldsSettings()) SetOverriddenFlag(REFANIM_TOGGLED, FALSE, TRUE);
        return;
    }
    // A record toggled by its settings has no captured pose to put back.
    if (ToggledBySettings) return;
    INode* node = GetOwnerNodeData();
    if (!node) return;
    // When track 2 has no keys the saved rotation goes back; when track 0 or 1 has no keys the
    // saved position goes back.
    if (KeysOf(Anim, 2) == 0) RestoreBipNodeRot(node, RootRot);
    if (KeysOf(Anim, 0) == 0 || KeysOf(Anim, 1) == 0) RestoreBipNodePos(node, RootPos);
}

// ---- Watching ------------------------------------------------------------------------------

RefResult RefAnimBip::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                       RefMessage message, BOOL) {
    // Nothing is recorded while a scene operation runs or during undo and redo.
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing()) return REF_STOP;
    // Any change of the master marks the record Modified.
    if (hTarget && hTarget == MasterRef && message == REFMSG_CHANGE) {
        SetModified();
        return REF_STOP;
    }
    if (!hTarget || hTarget != Anim || message != REFMSG_CHANGE) return REF_STOP;
    IBipMaster* master = GetBipMaster(Anim);
    // In figure mode, and only when the helper's scene root is the current root, figure mode is
    // ended, a warning is shown unless the host is quiet, and a figure callback is registered.
    // With any other root the message is dropped.
    if (master && (master->GetActiveModes() & BMODE_FIGURE)) {
        TorvanesHelper* helper = GetHelper();
        INode* sceneRoot = helper ? helper->GetSceneRoot() : nullptr;
        if (!sceneRoot || sceneRoot != GetCOREInterface()->GetRootNode()) return REF_STOP;
        master->EndModes(BMODE_FIGURE, 0);
        if (IsHostNotQuiet())
            MessageBoxW(GetCOREInterface()->GetMAXHWnd(),
                        L"External Reference Biped cannot be edited in figure mode.",
                        L"Biped Message", 0x30);
        RegisterBipFigCallback(Anim);
    }
    // Marks are taken before any change, so HoldMarks at the end puts at most one restore for this
    // message.
    const Marks before = GetMarks();
    // Toggled for the root's pose, or (set only here) for the mixer.
    const auto markToggled = [this](bool bySettings) {
        // A record that is already toggled keeps its toggle and its ToggledBySettings value.
        if (TestOverriddenFlag(REFANIM_TOGGLED)) return;
        SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
        ToggledBySettings = bySettings;
    };
    const int unkeyed = AnyTrackUnkeyed(Anim);
    // A mode or mixer change (PART_ALL) moves nothing: only a pose change of the unkeyed root
    // makes its pose the user's.
    if (unkeyed == 1 && partID != PART_ALL) {
        markToggled(false);
        // Set even when the record was already toggled, so a pose change turns a settings toggle
        // into a pose toggle.
        ToggledBySettings = false;
    }
    // When every root track is keyed, a pose toggle is cleared with undo unless settings hold it.
    if (unkeyed == 0 && TestOverriddenFlag(REFANIM_TOGGLED) && !HoldsSettings())
        SetOverriddenFlag(REFANIM_TOGGLED, FALSE, TRUE);
    if (partID == PART_ALL && master) {
        const int mixer = static_cast<int>(master->GetActiveModes() & BMODE_MIXER);
        // A mixer mode that differs from the stored one toggles the record by settings.
        if (mixer != MixerMode) {
            markToggled(true);
            MixerMode = mixer;
        }
        // While the mixer is on, MixerEdited is set; this code never clears it.
        if (mixer != 0) {
            markToggled(true);
            MixerEdited = 1;
        }
    }
    HoldMarks(before);
    return REF_STOP;
}

// ---- Scene files ---------------------------------------------------------------------------

namespace {

// Writes count values as raw bytes, sizeof(T) * count of them.
template <class T> IOResult WriteValues(ISave* isave, USHORT id, const T* values, int count) {
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res = isave->Write(values, sizeof(T) * count, &written);
    isave->EndChunk();
    return res;
}

IOResult WriteBytes(ISave* isave, USHORT id, const std::vector<std::uint8_t>& bytes) {
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res =
        bytes.empty() ? IO_OK
                      : isave->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    isave->EndChunk();
    return res;
}

template <class T> IOResult ReadValues(ILoad* iload, T* values, int count) {
    ULONG read = 0;
    const ULONG size = static_cast<ULONG>(sizeof(T) * count);
    // The chunk length must match exactly; for example, three uint32 values need 12 bytes.
    if (iload->CurChunkLength() != size) return IO_ERROR;
    const IOResult res = iload->Read(values, size, &read);
    return res == IO_OK && read == size ? IO_OK : IO_ERROR;
}

// An image chunk: all of its bytes.
IOResult ReadBytes(ILoad* iload, std::vector<std::uint8_t>& bytes) {
    // The size comes from the chunk length, so an empty chunk reads as an empty vector.
    const ULONG size = iload->CurChunkLength();
    std::vector<std::uint8_t> data(size);
    ULONG read = 0;
    if (size > 0 && (iload->Read(data.data(), size, &read) != IO_OK || read != size))
        return IO_ERROR;
    bytes = std::move(data);
    return IO_OK;
}

} // namespace

IOResult RefAnimBip::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    if (base != IO_OK) return base;
    // Image sizes are written as 32-bit values.
    const std::uint32_t bipSize = static_cast<std::uint32_t>(BipImage.size());
    const std::uint32_t mixerSize = static_cast<std::uint32_t>(MixerImage.size());
    // Position then quaternion x, y, z, w; Load reads them back in the same order.
    const float pose[7] = {RootPos.x, RootPos.y, RootPos.z, RootRot.x,
                           RootRot.y, RootRot.z, RootRot.w};
    const int switches[2] = {BipSwitch1, BipSwitch2};
    const std::uint32_t mixerState[3] = {static_cast<std::uint32_t>(MixerEdited),
                                         static_cast<std::uint32_t>(MixerMode), mixerSize};
    // Booleans are written as 0 or 1 so that the whole block is seven ints.
    const int settings[7] = {
        LocalSettings, FileSettingsKnown ? 1 : 0, FileLayer, FileSwitch1, FileSwitch2,
        FileMixerMode, ToggledBySettings ? 1 : 0};
    // Without a mixer image its chunk is empty: a load reads that as no mixer data, as it
    // reads a missing chunk.
    if (WriteValues(isave, kBipImageSizeChunk, &bipSize, 1) != IO_OK ||
        WriteBytes(isave, kBipImageChunk, BipImage) != IO_OK ||
        WriteValues(isave, kLayerChunk, &LayerValue, 1) != IO_OK ||
        WriteValues(isave, kSwitchesChunk, switches, 2) != IO_OK ||
        WriteValues(isave, kRootPoseChunk, pose, 7) != IO_OK ||
        WriteValues(isave, kMixerStateChunk, mixerState, 3) != IO_OK ||
        WriteBytes(isave, kMixerImageChunk, MixerImage) != IO_OK ||
        WriteValues(isave, kLocalSettingsChunk, settings, 7) != IO_OK)
        return IO_ERROR;
    return IO_OK;
}

IOResult RefAnimBip::Load(ILoad* iload) {
    // Sizes only check the images: an image takes its size from its own bytes, a size that
    // disagrees with an image read is corrupt, and a size without its image counts as none.
    std::int64_t bipSize = -1;
    // A size of -1 means no size chunk has been read yet, so an image read first is not checked
    // until its size arrives.
    std::int64_t mixerSize = -1;
    bool settingsRead = false;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            res = RefAnim::Load(iload);
            break;
        case kBipImageSizeChunk: {
            std::uint32_t size = 0;
            res = ReadValues(iload, &size, 1);
            bipSize = size;
            // The size is checked against an image that is already read; when the image comes
            // later, it is checked there instead, so either chunk order works.
            if (res == IO_OK && HasBipImage && BipImage.size() != size) res = IO_ERROR;
            break;
        }
        case kBipImageChunk:
            res = ReadBytes(iload, BipImage);
            HasBipImage = res == IO_OK;
            if (res == IO_OK && bipSize >= 0 &&
                BipImage.size() != static_cast<std::size_t>(bipSize))
                res = IO_ERROR;
            break;
        case kLayerChunk:
            res = ReadValues(iload, &LayerValue, 1);
            break;
        case kSwitchesChunk: {
            int switches[2] = {0, 0};
            res = ReadValues(iload, switches, 2);
            BipSwitch1 = switches[0];
            BipSwitch2 = switches[1];
            break;
        }
        case kRootPoseChunk: {
            float pose[7] = {};
            res = ReadValues(iload, pose, 7);
            if (res == IO_OK) {
                RootPos = Point3(pose[0], pose[1], pose[2]);
                RootRot = Quat(pose[3], pose[4], pose[5], pose[6]);
            }
            break;
        }
        case kMixerStateChunk: {
            std::uint32_t state[3] = {0, 0, 0};
            res = ReadValues(iload, state, 3);
            if (res != IO_OK) break;
            MixerEdited = static_cast<int>(state[0]);
            MixerMode = static_cast<int>(state[1]);
            mixerSize = state[2];
            // The size is checked against a mixer image that is already read; when the image comes
            // later, it is checked there instead.
            if (HasMixerImage && MixerImage.size() != state[2]) res = IO_ERROR;
            break;
        }
        case kMixerImageChunk:
            res = ReadBytes(iload, MixerImage);
            // An empty chunk is what a record without mixer data writes.
            HasMixerImage = res == IO_OK && !MixerImage.empty();
            if (res == IO_OK && mixerSize >= 0 &&
                MixerImage.size() != static_cast<std::size_t>(mixerSize))
                res = IO_ERROR;
            break;
        case kLocalSettingsChunk: {
            int settings[7] = {};
            res = ReadValues(iload, settings, 7);
            if (res != IO_OK) break;
            // Unknown bits are masked off, and the file's mixer mode keeps only the mixer bit.
            LocalSettings =
                settings[0] & (kLocalLayer | kLocalTwistLinks | kLocalShowBones | kLocalMixerMode);
            FileSettingsKnown = settings[1] != 0;
            FileLayer = settings[2];
            FileSwitch1 = settings[3];
            FileSwitch2 = settings[4];
            FileMixerMode = settings[5] & static_cast<int>(BMODE_MIXER);
            ToggledBySettings = settings[6] != 0;
            settingsRead = true;
            break;
        }
        default:
            break;
        }
        // Any read or close error ends the loop, with res holding the error.
        if (res != IO_OK) break;
        if ((res = iload->CloseChunk()) != IO_OK) break;
    }
    // Only reaching the end of the chunks is success. For example, an older Modified scene with no
    // settings chunk and a LayerValue of 0 gets twist links, show bones and mixer mode marked as
    // local.
    if (res == IO_END) {
        // Scenes from before the settings were told apart put every setting of an edited rig
        // back.
        if (!settingsRead && TestOverriddenFlag(REFANIM_MODIFIED))
            LocalSettings = kLocalTwistLinks | kLocalShowBones | kLocalMixerMode |
                            (LayerValue != 0 ? kLocalLayer : 0);
        return IO_OK;
    }
    // A failed load drops the animation image so it is never restored; fields read before the
    // error keep their values.
    BipImage.clear();
    HasBipImage = false;
    return res;
}

namespace {

class RefAnimBipClassDesc : public TorvanesClassDesc {
public:
    RefAnimBipClassDesc()
        : TorvanesClassDesc(L"RefAnimBip", IDS_CLASS_REFANIMBIP, REFANIM_SUPERCLASS_ID,
                            RefAnimBip::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBip(); }
};

} // namespace

ClassDesc2* GetRefAnimBipDesc() {
    // A function-local static, so there is one descriptor, built on the first call.
    static RefAnimBipClassDesc theDesc;
    return &theDesc;
}
