#pragma once
// The stand-in's biped animation and mixer files: the state of a rig's controllers as bytes,
// written whole and read back with every size checked.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/matrix3.h"
#include "sdk/maxtypes.h"

namespace host::biped {

// One controller of a rig: the master (part -1) or the limb of a part and link.
struct ControllerState {
    int part = -1;
    int link = 0;
    Matrix3 local;
    std::vector<std::pair<TimeValue, Matrix3>> keys;
};

// The whole animation: the controllers, then the key times of the root's three tracks.
struct AnimationState {
    std::vector<ControllerState> controllers;
    std::vector<TimeValue> trackKeys[3];
};

std::vector<std::uint8_t> EncodeAnimation(const AnimationState& state);
// Nullopt for bytes that are no complete animation file.
std::optional<AnimationState> DecodeAnimation(const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> EncodeMixer(const std::vector<std::wstring>& clips);
std::optional<std::vector<std::wstring>> DecodeMixer(const std::vector<std::uint8_t>& bytes);

// The whole file at path written at once: false when it cannot be (a write that fails midway
// leaves the file empty).
bool WriteWholeFile(const wchar_t* path, const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const wchar_t* path);

} // namespace host::biped
