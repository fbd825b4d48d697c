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
/// A text that is not such a list is first kept as it stands under `key` + ".unreadable" (or
/// ".unreadable-2", … when that is taken), then the 32-bit integers still legible in its list are
/// read, leaving out what is not one; with one warning. `replaceable`, when given, says whether
/// the stored text may be written over: false only when it did not read and could not be kept.
std::vector<int32_t> LoadIntList(KeyValueStore& store, const std::string& key, bool* replaceable = nullptr);

/// The 32-bit integers legible in the first [...] of a damaged text, in order; damaged entries
/// are left out.
std::vector<int32_t> LegibleIntegers(std::string_view text);

}  // namespace cascade
