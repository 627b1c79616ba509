/*
 * Turns the program's arguments and the value of an options variable into one CommandLine, and
 * builds the help and leftover-names texts. parseCommandLine applies the variable's words first
 * and the arguments after them to the same EditChoices, so a later setting replaces an earlier
 * one. Both sources go through readSetting, which keeps their shared options alike. Errors come
 * back as results or strings; nothing here prints or exits.
 */
#include "frontend/command_line.h"

#include <algorithm>
#include <string_view>

#include "instance/program_start.h"

namespace kavrin::frontend {

namespace {

// The options that say how the file is edited, the ones KAVRIN may hold as
// well; false when `arg` is none of them.
bool readSetting(std::string_view arg, EditChoices& choices) {
  // Both line-end options write the same field, so the last one read wins: "--lf --crlf" leaves
  // kCrLf. The pc choice is a separate flag that no option here clears again.
  if (arg == "--lf") {
    choices.form = SaveForm::kLf;
  } else if (arg == "--crlf") {
    choices.form = SaveForm::kCrLf;
  } else if (arg == "--pc") {
    choices.pc = true;
  } else {
    return instance::readModeOption(arg, choices.modes);
  }
  return true;
}

// Starts from a fresh result, so choices gathered before the error are dropped.
CommandLine failed(std::string error) {
  CommandLine result;
  result.action = Action::kError;
  result.error = std::move(error);
  return result;
}

}  // namespace

// Gives an empty string on success, otherwise the message for the first word it rejects. Settings
// read before that word stay in `choices`.
std::string readOptionsVariable(std::string_view value, EditChoices& choices) {
  constexpr std::string_view kBlanks = " \t";
  for (size_t at = value.find_first_not_of(kBlanks); at != value.npos;
       at = value.find_first_not_of(kBlanks, at)) {
    // The last word has no blank after it, so npos is cut to the size. For "--lf  --pc" the words
    // span 0 to 4 and 6 to 10; the search from 10 then finds nothing and ends the loop.
    const size_t end = std::min(value.find_first_of(kBlanks, at), value.size());
    const std::string_view word = value.substr(at, end - at);
    if (!readSetting(word, choices)) {
      // Words that only the arguments may hold get their own message. A lone "+" is not among them
      // and counts as unknown.
      if (word == "-h" || word == "--help" || word == "-V" || word == "--version" ||
          word == "--keys" || word == "--" || (word.size() > 1 && word[0] == '+'))
        return std::string(word) + " belongs on the command line";
      return "unknown option " + std::string(word);
    }
    at = end;
  }
  return {};
}

CommandLine parseCommandLine(std::span<const char* const> args, std::string_view variable) {
  CommandLine result;
  // The error is held back until a file is about to be edited, so help, version and keys still
  // work with an unreadable variable.
  const std::string variableError = readOptionsVariable(variable, result.choices);
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const instance::CommonOption common = instance::commonOption(arg);
    if (common == instance::CommonOption::kEndOfOptions) {
      // Steps past the "--" itself, since break skips the loop's increment; the next argument is
      // the file name even if it starts with "-" or "+".
      ++i;
      break;
    }
    if (common == instance::CommonOption::kHelp) {
      result.action = Action::kHelp;
      return result;
    }
    if (common == instance::CommonOption::kVersion) {
      result.action = Action::kVersion;
      return result;
    }
    if (arg == "--keys") {
      result.action = Action::kKeys;
      return result;
    }
    // Must come before the "-" test below, which would reject every setting as unknown.
    if (readSetting(arg, result.choices)) continue;
    if (arg == "-") {
      return failed(
          "kavrin: cannot edit \"-\" (standard input): kavrin reads its keys from the terminal");
    }
    if (arg.size() > 1 && arg[0] == '+') {
      const std::optional<StartPlace> place = engine::readTextPlace(arg.substr(1));
      if (!place)
        return failed("kavrin: not a place in the file: " + std::string(arg) +
                      " (give +LINE or +LINE:COL)");
      result.choices.place = place;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-')
      return failed("kavrin: unknown option " + std::string(arg));
    // The first plain argument ends the options: in "notes.txt --lf" the second word lands in
    // notOpened.
    break;
  }
  if (i == args.size()) return CommandLine{};  // no file name: the usage line
  if (!variableError.empty()) {
    return failed("kavrin: in " + std::string(kOptionsVariable) + ": " + variableError);
  }
  result.action = Action::kEdit;
  result.fileName = args[i];
  for (++i; i < args.size(); ++i) result.notOpened.emplace_back(args[i]);
  return result;
}

// Options are matched elsewhere by their own literals, so a new one must be added to this text
// too.
std::string helpText() {
  return "Usage: kavrin [OPTION]... [+LINE[:COL]] FILE\n"
         "Edit FILE full-screen in the terminal. A FILE that does not exist starts\n"
         "empty. Leave with ^K^D: kavrin asks whether to save and whether to keep\n"
         "the previous file as a .BAK copy. In the editor, F1 shows the keys.\n"
         "\n"
         "  +LINE[:COL]       start with the cursor on line LINE (at column COL)\n"
         "      --lf          save with LF line ends, as Linux text files have\n"
         "      --crlf        save with CR LF line ends\n"
         "      --pc          take the file as PC bytes: each byte a PC character, CR LF\n"
         "                    line ends, an end-of-file byte on save\n"
         "      --tabs        start in tab mode: Tab enters a TAB\n"
         "      --no-tabs     start with Tab filling blanks up to the line above's words\n"
         "      --indent      start with auto-indent on: a new line starts indented\n"
         "      --no-indent   start with auto-indent off\n"
         "      --keys        print every command with its keys, and exit\n"
         "  -h, --help        print this help, and exit\n"
         "  -V, --version     print the version, and exit\n"
         "      --            end of the options: the next argument is the file name\n"
         "\n"
         "Without --lf or --crlf a file is saved in the form it was loaded in: an LF\n"
         "file (no CR in it) keeps LF line ends, a UTF-8 file stays UTF-8, any other\n"
         "file keeps its bytes; an end-of-file byte (1A) is written only where the\n"
         "file had one. A new file is LF and UTF-8.\n"
         "\n"
         "Without --tabs or --no-tabs, a file named Makefile, makefile, GNUmakefile\n"
         "or *.mk, and a file whose indented lines mostly begin with a TAB, start in\n"
         "tab mode. Without --indent or --no-indent, a file in which more than half\n"
         "of the lines that hold more than blanks begin with a blank or a TAB starts\n"
         "with auto-indent on.\n"
         "\n"
         "The environment variable KAVRIN holds options read before the command\n"
         "line's, for example KAVRIN=\"--indent --lf\"; the command line's win.\n"
         "\n"
         "Exit status: 0 after the closing line, 1 after an error (and after the\n"
         "usage line, without FILE), 2 for a command line or KAVRIN that cannot be\n"
         "read, 128+N when ended by signal N.\n"
         "\n"
         "The whole manual: man kavrin. The keys: kavrin --keys.\n";
}

// The result has no line break at its end.
std::string notOpenedLine(const std::vector<std::string>& names) {
  std::string line = "kavrin edits one file; not opened:";
  for (const std::string& name : names) line += " " + name;
  return line;
}

}  // namespace kavrin::frontend
