/*
 * Exposes the build's version macros as typed compile-time constants.
 */
#pragma once

namespace app {

inline constexpr int kVersionMajor = VELMORA_VERSION_MAJOR;
inline constexpr int kVersionMinor = VELMORA_VERSION_MINOR;
inline constexpr int kVersionPatch = VELMORA_VERSION_PATCH;

} // namespace app
