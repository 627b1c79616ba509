// The real program in a pseudo-terminal, its output fed into a terminal
// emulator (libvterm) so that tests read the screen a user would see.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kavrin::testing {

// Generous: a test waits this long for the screen before it fails.
inline constexpr std::chrono::milliseconds kScreenTimeout{5000};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One cell of the emulated terminal: its text (UTF-8, " " for an empty cell)
// and its colours as shown, reverse video already applied.
struct TermCell {
  std::string text;
  Rgb fg, bg;
  // The colours as the program set them, before reverse video: a palette
  // index (0..255), kDefaultColour, or kRgbColour for a 24-bit colour.
  int fgIndex = -1, bgIndex = -1;
  bool bold = false;
  bool reverse = false;
};
inline constexpr int kDefaultColour = -1;
inline constexpr int kRgbColour = -2;

struct PtyOptions {
  std::string program;            // path of the program to run
  std::vector<std::string> args;  // argv[1..]
  std::string cwd;                // working directory ("" keeps the test's)
  std::string term = "xterm-256color";
  int cols = 80, rows = 25;
  std::vector<std::string> env;   // extra NAME=value entries; they replace the fixed ones
  bool stdinFromDevNull = false;  // standard input /dev/null, output the terminal
  // Runs the program under a small shell with job control, as the job in
  // the terminal's foreground, so that it can be stopped and continued
  // (suspend(), resume()). Otherwise the program leads the terminal's
  // session, where the system ignores the stop signals of a terminal.
  bool jobControl = false;
};

// A running program on a pseudo-terminal of the given size. The environment is
// small and fixed (TERM, a UTF-8 locale, HOME, PATH and the extras) so that
// the user's settings do not leak into tests. Destroying the session kills a
// program that is still running.
class PtySession {
 public:
  explicit PtySession(PtyOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends bytes as typed on the terminal.
  void send(std::string_view bytes);
  // Sends text as a terminal pastes it: inside the bracketed-paste marks.
  void paste(std::string_view text);
  // Sends keys written in the key notation (see key_bytes.h), as the
  // session's terminal type sends them (an xterm's for a type it does not know).
  void sendKeys(std::string_view notation);

  // Reads output until the predicate holds or the timeout passes; true when
  // it held.
  bool waitUntil(const std::function<bool()>& holds,
                 std::chrono::milliseconds timeout = kScreenTimeout);
  // Waits until the text (UTF-8) stands on the screen, on one row or wrapped
  // from one row into the next.
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = kScreenTimeout);
  // Waits for the program to end, reading its output to the last byte. The
  // exit code, 128 + the signal number for a killed program, or nothing on
  // timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = kScreenTimeout);
  bool exited() const { return exitStatus_.has_value(); }

  // Resizes the terminal as a window does: the emulator's screen, then the
  // pty's size, which sends SIGWINCH to the program.
  void resize(int cols, int rows);
  // Closes the terminal's master side, as a lost connection does: the
  // program gets SIGHUP and its reads fail. The screen is final after it.
  void hangUp();
  // With jobControl: stops the program as a shell's ^Z does (SIGTSTP) and
  // waits until the shell has seen it stop and taken the terminal back;
  // false on timeout.
  bool suspend(std::chrono::milliseconds timeout = kScreenTimeout);
  // With jobControl: continues it in the foreground, as the shell's fg does.
  void resume();
  // Reads at most this many bytes each time the output is read (0: no
  // limit), as over a slow line.
  void setReadChunk(size_t bytes) { readChunk_ = bytes; }
  // Reads what output is there without waiting (one chunk with a limit set).
  size_t readSome() { return pump(std::chrono::milliseconds(0)); }

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // A screen row, 1-based, as UTF-8 with trailing blanks removed.
  std::string row(int r) const;
  std::vector<std::string> rowsText() const;
  // All rows one after the other at full width, so that text which wrapped
  // from one row into the next reads whole.
  std::string flowText() const;
  // Every row, numbered, for failure messages.
  std::string dump() const;
  // Rows that scrolled off the top, oldest first, trailing blanks removed.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  // 1-based column and row.
  TermCell cell(int col, int row) const;
  int cursorCol() const;  // 1-based
  int cursorRow() const;  // 1-based
  // All bytes the program wrote so far.
  const std::string& output() const { return output_; }
  // The program's process (under jobControl, not the shell's).
  pid_t pid() const { return programPid_; }
  // The terminal's modes as the program left them (raw, cooked, echo).
  termios terminalModes() const;

 private:
  // Reads what is available, waiting at most `wait` for the first byte; gives
  // the number of bytes read.
  size_t pump(std::chrono::milliseconds wait);
  void reap(bool block);
  friend struct PtyCallbacks;

  std::string term_;
  int master_ = -1;
  pid_t pid_ = -1;         // the child on the terminal: the program or the shell
  pid_t programPid_ = -1;  // the program
  size_t readChunk_ = 0;
  int statusFd_ = -1;  // the job shell's status pipe
  int stops_ = 0;      // stops the shell has reported
  int cols_, rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::optional<int> exitStatus_;
  bool closed_ = false;
  std::string output_;
  std::vector<std::string> scrollback_;
};

// The result of running a program with plain pipes (no terminal).
struct PlainResult {
  int exitCode = -1;  // 128 + signal for a killed program, -1 on timeout
  std::string out;    // standard output
  std::string err;    // standard error
};

// Runs a program with standard output and error on pipes and standard input
// from `stdinData` through a pipe, or from /dev/null when it is null.
PlainResult runPlain(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::string* stdinData = nullptr,
                     std::chrono::milliseconds timeout = kScreenTimeout);

}  // namespace kavrin::testing
