#pragma once
// LightningArc: a jittering electric arc between two objects, drawn by a LineRenderer.
//
// The straight line between the ends is cut into points one spacing apart, running from the end
// point (first) to the start point (last); the inner points are thrown off the line by half a
// spacing in random directions every 0.03 seconds (the timed call "RandomizeLine"). While
// following, the arc is rebuilt from its ends every frame. Space starts a decay (the timed call
// "Decay", which shortens the line from its start point by `m_DecaySpeed` units a second of
// frame time until it is empty); R brings the full arc back, also in the frame Space went down.
// The decay advances at most once a frame, by that frame's time. The component moves its object
// to the world origin. Main thread only.

#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

class LightningArc : public sq::Component {
 public:
  sq::Ref<sq::LineRenderer> m_LineRenderer;
  float m_DistancePerSegment = 1.0f;  // world units between points; raised to 0.01 when built
  sq::Ref<sq::SceneObject> m_StartPoint;
  sq::Ref<sq::SceneObject> m_EndPoint;
  float m_DecaySpeed = 30.0f;  // world units of arc length removed per second

  static constexpr float kMinDistancePerSegment = 0.01f;
  static constexpr float kRandomizePeriod = 0.03f;
  static constexpr float kDecayPeriod = 0.001f;

  // Rebuilds the straight arc between two world points; cancels the component's timed calls.
  void SetStartEndPoints(sq::Vec3 start, sq::Vec3 end);

  const std::vector<sq::Vec3>& LinePositions() const { return m_LinePositions; }
  const std::vector<sq::Vec3>& NoiseLinePositions() const { return m_NoiseLinePositions; }
  int NumSegments() const { return m_NumSegments; }
  float NoiseDistance() const { return m_NoiseDistance; }
  bool IsDecaying() const { return m_IsDecaying; }

  // The timed calls, public for the tools that step them by hand.
  void RandomizeLine();
  void Decay();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  friend struct EffectTypes;
  // Moves the object to the origin, rebuilds from the ends and starts the jitter.
  void Start();
  void ShowPoints(int count);

  std::vector<sq::Vec3> m_LinePositions;
  std::vector<sq::Vec3> m_NoiseLinePositions;
  float m_LastDistanceValue = 0.0f;
  float m_NoiseDistance = 0.0f;
  int m_NumSegments = 0;
  float m_DecayDistance = 0.0f;
  bool m_IsDecaying = false;
  std::int64_t lastDecayFrame_ = -1;
};
