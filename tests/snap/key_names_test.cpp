/*
 * Checks that parse_keys turns a list of names, separated by commas or blanks, into key codes, and
 * that one unknown name makes it refuse the list.
 */
#include "snap/key_names.hpp"

#include <gtest/gtest.h>

#include "pc/pc_keys.hpp"

namespace vz::snap {
namespace {

TEST(KeyNames, NamesGiveTheDosKeys) {
  namespace scan = pc::scan;
  const auto keys = parse_keys("down,pgdn end h F1 esc alt+x ctrl+q shift+f1 text:ab? space");
  ASSERT_TRUE(keys);
  // Ctrl with a letter gives the letter's place in the alphabet, so ctrl+q is 17. The text: form
  // gives one key per character and ends at the blank.
  const std::vector<Key> want = {
      extended_key(scan::down),
      extended_key(scan::page_down),
      extended_key(scan::end),
      ordinary_key('h'),
      extended_key(scan::f1),
      ordinary_key(27),
      extended_key(scan::alt_x),
      ordinary_key(17),
      pc::named_key(pc::Named::f1, {.shift = true}),
      ordinary_key('a'),
      ordinary_key('b'),
      ordinary_key('?'),
      ordinary_key(' '),
  };
  EXPECT_EQ(*keys, want);
  // Typed text in code page 437: u umlaut 129, sharp s 225.
  EXPECT_EQ(parse_keys("text:Grüße"), (std::vector<Key>{ordinary_key('G'), ordinary_key('r'), ordinary_key(129),
                                                        ordinary_key(225), ordinary_key('e')}));
}

TEST(KeyNames, UnknownNamesAreRefused) {
  for (const char* bad : {"dwn", "ctrl+1", "shift+a", "alt+", "text:€"}) EXPECT_FALSE(parse_keys(bad)) << bad;
  // An empty list is valid and gives no keys, which differs from a refusal, where there is no
  // value.
  EXPECT_EQ(parse_keys(""), std::vector<Key>{});
}

}  // namespace
}  // namespace vz::snap
