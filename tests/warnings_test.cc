// The registry of warnings: each name belongs to one command with its default, the -W
// arguments that turn them on and off or name nothing, and the help that lists them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "stf/command_line.h"
#include "stf/warnings.h"

namespace stf {
namespace {

// The names are the command line's: they are written down here, not taken from the code.
const struct {
  // One row for each warning, and a new warning needs a row here too: the tests compare the size
  // of this table with the registry and with the lines of the help.
  const char* name;
  WarningCommand command;
  ByDefault by_default;
} kNames[] = {
    {"shadowed", WarningCommand::kCheck, ByDefault::kOn},
    {"default", WarningCommand::kCheck, ByDefault::kOn},
    {"trailing-digits", WarningCommand::kCheck, ByDefault::kOn},
    {"duplicate", WarningCommand::kCheck, ByDefault::kOn},
    {"title", WarningCommand::kCheck, ByDefault::kOn},
    {"redundant", WarningCommand::kCheck, ByDefault::kOff},
    {"unused-decided", WarningCommand::kCheck, ByDefault::kOn},
    {"unreachable", WarningCommand::kGraph, ByDefault::kOn},
    {"trap", WarningCommand::kGraph, ByDefault::kOn},
    {"default-state", WarningCommand::kGraph, ByDefault::kOn},
    {"undescribed", WarningCommand::kGraph, ByDefault::kOn},
};

// Relies on there being two commands: any value but kCheck maps to kCheck, so a third command
// would need more than this switch.
WarningCommand other(WarningCommand command) {
  return command == WarningCommand::kCheck ? WarningCommand::kGraph : WarningCommand::kCheck;
}

// The registry's entry of that name, or none.
const WarningInfo* registered(std::string_view name) {
  // A linear search for the exact name. The null result lets a caller report a missing name with
  // ASSERT_NE before it follows the pointer.
  for (const WarningInfo& info : all_warnings())
    if (info.name == name) return &info;
  return nullptr;
}

TEST(Registry, EachNameIsOneCommandsWithItsDefault) {
  // With equal sizes and every name below found, the registry can't hold an entry that kNames
  // lacks, as the names in kNames are distinct.
  ASSERT_EQ(all_warnings().size(), std::size(kNames));
  for (const auto& n : kNames) {
    const WarningInfo* info = registered(n.name);
    ASSERT_NE(info, nullptr) << n.name;
    EXPECT_EQ(warning_name(info->warning), n.name);
    EXPECT_EQ(info->command, n.command) << n.name;
    EXPECT_FALSE(info->help.empty()) << n.name;
    // Its command's options start with the default and take both switches.
    WarningOptions own(n.command);
    EXPECT_EQ(own.on(info->warning), n.by_default == ByDefault::kOn) << n.name;
    // Off comes before on, so that each row sees at least one real change: a warning on by default
    // loses its bit and gets it back, while "redundant", off by default, stays off and is then
    // turned on.
    ASSERT_TRUE(apply_warning_flag(std::string("no-") + n.name, own).ok()) << n.name;
    EXPECT_FALSE(own.on(info->warning)) << n.name;
    ASSERT_TRUE(apply_warning_flag(n.name, own).ok()) << n.name;
    EXPECT_TRUE(own.on(info->warning)) << n.name;
    // The other command's never have it, and refuse it, saying whose it is.
    WarningOptions foreign(other(n.command));
    // Copied before the refused call, to show at the end that a failure leaves the enabled set as
    // it was.
    const WarningOptions before = foreign;
    EXPECT_FALSE(foreign.on(info->warning)) << n.name;
    const Done refused = apply_warning_flag(n.name, foreign);
    ASSERT_FALSE(refused.ok()) << n.name;
    // For "trap" this is "'trap' is a warning of stf graph, not of stf check".
    EXPECT_EQ(refused.failure().message, "'" + std::string(n.name) + "' is a warning of stf " +
                                             std::string(command_name(n.command)) +
                                             ", not of stf " +
                                             std::string(command_name(other(n.command))))
        << n.name;
    EXPECT_EQ(foreign.enabled, before.enabled) << n.name;
  }
}

TEST(Registry, ArgumentsThatNameNothing) {
  WarningOptions options(WarningCommand::kCheck);
  const WarningOptions before = options;
  // The message quotes what is left once a single leading "no-" is taken off: "no-no-shadowed"
  // leaves "no-shadowed", and both "no-" and "" leave an empty name. Case counts, so "ERROR" is
  // not the switch "error".
  const struct {
    const char* flag;
    const char* message;
  } cases[] = {
      {"shadow", "'shadow' names no warning"},
      {"no-shadow", "'shadow' names no warning"},
      {"no-no-shadowed", "'no-shadowed' names no warning"},
      {"no-", "'' names no warning"},
      {"", "'' names no warning"},
      {"Shadowed", "'Shadowed' names no warning"},
      {"ERROR", "'ERROR' names no warning"},
  };
  for (const auto& c : cases) {
    const Done refused = apply_warning_flag(c.flag, options);
    ASSERT_FALSE(refused.ok()) << c.flag;
    EXPECT_EQ(refused.failure().message, c.message) << c.flag;
    EXPECT_EQ(refused.failure().status, ExitStatus::kTrouble) << c.flag;
  }
  EXPECT_EQ(options.enabled, before.enabled);
  EXPECT_EQ(options.are, WarningsAre::kWarnings);
  // "error" goes through the same function as the names but changes only how warnings are treated,
  // not which are enabled. Both commands accept it.
  ASSERT_TRUE(apply_warning_flag("error", options).ok());
  EXPECT_EQ(options.are, WarningsAre::kErrors);
  EXPECT_EQ(options.enabled, before.enabled);
  WarningOptions graph(WarningCommand::kGraph);
  ASSERT_TRUE(apply_warning_flag("error", graph).ok());
  EXPECT_EQ(graph.are, WarningsAre::kErrors);
}

TEST(Registry, HelpListsEveryWarningALine) {
  const std::string help = warnings_help();
  std::vector<std::string> lines;
  // Cuts the text at each line end and drops the '\n'. The assertion must stop the loop when none
  // is found: npos + 1 wraps to 0 and the scan would start over.
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the help ends in a line end";
    lines.push_back(help.substr(start, end - start));
  }
  // One line for each name and one for the heading: 11 + 1 = 12.
  ASSERT_EQ(lines.size(), std::size(kNames) + 1);
  EXPECT_EQ(lines[0], "Warnings (-WNAME turns one on, -Wno-NAME off, -Werror makes them errors):");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  for (const auto& n : kNames) {
    const WarningInfo* info = registered(n.name);
    ASSERT_NE(info, nullptr) << n.name;
    // The space after the name keeps "default" from matching the line of "default-state".
    const std::string start = "  " + std::string(n.name) + " ";
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.starts_with(start); });
    ASSERT_NE(at, lines.end()) << n.name;
    // The spaces around both columns are part of the match, so the command and its default must
    // stand next to each other as whole words.
    EXPECT_NE(at->find(" " + std::string(command_name(n.command)) +
                       (n.by_default == ByDefault::kOn ? "  on " : "  off ")),
              std::string::npos)
        << *at;
    EXPECT_TRUE(at->ends_with(info->help)) << *at;
  }
  EXPECT_EQ(lines[6],
            "  redundant        check  off  a line without which no address would change");
  EXPECT_EQ(lines[9],
            "  trap             graph  on   a state that is never left (which may be meant)");
}

// stf --help ends with the registry's list, and each command's -W help names its own.
TEST(WarningRegistry, HelpOfTheProgramAndOfEachCommand) {
  const auto help_of = [](std::vector<std::string> words) {
    // The pointers go into the strings of words, which is taken by value, so they stay valid and
    // writable throughout the call.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    std::FILE* captured = std::tmpfile();
    // Keeps the real standard output so that it can be put back after the run. Text must have
    // reached the descriptor by then to be captured.
    const int out = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(captured), STDOUT_FILENO);
    (void)run_command_line(static_cast<int>(argv.size()), argv.data());
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
    // The duplicated descriptor shares its file offset with the temporary file, so the position
    // after the run is the length of what was written. It must be read before the rewind.
    std::string text(static_cast<std::size_t>(std::ftell(captured)), '\0');
    std::rewind(captured);
    text.resize(std::fread(text.data(), 1, text.size(), captured));
    std::fclose(captured);
    return text;
  };
  EXPECT_NE(help_of({"stf", "--help"}).find(warnings_help()), std::string::npos);
  const std::string check = help_of({"stf", "check", "--help"});
  const std::string graph = help_of({"stf", "graph", "--help"});
  for (const WarningInfo& info : all_warnings()) {
    const std::string& own = info.command == WarningCommand::kCheck ? check : graph;
    const std::string& other = info.command == WarningCommand::kCheck ? graph : check;
    EXPECT_NE(own.find(std::string(info.name)), std::string::npos) << info.name;
    // The comma marks an entry in a list of names, so a word such as "default" in the other
    // command's ordinary text doesn't count as naming the warning.
    EXPECT_EQ(other.find(" " + std::string(info.name) + ","), std::string::npos) << info.name;
  }
}

}  // namespace
}  // namespace stf
