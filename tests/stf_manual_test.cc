// The manual's synopsis follows the table of commands: every command is in it, nothing
// else is, and each command's options as its set-up declares them.
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "stf/command.h"

namespace stf {
namespace {

// A name as the manual's roff writes it: each '-' escaped.
std::string in_roff(const std::string& name) {
  std::string text;
  for (char c : name) text += c == '-' ? std::string("\\-") : std::string(1, c);
  return text;
}

// The synopsis lines of each command named in it ("stf explain" may have several).
std::map<std::string, std::string> synopsis_by_command() {
  std::ifstream manual(std::string(STF2HEX_SOURCE_DIR) + "/docs/stf.1");
  std::map<std::string, std::string> found;
  std::string line, current;
  bool in_synopsis = false;
  while (std::getline(manual, line)) {
    if (line.rfind(".SH", 0) == 0) {
      in_synopsis = line == ".SH SYNOPSIS";
      continue;
    }
    if (!in_synopsis) continue;
    if (line.rfind(".B stf ", 0) == 0) current = line.substr(7);
    found[current] += line + "\n";
  }
  return found;
}

TEST(Manual, SynopsisFollowsTheTableOfCommands) {
  std::map<std::string, std::string> synopsis = synopsis_by_command();
  ASSERT_FALSE(synopsis.empty());
  for (const Command& command : commands()) {
    const std::string name(command.name);
    ASSERT_TRUE(synopsis.count(name)) << name << " is not in the synopsis";
    const std::string& text = synopsis[name];
    CLI::App app{"test"};
    CLI::App* sub = app.add_subcommand(name, std::string(command.summary));
    (void)command.setup(*sub);
    for (const CLI::Option* option : sub->get_options()) {
      if (option->get_name() == "--help") continue;
      bool shown = false;
      for (const std::string& word : option->get_lnames())
        shown |= text.find(in_roff("--" + word)) != std::string::npos;
      for (const std::string& word : option->get_snames())
        shown |= text.find(in_roff("-" + word)) != std::string::npos;
      for (const std::string& word : {option->get_name()})
        shown |= option->get_lnames().empty() && option->get_snames().empty() &&
                 text.find(word) != std::string::npos;  // a positional: TABLE, A, B
      EXPECT_TRUE(shown) << name << " " << option->get_name() << " is not in the synopsis";
    }
    synopsis.erase(name);
  }
  for (const auto& [name, text] : synopsis) {
    // The lines before the first command, and the program's own options.
    if (name.empty() || name.rfind("\\-", 0) == 0) continue;
    ADD_FAILURE() << "the synopsis has '" << name << "', which is no command";
  }
}

}  // namespace
}  // namespace stf
