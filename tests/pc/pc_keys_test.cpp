#include "pc/pc_keys.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vz::pc {
namespace {

// Alt and Ctrl with every byte, against the PC keyboard's own codes: Alt gives 0 and the key's
// scan code (the letter rows from 16, the digits 120-129), Ctrl a letter's control code; every
// other byte gives no key. Capitals act as their letters; Shift changes nothing.
TEST(PcKeys, AltAndCtrlWithEveryByte) {
  std::map<int, int> alt_scan{{'-', 130}, {'=', 131}, {'[', 26},  {']', 27},  {';', 39},
                              {'\'', 40}, {'`', 41},  {'\\', 43}, {',', 51},  {'.', 52},
                              {'/', 53},  {0x7F, 14}, {'\b', 14}, {'\r', 28}, {'\t', 165}};
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int row_start[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      alt_scan[rows[r][i]] = row_start[r] + i;
      alt_scan[rows[r][i] - 32] = row_start[r] + i;
    }
  for (int d = 1; d <= 9; ++d) alt_scan['0' + d] = 119 + d;
  alt_scan['0'] = 129;
  std::map<int, Key> ctrl{{'2', extended_key(scan::ctrl_2)},
                          {'@', extended_key(scan::ctrl_2)},
                          {'[', ordinary_key(27)},
                          {'\\', ordinary_key(28)},
                          {']', ordinary_key(29)},
                          {'6', ordinary_key(30)},
                          {'-', ordinary_key(31)}};
  for (int c = 'a'; c <= 'z'; ++c) {
    ctrl[c] = ordinary_key(static_cast<std::uint8_t>(c - 'a' + 1));
    ctrl[c - 32] = ctrl[c];
  }
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<std::uint8_t>(b);
    const auto a = alt_scan.find(b);
    const std::optional<Key> want_alt =
        a == alt_scan.end() ? std::nullopt : std::optional(extended_key(static_cast<std::uint8_t>(a->second)));
    EXPECT_EQ(modified_key(c, {.alt = true}), want_alt) << "Alt with " << b;
    EXPECT_EQ(modified_key(c, {.shift = true, .alt = true}), want_alt) << "Alt+Shift with " << b;
    EXPECT_EQ(modified_key(c, {.alt = true, .ctrl = true}), want_alt) << "Ctrl+Alt with " << b << ": Alt first";
    const auto k = ctrl.find(b);
    const std::optional<Key> want_ctrl = k == ctrl.end() ? std::nullopt : std::optional(k->second);
    EXPECT_EQ(modified_key(c, {.ctrl = true}), want_ctrl) << "Ctrl with " << b;
    EXPECT_EQ(modified_key(c, {}), std::nullopt) << "no modifier with " << b;
  }
  EXPECT_EQ(modified_key('x', {.alt = true}), extended_key(scan::alt_x));
  EXPECT_EQ(modified_key('q', {.ctrl = true}), ordinary_key(code::ctrl_q));
}

}  // namespace
}  // namespace vz::pc
