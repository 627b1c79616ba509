/*
 * Feeds raw terminal bytes to a KeyDecoder and checks the keystrokes, wait times and paste state
 * that come out. Most cases are table rows: decode pushes a row's chunks through a fresh decoder,
 * reports a timeout if the row asks for one and drains the queue, and runTable compares the result
 * with the row's key notation as read by parseKeys. Paste rows carry ready-made keystrokes
 * instead, built with pasted, leftOut and operator+. The remaining tests drive a decoder by hand,
 * because they look at its state between two feeds or give it a CharMap to take bytes from.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_console.h"

namespace kavrin::platform {
namespace {

// One row of input and the keys it must give. An empty keys string is a real expectation: the
// input must produce no key at all, as for a lone Esc that is still waiting.
struct KeyCase {
  const char* what;
  // Each chunk stands for one read from the terminal, so a row can cut a sequence at any byte:
  // "\x1b", "[", "1;5", "D" must still come out as the single key <C-Left>.
  std::vector<std::string> chunks;  // fed one after another
  // Applies once, after the last chunk; no timeout is ever reported between two chunks of a row.
  bool timeoutAfter;                // the terminal then stays quiet
  const char* keys;                 // expected, in key notation
};

// Keys are taken only after all the input and the timeout, so a row checks the whole outcome and
// not the moment at which a key becomes available.
std::vector<Keystroke> decode(const KeyCase& c) {
  // A new decoder for each row keeps an unfinished sequence or an open paste from leaking into the
  // next one.
  KeyDecoder d;
  for (const auto& chunk : c.chunks) d.feed(chunk);
  // Settles what is still ambiguous: "\x1b" becomes <Esc>, "\x1bO" becomes <Alt-O>, while the
  // unfinished "\x1b[1;5" gives nothing.
  if (c.timeoutAfter) d.timeout();
  std::vector<Keystroke> out;
  while (d.hasKey()) out.push_back(d.takeKey());
  return out;
}

// The sequences are those `infocmp -1` lists for each terminal type (the
// application-mode forms), plus the normal cursor-mode forms that the
// terminals send while keypad transmit mode is off.
const KeyCase kTerminalKeys[] = {
    // xterm-256color
    {"xterm kcuu1", {"\x1bOA"}, false, "<Up>"},
    {"xterm kcud1", {"\x1bOB"}, false, "<Down>"},
    {"xterm kcuf1", {"\x1bOC"}, false, "<Right>"},
    {"xterm kcub1", {"\x1bOD"}, false, "<Left>"},
    {"xterm normal arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, "<Up><Down><Right><Left>"},
    {"xterm khome kend", {"\x1bOH\x1bOF"}, false, "<Home><End>"},
    {"xterm normal home end", {"\x1b[H\x1b[F"}, false, "<Home><End>"},
    {"xterm kich1 kdch1", {"\x1b[2~\x1b[3~"}, false, "<Ins><Del>"},
    {"xterm kpp knp", {"\x1b[5~\x1b[6~"}, false, "<PgUp><PgDn>"},
    {"xterm kf1-kf4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, "<F1><F2><F3><F4>"},
    {"xterm kf5-kf12",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     false,
     "<F5><F6><F7><F8><F9><F10><F11><F12>"},
    {"xterm shifted F (kf13 kf17 kf24)",
     {"\x1b[1;2P\x1b[15;2~\x1b[24;2~"},
     false,
     "<S-F1><S-F5><S-F12>"},
    {"xterm ctrl F (kf25 kf36)", {"\x1b[1;5P\x1b[24;5~"}, false, "<C-F1><C-F12>"},
    {"xterm alt F (kf49 kf60)", {"\x1b[1;3P\x1b[24;3~"}, false, "<A-F1><A-F12>"},
    {"xterm ctrl arrows",
     {"\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D"},
     false,
     "<C-Up><C-Down><C-Right><C-Left>"},
    {"xterm ctrl home end pgup pgdn",
     {"\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~"},
     false,
     "<C-Home><C-End><C-PgUp><C-PgDn>"},
    {"xterm ctrl ins del", {"\x1b[2;5~\x1b[3;5~"}, false, "<C-Ins><C-Del>"},
    {"xterm shift arrows (kLFT kRIT) are plain", {"\x1b[1;2D\x1b[1;2C"}, false, "<Left><Right>"},
    {"xterm shift del (kDC)", {"\x1b[3;2~"}, false, "<Del>"},
    {"xterm ctrl-shift left", {"\x1b[1;6D"}, false, "<C-Left>"},
    // tmux-256color
    {"tmux khome kend", {"\x1b[1~\x1b[4~"}, false, "<Home><End>"},
    {"tmux arrows", {"\x1bOA\x1bOD"}, false, "<Up><Left>"},
    {"tmux kf1 kf5 kf12", {"\x1bOP\x1b[15~\x1b[24~"}, false, "<F1><F5><F12>"},
    {"tmux kHOM kEND", {"\x1b[1;2H\x1b[1;2F"}, false, "<Home><End>"},
    {"tmux ctrl F3", {"\x1b[1;5R"}, false, "<C-F3>"},
    // screen
    {"screen khome kend", {"\x1b[1~\x1b[4~"}, false, "<Home><End>"},
    {"screen kf1 kf10", {"\x1bOP\x1b[21~"}, false, "<F1><F10>"},
    {"screen kpp knp kich1 kdch1",
     {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"},
     false,
     "<PgUp><PgDn><Ins><Del>"},
    // linux
    {"linux arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, "<Up><Down><Right><Left>"},
    {"linux kf1-kf5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, false, "<F1><F2><F3><F4><F5>"},
    {"linux kf6 kf12", {"\x1b[17~\x1b[24~"}, false, "<F6><F12>"},
    {"linux kf13 kf20 (shifted F1 F8)", {"\x1b[25~\x1b[34~"}, false, "<S-F1><S-F8>"},
    {"linux khome kend", {"\x1b[1~\x1b[4~"}, false, "<Home><End>"},
    // rxvt and screen's other forms
    {"rxvt home end", {"\x1b[7~\x1b[8~"}, false, "<Home><End>"},
    {"rxvt kf1 kf4", {"\x1b[11~\x1b[14~"}, false, "<F1><F4>"},
    {"rxvt ctrl arrows", {"\x1bOa\x1bOb\x1bOc\x1bOd"}, false, "<C-Up><C-Down><C-Right><C-Left>"},
    {"rxvt shift arrows", {"\x1b[a\x1b[d"}, false, "<Up><Left>"},
    {"rxvt ctrl home end pgup", {"\x1b[7^\x1b[8^\x1b[5^"}, false, "<C-Home><C-End><C-PgUp>"},
    {"rxvt shift del, ctrl F1, shift F11",
     {"\x1b[3$\x1b[11^\x1b[23$"},
     false,
     "<Del><C-F1><S-F11>"},
    {"old xterm SS3 with modifier", {"\x1bO5P"}, false, "<C-F1>"},
    {"keypad enter", {"\x1bOM"}, false, "<Enter>"},
};

// Some literals are split, as in "\x1b" "e", because a hex escape takes in every hex digit that
// follows: written in one piece, "\x1be" would no longer be Esc and the letter e. "\x1bX" needs no
// split, since X is no hex digit. Keep this in mind when adding rows here or in the tables below.
// No row has a character map, so a character without a PC byte is expected as <NoPcChar>.
const KeyCase kTypedKeys[] = {
    {"plain text", {"ab 1~"}, false, "ab 1~"},
    {"control keys reach the program",
     {"\x13\x11\x1a\x03\x0f\x16\x19\x0b"},
     false,
     "^S^Q^Z^C^O^V^Y^K"},
    {"enter, tab, backspace, delete", {"\r\t\x08\x7f"}, false, "<Enter><Tab><BS>^?"},
    {"line feed as itself", {"\n"}, false, "^J"},
    {"lone Esc after the timeout", {"\x1b"}, true, "<Esc>"},
    {"lone Esc waits for the timeout", {"\x1b"}, false, ""},
    {"Esc Esc", {"\x1b\x1b"}, true, "<Esc><Esc>"},
    {"Esc then Enter", {"\x1b\r"}, false, "<Esc><Enter>"},
    {"alt letters",
     {"\x1b"
      "e\x1bX\x1b"
      "E"},
     false,
     "<Alt-E><Alt-X><Alt-E>"},
    {"alt digits",
     {"\x1b"
      "1\x1b"
      "0"},
     false,
     "<Alt-1><Alt-0>"},
    {"alt O after the timeout", {"\x1bO"}, true, "<Alt-O>"},
    {"Esc [ after the timeout is typed", {"\x1b["}, true, "<Esc>["},
    {"sequence split across reads", {"\x1b", "[", "1;5", "D"}, false, "<C-Left>"},
    {"half a sequence at the timeout is dropped", {"\x1b[1;5"}, true, ""},
    {"unknown CSI dropped whole", {"\x1b[99~x"}, false, "x"},
    {"unknown final dropped whole", {"\x1b[1;5Xa"}, false, "a"},
    {"reports and private forms dropped", {"\x1b[?1;2c\x1b[<0;3;4M\x1b[>1u"}, false, ""},
    {"unknown SS3 dropped",
     {"\x1bOz"
      "b"},
     false,
     "b"},
    {"CSI with intermediates dropped",
     {"\x1b[1 q"
      "c"},
     false,
     "c"},
    {"broken CSI: Esc inside starts over", {"\x1b[1\x1b[A"}, false, "<Up>"},
    {"overlong parameters dropped",
     {"\x1b[123456789;1A"
      "d"},
     false,
     "d"},
    {"UTF-8 to CP437", {"\xc3\xa9\xc3\xbc\xe2\x95\x94\xc2\xa3"}, false, "<x82><x81><xC9><x9C>"},
    {"UTF-8 split across reads", {"\xe2", "\x96", "\x91"}, false, "<xB0>"},
    {"UTF-8 without a CP437 glyph is the key the editor beeps on",
     {"\xe2\x82\xac"
      "a"},
     false,
     "<NoPcChar>a"},
    {"typed glyph of a control byte is not that byte",
     {"\xe2\x98\xba"
      "a"},
     false,
     "<NoPcChar>a"},
    {"broken UTF-8 dropped, next byte kept",
     {"\xc3"
      "a\x80\xff"},
     false,
     "a"},
    {"half a UTF-8 character at the timeout dropped", {"\xe2\x96"}, true, ""},
    {"end of paste outside a paste ignored", {"\x1b[201~z"}, false, "z"},
};

// What a terminal sends unasked, answers to queries or mouse reports left on
// by another program, is dropped whole and never typed.
const KeyCase kTerminalReports[] = {
    {"OSC ended by BEL", {"\x1b]11;rgb:0000/0000/0000\x07x"}, false, "x"},
    {"OSC ended by ST", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\x"}, false, "x"},
    {"DCS", {"\x1bP1$r0 q\x1b\\x"}, false, "x"},
    {"APC and PM", {"\x1b_Gi=1;OK\x1b\\\x1b^private\x1b\\x"}, false, "x"},
    {"string split across reads",
     {"\x1b]11;rgb:00", "00/0000/00", "00\x1b", "\\", "u"},
     false,
     "u"},
    {"control bytes inside a string are dropped with it", {"\x1bPab\r\x13\x1b\\y"}, false, "y"},
    {"a long string", {"\x1b]52;c;" + std::string(300, 'A') + "\x07z"}, false, "z"},
    {"Esc inside a string cuts it short and starts a key", {"\x1b]1;t\x1b[Ax"}, false, "<Up>x"},
    {"CAN cancels a string", {"\x1bPabc\x18q"}, false, "q"},
    {"an unended string is dropped at the timeout", {"\x1b]0;title"}, true, ""},
    {"without a pause the string goes on", {"\x1b]0;title", "d"}, false, ""},
    {"Esc P alone after the timeout is Alt-P", {"\x1bP"}, true, "<Alt-P>"},
    {"Esc ] alone after the timeout is typed", {"\x1b]"}, true, "<Esc>]"},
    {"X10 mouse report", {"\x1b[M !!a"}, false, "a"},
    {"X10 report with raw high bytes",
     {"\x1b[M\x23\xff\xfe"
      "b"},
     false,
     "b"},
    {"X10 report split across reads", {"\x1b[M", " ", "!!c"}, false, "c"},
    {"SGR mouse press and release", {"\x1b[<0;12;5M\x1b[<0;12;5mx"}, false, "x"},
    {"SGR mouse split across reads", {"\x1b[<35;1", "00;2", "00Mx"}, false, "x"},
    {"urxvt mouse report", {"\x1b[32;10;20Mx"}, false, "x"},
};

// A pasted text comes out as keys that insert it literally.
// Pasted text comes out as pasted bytes, which the engine enters as text
// whatever keys they are; keys outside the paste stay keys.
std::vector<Keystroke> pasted(std::string_view bytes) {
  std::vector<Keystroke> out;
  // The cast comes first because char may be signed: byte 82 has to arrive as 0x82, not as a
  // negative number, which the braces would also refuse to narrow. The final true marks the
  // keystroke as pasted.
  for (char c : bytes) out.push_back({static_cast<uint8_t>(c), 0, true});
  return out;
}
// Pasted characters that found no byte, which the engine counts.
std::vector<Keystroke> leftOut(int n) {
  // Same ascii and scan code as kNoPcCharacter, but with the paste mark set. The row "UTF-8 in a
  // paste" shows the use: its first character becomes byte 82, the two others have no byte, so 82
  // is followed by leftOut(2).
  return std::vector<Keystroke>(static_cast<size_t>(n),
                                {kNoPcCharacter.ascii, kNoPcCharacter.scan, true});
}
// Joins expected sequences, so that a row can say "pasted bytes, then ordinary keys". The left
// side is taken by value and extended, which leaves the caller's vector alone.
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Like KeyCase, but the expected keys are given as keystrokes, since pasted and leftOut set the
// paste mark on each one themselves.
struct PasteCase {
  const char* what;
  std::vector<std::string> chunks;
  std::vector<Keystroke> keys;
};

// Line breaks are the subtle part: CR, LF and CR LF each come out as one CR, so "a\rb\nc\r\nd"
// gives "a\rb\rc\rd". In the split row the CR ends one chunk and the LF starts the next, so the
// decoder must remember the CR across feeds or the break would count twice. Two LFs in a row
// remain two breaks.
const PasteCase kPastes[] = {
    {"printable text", {"\x1b[200~Hi there\x1b[201~"}, pasted("Hi there")},
    {"line breaks: CR, LF, CR LF once each",
     {"\x1b[200~a\rb\nc\r\nd\x1b[201~"},
     pasted("a\rb\rc\rd")},
    {"CR LF split across reads", {"\x1b[200~a\r", "\nb\x1b[201~"}, pasted("a\rb")},
    {"two line breaks", {"\x1b[200~\n\n\x1b[201~"}, pasted("\r\r")},
    {"tab and controls", {"\x1b[200~\tx\x13\x0b\x7f\x1b[201~"}, pasted("\tx\x13\x0b\x7f")},
    {"Esc in a paste is text", {"\x1b[200~\x1b[A\x1b[201~"}, pasted("\x1b[A")},
    {"UTF-8 in a paste",
     {"\x1b[200~\xc3\xa9\xe2\x98\xba\xe2\x82\xac\x1b[201~"},
     pasted("\x82") + leftOut(2)},
    {"end mark split across reads", {"\x1b[200~a\x1b[2", "01~b"}, pasted("a") + parseKeys("b")},
    {"typing after a paste is keys again",
     {"\x1b[200~x\x1b[201~\x1b[A\x13"},
     pasted("x") + parseKeys("<Up>^S")},
    {"NUL in a paste dropped", {std::string("\x1b[200~a\0b\x1b[201~", 13)}, pasted("ab")},
};

// Takes a pointer range because the tables differ in length.
void runTable(const KeyCase* begin, const KeyCase* end) {
  for (const KeyCase* c = begin; c != end; ++c) {
    // Names the row in a failure message; all rows share the one check below, whose line alone
    // would not tell them apart.
    SCOPED_TRACE(c->what);
    // EXPECT rather than ASSERT, so a failing row does not stop the rows after it.
    EXPECT_EQ(decode(*c), parseKeys(c->keys));
  }
}

TEST(KeyDecoder, TerminalKeySequences) {
  runTable(std::begin(kTerminalKeys), std::end(kTerminalKeys));
}

TEST(KeyDecoder, TypedKeysAndBrokenInput) {
  runTable(std::begin(kTypedKeys), std::end(kTypedKeys));
}

TEST(KeyDecoder, TerminalReportsAreDroppedWhole) {
  runTable(std::begin(kTerminalReports), std::end(kTerminalReports));
}

// The terminal goes quiet inside a control string: the decoder waits only so
// long for its end, then the keys typed after it count again.
TEST(KeyDecoder, AnUnendedStringWaitsThenKeysCountAgain) {
  KeyDecoder d;
  d.feed("\x1b]0;title");
  EXPECT_EQ(d.timeoutMs(), KeyDecoder::kSequenceTimeoutMs);
  // Reports the silence by a direct call, so the test does not have to wait in real time. The
  // unfinished string is dropped here.
  d.timeout();
  // -1 means that nothing is pending and there is no time limit to wait for.
  EXPECT_EQ(d.timeoutMs(), -1);
  // Without the timeout above this letter would be swallowed as part of the string, as the row
  // "without a pause the string goes on" expects of its "d".
  d.feed("k");
  ASSERT_TRUE(d.hasKey());
  EXPECT_EQ(d.takeKey(), parseKeys("k")[0]);
}

TEST(KeyDecoder, BracketedPaste) {
  for (const PasteCase& c : kPastes) {
    SCOPED_TRACE(c.what);
    // Wraps the row in a KeyCase to reuse decode, which never reads the keys field; the empty
    // string only fills the place.
    EXPECT_EQ(decode({c.what, c.chunks, false, ""}), c.keys);
  }
}

// With the text's character map, a typed or pasted character outside the PC
// set takes a byte of its own, the same one each time, and only a full map
// leaves it out.
TEST(KeyDecoder, CharactersTakeTheirBytesFromTheMap) {
  // Declared before the decoder, which is given its address and uses it in later feeds, so the map
  // outlives the decoder.
  CharMap map;
  map.reset(true);
  KeyDecoder d;
  d.setCharMap(&map);
  d.feed("\xE2\x80\x94\xE2\x98\xBA\xC3\xA9\xE2\x80\x94");
  // The paste draws on the same map as the typing before it: B0 and B1 are taken by then, so the
  // two quotes get B2 and B3.
  d.feed("\x1b[200~\xE2\x80\x9Cx\xE2\x80\x9D\x1b[201~");
  std::vector<Keystroke> got;
  while (d.hasKey()) got.push_back(d.takeKey());
  // The dash takes B0, the face B1, the accented letter has its PC byte 82, and the second dash
  // gets B0 again instead of a new byte.
  EXPECT_EQ(got, parseKeys("<xB0><xB1><x82><xB0>") + pasted("\xB2x\xB3"));
  EXPECT_EQ(map.charOf(0xB1), U'\u263A');
  // Fill the map: the next new character is left out, a known one is not.
  for (char32_t ch = 0x400; map.take(ch) >= 0; ++ch) {
  }
  // With the map full, the new character finds no byte either typed or pasted, while the dash
  // still has B0 from the first feed.
  d.feed("\xE6\x97\xA5\xE2\x80\x94\x1b[200~\xE6\x97\xA5\x1b[201~");
  got.clear();
  while (d.hasKey()) got.push_back(d.takeKey());
  EXPECT_EQ(got, parseKeys("<NoPcChar><xB0>") + leftOut(1));
}

// Keys without a name in the key notation.
TEST(KeyDecoder, CtrlAtAndShiftTab) {
  KeyDecoder d;
  // The length is given because the input starts with a NUL: a view made from the bare literal
  // would end there and be empty.
  d.feed(std::string_view("\0\x1b[Z", 4));
  ASSERT_EQ(d.keysQueued(), 2u);
  EXPECT_EQ(d.takeKey(), (Keystroke{0, 0x03}));  // ascii 0 with its scan code, not Ctrl-Break
  EXPECT_EQ(d.takeKey(), (Keystroke{0, 0x0F}));  // xterm's kcbt
}

// Follows one sequence as it grows, since the wait depends on what is held: a lone Esc may be the
// key itself, whereas "\x1b[1" is plainly unfinished.
TEST(KeyDecoder, TimeoutIsShortForEscAndLongerForHalfASequence) {
  KeyDecoder d;
  EXPECT_EQ(d.timeoutMs(), -1);
  d.feed("\x1b");
  EXPECT_EQ(d.timeoutMs(), KeyDecoder::kEscTimeoutMs);
  d.feed("[1");
  EXPECT_EQ(d.timeoutMs(), KeyDecoder::kSequenceTimeoutMs);
  // Completes "\x1b[1~", so the wait ends at once and <Home> is ready without any timeout.
  d.feed("~");
  EXPECT_EQ(d.timeoutMs(), -1);
  EXPECT_EQ(d.takeKey(), parseKeys("<Home>")[0]);
}

// The state follows the start and end marks, not the queue: the pasted "ab" is never taken out
// here, yet the paste counts as closed once the end mark has been fed.
TEST(KeyDecoder, PasteStateIsReported) {
  KeyDecoder d;
  d.feed("\x1b[200~ab");
  EXPECT_TRUE(d.inPaste());
  d.feed("\x1b[201~");
  EXPECT_FALSE(d.inPaste());
}

}  // namespace
}  // namespace kavrin::platform
