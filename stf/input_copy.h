// Inputs read once: a table or an image that comes through a pipe, a FIFO, a device or
// standard input is copied, as it is read, into a temporary file no name leads to, so
// that looking at it twice (its format, then its contents; its lines, then the texts of
// some again) never loses a byte and never waits on a writer that has gone.
#pragma once

#include <cstdint>
#include <string>

#include "recordio/descriptor.h"
#include "stf/failure.h"

namespace stf {

/// The most bytes stf takes from a pipe, a FIFO or standard input, and the largest file
/// it reads: a table or an image file past it is refused before it is read.
inline constexpr std::uint64_t kLargestStreamedInput = std::uint64_t{1} << 30;

/// Where an input can be read from as often as needed.
struct ReadableInput {
  std::string path;  ///< the path to open: the one given, or the copy's under /proc
  Descriptor copy;   ///< the copy, held open while it is read; none for a regular file
};

/// The input at `path` ("-": standard input) as a file that can be read again: a regular
/// file as it is, anything else copied once into a temporary file (in $TMPDIR, else
/// /tmp); either refused past kLargestStreamedInput bytes. The failure's message is the
/// reason alone, for the caller to name the input.
[[nodiscard]] Result<ReadableInput> readable_input(const std::string& path);

}  // namespace stf
