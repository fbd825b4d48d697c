#pragma once

#include <memory>

namespace cascade {

/// Tells whether an object still exists without keeping it alive. The owner holds a Lifetime and
/// ends it when the object goes; anybody may hold a LifetimeWatch taken from it.
class LifetimeWatch {
public:
    LifetimeWatch() = default;
    /// Never ends: for targets that live as long as the program.
    static LifetimeWatch Forever() {
        static auto forever = std::make_shared<bool>(true);
        return LifetimeWatch(forever);
    }
    bool Alive() const {
        auto flag = _flag.lock();
        return flag && *flag;
    }

private:
    friend class Lifetime;
    explicit LifetimeWatch(std::weak_ptr<bool> flag) : _flag(std::move(flag)) {}
    std::weak_ptr<bool> _flag;
};

class Lifetime {
public:
    Lifetime() : _flag(std::make_shared<bool>(true)) {}
    Lifetime(const Lifetime&) = delete;  // a copy would be a second owner that ends separately
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { End(); }

    LifetimeWatch Watch() const { return LifetimeWatch(_flag); }
    /// Marks the object gone; watches report it at once, before the memory is released.
    void End() {
        if (_flag) *_flag = false;
    }
    bool Alive() const { return _flag && *_flag; }

private:
    std::shared_ptr<bool> _flag;
};

}  // namespace cascade
