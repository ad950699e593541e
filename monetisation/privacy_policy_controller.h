#pragma once
// PrivacyPolicyController: whether the player accepted the privacy policy, kept in stored
// settings under "PrivacyPolicy" (1: accepted). Main thread only.

#include "engine/storage/stored_settings.h"
#include "packages/di/container.h"

class PrivacyPolicyController {
 public:
  static constexpr const char* saveName = "PrivacyPolicy";

  using Inject = sq::di::Args<sq::StoredSettings&>;
  // Reads the stored acceptance.
  explicit PrivacyPolicyController(sq::StoredSettings& store)
      : store(store), wasAccepted(store.GetInt(saveName) == 1) {}

  // Accepted in an earlier run, as read at construction; Accept does not change it.
  bool WasAccepted() const { return wasAccepted; }
  // Stores the acceptance (committed when this returns).
  void Accept() { store.SetInt(saveName, 1); }
  // Forgets the acceptance, so that the next run shows the overlay again.
  static void Clear(sq::StoredSettings& store) { store.DeleteKey(saveName); }

 private:
  sq::StoredSettings& store;
  bool wasAccepted;
};
