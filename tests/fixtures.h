// What several tests share: the small table every run test uses and the image it gives,
// the lines that close every console run, and the bound on a run's memory.
#pragma once

#include <string>

namespace stf::testing {

/// The lines of the small table after its titles: N = 4, two overlapping lines.
inline const std::string kSmallLines = " 4 00000000\r\n1XXX 00000001\r\n11XX 00000010\r\n";

/// The hex image the small table gives.
inline const std::string kSmallImage = "00 00 00 00 00 00 00 00 01 01 01 01 02 02 02 02\r\n\r\n";

/// The most memory a program may take on any input, in KiB; the sanitizers' own memory
/// would count, so under them there is no bound.
#if defined(STF2HEX_SANITIZED)
inline constexpr long kMemoryBoundKib = 1L << 40;
#else
inline constexpr long kMemoryBoundKib = 64 * 1024;
#endif

}  // namespace stf::testing

/// The bytes that close every run of the console compiler, after its final message.
#define CLOSING "\r\n\r\nStop - Program terminated.\r\n\r\n"
