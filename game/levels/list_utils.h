#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/random.h"

namespace cascade {

/// Shuffles and rewrites lists with the global generator, or with an explicit state that is
/// installed for the operation and advanced in place (Random::WithState), so a stored state
/// decides the whole outcome and nobody else's draws are disturbed.
class ListUtils {
public:
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        Shuffle(list, int(list.size()));
    }

    /// Partial forward shuffle: for i in [0, count), swap element i with one drawn from [i, Count).
    template <typename T>
    static void Shuffle(std::vector<T>& list, int count) {
        int size = int(list.size());
        count = std::clamp(count, 0, size);
        for (int i = 0; i < count; ++i) {
            int j = Random::Range(i, size);
            if (i != j) std::swap(list[size_t(i)], list[size_t(j)]);
        }
    }

    template <typename T>
    static void Shuffle(std::vector<T>& list, RandomState& state) {
        Random::WithState(state, [&] { Shuffle(list); });
    }

    template <typename T>
    static void Shuffle(std::vector<T>& list, RandomState& state, int count) {
        Random::WithState(state, [&] { Shuffle(list, count); });
    }

    /// Replaces every element, first to last, by modificator(element), drawing from `state`.
    template <typename T, typename F>
    static void Modify(std::vector<T>& list, F&& modificator, RandomState& state) {
        Random::WithState(state, [&] {
            for (auto& element : list) element = modificator(std::as_const(element));
        });
    }
};

}  // namespace cascade
