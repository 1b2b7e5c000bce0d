// JSON readers of what comes from outside (service replies, socket events, the save file)
// against hostile text: they never throw, and what they read writes back stably.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "model/Json.h"
#include "model/SavesDataManager.h"
#include "model/ServiceRecords.h"

using namespace slugrace;

namespace {

template <class T>
void RoundTrip(const std::string& text) {
  auto first = json_io::FromJsonText<T>(text);
  if (!first) return;
  const std::string written = json_io::ToJsonText(*first);
  auto second = json_io::FromJsonText<T>(written);
  FUZZ_CHECK(second.has_value());
  FUZZ_CHECK(json_io::ToJsonText(*second) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InitContent();
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0: RoundTrip<ServerMessage<MMatchContainer>>(text); break;
    case 1: RoundTrip<MComputedRound>(text); break;
    case 2: RoundTrip<BCompleteEvent>(text); break;
    case 3: RoundTrip<BLoginUser>(text); break;
    case 4: RoundTrip<BWorldsContainer>(text); break;
    default: {
      auto saved = SavesDataManager::FromJsonText(text);
      if (!saved) return 0;
      // A skin id the content lacks is written as 0, which the fuzzing content does hold: compare
      // from the second generation on.
      auto again = SavesDataManager::FromJsonText(SavesDataManager::ToJsonText(*saved));
      FUZZ_CHECK(again.has_value());
      const std::string written = SavesDataManager::ToJsonText(*again);
      auto third = SavesDataManager::FromJsonText(written);
      FUZZ_CHECK(third.has_value());
      FUZZ_CHECK(SavesDataManager::ToJsonText(*third) == written);
    }
  }
  return 0;
}
