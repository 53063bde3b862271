// The edit control's text, caret and selection as keys change them.
#include "platform/controls/edit_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using controls::EditModel;

// Drives the edit model directly, without a window. Each table row gives a text, a caret and an
// anchor, runs one action on a fresh model and compares the text, both positions and the action's
// result. The caret is the end that moves and the anchor the end that stays; when they are equal,
// nothing is selected. Positions count UTF-16 units, so a surrogate pair takes two. The second
// test fills a model up to its length limit and checks how much of an insertion gets in.
struct Case {
  const char* name;
  std::u16string start;
  size_t caret;
  size_t anchor;
  std::function<bool(EditModel&)> action;
  std::u16string text;
  size_t caret_after;
  size_t anchor_after;
  // The edits return whether they changed the text; actions that only move or select have a lambda
  // that returns false to fit the table.
  bool changed;
};

EditModel model(const std::u16string& text, size_t caret, size_t anchor, size_t limit = 30000)
{
  EditModel made;
  made.set_limit(limit);
  made.set_text(text);
  // The first move puts both ends at the anchor, the second extends from there. Caret 3 and anchor
  // 1 select units 1 and 2, with the caret on the right.
  made.move_to(anchor, false);
  made.move_to(caret, true);
  return made;
}

// The pair fills units 1 and 2, so offset 3 is just behind it and offset 2 would split it.
const std::u16string PAIR = u"a\U0001F600b"; // a, a surrogate pair, b

TEST(EditModel, KeysAndTyping)
{
  const Case cases[] = {
    { "type at the caret", u"ac", 1, 1, [](EditModel& m) { return m.replace_selection(u"b"); }, u"abc", 2, 2, true },
    { "type over the selection", u"abcd", 3, 1, [](EditModel& m) { return m.replace_selection(u"X"); }, u"aXd", 2, 2,
        true },
    { "backspace at the start", u"ab", 0, 0, [](EditModel& m) { return m.delete_backward(); }, u"ab", 0, 0, false },
    { "backspace", u"ab", 2, 2, [](EditModel& m) { return m.delete_backward(); }, u"a", 1, 1, true },
    { "backspace removes the selection", u"abcd", 1, 3, [](EditModel& m) { return m.delete_backward(); }, u"ad", 1, 1,
        true },
    { "delete at the end", u"ab", 2, 2, [](EditModel& m) { return m.delete_forward(); }, u"ab", 2, 2, false },
    { "delete", u"ab", 0, 0, [](EditModel& m) { return m.delete_forward(); }, u"b", 0, 0, true },
    { "backspace takes a surrogate pair whole", PAIR, 3, 3, [](EditModel& m) { return m.delete_backward(); }, u"ab", 1,
        1, true },
    { "delete takes a surrogate pair whole", PAIR, 1, 1, [](EditModel& m) { return m.delete_forward(); }, u"ab", 1, 1,
        true },
    { "left steps over a pair", PAIR, 3, 3, [](EditModel& m) { m.move_left(false); return false; }, PAIR, 1, 1, false },
    { "left collapses a selection to its start", u"abcd", 3, 1, [](EditModel& m) { m.move_left(false); return false; },
        u"abcd", 1, 1, false },
    { "shift+right extends", u"abcd", 1, 1, [](EditModel& m) { m.move_right(true); return false; }, u"abcd", 2, 1,
        false },
    { "select all", u"abcd", 0, 0, [](EditModel& m) { m.select(0, -1); return false; }, u"abcd", 4, 0, false },
    { "start -1 removes the selection", u"abcd", 3, 1, [](EditModel& m) { m.select(-1, 0); return false; }, u"abcd", 3,
        3, false },
    { "a caret past the end stops at it", u"ab", 0, 0, [](EditModel& m) { m.select(9, 9); return false; }, u"ab", 2, 2,
        false },
    { "a caret inside a pair moves before it", PAIR, 0, 0, [](EditModel& m) { m.move_to(2, false); return false; },
        PAIR, 1, 1, false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditModel m = model(c.start, c.caret, c.anchor);
    EXPECT_EQ(c.action(m), c.changed);
    EXPECT_EQ(m.text(), c.text);
    EXPECT_EQ(m.caret(), c.caret_after);
    EXPECT_EQ(m.anchor(), c.anchor_after);
  }
}

TEST(EditModel, LimitLeavesOutWhatDoesNotFit)
{
  EditModel m = model(u"abc", 3, 3, 5);
  bool cut = false;
  EXPECT_TRUE(m.replace_selection(u"de", &cut));
  EXPECT_FALSE(cut);
  m.select(3, 5);
  // Without the selected "de" three units remain, which leaves room for two of the four: "de" goes
  // in again and "fg" is cut. The result is true although the text reads as before.
  EXPECT_TRUE(m.replace_selection(u"defg", &cut));
  EXPECT_TRUE(cut);
  EXPECT_EQ(m.text(), u"abcde");
  // Nothing is selected and the text is full, so no unit fits and the result is false.
  EXPECT_FALSE(m.replace_selection(u"x", &cut));
  EXPECT_TRUE(cut);
  EXPECT_EQ(m.text(), u"abcde");
  // Replacing a selection frees its room first.
  m.select(0, 2);
  // Removing "ab" leaves three of five units, so "XY" fits and "Z" does not.
  EXPECT_TRUE(m.replace_selection(u"XYZ"));
  EXPECT_EQ(m.text(), u"XYcde");
  // Half a surrogate pair is never typed.
  EditModel pair = model(u"abcd", 4, 4, 5);
  // One unit is free but the pair needs two, so it is left out whole.
  EXPECT_FALSE(pair.replace_selection(u"\U0001F600"));
  EXPECT_EQ(pair.text(), u"abcd");
}

}
