// Drawing a DOT text with Graphviz's dot program, within bounds: the pictures it is
// given are limited in size beforehand, and its time, memory and output while it draws.
#pragma once

#include <cstddef>
#include <string>

#include "stf/failure.h"

namespace stf {

/// What dot draws.
enum class Picture { kSvg, kPng };

/// The most states a picture is drawn for: dot's layout time grows fast past it.
inline constexpr std::size_t kMostDrawnStates = 64;
/// The most edges a picture is drawn for.
inline constexpr std::size_t kMostDrawnEdges = 256;
/// How long dot may draw, in seconds.
inline constexpr int kDrawingSeconds = 30;
/// The memory dot may take.
inline constexpr std::size_t kDrawingMemory = std::size_t{256} << 20;
/// The largest picture taken back from dot.
inline constexpr std::size_t kLargestPicture = std::size_t{32} << 20;

/// The picture dot draws of the DOT text, or why there is none (dot missing, failing,
/// taking longer than kDrawingSeconds or more than kDrawingMemory).
[[nodiscard]] Result<std::string> draw_with_graphviz(const std::string& dot, Picture picture);

}  // namespace stf
