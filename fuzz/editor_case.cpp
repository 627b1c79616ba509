/*
 * Plays a Case against a real editor instance on a memory console and prints cases in readable
 * form. runCase writes the file, loads it, and queues keys, resizes and checks as one script
 * before the first Run, which then consumes it; later runs go on with the keys left over. What
 * breaks an expectation leaves as a CheckFailure, while a refused workspace or an oversized text
 * that was expected ends the case early with an ordinary result. keyNotation and describe turn the
 * same case into text, with keys mapped as runCase presses them.
 */
#include "editor_case.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "invariants.h"
#include "platform/file_form.h"
#include "platform/printer.h"
#include "sandbox_files.h"
#include "support/memory_console.h"

namespace kavrin::fuzz {

namespace {

// The size of a file's text as the editor holds it: cut at the first 1A of
// its last 512 bytes, then in the form its bytes have.
size_t heldSize(std::string_view bytes) {
  // In a file of 1000 bytes the search starts at 488: a 1A at 600 cuts the text to 600 bytes, one
  // at 100 stays as text. With no mark, npos makes substr keep everything.
  const size_t from = bytes.size() > 512 ? bytes.size() - 512 : 0;
  const size_t mark = bytes.find('\x1A', from);
  const std::string_view kept = bytes.substr(0, mark);
  platform::CharMap map;
  return platform::heldSize(kept, platform::detectForm(kept, mark != std::string_view::npos, map));
}

const char* errorText(uint16_t number) {
  // Both texts are literals, so the pointer stays valid however long the engine keeps it.
  return number % 2 ? "odd error" : "an even error with a longer text to show on the message line";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Keeps path separators out of typed keys, so a name given at a prompt cannot spell a path through
// directories. describe() uses the same mapping, so its listing shows what was pressed.
uint8_t safeKey(uint8_t ascii) {
  return ascii == '/' || ascii == '\\' ? '_' : ascii;
}

CaseResult runCase(const Case& c, SandboxFiles& files) {
  files.clear();
  platform::ScopedFileService fileScope(files);
  platform::MemoryConsole console;
  instance::EditorInstance ed;
  InvariantChecker checker(ed, console);
  CaseResult result;

  const std::string path = files.dir() + "/case.txt";
  // Printing appends to a file of the sandbox instead of starting a spooler.
  platform::setPrinterTarget(files.dir() + "/printer.out");
  if (c.fileExists) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
  }
  // kResume is masked out, since there is no earlier run to go on from. A refusal is accepted only
  // when the workspace ends at or before the start of the text area.
  if (ed.Init(console, c.workspaceSize, 1, 1, 80, 24, c.modeFlags & ~engine::mode::kResume, "",
              c.exitKeys.data(), nullptr) != 0) {
    if (c.workspaceSize > engine::kTextAreaStart)
      throw CheckFailure("Init refused a workspace that holds the state record");
    return result;
  }
  // The text may reach spaceEnd, the workspace's last byte.
  const size_t largest = c.workspaceSize - 1u - engine::kTextAreaStart;
  uint16_t loaded = ed.Load(path);
  // The expected answers are 1 for no file, 2 for a text over the room and 0 otherwise. The size
  // compared is that of the text as held, so a file larger than `largest` can still fit.
  if (loaded != (c.fileExists ? (heldSize(c.text) > largest ? 2 : 0) : 1))
    throw CheckFailure("Load gave " + std::to_string(loaded) + " for a file of " +
                       std::to_string(c.text.size()) + " bytes where " + std::to_string(largest) +
                       " fit");
  // A missing file (1) goes on to the runs; only a refused text stops here, with no runs counted.
  if (loaded >= 2) return result;
  ed.Reset();
  // A copy, because the case is const and the engine gets a plain pointer to the bytes. It has to
  // live until the last run is over.
  std::vector<uint8_t> errors = c.errorList;
  if (!errors.empty()) {
    ed.params.errorList = errors.data();
    ed.params.errorTextSource = errorText;
  }

  // A resize goes as the front end takes it: the screen gets the display's
  // size and the window follows, every row above the last.
  console.setResizeHandler([&](int cols, int rows) {
    console.screen().setSize(std::min(cols, engine::kMaxWindowCols), rows);
    ed.Resize(1, 1, static_cast<uint8_t>(console.screen().cols()), static_cast<uint8_t>(rows - 1));
  });
  // The order for a step is resize, key, check. These callbacks run after the loop is done, so i
  // is captured by value, while s refers to an element of c.steps, which outlives the script.
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Case::Step& s = c.steps[i];
    if (s.resizeCols != 0)
      console.then([&console, &s] { console.resizeDisplay(s.resizeCols, s.resizeRows); });
    console.press({safeKey(s.key.ascii), s.key.scan});
    if (s.check) console.then([&checker, i] { checker.check(i); });
  }
  // Out of prompts, questions and messages, then Quit; an exit key can stand
  // in front of ^K^D, so its keys come too.
  console.type("<Esc><Esc><Esc>N<Esc>");
  // Walks the table by its length bytes. The second bound on k stops a length that reaches past
  // the table. The check after each sequence reports c.steps.size(), one past the last real step.
  for (size_t i = 0; i < c.exitKeys.size() && c.exitKeys[i] != 0; i += 1 + c.exitKeys[i]) {
    for (size_t k = 0; k < c.exitKeys[i] && i + 1 + k < c.exitKeys.size(); ++k)
      console.press({safeKey(c.exitKeys[i + 1 + k]), 0});
    console.then([&checker, &c] { checker.check(c.steps.size()); });
  }
  console.type("<Esc>^K^D^K^D");

  std::string pending;
  // NULs are dropped and the rest is cut at 255 characters; only the first run gets them.
  for (char ch : c.pendingKeys)
    if (ch != 0 && pending.size() < 255)
      pending += static_cast<char>(safeKey(static_cast<uint8_t>(ch)));

  bool exhausted = false;
  for (size_t run = 0; run <= c.laterRuns.size(); ++run) {
    if (run > 0) {
      // Only these two flags change between runs; the others stay as the previous run left them.
      uint16_t bits =
          c.laterRuns[run - 1] & (engine::mode::kResume | engine::mode::kFirstErrorAtStart);
      if (c.resetBetweenRuns) {
        ed.Reset();
        bits &= static_cast<uint16_t>(~engine::mode::kResume);  // a reset view cannot resume
      }
      ed.params.modeFlags = static_cast<uint16_t>(
          (ed.params.modeFlags & ~(engine::mode::kResume | engine::mode::kFirstErrorAtStart)) |
          bits);
    }
    size_t before = console.keysLeft();
    checker.beforeRun();
    ++result.runs;
    // CheckFailure is caught ahead of the general handlers and thrown on, so a failed check inside
    // a callback keeps its own message. Whatever else escapes the engine becomes a CheckFailure,
    // except a script that ran dry.
    try {
      ed.Run(run == 0 ? pending : std::string());
    } catch (const platform::KeyScriptExhausted&) {
      exhausted = true;
    } catch (const CheckFailure&) {
      throw;
    } catch (const std::exception& e) {
      throw CheckFailure(std::string("an exception left the engine: ") + e.what());
    } catch (...) {
      throw CheckFailure("an exception of an engine type left the engine");
    }
    // Counted for a run cut short as well, so the total covers every key taken.
    result.keys += before - console.keysLeft();
    // When the script ran dry, Run was left in the middle, so neither afterRun() nor the save
    // below applies.
    if (exhausted) break;
    checker.afterRun();
    if (console.keysLeft() == 0) break;
  }
  if (!exhausted && c.saveAtEnd) {
    // The text in the file's own form: LF and UTF-8 translated back where
    // the loaded file had them, the end-of-file mark where the form has one.
    const std::string expect = instance::diskBytes(
        std::string_view(reinterpret_cast<const char*>(ed.text()), ed.params.textEnd.value()),
        ed.form, ed.charMap());
    uint16_t saved = ed.Save(false);
    if (saved != instance::kSaved) throw CheckFailure("Save failed: " + std::to_string(saved));
    // Reads the name the editor holds, not `path`, and compares byte for byte with what was worked
    // out before Save.
    if (readFile(ed.params.fileName) != expect)
      throw CheckFailure("the saved file is not the text in its form");
  }
  result.checks = checker.checks();
  result.screenChecks = checker.screenChecks();
  return result;
}

// Finds a name by trying candidates against scanCodeFor until one gives the scan code; the first
// match wins. A code without a name comes out as {0,XX}. Scan 0 is settled before any lookup.
std::string keyNotation(platform::Keystroke k) {
  static const char* const kNamed[] = {"Up",     "Down",    "Left",   "Right", "Home",
                                       "End",    "PgUp",    "PgDn",   "Ins",   "Del",
                                       "C-Left", "C-Right", "C-Home", "C-End", "C-PgUp",
                                       "C-PgDn", "C-Up",    "C-Down", "C-Ins", "C-Del"};
  if (k.ascii == 0) {
    if (k.scan == 0) return "<Break>";
    for (const char* n : kNamed)
      if (platform::scanCodeFor(n) == k.scan) return std::string("<") + n + ">";
    // The length 4 is needed because the string starts with a NUL, which stands for no prefix: NUL
    // with 3 gives F3, 'S' with 3 gives S-F3.
    for (char m : std::string("\0SCA", 4)) {
      for (int f = 1; f <= 12; ++f) {
        std::string n = (m ? std::string(1, m) + "-" : std::string()) + "F" + std::to_string(f);
        if (platform::scanCodeFor(n) == k.scan) return "<" + n + ">";
      }
    }
    for (char l : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
      std::string n = std::string("Alt-") + l;
      if (platform::scanCodeFor(n) == k.scan) return "<" + n + ">";
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "{0,%02X}", k.scan);
    return buf;
  }
  uint8_t a = k.ascii;
  // ^ and < open notations of their own, so as plain keys they need a name. Esc is tested before
  // the control codes, or it would print as ^[.
  if (a == '^') return "<^>";
  if (a == '<') return "<lt>";
  if (a == 0x1B) return "<Esc>";
  if (a >= 0x20 && a < 0x7F) return std::string(1, static_cast<char>(a));
  // 0Bh + 40h is 4Bh, so the key prints as ^K.
  if (a < 0x20) return std::string("^") + static_cast<char>(a + 0x40);
  char buf[8];
  std::snprintf(buf, sizeof buf, "<x%02X>", a);
  return buf;
}

std::string describe(const Case& c) {
  std::ostringstream s;
  char buf[16];
  s << "workspaceSize " << c.workspaceSize << "\nmodeFlags " << c.modeFlags << "\nfileExists "
    << c.fileExists << "\nexitKeys";
  for (uint8_t b : c.exitKeys) {
    std::snprintf(buf, sizeof buf, " %02X", b);
    s << buf;
  }
  s << "\npendingKeys \"";
  for (char ch : c.pendingKeys) s << keyNotation({static_cast<uint8_t>(ch), 0});
  s << "\"\nerrorList";
  for (uint8_t b : c.errorList) {
    std::snprintf(buf, sizeof buf, " %02X", b);
    s << buf;
  }
  s << "\nlaterRuns";
  for (uint16_t r : c.laterRuns) s << ' ' << r;
  s << "\nresetBetweenRuns " << c.resetBetweenRuns << "\nsaveAtEnd " << c.saveAtEnd
    << "\nkeys (| marks a check point, {COLSxROWS} a resize before a key) \"";
  for (const Case::Step& st : c.steps) {
    if (st.resizeCols != 0) s << "{" << int(st.resizeCols) << "x" << int(st.resizeRows) << "}";
    s << keyNotation({safeKey(st.key.ascii), st.key.scan}) << (st.check ? "|" : "");
  }
  s << "\"\ntext (" << c.text.size() << " bytes) \"";
  // unsigned char matters: as a negative char, 80h would print as FFFFFF80 and not as two digits.
  for (unsigned char ch : c.text) {
    if (ch == '\r') {
      s << "\\r";
    } else if (ch == '\n') {
      // Closes the literal and opens another on the next line; adjacent literals join, so the
      // listing can be pasted as one C++ string.
      s << "\\n\"\n  \"";
    } else if (ch == '\t') {
      s << "\\t";
    } else if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
      s << ch;
    } else {
      // The empty pair of quotes ends the literal after the escape. A hex escape takes in every
      // hex digit that follows, so 01h before an 'a' would otherwise read as \x01a.
      std::snprintf(buf, sizeof buf, "\\x%02X\"\"", ch);
      s << buf;
    }
  }
  s << "\"\n";
  return s.str();
}

}  // namespace kavrin::fuzz
