/*
 * Runs a program on a pseudo-terminal or on plain pipes and collects what it writes. In a terminal
 * session one read routine takes output from the master side, keeps the raw bytes and feeds the
 * emulator, from which the text, cell and cursor readers take their answers. Nothing reads in the
 * background: the screen moves on only while a call that pumps output is running. With job control
 * a small shell process sits between the test and the program and reports through a pipe.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/key_bytes.h"

namespace kavrin::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The emulator's colours for "no colour set": light grey on black, as a PC
// screen starts.
constexpr VTermColor rgbColour(uint8_t r, uint8_t g, uint8_t b) {
  VTermColor c{};
  c.rgb.type = VTERM_COLOR_RGB;
  c.rgb.red = r;
  c.rgb.green = g;
  c.rgb.blue = b;
  return c;
}

// Encodes one code point by its size, with six bits in each continuation byte. U+00E9 takes the
// two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A cell can hold a base character followed by combining marks, so its text may be several code
// points. An empty cell reads as a blank, which keeps later columns in place when cells are joined
// into a row.
std::string cellText(const VTermScreenCell& c) {
  std::string s;
  if (c.chars[0] == 0) return " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) appendUtf8(s, c.chars[i]);
  return s;
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Folds a wait status into one number as shells do: exit code 3 stays 3, and death by SIGKILL (9)
// gives 137. A status that is neither an exit nor a death by signal gives -1.
int statusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::vector<std::string> childEnvironment(const PtyOptions& o) {
  std::vector<std::string> env = {"TERM=" + o.term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=/tmp",
                                  "PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const std::string& extra : o.env) {
    // The name keeps its '=' so that only the same variable matches: an extra TERM=dumb removes
    // the entry starting with "TERM=" and is then added. Of two extras with the same name, the
    // later one wins.
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(extra);
  }
  return env;
}

// Runs in a forked child and does not come back. Failures leave through _exit, which skips the
// exit handlers and stdio buffers copied from the test process: 126 when the directory cannot be
// entered, 127 when the program cannot be started. The directory changes first, so a relative
// program path is resolved against cwd, and execve does no PATH search.
[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::string>& env, const std::string& cwd) {
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// What the shell of a jobControl session tells the test through its status
// pipe: the program's pid first, then one of these bytes for each stop.
constexpr char kStopped = 'S';

// The shell of a jobControl session, in the child that leads the terminal's
// session. It starts the program as a job of its own process group in the
// terminal's foreground; when the program stops it takes the terminal back,
// clears the screen and says so (as a shell with a prompt would scribble on
// it), and on SIGUSR1 it gives the terminal to the job again and continues
// it, as fg does. It ends with the program's exit code.
[[noreturn]] void runJobShell(const PtyOptions& o, const std::vector<std::string>& env,
                              int statusFd) {
  // The shell calls tcsetpgrp while its group is in the background, for which the default SIGTTOU
  // action would stop it.
  signal(SIGTTOU, SIG_IGN);
  sigset_t waitFor;
  sigemptyset(&waitFor);
  sigaddset(&waitFor, SIGCHLD);
  sigaddset(&waitFor, SIGUSR1);
  // Blocked before the fork, so that a SIGCHLD from a job that ends at once stays pending until
  // sigwait collects it.
  sigprocmask(SIG_BLOCK, &waitFor, nullptr);
  const pid_t job = fork();
  if (job < 0) _exit(125);
  if (job == 0) {
    close(statusFd);
    // Job and shell both set the process group, here and after the fork, because either may run
    // first. Whichever comes first, the group exists before that process hands it the terminal.
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    // An ignored signal and a blocked mask both survive execve, so they are undone here; otherwise
    // the program would start with the shell's settings.
    signal(SIGTTOU, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &waitFor, nullptr);
    execProgram(o.program, o.args, env, o.cwd);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  (void)!write(statusFd, &job, sizeof job);
  for (;;) {
    int sig = 0;
    sigwait(&waitFor, &sig);
    if (sig == SIGUSR1) {
      tcsetpgrp(STDIN_FILENO, job);
      // The negative pid continues the whole process group, including children the job may have
      // started. The terminal was handed over first, so the job wakes up in the foreground.
      kill(-job, SIGCONT);
      continue;
    }
    int status = 0;
    // One pending SIGCHLD can stand for several changes, so the loop asks until there is nothing
    // left to report. WUNTRACED makes stops visible as well as ends. A job killed by SIGKILL makes
    // the shell exit with 137, the same number the test would get without the shell.
    while (waitpid(job, &status, WNOHANG | WUNTRACED) == job) {
      if (!WIFSTOPPED(status)) _exit(statusCode(status));
      tcsetpgrp(STDIN_FILENO, getpgrp());
      // Homes the cursor, clears the screen and leaves a marker that suspend() looks for. It is
      // written before the status byte, so the marker is already on its way when the test learns
      // of the stop.
      constexpr char kNote[] = "\033[H\033[2J[stopped]\r\n";
      (void)!write(STDOUT_FILENO, kNote, sizeof kNote - 1);
      (void)!write(statusFd, &kStopped, 1);
    }
  }
}

}  // namespace

// The emulator's callbacks into the session.
struct PtyCallbacks {
  // Called by the emulator while pump() feeds it, so a program that asks a question gets its
  // answer during the same read.
  static void output(const char* s, size_t len, void* user) {
    // Answers to the program's queries (cursor position, device attributes).
    auto* self = static_cast<PtySession*>(user);
    if (self->master_ >= 0) writeAll(self->master_, std::string_view(s, len));
  }
  // Receives a row as it leaves the top of the screen. The cells are joined at full width and
  // trimmed only at the end, so blanks inside the line survive.
  static int pushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<PtySession*>(user);
    std::string line;
    for (int c = 0; c < cols; ++c) line += cellText(cells[c]);
    self->scrollback_.push_back(trimRight(line));
    return 1;
  }
};

// Sets up the emulator before starting the program, so it is ready for the first byte of output.
// On return the program's pid is known; with job control this means waiting for the shell to
// report it.
PtySession::PtySession(PtyOptions o) : term_(o.term), cols_(o.cols), rows_(o.rows) {
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because the emulator keeps the pointer rather than a copy of the table.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = nullptr,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = &PtyCallbacks::pushLine,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  const VTermColor fg = rgbColour(170, 170, 170), bg = rgbColour(0, 0, 0);
  vterm_state_set_default_colors(vterm_obtain_state(vt_), &fg, &bg);
  vterm_screen_reset(screen_, 1);

  const std::vector<std::string> env = childEnvironment(o);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  int status[2] = {-1, -1};
  // Close-on-exec keeps the status pipe out of the program, while the shell, which is forked
  // without an exec, can still write to it.
  if (o.jobControl && pipe2(status, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  // Both ways through the child end in a function that does not return, so only the parent reaches
  // the code below this block.
  if (pid_ == 0) {
    if (o.stdinFromDevNull) {
      int fd = open("/dev/null", O_RDONLY);
      dup2(fd, STDIN_FILENO);
      close(fd);
    }
    if (o.jobControl) {
      close(status[0]);
      runJobShell(o, env, status[1]);
    }
    execProgram(o.program, o.args, env, o.cwd);
  }
  // Without non-blocking mode, pump() would hang once it had drained the output, and send() would
  // hang on a full input queue.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  programPid_ = pid_;
  if (o.jobControl) {
    // The parent's copy of the write end must go before the read below: if the shell dies early,
    // the read then meets end of file and the constructor throws instead of waiting for ever.
    close(status[1]);
    statusFd_ = status[0];
    pid_t job = -1;
    if (read(statusFd_, &job, sizeof job) != static_cast<ssize_t>(sizeof job))
      throw std::runtime_error("the job shell did not start the program");
    programPid_ = job;
  }
}

// With job control the program is in a process group of its own and would outlive the shell, so it
// is killed separately. The blocking reap afterwards leaves no zombie behind.
PtySession::~PtySession() {
  if (!exitStatus_ && pid_ > 0) {
    if (programPid_ != pid_) kill(programPid_, SIGKILL);
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (statusFd_ >= 0) close(statusFd_);
  vterm_free(vt_);
}

// Loops over partial writes until all bytes are taken. Any error other than a full queue or an
// interrupted call drops the rest silently, as does a terminal that was hung up.
void PtySession::send(std::string_view bytes) {
  while (master_ >= 0 && !bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program's input is full: read its output meanwhile, since it may
      // be waiting for us to take that before it reads on.
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 0) <= 0) pump(std::chrono::milliseconds(5));
    } else {
      return;
    }
  }
}

void PtySession::paste(std::string_view text) {
  send("\x1b[200~" + std::string(text) + "\x1b[201~");
}

void PtySession::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  // The emulator changes size first, so that whatever the program redraws on SIGWINCH is read at
  // the new width.
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::hangUp() {
  // Take what the program wrote so far first: it is gone with the master.
  while (pump(std::chrono::milliseconds(0)) > 0) {
  }
  close(master_);
  // With no master, send() and the emulator's answers do nothing; the closed flag below turns
  // pump() into a plain sleep.
  master_ = -1;
  closed_ = true;
}

bool PtySession::suspend(std::chrono::milliseconds timeout) {
  if (statusFd_ < 0) throw std::logic_error("suspend needs a jobControl session");
  // Success is a rise in the count of stops, so stops reported for earlier calls do not satisfy
  // this one.
  const int before = stops_;
  kill(programPid_, SIGTSTP);
  const auto deadline = Clock::now() + timeout;
  while (stops_ == before && Clock::now() < deadline) {
    // Output is taken while waiting, since a program blocked on a full terminal might not get as
    // far as stopping.
    pump(std::chrono::milliseconds(0));
    pollfd p{statusFd_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char c;
      if (read(statusFd_, &c, 1) == 1 && c == kStopped) ++stops_;
    }
  }
  if (stops_ == before) return false;
  // The shell's note on the screen.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Only the time left from the same deadline is used, so both waits together keep to the caller's
  // timeout.
  return waitForText("[stopped]", std::max(left, std::chrono::milliseconds(0)));
}

void PtySession::resume() {
  kill(pid_, SIGUSR1);
}

void PtySession::sendKeys(std::string_view notation) {
  bool known = false;
  for (std::string_view t : kKnownTerminals) known = known || t == term_;
  send(terminalBytes(notation, known ? term_ : "xterm-256color"));
}

// Records the exit status once. After that the pid may belong to another process, so later calls
// return early. Under job control the process waited for is the shell, which passes on the
// program's code.
void PtySession::reap(bool block) {
  if (exitStatus_ || pid_ <= 0) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) exitStatus_ = statusCode(status);
}

// Waits only for the first byte, then reads until the terminal is empty or, with a chunk limit,
// after a single read. A return of 0 may mean a timeout, an interrupted read or a closed terminal;
// closed_ tells the last case apart.
size_t PtySession::pump(std::chrono::milliseconds wait) {
  if (closed_) {
    // Nothing more can come; do not spin while waiting for the exit.
    poll(nullptr, 0, static_cast<int>(wait.count()));
    return 0;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return 0;
  size_t total = 0;
  char buf[4096];
  // A limit above the buffer size is cut to 4096 bytes, yet it still means one read per call.
  const size_t chunk = readChunk_ > 0 && readChunk_ < sizeof buf ? readChunk_ : sizeof buf;
  for (;;) {
    ssize_t n = read(master_, buf, chunk);
    if (n > 0) {
      output_.append(buf, static_cast<size_t>(n));
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
      total += static_cast<size_t>(n);
      if (readChunk_ > 0) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    // EIO or end of file: every writer of the terminal has gone.
    closed_ = true;
    break;
  }
  vterm_screen_flush_damage(screen_);
  return total;
}

// The predicate is tested before the clock, so a zero timeout still checks the present screen
// once. It runs again after every read and should be cheap and free of side effects.
bool PtySession::waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (holds()) return true;
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(20));
    // Nothing more will come once the terminal has closed: the screen is final.
    if (closed_) return holds();
  }
}

bool PtySession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  // Rows are joined untrimmed, so on 80 columns "hello" starting at column 78 is found although
  // "lo" stands on the next row. Text that ends short of the edge is followed by its blanks.
  return waitUntil([&] { return flowText().find(text) != std::string::npos; }, timeout);
}

std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // Reading comes before the exit check because a program can block on a full terminal and would
    // then not end. Once the terminal has closed, this call is the pause that paces the loop.
    pump(std::chrono::milliseconds(20));
    reap(false);
    if (exitStatus_) {
      // Take what is still in the terminal's buffer.
      while (pump(std::chrono::milliseconds(0)) > 0) {
      }
      return exitStatus_;
    }
  }
  return std::nullopt;
}

std::string PtySession::row(int r) const {
  std::string line;
  for (int c = 1; c <= cols_; ++c) line += cell(c, r).text;
  return trimRight(line);
}

std::vector<std::string> PtySession::rowsText() const {
  std::vector<std::string> out;
  for (int r = 1; r <= rows_; ++r) out.push_back(row(r));
  return out;
}

std::string PtySession::flowText() const {
  std::string all;
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= cols_; ++c) all += cell(c, r).text;
  return all;
}

std::string PtySession::dump() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d|", r);
    s += num + row(r) + "\n";
  }
  s += "cursor at column " + std::to_string(cursorCol()) + ", row " + std::to_string(cursorRow());
  return s;
}

// Takes 1-based positions and turns them into the emulator's 0-based ones: row 25, column 80
// becomes 24, 79.
TermCell PtySession::cell(int col, int row) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  TermCell out;
  out.text = cellText(c);
  out.bold = c.attrs.bold;
  out.reverse = c.attrs.reverse;
  auto index = [](const VTermColor& colour, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
      return kDefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
    return kRgbColour;
  };
  // The indexes must be taken before the conversion below, which overwrites the colours with plain
  // RGB and loses whether they were default or palette entries.
  out.fgIndex = index(c.fg, true);
  out.bgIndex = index(c.bg, false);
  vterm_screen_convert_color_to_rgb(screen_, &c.fg);
  vterm_screen_convert_color_to_rgb(screen_, &c.bg);
  out.fg = Rgb{c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue};
  out.bg = Rgb{c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue};
  // A reversed cell in default colours therefore shows black on 170,170,170, while both indexes
  // still say default.
  if (out.reverse) std::swap(out.fg, out.bg);
  return out;
}

int PtySession::cursorCol() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.col + 1;
}

int PtySession::cursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.row + 1;
}

termios PtySession::terminalModes() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

// Collects both output pipes until they close, then waits for the exit, all under one deadline. On
// timeout the program is killed, and the result keeps the output read so far with exit code -1.
PlainResult runPlain(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::string* stdinData,
                     std::chrono::milliseconds timeout) {
  int out[2], err[2], in[2] = {-1, -1};
  if (pipe(out) != 0 || pipe(err) != 0 || (stdinData && pipe(in) != 0))
    throw std::runtime_error("pipe failed");
  PtyOptions o;
  const std::vector<std::string> env = childEnvironment(o);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int fd = stdinData ? in[0] : open("/dev/null", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // Leave the test's own terminal out of reach: no controlling terminal.
    setsid();
    execProgram(program, args, env, cwd);
  }
  // While the parent held these write ends open, its reads would not see end of file.
  close(out[1]);
  close(err[1]);
  if (stdinData) {
    close(in[0]);
    // A program that exits without reading its input then makes the write fail instead of killing
    // the test process. The setting covers the whole process and stays after the call.
    signal(SIGPIPE, SIG_IGN);
    writeAll(in[1], *stdinData);
    close(in[1]);
  }
  PlainResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int openPipes = 2;
  const auto deadline = Clock::now() + timeout;
  while (openPipes > 0 && Clock::now() < deadline) {
    if (poll(fds, 2, 20) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts as readable because a pipe closed without further data may report nothing
      // else; the read then returns 0 and closes it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips entries with a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // A program may close its output and keep running, so the exit needs a wait of its own.
  while (Clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.exitCode = statusCode(status);
      return result;
    }
    poll(nullptr, 0, 20);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return result;
}

}  // namespace kavrin::testing
