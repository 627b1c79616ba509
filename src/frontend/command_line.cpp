#include "frontend/command_line.h"

#include <charconv>
#include <limits>
#include <string_view>

#ifndef KAVRIN_VERSION
#error "KAVRIN_VERSION is set by the build from the project's version"
#endif

namespace kavrin::frontend {

namespace {

constexpr unsigned long kMaxNumber = std::numeric_limits<unsigned long>::max();

// A number of one or more digits and nothing else, at least 1; a number too
// large to hold is taken as the largest (a line past the end is the last).
bool readCount(std::string_view digits, unsigned long& value) {
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) value = kMaxNumber;
  return end == digits.data() + digits.size() && value >= 1;
}

// "+LINE" or "+LINE:COL", the '+' already taken off.
bool readPlace(std::string_view text, StartPlace& place) {
  const size_t colon = text.find(':');
  place.column = 1;
  if (colon == text.npos) return readCount(text, place.line);
  return readCount(text.substr(0, colon), place.line) &&
         readCount(text.substr(colon + 1), place.column);
}

CommandLine failed(std::string error) {
  CommandLine result;
  result.action = Action::kError;
  result.error = std::move(error);
  return result;
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
  CommandLine result;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "-h" || arg == "--help") {
      result.action = Action::kHelp;
      return result;
    }
    if (arg == "-V" || arg == "--version") {
      result.action = Action::kVersion;
      return result;
    }
    if (arg == "--keys") {
      result.action = Action::kKeys;
      return result;
    }
    if (arg == "--lf") {
      result.choices.form = SaveForm::kLf;
    } else if (arg == "--crlf") {
      result.choices.form = SaveForm::kCrLf;
    } else if (arg == "--pc") {
      result.choices.pc = true;
    } else if (arg == "-") {
      CommandLine refused = failed(
          "kavrin: cannot edit \"-\" (standard input): kavrin reads its keys from the terminal");
      refused.showUsage = false;
      return refused;
    } else if (arg.size() > 1 && arg[0] == '+') {
      StartPlace place;
      if (!readPlace(arg.substr(1), place))
        return failed("kavrin: not a place in the file: " + std::string(arg) +
                      " (give +LINE or +LINE:COL)");
      result.choices.place = place;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return failed("kavrin: unknown option " + std::string(arg));
    } else {
      break;
    }
  }
  if (i == args.size()) return CommandLine{};  // no file name: the usage line
  result.action = Action::kEdit;
  result.fileName = args[i];
  for (++i; i < args.size(); ++i) result.notOpened.emplace_back(args[i]);
  return result;
}

std::string helpText() {
  return "Usage: kavrin [OPTION]... [+LINE[:COL]] FILE\n"
         "Edit FILE full-screen in the terminal. A FILE that does not exist starts\n"
         "empty. Leave with ^K^D: kavrin asks whether to save and whether to keep\n"
         "the previous file as a .BAK copy.\n"
         "\n"
         "  +LINE[:COL]     start with the cursor on line LINE (at column COL)\n"
         "      --lf        save with LF line ends, as Linux text files have\n"
         "      --crlf      save with CR LF line ends and an end-of-file byte (1A)\n"
         "      --pc        take the file as PC bytes: each byte a PC character, CR LF\n"
         "                  line ends, an end-of-file byte on save\n"
         "      --keys      print every command with its keys, and exit\n"
         "  -h, --help      print this help, and exit\n"
         "  -V, --version   print the version, and exit\n"
         "      --          end of the options: the next argument is the file name\n"
         "\n"
         "Without --lf or --crlf a file is saved in the form it was loaded in: an LF\n"
         "file (no CR in it) keeps LF line ends, a UTF-8 file stays UTF-8, any other\n"
         "file keeps its bytes and gets one end-of-file byte; a new file is LF and\n"
         "UTF-8.\n"
         "\n"
         "Exit status: 0 after the closing line, 1 after an error, 128+N when ended\n"
         "by signal N.\n"
         "\n"
         "The whole manual: man kavrin. The keys: kavrin --keys.\n";
}

std::string versionLine() {
  return "kavrin " KAVRIN_VERSION;
}

std::string notOpenedLine(const std::vector<std::string>& names) {
  std::string line = "kavrin edits one file; not opened:";
  for (const std::string& name : names) line += " " + name;
  return line;
}

}  // namespace kavrin::frontend
