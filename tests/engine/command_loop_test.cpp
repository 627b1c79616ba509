// The run and the key path: queued keys, exit keys, prefixes and their echo,
// dropped sequences, and what leaving hands back.
#include <gtest/gtest.h>

#include <string>

#include "engine/loop/command_table.h"
#include "support/editor_fixture.h"
#include "support/rebound_keys.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

TEST(Run, AnEmptyTextComesBackAsTheEndOfFileMarkAlone) {
  EditorFixture f;
  f.loadNoFile();
  EXPECT_EQ(f.run(""), -1);
  EXPECT_EQ(f.params().textEnd.value(), 0);
  EXPECT_EQ(f.params().textBase[f.params().textStart.value()], 0x1A);
  EXPECT_EQ(f.params().modified, 0);
}

TEST(Run, QuitFirstHandsTheTextBackAsItWasWithoutCountingAsAChange) {
  EditorFixture f;
  f.load("abc   \r\nnext");
  EXPECT_EQ(f.run(""), -1);
  EXPECT_EQ(f.text(), "abc   \r\nnext");
  EXPECT_EQ(f.params().modified, 0);
  const uint8_t* t = f.params().textBase + f.params().textStart.value();
  EXPECT_EQ(t[f.params().textEnd.value()], 0x1A);
}

TEST(Run, ASecondRunWithoutResetComesBackToTheCursor) {
  EditorFixture f;
  f.load(crlf("one\ntwo\nthree\n"));
  f.console.then([&f] { f.ws().cursorPtr = 2; });
  f.console.type("<F2>");
  f.run("");
  EXPECT_EQ(f.params().cursorOffset, 2);
  f.console.then([&f] { EXPECT_EQ(f.cursorOffset(), 2); });
  f.run("");
}

TEST(Run, QueuedKeysComeBeforeTheKeyboard) {
  EditorFixture f;
  f.load("\r\n");
  f.console.type("c^K^D");
  EXPECT_EQ(f.ed.Run("ab"), -1);
  EXPECT_EQ(f.text(), "abc\r\n");
}

TEST(KeyPath, ExitKeysEndTheRunAndShadowNothingElse) {
  static const uint8_t exits[] = {2, 0x0B, 0x18, 1, 0x1B, 0};  // ^K^X, Esc
  {
    EditorFixture f;
    f.exitKeys = exits;
    f.load("x\r\n");
    EXPECT_EQ(f.run("a^Kx", false), 0);
    EXPECT_EQ(f.text(), "ax\r\n");
  }
  {
    EditorFixture f;
    f.exitKeys = exits;
    f.load("x\r\n");
    EXPECT_EQ(f.run("<Esc>", false), 1);
  }
  {
    EditorFixture f;
    f.exitKeys = exits;
    f.load("x\r\n");
    EXPECT_EQ(f.run("^K^D", false), -1)
        << "^K^D still reaches Quit past the exit table's ^K prefix";
  }
}

TEST(KeyPath, UnboundAndBrokenSequencesAreDropped) {
  EditorFixture f;
  f.load("\r\n");
  // F2 is bound nowhere; ^K^Z is no entry; ^K then an arrow drops ^K and the
  // arrow's 0, and its scan code 48h then types an H.
  f.run("a<F2>^Kzb^K<Up>c");
  EXPECT_EQ(f.text(), "abHc\r\n");
}

TEST(KeyPath, BytesFromEightyUpAreTypedUnlessBound) {
  EditorFixture f;
  f.load("\r\n");
  f.run("<x80><xE9>");
  EXPECT_EQ(f.text(), "\x80\xE9\r\n");
}

TEST(KeyPath, APrefixIsEchoedUntilTheSequenceEnds) {
  EditorFixture f;
  f.load("\r\n");
  f.console.type("^Q");
  f.console.then([&f] {
    EXPECT_EQ(f.row(0).substr(0, 3), "^Q ");
    EXPECT_EQ(f.attrs(0, 0, 2), "..");
  });
  f.console.type("^Y");  // ^Q^Y: DeleteToLineEnd
  f.console.then([&f] {
    EXPECT_EQ(f.row(0).substr(0, 6), "      ") << "the echo is blanked after the command";
  });
  f.run("");
}

TEST(KeyPath, NoEchoWhenTheNextKeyIsAlreadyWaiting) {
  EditorFixture f;
  f.load("\r\n");
  f.console.type("^Qz");  // dropped: z folds to ^Z, no ^Q^Z entry
  f.console.then([&f] { EXPECT_EQ(f.row(0).substr(0, 2), "  "); });
  f.run("");
}

// Records, at every keyboard poll, whether the second text row is drawn.
EditorFixture* g_fixture = nullptr;
std::string g_rowAtPolls;
void recordRow(uint16_t, uint16_t) {
  g_rowAtPolls += g_fixture->row(2).substr(0, 3) + "|";
}

TEST(Refresh, RowsAreNotDrawnWhileKeysWait) {
  EditorFixture f;
  g_fixture = &f;
  g_rowAtPolls.clear();
  f.hook = recordRow;
  f.load(crlf("one\ntwo\n"));
  f.run("xy");
  // While typed keys were waiting, row 2 stayed blank; it was drawn once the
  // keyboard fell idle (the keys end with ^K^D, whose ^K is followed by ^D).
  ASSERT_GE(g_rowAtPolls.size(), 8u);
  EXPECT_EQ(g_rowAtPolls.substr(0, 4), "   |");
  EXPECT_NE(g_rowAtPolls.find("two"), std::string::npos);
  g_fixture = nullptr;
}

// Pasted text is entered through InsertLine, LineDown, LineStart and
// LiteralChar by number: with those commands on other keys, and their old
// keys given to commands that delete, a paste still enters exactly its text,
// in the text and in a prompt.
TEST(Paste, FollowsTheCommandsWhereverTheKeyTablesPutThem) {
  testing::ReboundKeys keys;
  keys.secondary(kInsertLine, "F9")
      .primary(kLineDown, "F3")
      .secondary(kLineDown, "-")
      .primary(kLineStart, "F4")
      .secondary(kLiteralChar, "F6")
      .secondary(kDeleteLine, "^N")
      .primary(kDeleteLine, "Down")
      .primary(kDeleteWord, "Home")
      .secondary(kDeleteWord, "^P");
  EditorFixture f;
  f.load("zz\r\n", mode::kInsert | mode::kAutoIndent);
  f.console.paste(
      "  ab\tc\n  d\x01"
      "e\n");
  f.console.type("^Q^F");
  f.console.paste("\tc\n");
  f.console.type("<Enter>g<Enter>X");
  f.run("");
  EXPECT_EQ(f.text(),
            "  ab\tcX\r\n  d\x01"
            "e\r\nzz\r\n");
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(f.ws().findString.chars), f.ws().findString.length),
      "\tc");
}

}  // namespace
}  // namespace kavrin::engine
