// Result codes of console and file operations, shared by every unit that does I/O.
// Callers only distinguish success, end of file and "anything else".
#pragma once

#include <cstdint>

namespace stf {

/// Signed result of a file operation: 0 success, -1 end of file, positive failure.
using Status = std::int32_t;

/// The operation succeeded.
inline constexpr Status kOk = 0;
/// A read met the end of the file.
inline constexpr Status kEndOfFile = -1;
/// A field did not hold a valid integer.
inline constexpr Status kInvalidInteger = 6101;
/// A file could not be opened (absent, refused, a directory, too many files).
inline constexpr Status kOpenRefused = 6416;
/// A typed line of 132 bytes without a line end.
inline constexpr Status kLineTooLong = 6407;
/// A write refused by the operating system.
inline constexpr Status kWriteRefused = 6421;
/// A write that found no room on the device.
inline constexpr Status kDiskFull = 6422;
/// A read refused by the operating system.
inline constexpr Status kReadRefused = 6500;
/// End of input on a read that has no status handling of its own.
inline constexpr Status kEndOfInput = 6501;

}  // namespace stf
