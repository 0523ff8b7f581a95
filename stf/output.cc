/*
 * Sends text to the standard descriptors through write_all and turns its error number into a Done.
 * The failure's voice decides what tell prints, while its status is returned in every case.
 */
#include "stf/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "recordio/descriptor.h"

namespace stf {

Done put(Stream stream, std::string_view text) {
  const int error = write_all(stream == Stream::kOut ? STDOUT_FILENO : STDERR_FILENO, text);
  if (error == 0) return {};
  // Whoever read the output stopped reading: nothing more is wanted, nothing to say.
  if (error == EPIPE) return Failure{ExitStatus::kTrouble, "", Voice::kSilent};
  return trouble(std::string("write error: ") + std::strerror(error));
}

bool spill_to_stderr(std::string_view text) { return put(Stream::kErr, text).ok(); }

ExitStatus tell(std::string_view command, const Failure& failure) {
  switch (failure.voice) {
    // An empty command leaves just "stf: " before the message. The result of put is dropped, so a
    // failed write does not change the status.
    case Voice::kCommand:
      (void)put(Stream::kErr, (command.empty() ? std::string("stf: ") : "stf " + std::string(command) + ": ") +
                                   failure.message + "\n");
      break;
    // No newline is added here; the message must bring its own.
    case Voice::kAsIs:
      (void)put(Stream::kErr, failure.message);
      break;
    case Voice::kSilent:
      break;
  }
  return failure.status;
}

}  // namespace stf
