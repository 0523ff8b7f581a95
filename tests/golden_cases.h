// Whole runs of the program kept as data: the files before, the typed lines, and every
// byte expected on standard output and standard error, with the files left behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stf::testing {

/// Which channels a case runs on.
enum class Channels { kPipe, kTerminal, kBoth };

/// Stands in expected output for what only a redirected console writes after a typed
/// line: the next record goes out whole, its leading blank included.
inline constexpr char kAfterTyping = '\x01';

/// A file after the run: its exact bytes, or nullopt when it must not exist.
struct FileAfter {
  std::string name;                  ///< file name in the run directory
  std::optional<std::string> bytes;  ///< expected contents, or absent
};

/// One whole run.
struct GoldenCase {
  std::string name;                                        ///< test name
  std::vector<std::pair<std::string, std::string>> files;  ///< files before the run
  std::string typed;                                       ///< bytes typed
  Channels channels = Channels::kBoth;                     ///< where it runs
  std::string out;                                         ///< standard output
  std::string err;                                         ///< standard error
  int exit_status = 0;                                     ///< exit status
  std::vector<FileAfter> after;                            ///< files checked afterwards
};

/// A state table file for N = 14 with overlapping lines.
extern const std::string kTable14;

/// The memory contents kTable14 must give.
std::vector<std::uint8_t> memory14();

/// Every golden case.
const std::vector<GoldenCase>& golden_cases();

/// A title as echoed: cut or padded to 65 columns.
std::string title65(const std::string& title);

/// The hex image file for the given memory contents.
std::string hex_image(const std::vector<std::uint8_t>& memory);

/// The expected output for the channel: kAfterTyping becomes a blank on a pipe.
std::string for_channel(const std::string& expected, bool terminal);

}  // namespace stf::testing
