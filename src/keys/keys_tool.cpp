/*
 * Carries out the four commands of the key tool. The parse turns the arguments into one shared
 * record, and the run picks the command from it. Showing and exporting read a program and print
 * its tables, while checking reads only a key file. Importing joins both: it patches the new
 * tables into a copy of the program's bytes in memory, and touches the disk only after the checks
 * have passed. Operand counts are checked in the parse alone, and the run indexes the operands on
 * the strength of that.
 */
#include "keys/keys_tool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/loop/command_table.h"
#include "engine/loop/key_chart.h"
#include "instance/program_name_rule.h"
#include "instance/program_start.h"
#include "keys/key_file.h"
#include "keys/program_file.h"
#include "platform/file_replace.h"

namespace kavrin::keys {

namespace {

constexpr const char* kTool = "kavrin-keys";

const char* kUsage =
    "Usage: kavrin-keys show [PROGRAM]\n"
    "       kavrin-keys export [PROGRAM] > KEYFILE\n"
    "       kavrin-keys import [--force] KEYFILE PROGRAM -o NEWPROGRAM\n"
    "       kavrin-keys check KEYFILE\n";

const char* kHelp =
    "Shows, checks and rewrites the key tables of a kavrin program.\n"
    "\n"
    "  show [PROGRAM]     print the program's key chart: every command with its\n"
    "                     keys, then the word delimiters\n"
    "  export [PROGRAM]   write the program's keys as a key file on standard output\n"
    "  import KEYFILE PROGRAM -o NEWPROGRAM\n"
    "                     write a copy of PROGRAM with the keys of KEYFILE; PROGRAM\n"
    "                     itself is rewritten only when NEWPROGRAM names it\n"
    "  check KEYFILE      only check KEYFILE\n"
    "\n"
    "  -o, --output=NEWPROGRAM   where import writes the new program\n"
    "  -f, --force               import even when the checks give warnings\n"
    "  -h, --help                show this help and exit\n"
    "  -V, --version             show the version and exit\n"
    "\n"
    "PROGRAM defaults to the kavrin beside kavrin-keys. KEYFILE - is standard\n"
    "input. Exit status: 0 done, 1 refused or failed, 2 a wrong command line.\n"
    "The whole manual: man kavrin-keys.\n";

// Gives 1, the exit status for a refusal or failure, so callers can report and return in one
// statement.
int fail(const std::string& text) {
  std::cerr << kTool << ": " << text << "\n";
  return 1;
}

// "/usr/bin/kavrin-keys" gives "/usr/bin/kavrin". A path without a slash, or an empty one, gives
// plain "kavrin", which is then looked up in the current directory.
std::string besideSelf(const std::string& self) {
  size_t slash = self.rfind('/');
  return (slash == self.npos ? std::string() : self.substr(0, slash + 1)) + "kavrin";
}

// `why` is set only when the result is false. The name "-" is taken for standard input, so a file
// really called that has to be given as "./-".
bool readText(const std::string& path, std::string& text, std::string& why) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Writes the findings; true when they let the tables be written.
// `checking`: only the checks were asked for, nothing would be written.
bool report(const std::string& keyFile, const KeyFile& k, bool force, bool checking = false) {
  for (const Finding& f : k.findings) std::cerr << findingLine(keyFile, f) << "\n";
  // Errors are tested before `force` is looked at, so forcing lifts warnings but no error.
  if (k.hasErrors()) return false;
  if (k.hasWarnings() && !force) {
    std::cerr << kTool << ": " << keyFile
              << (checking ? ": warnings: import writes only with --force\n"
                           : ": warnings: nothing written (--force writes anyway)\n");
    return false;
  }
  return true;
}

// The path as the program will see it when started, for the name check.
std::string absolutePath(const std::string& path) {
  // Joins names only: links and ".." stay as they are. In /opt/kavrin the path "new" becomes
  // "/opt/kavrin/new", so the directories take part in the name check too. When the current
  // directory cannot be found, the path goes back unchanged.
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return path;
  return std::string(buf) + "/" + path;
}

// What changed between two sets of tables, one line per key.
std::vector<std::string> changes(const engine::KeyTables& from, const engine::KeyTables& to) {
  std::vector<std::string> out;
  auto name = [](const engine::KeySequence& k) {
    return k.length == 0 ? std::string("(none)") : platform::keySequenceName(k);
  };
  for (int c = 0; c < engine::kCommandCount; ++c) {
    const char* tableName[] = {"primary", "secondary"};
    // Both arrays follow the order of tableName, so one index picks the table's name, its old key
    // and its new key.
    const engine::KeySequence* a[] = {&from.primary[c], &from.secondary[c]};
    const engine::KeySequence* b[] = {&to.primary[c], &to.secondary[c]};
    for (int t = 0; t < 2; ++t)
      if (!(*a[t] == *b[t]))
        out.push_back(std::string(engine::commandName(c)) + " (" + tableName[t] +
                      "): " + name(*a[t]) + " -> " + name(*b[t]));
  }
  auto delimiters = [](const engine::KeyTables& t) {
    std::string s;
    for (int i = 0; i < t.delimiterCount; ++i) s += " " + engine::delimiterName(t.delimiters[i]);
    return s;
  };
  // The lists are compared as they would be printed, so bytes beyond delimiterCount make no
  // difference.
  if (delimiters(from) != delimiters(to))
    out.push_back("Delimiters:" + delimiters(from) + " ->" + delimiters(to));
  return out;
}

// `status` is written only on failure, after the message has gone out; callers return it when they
// get no program.
std::optional<ProgramFile> openProgram(const std::string& path, int& status) {
  std::string why;
  auto p = readProgramFile(path, why);
  if (!p) status = fail(path + ": " + why);
  return p;
}

int show(const std::string& program) {
  int status = 0;
  auto p = openProgram(program, status);
  if (!p) return status;
  std::cout << engine::keyChart(p->tables);
  // The flush pushes out what is still buffered, so a full disk or a closed output shows up here
  // as status 1 and is not lost at exit.
  return std::cout.flush() ? 0 : fail("cannot write to standard output");
}

int exportKeys(const std::string& program) {
  int status = 0;
  auto p = openProgram(program, status);
  if (!p) return status;
  std::cout << writeKeyFile(p->tables);
  return std::cout.flush() ? 0 : fail("cannot write to standard output");
}

int check(const std::string& keyFile) {
  std::string text, why;
  if (!readText(keyFile, text, why)) return fail(keyFile + ": " + why);
  KeyFile k = readKeyFile(text);
  // Never forced, so a key file with mere warnings gives status 1, although a forced import would
  // take it.
  return report(keyFile, k, false, true) ? 0 : 1;
}

int import(const std::string& keyFile, const std::string& program, const std::string& output,
           bool force) {
  // The new name is checked before any file is read, and it is the output that counts, not the
  // program being copied.
  if (!instance::hasProgramName(absolutePath(output)))
    return fail(output + ": refused: a kavrin program's path must contain \"" +
                std::string(instance::kProgramName) + "\", or it renames itself when started");
  std::string text, why;
  if (!readText(keyFile, text, why)) return fail(keyFile + ": " + why);
  int status = 0;
  auto p = openProgram(program, status);
  if (!p) return status;
  KeyFile k = readKeyFile(text);
  if (!report(keyFile, k, force)) return 1;
  engine::KeyTables tables = k.tables;
  // Without a Delimiters line the key file says nothing about them, so the program keeps its own.
  // The count goes along with the array, since it tells how many of the bytes are in use.
  if (!k.delimitersGiven) {
    tables.delimiterCount = p->tables.delimiterCount;
    tables.delimiters = p->tables.delimiters;
  }
  // A copy is patched, so that p->tables and p->bytes keep the old state; the list of changes
  // needs the old tables further down.
  std::vector<uint8_t> bytes = p->bytes;
  engine::writeKeyTables(bytes.data() + p->areaOffset, tables);
  // The patched area is read back with the same function that reads a program's tables, so tables
  // it cannot read are refused while nothing is on disk yet.
  if (!engine::readKeyTables(bytes.data() + p->areaOffset))
    return fail(keyFile + ": the tables do not fit the installation area; nothing written");
  // Through a link to the file it names, so that the link stays; but only a
  // link the kernel follows for this user.
  const std::optional<std::string> target = platform::replacementName(output);
  if (!target) return fail(output + ": " + std::strerror(errno) + "; nothing written");
  // A copy made by this user of a set-user-ID or set-group-ID program would
  // run with this user's rights for whoever starts it: never keep the bits.
  const mode_t setId = p->mode & (S_ISUID | S_ISGID);
  // A program of mode 04755 has setId 04000 and is written with mode 0755.
  std::string failure = writeProgramFile(*target, bytes, p->mode & ~setId);
  if (!failure.empty()) return fail(output + ": " + failure + "; nothing written");
  // Said only once the file is in place, so a failed write does not announce lost bits.
  if (setId)
    std::cerr << kTool << ": " << output << ": written without its "
              << (setId == (S_ISUID | S_ISGID) ? "set-user-ID and set-group-ID bits"
                  : setId == S_ISUID           ? "set-user-ID bit"
                                               : "set-group-ID bit")
              << "\n";
  // p->tables was read before the write, so the comparison holds even when the output replaced the
  // program itself.
  std::vector<std::string> changed = changes(p->tables, tables);
  for (const std::string& c : changed) std::cout << c << "\n";
  std::cout << output << ": " << (changed.empty() ? "no key changed" : "written") << "\n";
  return 0;
}

}  // namespace

// `asked` is shared by reference: parse fills it and run reads it, so run depends on parse having
// accepted the command line. An empty StartRequest is how parse accepts one.
int runKeysTool(int argc, char** argv, const std::string& self) {
  // What the command line asks, as the parse leaves it for the run.
  struct Asked {
    std::string command;
    std::vector<std::string> names;  // the command's operands
    std::string output;
    bool force = false;
  } asked;
  auto parse = [&](std::span<const char* const> args) -> instance::StartRequest {
    using Kind = instance::StartRequest::Kind;
    auto usage = [](const std::string& why) {
      return instance::StartRequest{Kind::kBadUsage, std::string(kTool) + ": " + why};
    };
    std::vector<std::string> operands;
    bool outputGiven = false;
    bool onlyOperands = false;
    for (size_t i = 0; i < args.size(); ++i) {
      std::string a = args[i];
      // Arguments are taken from left to right, so whichever comes first, a help option or a wrong
      // one, decides. After the end-of-options mark nothing is looked up as an option any more.
      const instance::CommonOption common =
          onlyOperands ? instance::CommonOption::kNone : instance::commonOption(a);
      if (common == instance::CommonOption::kHelp) return {Kind::kHelp, {}};
      if (common == instance::CommonOption::kVersion) return {Kind::kVersion, {}};
      if (common == instance::CommonOption::kEndOfOptions) {
        onlyOperands = true;
      } else if (onlyOperands || a == "-" || a.empty() || a[0] != '-') {
        // A lone "-" is an operand because it names standard input as the key file. An empty
        // argument is one too, and is left for the command to deal with.
        operands.push_back(a);
      } else if (a == "-f" || a == "--force") {
        asked.force = true;
      } else if (a == "-o" || a == "--output") {
        if (i + 1 == args.size()) return usage(a + " needs the name of the new program");
        // The next argument is taken whatever it looks like: "-o -f" names a file "-f" and does
        // not force.
        asked.output = args[++i];
        outputGiven = true;
      } else if (a.rfind("--output=", 0) == 0) {
        asked.output = a.substr(9);
        outputGiven = true;
      } else if (a.rfind("-o", 0) == 0) {
        // Searching backwards from position 0 can match only at the start, so this branch means
        // "begins with -o": "-onew" gives "new". It has to follow the exact "-o" above, which
        // would otherwise end up here with an empty name.
        asked.output = a.substr(2);
        outputGiven = true;
      } else {
        return usage("unknown option " + a);
      }
    }
    // Looked at only after the whole line is read, so options may stand before, between or after
    // the operands.
    if (operands.empty()) return usage("no command given");
    asked.command = operands[0];
    asked.names.assign(operands.begin() + 1, operands.end());
    const std::string& command = asked.command;
    const size_t n = asked.names.size();
    if ((command == "show" || command == "export") && n <= 1) {
      // outputGiven is tested and not the name, so that an empty name after -o is noticed as well.
      if (outputGiven || asked.force) return usage(command + " takes no -o or --force");
      return {};
    }
    if (command == "check" && n == 1) {
      if (outputGiven) return usage("check takes no -o");
      return {};
    }
    if (command == "import" && n == 2) {
      if (!outputGiven || asked.output.empty())
        return usage("import needs -o NEWPROGRAM (name PROGRAM itself to rewrite it)");
      return {};
    }
    // Reached when no command fitted with its number of operands; this tells a misspelt command
    // from a known one with the wrong count.
    if (command != "show" && command != "export" && command != "check" && command != "import")
      return usage("unknown command " + command);
    return usage("wrong number of arguments for " + command);
  };
  auto run = [&]() -> int {
    const std::vector<std::string>& names = asked.names;
    if (asked.command == "show" || asked.command == "export") {
      const std::string program = names.empty() ? besideSelf(self) : names[0];
      return asked.command == "show" ? show(program) : exportKeys(program);
    }
    if (asked.command == "check") return check(names[0]);
    // The parse has made sure of two operands and an output name that is not empty.
    return import(names[0], names[1], asked.output, asked.force);
  };
  return instance::startProgram({kTool, std::string(kUsage) + "\n" + kHelp, parse, run}, argc,
                                argv);
}

}  // namespace kavrin::keys
