// The one way a step of `stf` fails: a Failure (what to tell, the exit status it ends
// the command with) handed back as a value, up to the one place that reports it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace stf {

/// What `stf` exits with.
enum class ExitStatus : int {
  kSuccess = 0,      ///< the job was done
  kTableErrors = 1,  ///< the table has errors (for check, warnings made errors; diff: differ)
  kTrouble = 2,      ///< a usage error, or a file that cannot be read or written
};

/// How a failure's message is shown.
enum class Voice {
  kCommand,  ///< one line after "stf COMMAND: "
  kAsIs,     ///< text already in its final form (a table's diagnostics and summary)
  kSilent,   ///< nothing (standard output went away: a closed pipe)
};

/// Why a command cannot go on.
struct Failure {
  ExitStatus status = ExitStatus::kTrouble;  ///< what the command exits with
  std::string message;                       ///< without "stf COMMAND: " or a line end
  Voice voice = Voice::kCommand;             ///< how it is shown
};

/// A trouble failure with that message: the usual kind.
[[nodiscard]] inline Failure trouble(std::string message) {
  return {ExitStatus::kTrouble, std::move(message), Voice::kCommand};
}

/// A value, or the failure that came instead of it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}           ///< success
  Result(Failure failure) : held_(std::move(failure)) {}  ///< failure

  /// Whether it holds a value.
  [[nodiscard]] bool ok() const { return held_.index() == 0; }
  /// The value; only when ok().
  [[nodiscard]] T& operator*() { return std::get<0>(held_); }
  /// The value; only when ok().
  [[nodiscard]] const T& operator*() const { return std::get<0>(held_); }
  /// The value's members; only when ok().
  [[nodiscard]] T* operator->() { return &std::get<0>(held_); }
  /// The value's members; only when ok().
  [[nodiscard]] const T* operator->() const { return &std::get<0>(held_); }
  /// The failure; only when not ok().
  [[nodiscard]] const Failure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

/// A step that gives nothing back but may fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;                                     ///< success
  Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}  ///< failure

  /// Whether it succeeded.
  [[nodiscard]] bool ok() const { return ok_; }
  /// The failure; only when not ok().
  [[nodiscard]] const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
  bool ok_ = true;
};

/// Success of a step that gives nothing back.
using Done = Result<void>;

}  // namespace stf
