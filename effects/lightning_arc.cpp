/*
 * Keeps a straight list of points and a jittered copy, and feeds the leading part of the copy to
 * the line renderer. Start rebuilds both lists and schedules RandomizeLine. OnUpdate calls Start
 * each frame unless a decay is running, in which case Decay shortens the part shown.
 * SetStartEndPoints cancels the timed calls, so the jitter has to be scheduled after it.
 */
#include "effects/lightning_arc.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/input/input.h"
#include "engine/random/random.h"

void LightningArc::OnStart() {
  Start();
}

void LightningArc::Start() {
  GetTransform().SetPosition({0, 0, 0});
  const sq::SceneObject* start = m_StartPoint.Get();
  const sq::SceneObject* end = m_EndPoint.Get();
  if (!start || !end)
    SetStartEndPoints({0, 0, -5}, {0, 0, 5});
  else
    SetStartEndPoints(start->GetTransform().Position(), end->GetTransform().Position());
  InvokeRepeating("RandomizeLine", [this] { RandomizeLine(); }, 0.0f, kRandomizePeriod);
}

void LightningArc::SetStartEndPoints(sq::Vec3 start, sq::Vec3 end) {
  CancelInvoke();
  if (m_DistancePerSegment <= kMinDistancePerSegment) m_DistancePerSegment = kMinDistancePerSegment;
  const sq::Vec3 dir = (end - start).Normalized();
  const float distance = (end - start).Magnitude();
  // Ends 10 apart at spacing 1 give 10 points: z = 5, 4 and so on down to -3, then the last,
  // computed as -4, is replaced by the start at -5. Ends closer than one spacing give no points.
  const int n = static_cast<int>(std::floor(distance / m_DistancePerSegment));
  m_NumSegments = n;
  m_LinePositions.assign(static_cast<std::size_t>(n), sq::Vec3{});
  for (int k = 0; k < n; ++k)
    m_LinePositions[static_cast<std::size_t>(k)] =
        end - dir * (static_cast<float>(k) * m_DistancePerSegment);
  if (n > 0) m_LinePositions.back() = start;
  m_NoiseLinePositions = m_LinePositions;
  ShowPoints(n);
  // Remembered after the raise to the minimum, so a spacing set too small does not make
  // RandomizeLine rebuild on every call.
  m_LastDistanceValue = m_DistancePerSegment;
  m_NoiseDistance = m_DistancePerSegment * 0.5f;
}

void LightningArc::RandomizeLine() {
  if (m_DistancePerSegment != m_LastDistanceValue) Start();
  sq::Random& random = sq::Random::Default();
  // The first and last points are skipped, which keeps the arc attached to both ends.
  for (int k = 1; k + 1 < m_NumSegments; ++k) {
    const auto i = static_cast<std::size_t>(k);
    m_NoiseLinePositions[i] = m_LinePositions[i] + random.OnUnitSphere() * m_NoiseDistance;
  }
  if (sq::LineRenderer* line = m_LineRenderer.Get()) {
    // A decay in progress keeps its shortened count.
    const int shown = std::min(line->PositionCount(), m_NumSegments);
    line->SetPositions(std::span(m_NoiseLinePositions).first(static_cast<std::size_t>(shown)));
  }
}

void LightningArc::Decay() {
  // The timed call's period is shorter than a frame; each frame's time is counted once.
  const std::int64_t frame = GetWorld().Time().FrameCount();
  if (frame == lastDecayFrame_) return;
  lastDecayFrame_ = frame;
  m_DecayDistance += GetWorld().Time().DeltaTime() * m_DecaySpeed;
  // A decay distance of 3.5 at spacing 1 removes 3 of 10 points and leaves the first 7. The clamp
  // keeps the remaining count from going below zero.
  const int a = std::clamp(static_cast<int>(std::floor(m_DecayDistance / m_DistancePerSegment)), 0,
                           m_NumSegments);
  ShowPoints(m_NumSegments - a);
  // This stops the jitter too. m_IsDecaying stays true, so OnUpdate leaves the arc empty until R.
  if (a == m_NumSegments) CancelInvoke();
}

void LightningArc::ShowPoints(int count) {
  sq::LineRenderer* line = m_LineRenderer.Get();
  if (!line) return;
  line->SetPositions(std::span(m_NoiseLinePositions).first(static_cast<std::size_t>(count)));
}

void LightningArc::OnUpdate() {
  const sq::Input* input = sq::Input::Of(GetWorld());
  if (input && input->GetKeyDown(sq::Key::Space)) {
    m_DecayDistance = 0.0f;
    m_IsDecaying = true;
    // Resets the once-a-frame guard, so a restarted decay counts its first call.
    lastDecayFrame_ = -1;
    InvokeRepeating("Decay", [this] { Decay(); }, 0.0f, kDecayPeriod);
  }
  if (input && input->GetKeyDown(sq::Key::R))
    m_IsDecaying = false;
  else if (m_IsDecaying)
    return;
  // After R this also cancels the Decay calls, through SetStartEndPoints.
  Start();
}
