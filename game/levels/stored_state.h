#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/storage/key_value_store.h"

namespace cascade {

// Readers of the progress the game keeps in the key-value store. The game only ever writes valid
// texts, but a store can be damaged or edited by hand: whatever does not read falls back to the
// default with one warning naming the key, and nothing else in the store is touched.

/// A random state's stored text {"s0":…,"s1":…,"s2":…,"s3":…}, four 32-bit integers; nothing for
/// any other text (`problem`, when given, says why).
std::optional<RandomState> ParseRandomState(std::string_view text, std::string* problem = nullptr);

/// The state stored under `key`; `fallback` when the key is absent, and (with a warning) when
/// its text does not read or is all zeros, a state that would only ever draw zeros.
RandomState LoadRandomState(const KeyValueStore& store, const std::string& key, RandomState fallback);

/// The hash codes of a stored {"list":[…]} under `key`: empty when the key is absent or empty.
/// A text that is not such a list gives an empty list, and entries that are not 32-bit integers
/// are left out; each with a warning.
std::vector<int32_t> LoadIntList(const KeyValueStore& store, const std::string& key);

}  // namespace cascade
