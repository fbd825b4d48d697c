#include "game/effects/preferences.h"

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/storage/key_value_store.h"

namespace cascade {

namespace {
/// A stored switch: 1 or 0; absent, or of another kind (the store warns then), the default; any
/// other number the default with a warning.
bool ReadSwitch(const KeyValueStore& store, const char* key, bool fallback) {
    if (!store.HasKey(key)) return fallback;
    const int32_t value = store.GetInt(key, fallback ? 1 : 0);
    if (value == 0 || value == 1) return value == 1;
    Log::Warning("stored value \"", key, "\" is ", value, " where 0 or 1 is read: ", fallback ? 1 : 0,
                 " is used");
    return fallback;
}
}  // namespace

Preferences::Preferences(KeyValueStore& store, AudioMixer& mixer) : _store(store), _mixer(mixer) {
    _soundOn = ReadSwitch(store, SoundKey, true);
    _reducedMotion = ReadSwitch(store, ReducedMotionKey, false);
    _mixer.SetMuted(!_soundOn);
}

void Preferences::SetSoundOn(bool on) {
    _soundOn = on;
    _store.SetInt(SoundKey, on ? 1 : 0);
    _mixer.SetMuted(!on);
    SoundChanged.Raise(on);
}

void Preferences::SetReducedMotion(bool reduced) {
    _reducedMotion = reduced;
    _store.SetInt(ReducedMotionKey, reduced ? 1 : 0);
    MotionChanged.Raise(reduced);
}

}  // namespace cascade
