// Reading a whole image back as text, so that tests compare it with what they expect in
// one assertion.
#pragma once

#include <string>
#include <vector>

#include "table/hex_image.h"
#include "table/image_table.h"

namespace stf {

/// The values of addresses 0 to last_address, each as its two hex digits.
inline std::vector<std::string> image_text(const ImageTable& image) {
  std::vector<std::string> pairs;
  for (std::int32_t a = 0; a <= image.last_address; ++a) {
    const HexPair pair = hex_pair(image.values[a]);
    pairs.emplace_back(pair.begin(), pair.end());
  }
  return pairs;
}

/// The deciding line of addresses 0 to last_address (kDefaultDecider for the default).
inline std::vector<std::int64_t> image_deciders(const ImageTable& image) {
  if (!image.deciders) return {};
  return std::vector<std::int64_t>(image.deciders.get(),
                                   image.deciders.get() + image.last_address + 1);
}

}  // namespace stf
