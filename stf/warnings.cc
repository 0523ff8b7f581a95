/*
 * Holds the registry of warnings and derives the rest from it: the lookup by enum or by name, the
 * default options of a command, the effect of a -W argument and the help texts. A command builds
 * its WarningOptions, passes each -W argument through apply_warning_flag in turn, and then asks
 * on() about a kind. The bits in the options are indexed by the enum, as the table is.
 */
#include "stf/warnings.h"

#include <array>

namespace stf {
namespace {

using enum Warning;
using enum WarningCommand;

// A new warning needs an enumerator, a row at the same position here and a higher kWarningKinds.
// The order also shows in the help and in the lists of names.
constexpr std::array<WarningInfo, kWarningKinds> kWarnings{{
    {kShadowed, "shadowed", kCheck, ByDefault::kOn, "a line that later lines override everywhere"},
    {kDefault, "default", kCheck, ByDefault::kOn, "addresses no line matches, left at the default"},
    {kTrailingDigits, "trailing-digits", kCheck, ByDefault::kOn,
     "a value followed by more binary digits"},
    {kDuplicate, "duplicate", kCheck, ByDefault::kOn, "the same conditions as an earlier line"},
    {kTitle, "title", kCheck, ByDefault::kOn, "a title longer than the 65 columns echoed"},
    {kRedundant, "redundant", kCheck, ByDefault::kOff,
     "a line without which no address would change"},
    {kUnusedDecided, "unused-decided", kCheck, ByDefault::kOn,
     "a row that would decide addresses declared unused"},
    {kUnreachable, "unreachable", kGraph, ByDefault::kOn, "a state the reset state cannot reach"},
    {kTrap, "trap", kGraph, ByDefault::kOn, "a state that is never left (which may be meant)"},
    {kDefaultState, "default-state", kGraph, ByDefault::kOn,
     "a state partly or wholly left to the default"},
    {kUndescribed, "undescribed", kGraph, ByDefault::kOn, "a jump to a state no line describes"},
}};

// warning_info indexes the table by the enum.
constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < kWarnings.size(); ++i)
    if (static_cast<std::size_t>(kWarnings[i].warning) != i) return false;
  return true;
}
static_assert(in_enum_order(), "kWarnings must list the warnings in the order of the enum");

// Gives null for an unknown name, which apply_warning_flag turns into its message.
const WarningInfo* named(std::string_view name) {
  for (const WarningInfo& info : kWarnings)
    if (info.name == name) return &info;
  return nullptr;
}

}  // namespace

std::span<const WarningInfo> all_warnings() { return kWarnings; }

const WarningInfo& warning_info(Warning warning) {
  return kWarnings[static_cast<std::size_t>(warning)];
}

std::string_view warning_name(Warning warning) { return warning_info(warning).name; }

std::string_view command_name(WarningCommand command) {
  return command == kCheck ? "check" : "graph";
}

WarningOptions::WarningOptions(WarningCommand for_command) : command(for_command) {
  // Bits of the other command's warnings stay clear, so on() answers false for them.
  for (const WarningInfo& info : kWarnings)
    if (info.command == command && info.by_default == ByDefault::kOn)
      enabled.set(static_cast<std::size_t>(info.warning));
}

bool WarningOptions::on(Warning warning) const {
  return enabled.test(static_cast<std::size_t>(warning));
}

Done apply_warning_flag(std::string_view flag, WarningOptions& options) {
  // Tested before the names, so "error" changes only what warnings count as and turns none on.
  // "no-error" gets past this and fails as an unknown name.
  if (flag == "error") {
    options.are = WarningsAre::kErrors;
    return {};
  }
  const bool off = flag.starts_with("no-");
  const std::string_view name = off ? flag.substr(3) : flag;
  const WarningInfo* info = named(name);
  if (info == nullptr) return trouble("'" + std::string(name) + "' names no warning");
  // Another command's name would be taken and do nothing: say whose it is.
  if (info->command != options.command)
    return trouble("'" + std::string(name) + "' is a warning of stf " +
                   std::string(command_name(info->command)) + ", not of stf " +
                   std::string(command_name(options.command)));
  // The last argument for a name wins: "title" after "no-title" leaves it on.
  options.enabled.set(static_cast<std::size_t>(info->warning), !off);
  return {};
}

std::string warning_names(WarningCommand command) {
  std::string text;
  for (const WarningInfo& info : kWarnings) {
    if (info.command != command) continue;
    if (!text.empty()) text += ", ";
    text += info.name;
    if (info.by_default == ByDefault::kOff) text += " (off by default)";
  }
  return text;
}

std::string warnings_help() {
  std::string text = "Warnings (-WNAME turns one on, -Wno-NAME off, -Werror makes them errors):\n";
  for (const WarningInfo& info : kWarnings) {
    std::string line = "  " + std::string(info.name);
    // Pads the name to a fixed column. The longest, "trailing-digits", takes 17 of the 19
    // characters with its indent; resize would cut a name that went beyond them.
    line.resize(19, ' ');
    line += std::string(command_name(info.command)) + "  ";
    line += info.by_default == ByDefault::kOn ? "on   " : "off  ";
    text += line + std::string(info.help) + "\n";
  }
  return text;
}

}  // namespace stf
