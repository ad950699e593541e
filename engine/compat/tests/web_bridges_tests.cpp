// The web toolchain's missing C++20 pieces, as engine/compat/web supplies them, against what the
// standard says they do. Prints each failed case; the exit status is the number of failures.

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Check adds to this instead of stopping, so one run reports every failed case.
int gFailures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++gFailures;
  std::printf("FAILED: %s\n", what.c_str());
}

// The conversion runs in the value's own type, because the shortest digits of a float differ from
// those of the same value as a double. fmt matters only when withFormat is true. to_chars writes
// no terminator, so the string ends at r.ptr; "<error>" equals none of the expected texts.
template <class F>
std::string ToChars(F value, std::chars_format fmt, bool withFormat) {
  char buffer[128];
  const auto r = withFormat ? std::to_chars(buffer, buffer + sizeof buffer, value, fmt)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : "<error>";
}

void ShortestTextReadsBack() {
  struct Case {
    float value;
    const char* plain;
    const char* fixed;
  };
  const Case cases[] = {
      {0.1f, "0.1", "0.1"},
      {1.5f, "1.5", "1.5"},
      {-2.5f, "-2.5", "-2.5"},
      {100.0f, "100", "100"},
      {0.0f, "0", "0"},
      {1e-7f, "1e-07", "0.0000001"},
      {3.14159f, "3.14159", "3.14159"},
      {16777216.0f, "16777216", "16777216"},
  };
  // Without a format, the shorter of fixed and scientific notation wins, and fixed wins a tie:
  // 1e-7f takes 5 characters as "1e-07" but 9 as "0.0000001", while "100" beats "1e+02".
  for (const Case& c : cases) {
    Check(ToChars(c.value, std::chars_format::general, false) == c.plain,
          std::string("to_chars(float) ") + c.plain);
    Check(ToChars(c.value, std::chars_format::fixed, true) == c.fixed,
          std::string("to_chars(float, fixed) ") + c.fixed);
  }
  // Every float written and read back is the same float, the awkward ones included.
  for (const float f : {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                        std::numeric_limits<float>::denorm_min(), 0.3f, 1.0f / 3.0f, 123456.789f}) {
    const std::string text = ToChars(f, std::chars_format::general, false);
    // The text is parsed as a double and then narrowed, so it need only identify the float:
    // denorm_min prints as "1e-45", which is not its exact value but rounds back to it.
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    Check(static_cast<float>(back) == f, "round trip of " + text);
  }
  Check(ToChars(0.1, std::chars_format::general, false) == "0.1", "to_chars(double) 0.1");
  Check(ToChars(1e100, std::chars_format::general, false) == "1e+100", "to_chars(double) 1e100");
  // "3.14159" needs 7 characters and only 4 fit. The buffer's contents are unspecified after that,
  // so just the error and the end pointer are compared.
  char small[4];
  const auto r = std::to_chars(small, small + sizeof small, 3.14159);
  Check(r.ec == std::errc::value_too_large && r.ptr == small + sizeof small, "too small a buffer");
}

void ReadsTheNumberGrammar() {
  // value and used are compared only on rows that expect success. used is the number of characters
  // consumed: "-0.5x" gives 4, leaving the x unread.
  struct Case {
    const char* text;
    std::chars_format fmt;
    std::errc ec;
    double value;
    std::size_t used;
  };
  const auto general = std::chars_format::general;
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"1.25", general, std::errc(), 1.25, 4},
      {"-0.5x", general, std::errc(), -0.5, 4},
      {"1e3", general, std::errc(), 1000, 3},
      {"2E-2", general, std::errc(), 0.02, 4},
      {"1e", general, std::errc(), 1, 1},  // an exponent needs digits
      {"1e+", general, std::errc(), 1, 1},
      {".5", general, std::errc(), 0.5, 2},
      {"5.", general, std::errc(), 5, 2},
      {"0x10", general, std::errc(), 0, 1},  // no hex in the general form
      {"inf", general, std::errc(), inf, 3},
      {"-Infinity!", general, std::errc(), -inf, 9},
      {"1e5", std::chars_format::fixed, std::errc(), 1, 1},
      {"1.8p1", std::chars_format::hex, std::errc(), 3, 5},
      {"+1", general, std::errc::invalid_argument, 0, 0},
      {" 1", general, std::errc::invalid_argument, 0, 0},
      {".", general, std::errc::invalid_argument, 0, 0},
      {"-", general, std::errc::invalid_argument, 0, 0},
      {"", general, std::errc::invalid_argument, 0, 0},
      {"15", std::chars_format::scientific, std::errc::invalid_argument, 0, 0},
      {"1e999", general, std::errc::result_out_of_range, 0, 5},
  };
  for (const Case& c : cases) {
    // No row expects -42, so finding it afterwards shows that a failed parse left the output
    // alone.
    double value = -42;
    const auto r = std::from_chars(c.text, c.text + std::strlen(c.text), value, c.fmt);
    // An invalid argument must also return the start of the text as r.ptr; for a range error the
    // pointer is not compared.
    const bool ok = c.ec == std::errc()
                        ? r.ec == std::errc() && value == c.value &&
                              static_cast<std::size_t>(r.ptr - c.text) == c.used
                        : r.ec == c.ec && value == -42 &&
                              (c.ec != std::errc::invalid_argument || r.ptr == c.text);
    Check(ok, std::string("from_chars \"") + c.text + "\"");
  }
  // NaN is unequal to itself, so it cannot be a row of the table. The parenthesised part belongs
  // to the number, hence 8 characters consumed.
  double nan = 0;
  const char* text = "nan(123)x";
  const auto r = std::from_chars(text, text + std::strlen(text), nan);
  Check(std::isnan(nan) && r.ptr == text + 8, "from_chars nan(123)");
}

void AtomicRefActsOnTheObject() {
  std::int32_t word = 0;
  const std::atomic_ref<std::int32_t> ref(word);
  ref.store(5, std::memory_order_relaxed);
  Check(word == 5 && ref.load() == 5, "store and load");
  std::int32_t expected = 5;
  Check(ref.compare_exchange_strong(expected, 7, std::memory_order_relaxed) && word == 7,
        "exchange that succeeds");
  // word holds 7, so comparing with 1 fails: nothing is stored and expected becomes 7.
  expected = 1;
  Check(!ref.compare_exchange_strong(expected, 9) && expected == 7 && word == 7,
        "exchange that fails reports the value");
  Check(ref.exchange(2) == 7 && word == 2, "exchange");
  Check(ref.fetch_add(3) == 2 && word == 5, "fetch_add");
  const std::uint8_t flag = 1;
  Check(std::atomic_ref<const std::uint8_t>(flag).load(std::memory_order_relaxed) == 1,
        "load through a const reference");
}

// Holds a bare handle and has no destructor, so the caller must destroy the coroutine frame
// exactly once.
struct Steps {
  struct promise_type {
    int* counter = nullptr;
    Steps get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Suspending at the end keeps the frame alive once the body has finished; otherwise it would
    // free itself, and the later done() and destroy() would use a dead handle.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

Steps Count(int& counter) {
  ++counter;
  co_await std::suspend_always{};
  ++counter;
}

void CoroutinesSuspendAndResume() {
  int counter = 0;
  Steps steps = Count(counter);
  Check(counter == 0, "suspended at the start");
  steps.handle.resume();
  Check(counter == 1 && !steps.handle.done(), "runs to the first await");
  steps.handle.resume();
  Check(counter == 2 && steps.handle.done(), "runs to the end");
  steps.handle.destroy();
}

}  // namespace

int main() {
  ShortestTextReadsBack();
  ReadsTheNumberGrammar();
  AtomicRefActsOnTheObject();
  CoroutinesSuspendAndResume();
  // 1.0f has sign 0, biased exponent 127 and a zero fraction, and 127 << 23 is 0x3f800000.
  Check(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast");
  std::printf("%d failed\n", gFailures);
  return gFailures;
}
