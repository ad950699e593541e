#pragma once
// The one error type of asset loading: a single line "<file>: <place>: <problem>".

#include <stdexcept>
#include <string>

namespace sq {

class AssetError : public std::runtime_error {
 public:
  enum class Kind {
    Bad,        // the file is malformed or holds a bad value
    NotFound,   // no file at that path
    Reference,  // the file exists but is not what the referring place asked for
  };
  AssetError(const std::string& line, Kind kind = Kind::Bad, std::string problem = {})
      : std::runtime_error(line), kind_(kind), problem_(std::move(problem)) {}
  Kind GetKind() const { return kind_; }
  // The problem without the file name (NotFound and Reference errors), for the referring place.
  const std::string& Problem() const { return problem_; }

 private:
  Kind kind_;
  std::string problem_;
};

}  // namespace sq
