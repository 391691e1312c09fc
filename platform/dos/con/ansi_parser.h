// The console driver's parser: bytes in, events out, as ANSI.SYS read them.
// It knows the states of a sequence and its bounds, and nothing of what a
// sequence means; a handler acts on the events:
//
//   text(p, n)          a run of characters to draw (no byte of it acted on)
//   control(b)          BEL, BS, TAB, LF or CR
//   begin_sequence()    ESC [ seen: a sequence's parameters follow
//   parameter(v)        a parameter ended, in order, its value modulo 256
//   sequence(final, k)  the final byte, with the first two parameters kept
//
// The handler is a template parameter, so that its actions are compiled into
// the parser's loops. The parser's memory is fixed whatever the input, and a
// sequence may be split across calls.
//
// Where DOS drivers disagree, it reads bytes as follows:
//  - A parameter is kept in one byte, so it wraps modulo 256 (300 is 44), as
//    in MS-DOS and DOSBox. Only the first two are kept for the final byte;
//    any number of them may follow, each told as it ends.
//  - '=' and '?' are skipped wherever they stand: ESC[=7h, ESC[?7h and ESC[7h
//    are one. Each character of a quoted string is one parameter.
//  - Any byte that is not a digit, ';', '=', '?', a quote or ESC ends the
//    sequence as its final byte, control bytes included.
//  - ESC inside a sequence or a quoted string abandons it and starts a new
//    one, as in MS-DOS: a truncated sequence does not swallow the next.
//  - ESC followed by anything but '[' drops the ESC and reads the byte as
//    text, as in MS-DOS.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text/ascii.h"

namespace platform::dos {

class AnsiParser {
 public:
  static constexpr std::uint8_t kEsc = text::ascii::kEsc;

  // The first two parameters of a sequence (0 where missing), which the
  // final byte reads; `count` says how many of the two were given.
  struct Kept {
    std::uint8_t first[2] = {0, 0};
    std::uint8_t count = 0;
  };

  // The bytes acted on instead of drawn: BEL, BS, TAB, LF, CR and ESC. Every
  // other byte, NUL included, is a character.
  static constexpr bool is_control(std::uint8_t b) {
    constexpr std::uint32_t mask =
        (1u << 0x07) | (1u << 0x08) | (1u << 0x09) | (1u << 0x0A) | (1u << 0x0D) | (1u << kEsc);
    return b < 32 && ((mask >> b) & 1u) != 0;
  }

  template <typename Handler>
  void feed(Handler& h, const std::uint8_t* data, std::size_t size) {
    read<false>(h, data, data + size);
  }
  // Reads from `p` to the end of the next event after which the parser is
  // among characters again (a run of them with the control byte after it, a
  // sequence's final byte, an ESC that starts none), or to `end`; returns
  // where it stopped.
  template <typename Handler>
  const std::uint8_t* feed_event(Handler& h, const std::uint8_t* p, const std::uint8_t* end) {
    return read<true>(h, p, end);
  }

  // Whether the parser is among characters, not inside a sequence.
  bool reading_text() const { return state_ == State::text; }

  // The end of one piece of input: a sequence it left unfinished is dropped.
  void reset() { state_ = State::text; }

  // The first byte acted on from `p` on, or `end`. Art is mostly runs of
  // characters, so they are scanned eight bytes at a time: the subtraction
  // borrows into a byte's top bit only for a byte below 0x20 (bytes of 0x80
  // up are masked out), and no borrow reaches a byte before the first such,
  // so the lowest bit set is that byte. One below 0x20 that is drawn (a NUL,
  // a smiley) is passed and the scan goes on after it.
  static const std::uint8_t* text_run_end(const std::uint8_t* p, const std::uint8_t* end) {
    for (;;) {
      // Sixteen at a time past bytes that are all printable, then eight.
      while (end - p >= 16 && (low_bytes_in_8(p) | low_bytes_in_8(p + 8)) == 0) p += 16;
      std::uint64_t low = 0;
      for (; end - p >= 8; p += 8) {
        low = low_bytes_in_8(p);
        if (low != 0) break;
      }
      if (low == 0) break;
      p += __builtin_ctzll(low) >> 3;
      if (is_control(*p)) return p;
      ++p;
    }
    while (p != end && !is_control(*p)) ++p;
    return p;
  }

  // Whether none of the eight bytes at `p` is below 0x20.
  static bool printable_8(const std::uint8_t* p) { return low_bytes_in_8(p) == 0; }

 private:
  // The top bit of each of the eight bytes at `p`, in memory order, set for
  // the first below 0x20 and perhaps for some after it.
  static std::uint64_t low_bytes_in_8(const std::uint8_t* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // Bytes in memory order: the first is the word's lowest on a
    // little-endian machine, its highest on a big-endian one.
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return (x - kOnes * 0x20) & ~x & kHighs;
  }

  template <bool kOneEvent, typename Handler>
  const std::uint8_t* read(Handler& h, const std::uint8_t* p, const std::uint8_t* end);

  enum class State : std::uint8_t {
    text,      // bytes are characters
    escape,    // after ESC
    sequence,  // after ESC [: parameters up to the final byte
    quoted,    // inside a quoted string of a sequence
  };

  // Parameter bytes from `p` up to and including the byte that ends them.
  template <typename Handler>
  const std::uint8_t* sequence(Handler& h, const std::uint8_t* p, const std::uint8_t* end);

  template <typename Handler>
  void end_parameter(Handler& h, std::uint8_t v) {
    if (kept_.count < 2) kept_.first[kept_.count++] = v;
    h.parameter(v);
    value_ = 0;
  }

  State state_ = State::text;
  std::uint8_t quote_ = 0;
  std::uint8_t value_ = 0;  // the parameter being read
  Kept kept_;
};

template <bool kOneEvent, typename Handler>
const std::uint8_t* AnsiParser::read(Handler& h, const std::uint8_t* p, const std::uint8_t* const end) {
  // Every pass consumes at least one byte, whatever the state.
  while (p != end) {
    switch (state_) {
      case State::text: {
        const std::uint8_t* run = p;
        p = text_run_end(p, end);
        if (p != run) h.text(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        const std::uint8_t b = *p++;
        if (b != kEsc) {
          h.control(b);
          break;
        }
        state_ = State::escape;
        if (p == end) break;
        [[fallthrough]];
      }
      case State::escape:
        if (*p != '[') {
          state_ = State::text;  // the ESC is dropped; this byte is read again as text
          break;
        }
        ++p;
        state_ = State::sequence;
        value_ = 0;
        kept_ = Kept{};
        h.begin_sequence();
        [[fallthrough]];
      case State::sequence:
        p = sequence(h, p, end);
        break;
      case State::quoted: {
        const std::uint8_t b = *p++;
        if (b == quote_)
          state_ = State::sequence;
        else if (b == kEsc)
          state_ = State::escape;
        else
          end_parameter(h, b);
        break;
      }
    }
    if (kOneEvent && state_ == State::text) break;
  }
  return p;
}

template <typename Handler>
const std::uint8_t* AnsiParser::sequence(Handler& h, const std::uint8_t* p, const std::uint8_t* end) {
  // Digits, the bulk of a sequence, in one tight loop.
  std::uint8_t value = value_;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p) - '0';
    if (digit <= 9) {
      value = static_cast<std::uint8_t>(value * 10 + digit);
    } else if (*p == ';') {
      end_parameter(h, value);
      value = 0;
    } else {
      break;
    }
  }
  value_ = value;
  if (p == end) return p;
  const std::uint8_t b = *p++;
  if (b == '=' || b == '?') {
    // skipped
  } else if (b == '"' || b == '\'') {
    quote_ = b;
    state_ = State::quoted;
  } else if (b == kEsc) {
    state_ = State::escape;
  } else {
    end_parameter(h, value_);
    state_ = State::text;
    h.sequence(b, kept_);
  }
  return p;
}

}  // namespace platform::dos
