#include "engine/render/shader.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/log/log.h"
#include "engine/render/detail/builtin_shaders.h"
#include "engine/render/texture.h"

namespace sq {
namespace {

// Splits at runs of whitespace, so no empty words appear. The clear after the move gives the
// moved-from string a known, empty state.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> out;
  std::string w;
  for (char c : line) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!w.empty()) out.push_back(std::move(w)), w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// Succeeds only if exactly count words follow and each is a number in full: for "1.5x" stof reads
// 3 of 4 characters, so it is refused. stof throws on text or values out of range. On failure, out
// may be partly filled.
bool ParseFloats(const std::vector<std::string>& w, std::size_t from, std::size_t count, float* out) {
  if (w.size() != from + count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      std::size_t used = 0;
      out[i] = std::stof(w[from + i], &used);
      if (used != w[from + i].size()) return false;
    } catch (...) {
      return false;
    }
  }
  return true;
}

bool OnOff(const std::string& v, bool& out) {
  if (v == "on") return out = true, true;
  if (v == "off") return out = false, true;
  return false;
}

// Applies one "#pragma squish ..." line; returns the problem or "".
std::string ApplyPragma(const std::vector<std::string>& w, RenderState& st, MaterialProperties& defaults) {
  if (w.size() < 3) return "missing setting";
  const std::string& key = w[2];
  if (key == "blend" && w.size() == 4) {
    if (w[3] == "opaque") st.blend = BlendMode::Opaque;
    else if (w[3] == "alpha") st.blend = BlendMode::Alpha;
    else if (w[3] == "additive") st.blend = BlendMode::Additive;
    else if (w[3] == "premultiplied") st.blend = BlendMode::Premultiplied;
    else return "unknown blend mode '" + w[3] + "'";
    return "";
  }
  if (key == "zwrite" && w.size() == 4) return OnOff(w[3], st.depthWrite) ? "" : "expected on or off";
  if (key == "ztest" && w.size() == 4) return OnOff(w[3], st.depthTest) ? "" : "expected on or off";
  if (key == "cull" && w.size() == 4) {
    if (w[3] == "back") st.cull = CullMode::Back;
    else if (w[3] == "front") st.cull = CullMode::Front;
    else if (w[3] == "off") st.cull = CullMode::Off;
    else return "unknown cull mode '" + w[3] + "'";
    return "";
  }
  if (key == "queue" && w.size() == 4) {
    float q = 0;
    if (!ParseFloats(w, 3, 1, &q)) return "queue is not a number";
    // A fraction is cut off: 2500.7 becomes 2500.
    st.queue = static_cast<int>(q);
    return "";
  }
  if (key == "property" && w.size() >= 5) {
    const std::string& name = w[3];
    const std::string& type = w[4];
    float v[4] = {0, 0, 0, 0};
    if (type == "float") {
      if (!ParseFloats(w, 5, 1, v)) return "float property needs one number";
      defaults[name] = v[0];
    } else if (type == "vector" || type == "color") {
      if (!ParseFloats(w, 5, 4, v)) return type + " property needs four numbers";
      if (type == "vector") defaults[name] = Vec4{v[0], v[1], v[2], v[3]};
      else defaults[name] = Color4{v[0], v[1], v[2], v[3]};
    } else if (type == "texture") {
      if (w.size() != 6 || (w[5] != "white" && w[5] != "black")) return "texture default is white or black";
      // Samplers without a texture get white; "black" asks for an explicit black texture.
      static const std::shared_ptr<Texture> black = Texture::Solid(Color4::Black(), "Black");
      defaults[name] = std::shared_ptr<const Texture>(w[5] == "white" ? Texture::White() : black);
    } else {
      return "unknown property type '" + type + "'";
    }
    return "";
  }
  return "unknown setting '" + key + "'";
}

// Each capital after the first character gets an underscore before it: "AbcDef" gives "abc_def",
// and a run such as "ABc" gives "a_bc".
std::string SnakeCase(std::string_view camel) {
  std::string out;
  for (std::size_t i = 0; i < camel.size(); ++i) {
    const char c = camel[i];
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (i > 0) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Shader::Shader(std::string name, std::string source) : name_(std::move(name)) {
  Parse(source, name_, 0);
}

// The where argument names the text being read, the shader or a chunk, so logged line numbers
// refer to that text. depth is 0 for the shader's own source.
void Shader::Parse(std::string_view source, const std::string& where, int depth) {
  std::istringstream in{std::string(source)};
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const auto words = Words(line);
    if (words.size() >= 2 && words[0] == "#pragma" && words[1] == "squish") {
      if (words.size() >= 3 && words[2] == "include") {
        if (words.size() == 4) Include(words[3], where, lineNo, depth);
        else Log::Error("Shader '{0}' line {1}: include takes one name", where, lineNo);
        continue;
      }
      const std::string problem = ApplyPragma(words, state_, defaults_);
      if (!problem.empty()) Log::Error("Shader '{0}' line {1}: {2}", where, lineNo, problem);
      body_ += '\n';
      continue;
    }
    body_ += line;
    body_ += '\n';
  }
}

void Shader::Include(std::string_view chunk, const std::string& where, int lineNo, int depth) {
  // Stops chunks that include themselves or each other. The source at depth 0 can lead to chunks
  // at depths 1 to 4, and a chunk at depth 4 can include nothing more.
  if (depth >= 4) {
    Log::Error("Shader '{0}' line {1}: includes nest too deep", where, lineNo);
    return;
  }
  for (const auto& c : detail::BuiltinShaderChunks()) {
    if (c.file == chunk) {
      Parse(c.source, std::string(chunk), depth + 1);
      return;
    }
  }
  Log::Error("Shader '{0}' line {1}: no shader piece '{2}' to include", where, lineNo, chunk);
}

// The shader is named after the file without its extension: "water.glsl" gives "water". It is not
// entered in the cache of Find.
std::shared_ptr<Shader> Shader::LoadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    Log::Error("{0}: cannot read the shader", path.string());
    return nullptr;
  }
  std::ostringstream ss;
  ss << f.rdbuf();
  return std::make_shared<Shader>(path.stem().string(), ss.str());
}

// The lock covers both the lookup and the creation, so threads asking at once share one shader.
// The mutex is not recursive: nothing that runs while a shader is built may call Find.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<Shader>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(std::string(name)); it != cache.end()) return it->second;
  constexpr std::string_view kPrefix = "Squish/";
  if (name.starts_with(kPrefix)) {
    // The built-in source is found by the converted name: "Squish/Blit" looks for "blit". Only
    // hits are cached, so an unknown name is searched and logged on every call.
    const std::string file = SnakeCase(name.substr(kPrefix.size()));
    for (const auto& builtin : detail::BuiltinShaders()) {
      if (builtin.file == file) {
        auto shader = std::make_shared<Shader>(std::string(name), std::string(builtin.source));
        cache.emplace(std::string(name), shader);
        return shader;
      }
    }
  }
  Log::Error("Shader '{0}' not found", name);
  return nullptr;
}

}  // namespace sq
