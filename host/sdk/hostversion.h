#pragma once
// The host release this build stands in for, and the library-version value that a plug-in
// built for it answers from LibVersion (release << 16 | interface << 8 | revision).

#ifndef TORVANES_HOST_VERSION
#define TORVANES_HOST_VERSION 2025
#endif

namespace host {

constexpr int kHostVersion = TORVANES_HOST_VERSION;

// Release numbers advance by 1000 a year from 22000 (2020); the interface number is the
// stand-in's own (66 for every release) since only the 2025 value is fixed.
constexpr unsigned long LibraryVersionFor(int hostVersion) {
    return (static_cast<unsigned long>(22000 + (hostVersion - 2020) * 1000) << 16) | (66u << 8);
}

constexpr unsigned long kLibraryVersion = LibraryVersionFor(kHostVersion);
static_assert(LibraryVersionFor(2025) == 0x69784200ul);

// Host versions up to 2021 announce the end of a merge with notification 12, later ones with 267.
constexpr int kPostMergeNotification = kHostVersion <= 2021 ? 12 : 267;

} // namespace host
