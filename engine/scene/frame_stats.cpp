/*
 * Measures how long the phases of each frame take and prints a summary. FrameBegins sets the clock
 * marks, each PhaseEnds takes the time since the previous mark, and Present closes the frame by
 * storing its total and the time gathered by named sections. The first kSkippedFrames frames are
 * timed but not stored. The section lists are kept as long as the frame list, so Report can
 * subtract them frame by frame.
 */
#include "engine/scene/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sq {
namespace {

// Takes a copy, so sorting leaves the caller's frame order alone. The list must not be empty; {1,
// 2, 4, 9} gives (2 + 4) / 2 = 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest-rank percentile p (0 to 100) of a non-empty list.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // Ranks count from 1: p = 95 over 10 values gives ceil(9.5) = 10, the last one. The clamp lifts
  // the rank 0 of p = 0 to 1.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

double Mean(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

}  // namespace

FrameStats::FrameStats(World& world) : world_(world) {
  world_.SetFrameObserver(this);
  world_.SetService<FrameStats>(this);
}

FrameStats::~FrameStats() {
  world_.SetFrameObserver(nullptr);
  // Cleared only while it still points here, so a service registered later stays in place.
  if (world_.Service<FrameStats>() == this) world_.SetService<FrameStats>(nullptr);
}

FrameStats::Section::Section(FrameStats* stats, std::string_view name) : stats_(stats) {
  // With null stats the section does nothing, here and in the destructor.
  if (!stats_) return;
  auto& sections = stats_->sections_;
  const auto it = std::find_if(sections.begin(), sections.end(),
                               [name](const Part& p) { return p.name == name; });
  // An index stays valid when the vector grows, unlike a pointer. For a new name it equals the old
  // size, which is where push_back puts the entry.
  part_ = static_cast<std::size_t>(it - sections.begin());
  if (it == sections.end()) {
    sections.push_back({std::string(name), {}});
    stats_->sectionsNow_.push_back(0.0);
  }
  start_ = Clock::now();
}

FrameStats::Section::~Section() {
  // Adds rather than assigns, so a name used several times in one frame accumulates.
  if (stats_)
    stats_->sectionsNow_[part_] += std::chrono::duration<double>(Clock::now() - start_).count();
}

double FrameStats::MsSinceMark() {
  const Clock::time_point now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - mark_).count();
  mark_ = now;
  return ms;
}

void FrameStats::FrameBegins() {
  frameStart_ = mark_ = Clock::now();
  std::fill(sectionsNow_.begin(), sectionsNow_.end(), 0.0);
}

void FrameStats::PhaseEnds(FramePhase phase) {
  // frameCount_ changes only at Present, so all phases of a frame get the same answer.
  const bool kept = frameCount_ >= kSkippedFrames;
  // Runs for every phase, even those not stored, so their time is not charged to the next one.
  const double ms = MsSinceMark();
  switch (phase) {
    case FramePhase::Pointer:
      if (kept) input_.ms.push_back(ms);
      break;
    case FramePhase::LateUpdate:
      if (kept) updates_.ms.push_back(ms);
      break;
    case FramePhase::Render:
      if (kept) render_.ms.push_back(ms);
      break;
    case FramePhase::Present:
      if (kept) {
        present_.ms.push_back(ms);
        frames_.ms.push_back(std::chrono::duration<double, std::milli>(mark_ - frameStart_).count());
        // A share first named late counts as 0 in the frames before.
        for (std::size_t i = 0; i < sections_.size(); ++i) {
          // The frame was already added above, hence the - 1: a name first seen in the third kept
          // frame gets two zeros, then its own value.
          sections_[i].ms.resize(frames_.ms.size() - 1, 0.0);
          sections_[i].ms.push_back(sectionsNow_[i] * 1000.0);
        }
      }
      ++frameCount_;
      break;
    default:
      break;
  }
}

void FrameStats::Report(std::FILE* out) const {
  const std::size_t n = frames_.ms.size();
  if (n == 0) {
    std::fprintf(out, "frames: 0 (no frame after the first %d)\n", kSkippedFrames);
    return;
  }
  // A share first named after the last frame has nothing in the reported ones.
  std::vector<Part> sections = sections_;
  for (Part& s : sections) s.ms.resize(n, 0.0);
  Part other{"other updates", updates_.ms};
  // Updates of 5 ms with sections of 2 and 1 ms leave 2 ms; the floor at 0 applies when sections
  // exceed the update time. Indexing by f needs one update entry per stored frame.
  for (const Part& s : sections)
    for (std::size_t f = 0; f < n; ++f) other.ms[f] = std::max(other.ms[f] - s.ms[f], 0.0);
  const auto line = [out](const Part& p) {
    std::fprintf(out, "%-14s median %.2f ms, mean %.2f ms\n", p.name.c_str(), Median(p.ms),
                 Mean(p.ms));
  };
  line(input_);
  for (const Part& s : sections) line(s);
  line(other);
  line(render_);
  line(present_);
  std::fprintf(out, "frames: %zu, median %.2f ms, p95 %.2f ms\n", n, Median(frames_.ms),
               Percentile(frames_.ms, 95));
}

}  // namespace sq
