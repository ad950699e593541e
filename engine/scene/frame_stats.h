#pragma once
// FrameStats: wall-clock times of the frames a World runs, split into their parts, for
// `--frame-stats`.
//
//   sq::FrameStats stats(world);   // observes the World and is its FrameStats service
//   ... frames ...
//   stats.Report(stdout);
//
// A frame's time runs from the start of World::Step to the end of its Present hooks. Its parts:
// input (Input and Pointer hooks), the updates (starts, OnUpdate, routines, LateUpdate hooks,
// deferred destroys), render and present. Code inside the updates can name a share of them with
// a Section (the soft toys' deformer does); the rest is "other updates". The first ten frames
// (loading, first uploads) are left out of the report. Main thread only; lives shorter than
// its World.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"

namespace sq {

class FrameStats : public FrameObserver {
 public:
  static constexpr int kSkippedFrames = 10;

  explicit FrameStats(World& world);
  ~FrameStats() override;
  FrameStats(const FrameStats&) = delete;
  FrameStats& operator=(const FrameStats&) = delete;

  // Adds the wall-clock time of its scope to the named share of this frame's updates.
  class Section {
   public:
    Section(FrameStats* stats, std::string_view name);
    ~Section();
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

   private:
    FrameStats* stats_;
    std::size_t part_ = 0;
    std::chrono::steady_clock::time_point start_;
  };

  // Frames seen so far, the skipped ones included.
  int Frames() const { return frameCount_; }
  // One line a part: "<part>  median X ms, mean Y ms"; then "frames: N, median X ms, p95 Y ms".
  void Report(std::FILE* out) const;

  void FrameBegins() override;
  void PhaseEnds(FramePhase phase) override;

 private:
  using Clock = std::chrono::steady_clock;
  // A part of the reported frames: its milliseconds, one a reported frame.
  struct Part {
    std::string name;
    std::vector<double> ms;
  };
  double MsSinceMark();

  World& world_;
  Clock::time_point frameStart_, mark_;
  int frameCount_ = 0;
  Part input_{"input", {}}, updates_{"updates", {}}, render_{"render", {}},
      present_{"present", {}}, frames_{"frame", {}};
  std::vector<Part> sections_;        // the named shares of the updates
  std::vector<double> sectionsNow_;   // their seconds in the frame under way
};

}  // namespace sq
