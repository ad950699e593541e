/*
 * Builds a directed graph of operations and searches it for cycles. CheckWiring runs Search for
 * the on and then the off operation of a component; Search asks each node for its outgoing calls
 * through AppendCalls, which components can fill with AppendSwitchCalls and AppendEventCalls. A
 * cycle found is logged through DescribeCycle and marks every component on it, and that mark later
 * silences ReportRefusedReentry.
 */
#include "gadget/controls/wiring.h"

#include <set>
#include <string>
#include <utility>

#include "engine/log/log.h"
#include "gadget/switches/i_enablable.h"

namespace gadget {
namespace {

using Main::Scripts::IEnablable::IEnablable;

struct Node {
  sq::Component* component;
  Wired* wired;
  bool on;
};

// Operations guarded together are one node of the graph.
std::pair<const Wired*, bool> Key(const Wired& w, bool on) {
  // With a shared guard both operations map to the key (&w, false), so entering by Enable and
  // coming back by Disable still counts as a cycle.
  return {&w, w.SameGuard() ? false : on};
}

const char* OperationName(const sq::Component& c, bool on) {
  if (dynamic_cast<const IEnablable*>(&c)) return on ? "Enable" : "Disable";
  return on ? "ToOn" : "ToOff";
}

// Depth first from `from` through created components, for a call back into `start`'s node;
// `path` holds the nodes from the start on and ends with the call back when one is found.
bool Search(const Node& from, std::pair<const Wired*, bool> start, std::vector<Node>& path,
            std::set<std::pair<const Wired*, bool>>& seen) {
  std::vector<WiringCall> calls;
  from.wired->AppendCalls(from.on, calls);
  for (const WiringCall& call : calls) {
    auto* w = dynamic_cast<Wired*>(call.target);
    // A target not yet created may have unfinished lists, so it is passed over; its own
    // CheckWiring searches from it later.
    if (!w || !w->WiringCreated()) continue;
    const Node next{call.target, w, call.on};
    const auto key = Key(*w, call.on);
    if (key == start) {
      path.push_back(next);
      return true;
    }
    // A key already seen is either still on the path or was explored without reaching the start,
    // so skipping it loses nothing and ends the recursion on cycles that bypass the start.
    if (!seen.insert(key).second) continue;
    path.push_back(next);
    if (Search(next, start, path, seen)) return true;
    path.pop_back();
  }
  return false;
}

// "A.Enable -> B.Enable -> A.Enable": the controls and loops of a cycle found from its start.
std::string DescribeCycle(const std::vector<Node>& path) {
  std::vector<const Node*> controls;
  // The last entry repeats the start and is left out; the first control is appended again below
  // instead. A path S.ToOn, A.Enable, B.Enable, S.ToOn, with S a plain switch, gives "A.Enable ->
  // B.Enable -> A.Enable".
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    if (dynamic_cast<const IEnablable*>(path[i].component)) controls.push_back(&path[i]);
  if (controls.empty()) return {};
  controls.push_back(controls.front());
  std::string text;
  for (const Node* n : controls) {
    if (!text.empty()) text += " -> ";
    text += n->component->Object().Name() + "." + OperationName(*n->component, n->on);
  }
  return text;
}

}  // namespace

void Wired::CheckWiring(sq::Component& self) {
  // Must be set before the search, which ignores components not marked as created and would
  // otherwise miss the call back into this one.
  wiringCreated_ = true;
  for (const bool on : {true, false}) {
    const Node start{&self, this, on};
    std::vector<Node> path{start};
    std::set<std::pair<const Wired*, bool>> seen{Key(*this, on)};
    if (!Search(start, Key(*this, on), path, seen)) continue;
    // The flag belongs to the component, not to one operation, so later refusals on any member of
    // this cycle log nothing more.
    for (const Node& n : path) n.wired->cycleReported_ = true;
    sq::Log::Error(
        "Cyclic wiring refused: {0}; a control called again while its own call runs does "
        "nothing",
        DescribeCycle(path));
    return;
  }
}

void Wired::ReportRefusedReentry(const sq::Component& self, const char* operation) const {
  if (cycleReported_) return;
  sq::Log::Error("Cyclic wiring refused: {0}.{1} was called again while its own call ran",
                 self.Object().Name(), operation);
}

void AppendSwitchCalls(const std::vector<Main::Scripts::ISwitch::ISwitch*>& switches, bool on,
                       std::vector<WiringCall>& out) {
  for (Main::Scripts::ISwitch::ISwitch* s : switches)
    if (auto* c = dynamic_cast<sq::Component*>(s)) out.push_back({c, on});
}

void AppendEventCalls(const sq::WiredEvent& event, std::vector<WiringCall>& out) {
  for (const sq::detail::WiredCall& call : event.Calls()) {
    sq::Component* target = call.target.Get();
    if (!target || !call.method) continue;
    const std::string& m = call.method->name;
    if (m == "Enable" || m == "ToOn") {
      out.push_back({target, true});
    } else if (m == "Disable" || m == "ToOff") {
      out.push_back({target, false});
    } else if (m == "SetEnable" || m == "ToValue") {
      // Without a fixed bool the value is unknown until the raise, so both operations are added; a
      // fixed true adds only the on call.
      const bool* fixed = call.fixed ? std::get_if<bool>(&call.argument) : nullptr;
      if (!fixed || *fixed) out.push_back({target, true});
      if (!fixed || !*fixed) out.push_back({target, false});
    }
  }
}

}  // namespace gadget
