#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/log.h"

namespace cascade {

/// Hands out objects for reuse and takes them back.
template <typename T>
class IPool {
public:
    virtual ~IPool() = default;
    /// An object ready for use; never fails, making a new one when none is idle.
    virtual T* Get() = 0;
    /// Takes an object back; it is handed out again after the ones returned before it.
    virtual void Return(T* toReturn) = 0;
};

/// A pool of plain objects, first in, first out. It owns every object it ever made and never
/// frees one before it goes itself.
template <typename T>
class Pool final : public IPool<T> {
public:
    T* Get() override {
        if (_objectPool.empty()) Add(1);
        T* object = _objectPool.front();
        _objectPool.pop_front();
        return object;
    }
    /// An object that is already idle, or none, is refused with a warning: taking it again would
    /// hand it out twice.
    void Return(T* toReturn) override {
        if (!toReturn) {
            Log::Warning("Pool::Return: no object to take back; ignored");
            return;
        }
        if (std::find(_objectPool.begin(), _objectPool.end(), toReturn) != _objectPool.end()) {
            Log::Warning("Pool::Return: the object is already idle; ignored");
            return;
        }
        _objectPool.push_back(toReturn);
    }
    /// Makes `i` new idle objects.
    void Add(int i) {
        for (int k = 0; k < i; ++k) {
            _owned.push_back(std::make_unique<T>());
            _objectPool.push_back(_owned.back().get());
        }
    }
    size_t IdleCount() const { return _objectPool.size(); }

private:
    std::deque<T*> _objectPool;
    std::vector<std::unique_ptr<T>> _owned;
};

}  // namespace cascade
