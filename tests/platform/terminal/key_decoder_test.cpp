/*
 * Feeds a KeyDecoder the bytes that terminals send and checks the DOS keys and terminal reports
 * that come out. Rows of input pieces and wanted keys run through decode, and printable turns both
 * sides into text for the comparison. The same rows run twice, with the pieces as written and with
 * one byte per read. The tests after the tables drive a decoder directly, for reports, for the
 * pending state and for pseudo-random input. A decoder lives for one decode call, test or round,
 * so no state passes between cases.
 */
#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz::term {
namespace {

// An empty piece stands for the time-out: nothing more arrived in time.
constexpr const char* kTimeOut = "";

// One row of a table: the reads in the order they arrive, and the complete list of keys they must
// give. A key too many fails the row as much as a missing one.
struct Case {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within its table.
  const char* name;
  std::vector<std::string> pieces;
  std::vector<Key> keys;
};

// The case's name where ctest and gtest show the parameter, in place of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Takes an int so that the tables can give scan codes as plain decimals; the key is a 0 byte and
// then the scan code.
Key ext(int scan) {
  return extended_key(static_cast<std::uint8_t>(scan));
}
Key ord(int code) {
  return ordinary_key(static_cast<std::uint8_t>(code));
}

// Keys are drained after every piece, as a program reading between arrivals would do. There is no
// time-out at the end unless the case gives one, which is why esc_waits_for_more expects no key at
// all.
std::vector<Key> decode(const std::vector<std::string>& pieces) {
  KeyDecoder d;
  std::vector<Key> keys;
  for (const auto& piece : pieces) {
    if (piece.empty())
      d.time_out();
    else
      d.feed(piece);
    while (auto k = d.next()) keys.push_back(*k);
  }
  return keys;
}

// Writes each key in brackets with its bytes in decimal: 'a' is [97] and cursor up is [0,72]. The
// brackets keep one extended key apart from two ordinary ones, which would read [0][72].
std::string printable(const std::vector<Key>& keys) {
  std::string out;
  for (const auto& k : keys) {
    out += '[';
    for (unsigned char c : k) out += std::to_string(c) + (k.size() > 1 && c == 0 ? "," : "");
    out += ']';
  }
  return out;
}

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesToDosKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(printable(decode(c.pieces)), printable(c.keys));
}

// The same bytes give the same keys however the reads split them: here one byte per read.
TEST_P(KeyDecoderTable, SameKeysByteByByte) {
  const Case& c = GetParam();
  std::vector<std::string> bytes;
  for (const auto& piece : c.pieces) {
    // An empty piece has no bytes for the loop below, so it is carried over by hand; otherwise the
    // time-out would vanish from the split input. A NUL byte becomes a string of length one and is
    // not taken for a time-out.
    if (piece.empty()) bytes.emplace_back();
    for (char b : piece) bytes.emplace_back(1, b);
  }
  EXPECT_EQ(printable(decode(bytes)), printable(c.keys));
}

// Ctrl+@ arrives as a NUL byte, so its piece is built with a length: the literal "\0" would
// convert to an empty string and stand for a time-out.
const Case kOrdinary[] = {
    {"letters_and_digits", {"aZ7 "}, {ord('a'), ord('Z'), ord('7'), ord(' ')}},
    {"enter", {"\r"}, {ord(13)}},
    {"backspace_as_del", {"\x7f"}, {ord(8)}},
    {"backspace_as_bs", {"\x08"}, {ord(8)}},
    {"tab", {"\t"}, {ord(9)}},
    {"ctrl_letters", {"\x01\x11\x1a"}, {ord(1), ord(17), ord(26)}},
    {"ctrl_at", {std::string(1, '\0')}, {ext(3)}},
    {"lone_esc_after_time_out", {"\x1b", kTimeOut}, {ord(27)}},
    {"esc_waits_for_more", {"\x1b"}, {}},
    {"two_escs", {"\x1b\x1b", kTimeOut}, {ord(27), ord(27)}},
    {"esc_then_letter_too_late", {"\x1b", kTimeOut, "x"}, {ord(27), ord('x')}},
    {"keys_in_one_read", {"ab\x1b[Bc"}, {ord('a'), ord('b'), ext(80), ord('c')}},
};

// In the xterm forms the modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8.
// So "1;5D" is 5 - 1 = 4, Ctrl+Left, and "1;7A" is 6, Ctrl and Alt, where Alt wins and gives 152.
// Shift leaves a cursor key as it is. rxvt marks the modifier otherwise: a lower-case final
// letter, a final ^ for Ctrl, or a second Esc in front for Alt.
const Case kCursorBlock[] = {
    {"up", {"\x1b[A"}, {ext(72)}},
    {"down", {"\x1b[B"}, {ext(80)}},
    {"left", {"\x1b[D"}, {ext(75)}},
    {"right", {"\x1b[C"}, {ext(77)}},
    {"home", {"\x1b[H"}, {ext(71)}},
    {"end", {"\x1b[F"}, {ext(79)}},
    {"app_up", {"\x1bOA"}, {ext(72)}},
    {"app_home", {"\x1bOH"}, {ext(71)}},
    {"vt220_home", {"\x1b[1~"}, {ext(71)}},
    {"vt220_end", {"\x1b[4~"}, {ext(79)}},
    {"rxvt_home", {"\x1b[7~"}, {ext(71)}},
    {"rxvt_end", {"\x1b[8~"}, {ext(79)}},
    {"page_up", {"\x1b[5~"}, {ext(73)}},
    {"page_down", {"\x1b[6~"}, {ext(81)}},
    {"insert", {"\x1b[2~"}, {ext(82)}},
    {"delete", {"\x1b[3~"}, {ext(83)}},
    {"shift_up", {"\x1b[1;2A"}, {ext(72)}},
    {"rxvt_shift_up", {"\x1b[a"}, {ext(72)}},
    {"ctrl_left", {"\x1b[1;5D"}, {ext(115)}},
    {"ctrl_right", {"\x1b[1;5C"}, {ext(116)}},
    {"ctrl_home", {"\x1b[1;5H"}, {ext(119)}},
    {"ctrl_end", {"\x1b[1;5F"}, {ext(117)}},
    {"ctrl_page_up", {"\x1b[5;5~"}, {ext(132)}},
    {"ctrl_page_down", {"\x1b[6;5~"}, {ext(118)}},
    {"ctrl_up", {"\x1b[1;5A"}, {ext(141)}},
    {"ctrl_down", {"\x1b[1;5B"}, {ext(145)}},
    {"ctrl_insert", {"\x1b[2;5~"}, {ext(146)}},
    {"ctrl_delete", {"\x1b[3;5~"}, {ext(147)}},
    {"alt_up", {"\x1b[1;3A"}, {ext(152)}},
    {"alt_down", {"\x1b[1;3B"}, {ext(160)}},
    {"alt_left", {"\x1b[1;3D"}, {ext(155)}},
    {"alt_right", {"\x1b[1;3C"}, {ext(157)}},
    {"alt_home", {"\x1b[1;3H"}, {ext(151)}},
    {"alt_end", {"\x1b[1;3F"}, {ext(159)}},
    {"alt_page_up", {"\x1b[5;3~"}, {ext(153)}},
    {"alt_page_down", {"\x1b[6;3~"}, {ext(161)}},
    {"alt_insert", {"\x1b[2;3~"}, {ext(162)}},
    {"alt_delete", {"\x1b[3;3~"}, {ext(163)}},
    {"meta_is_alt", {"\x1b[1;9A"}, {ext(152)}},
    {"ctrl_alt_is_alt", {"\x1b[1;7A"}, {ext(152)}},
    {"rxvt_ctrl_left", {"\x1bOd"}, {ext(115)}},
    {"rxvt_ctrl_up", {"\x1bOa"}, {ext(141)}},
    {"rxvt_ctrl_home", {"\x1b[7^"}, {ext(119)}},
    {"rxvt_ctrl_page_down", {"\x1b[6^"}, {ext(118)}},
    {"rxvt_alt_up", {"\x1b\x1b[A"}, {ext(152)}},
    {"rxvt_alt_page_up", {"\x1b\x1b[5~"}, {ext(153)}},
    {"shift_tab", {"\x1b[Z"}, {ext(15)}},
};

// F1 to F10 have consecutive scan codes from 59 plain, 84 with Shift, 94 with Ctrl and 104 with
// Alt, so Ctrl+F6 is 94 + 5 = 99. F11 and F12 lie outside these runs, in pairs from 133. The
// numbers before the tilde have gaps: F5 is 15 but F6 is 17, so they can't be turned into scan
// codes by one subtraction.
const Case kFunctionKeys[] = {
    {"f1_ss3", {"\x1bOP"}, {ext(59)}},
    {"f4_ss3", {"\x1bOS"}, {ext(62)}},
    {"f1_vt220", {"\x1b[11~"}, {ext(59)}},
    {"f5", {"\x1b[15~"}, {ext(63)}},
    {"f6", {"\x1b[17~"}, {ext(64)}},
    {"f10", {"\x1b[21~"}, {ext(68)}},
    {"f11", {"\x1b[23~"}, {ext(133)}},
    {"f12", {"\x1b[24~"}, {ext(134)}},
    {"linux_f1", {"\x1b[[A"}, {ext(59)}},
    {"linux_f5", {"\x1b[[E"}, {ext(63)}},
    {"shift_f1", {"\x1b[1;2P"}, {ext(84)}},
    {"shift_f5", {"\x1b[15;2~"}, {ext(88)}},
    {"shift_f10", {"\x1b[21;2~"}, {ext(93)}},
    {"shift_f11", {"\x1b[23;2~"}, {ext(135)}},
    {"shift_f12", {"\x1b[24;2~"}, {ext(136)}},
    {"vt220_shift_f3", {"\x1b[25~"}, {ext(86)}},
    {"vt220_shift_f10", {"\x1b[34~"}, {ext(93)}},
    {"rxvt_shift_f11", {"\x1b[23$"}, {ext(135)}},
    {"old_xterm_shift_f1", {"\x1bO2P"}, {ext(84)}},
    {"ctrl_f1", {"\x1b[1;5P"}, {ext(94)}},
    {"ctrl_f6_prints", {"\x1b[17;5~"}, {ext(99)}},
    {"ctrl_f7_ends", {"\x1b[18;5~"}, {ext(100)}},
    {"ctrl_f10_is_home", {"\x1b[21;5~"}, {ext(103)}},
    {"ctrl_f11", {"\x1b[23;5~"}, {ext(137)}},
    {"ctrl_f12", {"\x1b[24;5~"}, {ext(138)}},
    {"rxvt_ctrl_f1", {"\x1b[11^"}, {ext(94)}},
    {"rxvt_ctrl_f7", {"\x1b[18^"}, {ext(100)}},
    {"alt_f1_is_up", {"\x1b[1;3P"}, {ext(104)}},
    {"alt_f10", {"\x1b[21;3~"}, {ext(113)}},
    {"alt_f11", {"\x1b[23;3~"}, {ext(139)}},
    {"alt_f12", {"\x1b[24;3~"}, {ext(140)}},
    {"rxvt_alt_f1", {"\x1b\x1bOP"}, {ext(104)}},
};

// Alt gives the scan code of the key's place on the keyboard, so x and X are both 45. The literals
// are split after \x1b where a hexadecimal digit follows, because C++ would otherwise read that
// digit as part of the escape.
const Case kAltKeys[] = {
    {"alt_x", {"\x1bx"}, {ext(45)}},
    // Esc X may begin a string (SOS): it is Alt+X once nothing follows in time.
    {"alt_shift_x", {"\x1bX", kTimeOut}, {ext(45)}},
    {"alt_shift_x_before_a_control", {"\x1bX\r"}, {ext(45), ord(13)}},
    {"alt_q", {"\x1bq"}, {ext(16)}},
    {"alt_p", {"\x1bp"}, {ext(25)}},
    {"alt_a",
     {"\x1b"
      "a"},
     {ext(30)}},
    {"alt_l", {"\x1bl"}, {ext(38)}},
    {"alt_z", {"\x1bz"}, {ext(44)}},
    {"alt_m", {"\x1bm"}, {ext(50)}},
    {"alt_1",
     {"\x1b"
      "1"},
     {ext(120)}},
    {"alt_9",
     {"\x1b"
      "9"},
     {ext(128)}},
    {"alt_0",
     {"\x1b"
      "0"},
     {ext(129)}},
    {"alt_o_after_time_out", {"\x1bO", kTimeOut}, {ext(24)}},
    {"alt_bracket_after_time_out", {"\x1b[", kTimeOut}, {ext(26)}},
    {"alt_backspace", {"\x1b\x7f"}, {ext(14)}},
};

// The trailing x or z in many rows shows where dropping stops: the noise must go completely, and
// the next key must survive. An overlong sequence is still swallowed up to its final byte, even in
// a later read, but a time-out ends it, so the S after it is a key. A huge modifier saturates at
// 65535; less 1, that has the Alt and Ctrl bits set, and Alt wins as for "1;7A".
const Case kPiecesAndNoise[] = {
    {"split_page_down", {"\x1b", "[", "6", "~"}, {ext(81)}},
    {"split_modifier", {"\x1b[1;", "5D"}, {ext(115)}},
    {"split_ss3", {"\x1bO", "P"}, {ext(59)}},
    {"cut_off_csi_dropped", {"\x1b[1;5", kTimeOut, "a"}, {ord('a')}},
    {"unknown_csi_dropped", {"\x1b[200~x"}, {ord('x')}},
    {"mouse_report_dropped", {"\x1b[<0;10;5Mx"}, {ord('x')}},
    {"csi_broken_by_control", {"\x1b[1\rx"}, {ord(13), ord('x')}},
    {"endless_parameters_dropped", {"\x1b[" + std::string(600, '1'), "~x"}, {ord('x')}},
    {"endless_parameters_split_anywhere",
     {"\x1b[" + std::string(300, '1'), std::string(300, '1'), "S", "x"},
     {ord('x')}},
    {"endless_ss3_dropped", {"\x1bO" + std::string(600, '7'), "P", "x"}, {ord('x')}},
    {"endless_parameters_end_at_time_out", {"\x1b[" + std::string(600, '1'), kTimeOut, "S"}, {ord('S')}},
    {"endless_string_dropped", {"\x1b]11;" + std::string(600, 'x'), std::string(600, 'y'), "\x07z"}, {ord('z')}},
    {"endless_string_ends_at_st", {"\x1bP1$r" + std::string(600, 'x'), "\x1b", "\\z"}, {ord('z')}},
    {"string_cut_by_a_key_sequence", {"\x1b]11;rgb:0", "\x1b[A"}, {ext(72)}},
    {"osc_answer_is_no_key", {"\x1b]11;rgb:0000/0000/0000\x1b\\x"}, {ord('x')}},
    {"huge_tilde_number_saturates", {"\x1b[99999999999~x"}, {ord('x')}},
    {"huge_ss3_modifier_saturates", {"\x1bO77777777777P"}, {ext(104)}},
    {"huge_modifier_saturates", {"\x1b[1;99999999999A"}, {ext(152)}},
    {"cursor_style_answer_is_no_key", {"\x1bP1$r2 q\x1b\\x"}, {ord('x')}},
    {"mode_answer_is_no_key", {"\x1b[?1036;2$yx"}, {ord('x')}},
    {"attributes_answer_is_no_key", {"\x1b[?62;22c", "x"}, {ord('x')}},
    {"endless_answer_dropped", {"\x1bP1$r" + std::string(100, '2'), " q\x1b\\x"}, {ord('x')}},
    {"alt_shift_p", {"\x1bPx"}, {ext(25), ord('x')}},
    {"alt_shift_p_after_time_out", {"\x1bP", kTimeOut}, {ext(25)}},
};

// Characters become their code page 437 bytes, so U+00E4 is 132. The note U+266A is the picture of
// byte 13 there and must be dropped, or typing it would press Enter. After a broken or foreign
// character the following 'a' still arrives, so an error costs no valid key.
const Case kUtf8[] = {
    {"umlaut", {"\xc3\xa4"}, {ord(132)}},
    {"sharp_s", {"\xc3\x9f"}, {ord(225)}},
    {"box_drawing", {"\xe2\x95\x90"}, {ord(205)}},
    {"no_break_space", {"\xc2\xa0"}, {ord(255)}},
    {"split_across_reads", {"\xc3", "\xa4"}, {ord(132)}},
    {"outside_code_page_dropped",
     {"\xe2\x82\xac"
      "a"},
     {ord('a')}},
    {"symbol_of_a_control_dropped",
     {"\xe2\x99\xaa"
      "a"},
     {ord('a')}},
    {"invalid_lead_dropped",
     {"\xff"
      "a"},
     {ord('a')}},
    {"cut_short_dropped",
     {"\xc3"
      "a"},
     {ord('a')}},
    {"overlong_dropped",
     {"\xc0\xaf"
      "a"},
     {ord('a')}},
    {"unfinished_dropped_at_time_out", {"\xe2\x94", kTimeOut, "a"}, {ord('a')}},
    {"c1_control_dropped",
     {"\xc2\x9b"
      "a"},
     {ord('a')}},
};

// GoogleTest would number the cases without this; with it, a failing row is found by its name.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// A table runs only once it is instantiated here, and each line runs both parameterized tests over
// its rows.
INSTANTIATE_TEST_SUITE_P(Ordinary, KeyDecoderTable, ::testing::ValuesIn(kOrdinary), case_name);
INSTANTIATE_TEST_SUITE_P(CursorBlock, KeyDecoderTable, ::testing::ValuesIn(kCursorBlock), case_name);
INSTANTIATE_TEST_SUITE_P(FunctionKeys, KeyDecoderTable, ::testing::ValuesIn(kFunctionKeys), case_name);
INSTANTIATE_TEST_SUITE_P(AltKeys, KeyDecoderTable, ::testing::ValuesIn(kAltKeys), case_name);
INSTANTIATE_TEST_SUITE_P(PiecesAndNoise, KeyDecoderTable, ::testing::ValuesIn(kPiecesAndNoise), case_name);
INSTANTIATE_TEST_SUITE_P(Utf8, KeyDecoderTable, ::testing::ValuesIn(kUtf8), case_name);

TEST(KeyDecoder, AnswersBecomeReportsInTheirOrder) {
  KeyDecoder d;
  // Strings that answer nothing asked (another program's OSC, a PM) become nothing at all.
  d.feed(
      "\x1b[?1036;1$y\x1bP1$r4 q\x1b\\\x1b_Gi=31;OK\x1b\\\x1b]11;rgb:0/0/0\x07\x1b^x\x1b\\\x1bP0$r\x1b\\"
      "\x1b[4;527;816t\x1b[?64;1;2c");
  using K = TerminalReport::Kind;
  // The window size report keeps the leading 4 of the answer in the second field and puts 527 and
  // 816 in the last two; the refused style request, "0$r", becomes -1.
  const std::vector<TerminalReport> expected{
      {K::mode_state, 1036, 1},           {K::cursor_style, 0, 4},
      {K::kitty_graphics, 0, 1},          {K::cursor_style, 0, -1},
      {K::window_pixels, 4, 0, 527, 816}, {K::device_attributes, 0, 0},
  };
  std::vector<TerminalReport> got;
  while (auto r = d.next_report()) got.push_back(*r);
  EXPECT_EQ(got, expected);
  // The answers must not leak into the keys: a stray byte of one would look like typing.
  EXPECT_FALSE(d.next());
}

TEST(KeyDecoder, PendingUntilTheSequenceIsComplete) {
  KeyDecoder d;
  d.feed("\x1b[1;5");
  EXPECT_TRUE(d.pending());
  EXPECT_FALSE(d.next());
  d.feed("A");
  // The key is ready but not yet taken, so pending speaks only of an unfinished sequence, not of
  // waiting keys.
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.next(), ext(141));
}

// Whatever arrives, the decoder ends every key as one ordinary byte or 0 and a scan code, and
// holds nothing back once the time-out has passed.
TEST(KeyDecoder, EveryByteSequenceEndsInWellFormedKeys) {
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes in every
  // run, so a failure can be repeated.
  std::uint32_t state = 12345;
  auto next_byte = [&state] {
    state = state * 1103515245u + 12345u;
    const int pick = static_cast<int>((state >> 16) % 8);
    static constexpr char kInteresting[] = "\x1b[O;~^$@1259AP";
    // About half the bytes come from the characters that sequences are made of, since evenly
    // random bytes would seldom form one. The - 1 leaves out the literal's closing NUL.
    if (pick < 4) return kInteresting[(state >> 8) % (sizeof kInteresting - 1)];
    return static_cast<char>(state >> 20);
  };
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::string bytes;
    for (int i = 0; i < 12; ++i) bytes += next_byte();
    d.feed(bytes);
    d.time_out();
    // Checked before any key is taken: the time-out alone must settle what was unfinished.
    EXPECT_FALSE(d.pending());
    while (auto k = d.next()) {
      ASSERT_TRUE(k->size() == 1 || (k->size() == 2 && (*k)[0] == '\0')) << printable({*k});
      if (k->size() == 1) {
        // A single 0 byte would look like the first half of an extended key to whoever reads the
        // keys.
        EXPECT_NE((*k)[0], '\0');
      }
    }
  }
}

}  // namespace
}  // namespace vz::term
