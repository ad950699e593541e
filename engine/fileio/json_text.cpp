/*
 * Parses JSON text into a document while enforcing a nesting limit and, on request, unique member
 * names. The parser feeds events to a builder that keeps one frame per open object or array beside
 * the standard builder's own state. Those frames supply the depth, the names already seen and the
 * path quoted in errors. A refusal is thrown out of the parser and turned into an error string at
 * the entry point, so callers get a result, not a parse exception.
 */
#include "engine/fileio/json_text.h"

#include <algorithm>
#include <vector>

namespace sq {
namespace {

using nlohmann::json;

constexpr std::size_t kPointerLevels = 8;

// Not derived from json::exception, so ParseJsonText can tell these finished messages from the
// library's own.
struct Refused {
  std::string message;
};

// The standard document builder, with limits. sax_parse calls these members directly, so the
// ones declared here take the place of the builder's own.
class CheckedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
  using Base = nlohmann::detail::json_sax_dom_parser<json>;

 public:
  CheckedBuilder(json& root, std::string_view text, const JsonParseOptions& options)
      : Base(root, true), text_(text), options_(options) {}

  bool start_object(std::size_t len) {
    Enter(true);
    return Base::start_object(len);
  }
  bool start_array(std::size_t len) {
    Enter(false);
    return Base::start_array(len);
  }
  bool end_object() {
    Leave();
    return Base::end_object();
  }
  bool end_array() {
    Leave();
    return Base::end_array();
  }
  bool key(std::string& name) {
    // The name is stored before the duplicate check so that Pointer() includes it: a second "b" in
    // {"a":[1,{"b":2,"b":3}]} is reported at /a/1/b.
    Frame& top = frames_.back();
    top.key = name;
    if (options_.refuseDuplicateMembers) {
      if (std::find(top.keys.begin(), top.keys.end(), name) != top.keys.end())
        throw Refused{Pointer() + ": the member '" + name + "' is given twice"};
      top.keys.push_back(name);
    }
    return Base::key(name);
  }
  bool null() { return Value(Base::null()); }
  bool boolean(bool v) { return Value(Base::boolean(v)); }
  bool number_integer(json::number_integer_t v) { return Value(Base::number_integer(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Value(Base::number_unsigned(v)); }
  bool number_float(json::number_float_t v, const std::string& s) {
    return Value(Base::number_float(v, s));
  }
  bool string(std::string& v) { return Value(Base::string(v)); }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    std::string what = ex.what();
    // The space matters: the bracketed id contains "parse_error" with an underscore, so only the
    // readable part matches.
    const std::string marker = "parse error ";
    if (const auto at = what.find(marker); at != std::string::npos) {
      what = what.substr(at + marker.size());
    } else {
      // Other refusals ("number overflow parsing '1e400'") carry no place: add it.
      if (const auto end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
      what = Place(position) + ": " + what;
    }
    throw Refused{"malformed JSON " + what};
  }

 private:
  struct Frame {
    bool object;
    std::string key;
    // Elements finished so far, which is also the index of the array element being read. It stays
    // 0 for an object.
    std::size_t count = 0;
    std::vector<std::string> keys;
  };

  // Runs before the base builder opens the container, so kMaxJsonDepth levels are accepted and the
  // next one is refused.
  void Enter(bool object) {
    if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth))
      throw Refused{"malformed JSON: " + Pointer() + ": nested deeper than " +
                    std::to_string(kMaxJsonDepth) + " levels"};
    frames_.push_back({object, {}, 0, {}});
  }
  // The frame is popped first, so that the closed container counts as one finished element of its
  // parent array.
  void Leave() {
    frames_.pop_back();
    Value(true);
  }
  bool Value(bool ok) {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().count;
    return ok;
  }
  // The JSON pointer of the place being read (its first levels, when it is long).
  std::string Pointer() const {
    std::string pointer;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (i == kPointerLevels) return pointer + "/...";
      pointer += '/';
      for (char c : f.object ? f.key : std::to_string(f.count))
        pointer += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    }
    return pointer;
  }
  std::string Place(std::size_t position) const {
    const std::string_view read = text_.substr(0, std::min(position, text_.size()));
    const auto line = std::count(read.begin(), read.end(), '\n') + 1;
    const auto newline = read.rfind('\n');
    const std::size_t column = newline == std::string_view::npos ? read.size() : read.size() - newline - 1;
    return "at line " + std::to_string(line) + ", column " + std::to_string(column);
  }

  std::string_view text_;
  const JsonParseOptions& options_;
  std::vector<Frame> frames_;
};

}  // namespace

JsonParse ParseJsonText(std::string_view text, const JsonParseOptions& options) {
  JsonParse r;
  CheckedBuilder builder(r.value, text, options);
  try {
    json::sax_parse(text, &builder);
  } catch (const Refused& e) {
    // The builder may have filled part of the document before the throw; resetting it to null
    // keeps a half-built value from the caller.
    r.value = nullptr;
    r.error = e.message;
  } catch (const json::exception& e) {
    // Sizes the builder itself refuses.
    r.value = nullptr;
    r.error = std::string("malformed JSON: ") + e.what();
  }
  return r;
}

}  // namespace sq
