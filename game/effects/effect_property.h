#pragma once

#include <string>

namespace cascade {

/// One named effect of the pool: its template's name, whether its instances are made when the
/// pool starts, and the instance count at which the pool recycles instead of growing.
class EffectProperty {
public:
    EffectProperty() = default;
    EffectProperty(std::string effectName, int maxCount)
        : m_effectName(std::move(effectName)), m_maxCount(maxCount) {}
    /// An effect whose `staticCount` instances exist from the pool's start.
    static EffectProperty Static(std::string effectName, int staticCount, int maxCount) {
        EffectProperty p(std::move(effectName), maxCount);
        p.m_isStatic = true;
        p.m_staticCount = staticCount;
        return p;
    }

    const std::string& EffectName() const { return m_effectName; }
    bool IsStatic() const { return m_isStatic; }
    int StaticCount() const { return m_staticCount; }
    int MaxCount() const { return m_maxCount; }

    bool operator==(const EffectProperty&) const = default;

private:
    std::string m_effectName;
    bool m_isStatic = false;
    int m_staticCount = 0;
    int m_maxCount = 1;
};

}  // namespace cascade
