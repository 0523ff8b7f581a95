// Reading a whole image back as text, so that tests compare it with what they expect in
// one assertion.
#pragma once

#include <string>
#include <vector>

#include "compiler/image_table.h"

namespace stf {

/// The entries of addresses 0 to last_address, each as its two hex digits.
inline std::vector<std::string> image_text(const ImageTable& image) {
  std::vector<std::string> pairs;
  for (std::int32_t a = 0; a <= image.last_address; ++a) {
    const HexPair pair = entry(image, a);
    pairs.emplace_back(pair.begin(), pair.end());
  }
  return pairs;
}

}  // namespace stf
