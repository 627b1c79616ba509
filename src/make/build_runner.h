// Getting a build's output: running the build command with its output shown
// as it comes and captured, or reading output saved earlier.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin::make {

// What a build gave.
struct BuildOutput {
  // Standard output and standard error together, in the order written (both
  // go to one pipe). At most kMaxCaptured bytes; `cut` tells when more came.
  std::string text;
  bool cut = false;
  // The command's exit status; 128 + the signal for a command a signal ended.
  int status = 0;
  // The signal that ended the command, or 0.
  int signal = 0;
  // An ending signal that came to this program while the build ran (it was
  // passed on to the build, which was then ended), or 0.
  int endedBy = 0;
  // A log file is read in one piece into a buffer of its size (a string
  // would be filled with zeros first and grown by copies): its bytes.
  std::shared_ptr<char[]> logBytes;
  size_t logSize = 0;

  // The output: the log read in one piece, else `text`.
  std::string_view bytes() const {
    return logBytes ? std::string_view(logBytes.get(), logSize) : std::string_view(text);
  }
};

// How long the build's processes get to end after a signal was passed on
// to them, before they are killed; and how long the output pipe must stay
// quiet after the build's own process ended before reading stops (a
// process the build left behind may hold it open).
inline constexpr int kEndingGraceMs = 1000;
inline constexpr int kQuietPipeMs = 300;

// More output than this is still shown but not kept for reading.
inline constexpr size_t kMaxCaptured = size_t{64} << 20;

// Runs command[0] (looked up in PATH, no shell in between) with the given
// arguments in a process group of its own, its standard output and standard
// error going to one pipe whose bytes are copied to `showFd` as they
// arrive. An ending signal to this program while it runs (^C and ^\ from
// the terminal among them) is passed to the build's group; after
// kEndingGraceMs what is left of the group is killed, and `endedBy` says
// which signal it was. Reading stops at the pipe's end, or kQuietPipeMs
// after the build's own process ended with nothing more coming. False, with
// a one-line reason in `error`, when the command could not be started.
bool runBuild(const std::vector<std::string>& command, int showFd, BuildOutput& out,
              std::string& error);

// Reads saved output from `fd` to its end, copying it to `showFd` as it comes
// (-1: not shown; a regular file is then read in one piece). False, with the reason in `error`,
// when reading fails.
bool readOutput(int fd, int showFd, BuildOutput& out, std::string& error);

}  // namespace kavrin::make
