/*
 * Reads the levels, entities, interface and settings configurations from JSON and writes them
 * back. For the first three, and for the colour sets and palettes, a ForEachMember list pairs each
 * member name with its field and a kind, and the kind selects at compile time how the member is
 * read or written. The options and settings objects of the settings file are handled by hand.
 * Readers note problems in the shared JsonReader and carry on, so one pass can report several, and
 * a result is returned only if the problem count did not grow.
 */
#include "game/levels/config_files.h"

#include <algorithm>
#include <concepts>
#include <map>
#include <set>
#include <type_traits>

#include "game/levels/levels_config_rules.h"

namespace cascade {
namespace {

constexpr std::string_view kEaseText = "an easing number from 0 to 35";

// Reads a time in seconds, bounded like the level configuration's.
void ReadDuration(const Json& json, const std::string& p, std::string_view name, float& out,
                  JsonReader& reader) {
    // The bounds are checked only on a value that was read, so a failed read does not also get a
    // complaint about its range.
    if (reader.Member(json, p, name, out))
        LevelsConfigRules::Seconds(out, JsonReader::Pointer(p, name), false, reader);
}

void ReadEase(const Json& json, const std::string& p, std::string_view name, Ease& out, JsonReader& reader) {
    if (const Json* v = reader.Find(json, p, name, JsonReader::Need::Required, kEaseText))
        LevelsConfigRules::ReadEase(*v, JsonReader::Pointer(p, name), out, reader);
}

void ReadTemplate(const Json& json, std::string_view name, std::string& out, JsonReader& reader) {
    if (reader.Member(json, "", name, out) && out.empty())
        reader.Problem(JsonReader::Pointer("", name),
                       "expected the resource path of a template, got an empty text");
}

// Resolves level names to the shared level records in allLevels, which must therefore be filled
// before this runs. The group lists sit at the top level of the file, so their pointers start at
// the root.
bool ReadGroups(const Json& json, std::string_view name, std::vector<LevelGroup>& out, JsonReader& reader,
                const AllLevelsConfig& allLevels, const std::set<std::string>* brokenLevels) {
    const Json* v = reader.Find(json, "", name, JsonReader::Need::Required, "an array of level groups");
    if (!v) return false;
    return reader.ReadArray(
        *v, JsonReader::Pointer("", name), out, [&](const Json& g, const std::string& p, LevelGroup& group) {
            if (!reader.ExpectObject(g, p, "a level group {\"useInRandom\":…,\"levels\":[…]}")) return false;
            // Taken per group, so a problem in an earlier group does not make this one count as
            // failed.
            size_t before = reader.ProblemCount();
            reader.Member(g, p, "useInRandom", group.useInRandom);
            std::vector<std::string> names;
            if (reader.Member(g, p, "levels", names)) {
                if (names.empty())
                    reader.Problem(JsonReader::Pointer(p, "levels"), "a group needs at least one level");
                for (size_t i = 0; i < names.size(); ++i) {
                    LevelPtr level = allLevels.FindByName(names[i]);
                    // A level whose own file failed to load is left out without a second problem
                    // here. The group can then hold fewer levels than it names: with names A, B
                    // and C and B broken, it gets A and C.
                    if (!level && brokenLevels && brokenLevels->contains(names[i]))
                        continue;  // its file says why
                    if (!level) {
                        reader.Problem(JsonReader::Pointer(JsonReader::Pointer(p, "levels"), i),
                                       "no level file named \"" + names[i] + ".json\"");
                        continue;
                    }
                    group.levels.push_back(std::move(level));
                }
            }
            reader.RejectUnknownMembers(g, p, {"useInRandom", "levels"});
            return reader.ProblemCount() == before;
        });
}

// Writes levels by name, the same key ReadGroups looks them up by. Each level pointer is
// dereferenced, so a group must not hold a null one.
Json GroupsToJson(const std::vector<LevelGroup>& groups) {
    Json list = Json::array();
    for (const LevelGroup& group : groups) {
        Json g = Json::object();
        g["useInRandom"] = group.useInRandom;
        g["levels"] = Json::array();
        for (const LevelPtr& level : group.levels) g["levels"].push_back(level->name);
        list.push_back(std::move(g));
    }
    return list;
}

// Reads an array of named objects, each name used once. An entry with a problem in its body is
// still kept under its name, so references to it do not report a second, misleading problem.
template <typename T, typename F>
void ReadNamed(const Json& json, std::string_view member, std::vector<std::shared_ptr<T>>& out,
               JsonReader& reader, F&& readBody) {
    const Json* v = reader.Find(json, "", member, JsonReader::Need::Required, "an array of named entries");
    if (!v) return;
    const std::string pointer = JsonReader::Pointer("", member);
    if (!v->is_array()) {
        reader.Problem(pointer, "expected an array, got " + JsonReader::Describe(*v));
        return;
    }
    std::set<std::string> names;
    // One bad entry does not stop the loop; the entries after it are still read and their problems
    // reported.
    for (size_t i = 0; i < v->size(); ++i) {
        const Json& e = (*v)[i];
        std::string p = JsonReader::Pointer(pointer, i);
        // An entry that is not an object has no name to keep, so it is the one case that is
        // dropped from the list.
        if (!reader.ExpectObject(e, p, "a named entry")) continue;
        auto item = std::make_shared<T>();
        // The name is read before the body, so the name's problems come first in the report. With
        // entries A, B, A the third is reported at index 2, because the insert into the set finds
        // A already there.
        if (reader.Member(e, p, "name", item->name)) {
            if (item->name.empty())
                reader.Problem(JsonReader::Pointer(p, "name"), "expected a name, got an empty text");
            else if (!names.insert(item->name).second)
                reader.Problem(JsonReader::Pointer(p, "name"),
                               "the name \"" + item->name + "\" is used twice");
        }
        readBody(e, p, *item);
        out.push_back(std::move(item));
    }
}

// Returns the first match. ReadNamed keeps a repeated name in its list, so a reference to such a
// name resolves to the earlier entry.
template <typename T>
std::shared_ptr<T> FindNamed(const std::vector<std::shared_ptr<T>>& items, const std::string& name) {
    for (const auto& item : items)
        if (item->name == name) return item;
    return nullptr;
}

// A reference by name to an entry of another section; null or absent means "missing".
template <typename T>
void ReadReference(const Json& json, const std::string& p, std::string_view member, std::string_view section,
                   const std::vector<std::shared_ptr<T>>& items, std::shared_ptr<T>& out,
                   JsonReader& reader) {
    const Json* v = reader.Find(json, p, member, JsonReader::Need::Optional);
    // Leaves `out` as the caller set it, which is null for a freshly made object.
    if (!v || v->is_null()) return;
    std::string name;
    if (!reader.Read(*v, JsonReader::Pointer(p, member), name)) return;
    // The section must be read completely before this lookup, since a name that is not in `items`
    // yet counts as unknown. On a miss `out` becomes null and the problem names the section.
    out = FindNamed(items, name);
    if (!out)
        reader.Problem(JsonReader::Pointer(p, member),
                       "no entry named \"" + name + "\" in /" + std::string(section));
}

bool IsGameMode(int32_t v) {
    return v == 0 || v == 1;
}

// Each configuration names its members once, in file order, as `visit(name, field, kind)`: the
// reader, the unknown-member check and the writer all walk that one list.
struct TemplatePath {};  // the resource path of a template: a non-empty text
// The kinds carry no data; they exist so that `if constexpr` in the visitors can tell apart fields
// of the same C++ type, such as a float that is a time.
struct Duration {};      // seconds, bounded like the level configuration's
struct Easing {};        // an easing number 0 to 35
// A list of level groups, reached through the levels configuration's accessors.
struct Groups {
    // Called as (field.*get)() and (field.*set)(...), so the visited field for this kind is the
    // whole LevelsConfig and not a list.
    const std::vector<LevelGroup>& (LevelsConfig::*get)() const;
    void (LevelsConfig::*set)(std::vector<LevelGroup>);
};
struct Tuning {};  // the tuning values, by their own list and rules

// C is deduced as const or non-const, so one list serves both the writer and the reader. The
// constraint keeps this overload to its own configuration; adding a member here makes it required
// in the file, written back, and known to the unknown-member check in one step.
template <typename C, typename Visit>
requires std::same_as<std::remove_const_t<C>, EntitiesConfig>
void ForEachMember(C& c, Visit&& visit) {
    visit("blockPrefab", c.blockPrefab, TemplatePath{});
    visit("wallPrefab", c.wallPrefab, TemplatePath{});
    visit("magnetPrefab", c.magnetPrefab, TemplatePath{});
    visit("movingWallPrefab", c.movingWallPrefab, TemplatePath{});
    visit("lockPrefab", c.lockPrefab, TemplatePath{});
    visit("keyPrefab", c.keyPrefab, TemplatePath{});
    visit("mathGatePrefab", c.mathGatePrefab, TemplatePath{});
    visit("bossPrefab", c.bossPrefab, TemplatePath{});
    visit("timePerCell", c.timePerCell, Duration{});
    visit("maxMoveTime", c.maxMoveTime, Duration{});
    visit("trailTime", c.trailTime, Duration{});
    visit("hideDuration", c.hideDuration, Duration{});
    visit("hideEase", c.hideEase, Easing{});
    visit("showDuration", c.showDuration, Duration{});
    visit("showEase", c.showEase, Easing{});
}

template <typename C, typename Visit>
requires std::same_as<std::remove_const_t<C>, UIConfig>
void ForEachMember(C& c, Visit&& visit) {
    visit("root", c.root, TemplatePath{});
    visit("tutorialUI", c.tutorialUI, TemplatePath{});
    visit("levelUI", c.levelUI, TemplatePath{});
    visit("gameSettingsUI", c.gameSettingsUI, TemplatePath{});
    visit("debugGameSettingsUI", c.debugGameSettingsUI, TemplatePath{});
    visit("debugWindow", c.debugWindow, TemplatePath{});
    visit("rateUs", c.rateUs, TemplatePath{});
    visit("progressBar", c.progressBar, TemplatePath{});
    visit("rewardButton", c.rewardButton, TemplatePath{});
    visit("winParticles", c.winParticles, TemplatePath{});
}

// The tuning values come last, each under its own name (LevelsConfigRules lists them).
template <typename C, typename Visit>
requires std::same_as<std::remove_const_t<C>, LevelsConfig>
void ForEachMember(C& c, Visit&& visit) {
    // Passes `c` itself as the field because the two list accessors are member pointers that need
    // an object to be called on.
    visit("defaultLevels", c,
          Groups{&LevelsConfig::StoredDefaultLevels, &LevelsConfig::SetStoredDefaultLevels});
    visit("specialLevels", c,
          Groups{&LevelsConfig::StoredSpecialLevels, &LevelsConfig::SetStoredSpecialLevels});
    visit("platformPrefab", c.platformPrefab, TemplatePath{});
    // The empty name is a placeholder, as this one visit stands for many members; visitors must
    // branch on the Tuning kind before using the name.
    visit("", c, Tuning{});
}

// The named entries of the settings file: colour sets and the palettes that pair them.
struct EntryName {};  // read and checked with the list the entry stands in
struct Colour {};
struct Colours {};  // at least one
struct SetReference {
    std::string_view section;  // a palette may lack a set: the default palette's is used then
};

template <typename C, typename Visit>
requires std::same_as<std::remove_const_t<C>, EnvironmentColors>
void ForEachMember(C& c, Visit&& visit) {
    visit("name", c.name, EntryName{});
    visit("platformColor", c.platformColor, Colour{});
    visit("floorColor", c.floorColor, Colour{});
}

template <typename C, typename Visit>
requires std::same_as<std::remove_const_t<C>, BlockColors>
void ForEachMember(C& c, Visit&& visit) {
    visit("name", c.name, EntryName{});
    visit("materials", c.materials, Colours{});
}

template <typename C, typename Visit>
requires std::same_as<std::remove_const_t<C>, Palette>
void ForEachMember(C& c, Visit&& visit) {
    visit("name", c.name, EntryName{});
    // The section text is used only in the message about an unknown name. The list that is
    // searched is chosen by the field's type, so the two have to be kept in step by hand.
    visit("environment", c.environment, SetReference{"environmentColors"});
    visit("block", c.block, SetReference{"blockColors"});
}

// The colour sets read so far, for the palettes' references.
struct ColourSets {
    // Held by reference, so both vectors must outlive this object, and they must be filled before
    // a palette is read through it.
    const std::vector<std::shared_ptr<EnvironmentColors>>& environments;
    const std::vector<std::shared_ptr<BlockColors>>& blocks;

    // Only the type of the argument matters: overload resolution picks the list that fits the
    // reference being read, and the pointer, usually still null, is not looked at.
    const auto& Of(const std::shared_ptr<EnvironmentColors>&) const { return environments; }
    const auto& Of(const std::shared_ptr<BlockColors>&) const { return blocks; }
};

// The body of a named entry (its name is read with the list), then the members it does not name.
template <typename T>
void ReadEntryMembers(const Json& e, const std::string& p, T& entry, JsonReader& reader,
                      const ColourSets* sets = nullptr) {
    // Collects the member names while they are visited, so the final check for unknown members
    // cannot drift from the list.
    std::vector<std::string_view> known;
    ForEachMember(entry, [&](std::string_view name, auto& field, auto kind) {
        using Kind = decltype(kind);
        // Added before the read and whatever its outcome, so a member with a bad value is not
        // reported a second time as unknown.
        known.push_back(name);
        if constexpr (std::is_same_v<Kind, Colour>) {
            reader.Member(e, p, name, field);
        } else if constexpr (std::is_same_v<Kind, Colours>) {
            if (reader.Member(e, p, name, field) && field.empty())
                reader.Problem(JsonReader::Pointer(p, name), "expected at least one block colour");
        } else if constexpr (std::is_same_v<Kind, SetReference>) {
            // The only branch that dereferences `sets`. The default null is fine for the colour
            // sets, which have no references, but a Palette must be read with it given.
            ReadReference(e, p, name, kind.section, sets->Of(field), field, reader);
        } else {
            // A kind added to an entry's list without a branch here stops the build instead of
            // being silently skipped.
            static_assert(std::is_same_v<Kind, EntryName>);
        }
    });
    reader.RejectUnknownMembers(e, p, known);
}

// The counterpart of ReadEntryMembers, walking the same list with a const entry, so what is
// written uses the names that are read.
template <typename T>
Json EntryToJson(const T& entry) {
    Json e = Json::object();
    ForEachMember(entry, [&](std::string_view name, const auto& field, auto kind) {
        using Kind = decltype(kind);
        if constexpr (std::is_same_v<Kind, Colour>) {
            e[std::string(name)] = ColorToJson(field);
        } else if constexpr (std::is_same_v<Kind, Colours>) {
            Json list = Json::array();
            for (Color c : field) list.push_back(ColorToJson(c));
            e[std::string(name)] = std::move(list);
        } else if constexpr (std::is_same_v<Kind, SetReference>) {
            // A missing set is written as null, which ReadReference takes as missing again, so a
            // palette with only one set survives a round trip.
            e[std::string(name)] = field ? Json(field->name) : Json(nullptr);
        } else {
            // Takes the one remaining kind, the entry's name, which is written as it stands.
            e[std::string(name)] = field;
        }
    });
    return e;
}

// Reads every member of the list, then refuses the members it does not name.
template <typename C>
void ReadMembers(const Json& json, C& config, JsonReader& reader, const AllLevelsConfig* allLevels = nullptr,
                 const std::set<std::string>* brokenLevels = nullptr) {
    std::vector<std::string_view> known;
    ForEachMember(config, [&](std::string_view name, auto& field, auto kind) {
        using Kind = decltype(kind);
        if constexpr (std::is_same_v<Kind, TemplatePath>) {
            ReadTemplate(json, name, field, reader);
        } else if constexpr (std::is_same_v<Kind, Duration>) {
            ReadDuration(json, "", name, field, reader);
        } else if constexpr (std::is_same_v<Kind, Easing>) {
            ReadEase(json, "", name, field, reader);
        } else if constexpr (std::is_same_v<Kind, Groups>) {
            // Read into a local list because the setter takes a whole list by value. It is called
            // even after a failed read; ReadConfigObject then discards the configuration.
            std::vector<LevelGroup> groups;
            // `allLevels` may be null only for configurations without a Groups member; here it is
            // dereferenced unchecked.
            ReadGroups(json, name, groups, reader, *allLevels, brokenLevels);
            (field.*kind.set)(std::move(groups));
        } else {
            static_assert(std::is_same_v<Kind, Tuning>);
            ReadTuningValues(json, field, JsonReader::Need::Required, reader);
            // Registers each tuning member under its own name, then returns early so that the
            // empty placeholder name does not enter the known list.
            for (std::string_view tuning : LevelsConfigRules::TuningMembers()) known.push_back(tuning);
            return;
        }
        known.push_back(name);
    });
    reader.RejectUnknownMembers(json, "", known);
}

Json ToJsonValue(const std::string& value) {
    return value;
}
Json ToJsonValue(float value) {
    return value;
}
Json ToJsonValue(int32_t value) {
    return value;
}
// Easings are stored as numbers, the form ReadEase expects. Without this overload the generic
// writer would have no match for an easing field.
Json ToJsonValue(Ease value) {
    return int32_t(value);
}
Json ToJsonValue(Int2 value) {
    return Int2ToJson(value);
}

template <typename C>
Json WriteMembers(const C& config) {
    Json j = Json::object();
    ForEachMember(config, [&](std::string_view name, const auto& field, auto kind) {
        using Kind = decltype(kind);
        if constexpr (std::is_same_v<Kind, Groups>) {
            j[std::string(name)] = GroupsToJson((field.*kind.get)());
        } else if constexpr (std::is_same_v<Kind, Tuning>) {
            // The unnamed last parameter is the tuning member's own kind, which writing does not
            // need, since the overloads of ToJsonValue choose by value type.
            auto write = [&](std::string_view tuning, const auto& value, auto) {
                j[std::string(tuning)] = ToJsonValue(value);
            };
            LevelsConfigRules::ForEachTuningMember(field, write);
        } else {
            // Template paths, durations and easings all end here and differ only in the overload
            // picked.
            j[std::string(name)] = ToJsonValue(field);
        }
    });
    return j;
}

/// A whole configuration object: its members, then `check` on a configuration that read
/// cleanly; none when anything was wrong.
template <typename C, typename Check>
std::optional<C> ReadConfigObject(const Json& json, JsonReader& reader, const char* what, Check check,
                                  const AllLevelsConfig* allLevels = nullptr,
                                  const std::set<std::string>* brokenLevels = nullptr) {
    if (!reader.ExpectObject(json, "", what)) return std::nullopt;
    // Problems the caller's reader already held do not count against this object. If it starts at
    // 2 and the members add none but `check` adds one, the count is 3 and nothing is returned.
    size_t before = reader.ProblemCount();
    C config;
    ReadMembers(json, config, reader, allLevels, brokenLevels);
    // Rules across members run only on a clean read, because after a failure some fields still
    // hold their defaults and would cause misleading reports.
    if (reader.ProblemCount() == before) check(config);
    // Compared again because `check` reports through the same reader rather than by a return
    // value.
    if (reader.ProblemCount() != before) return std::nullopt;
    return config;
}

}  // namespace

std::optional<LevelsConfig> ReadLevelsConfig(const Json& json, JsonReader& reader,
                                             const AllLevelsConfig& allLevels,
                                             const std::set<std::string>* brokenLevels) {
    auto check = [&](const LevelsConfig& config) {
        // Only the ordinary levels must be present; an empty list of special levels passes this
        // check.
        if (config.StoredDefaultLevels().empty())
            reader.Problem("/defaultLevels", "expected at least one group of ordinary levels");
    };
    return ReadConfigObject<LevelsConfig>(json, reader, "a levels configuration", check, &allLevels,
                                          brokenLevels);
}

Json LevelsConfigToJson(const LevelsConfig& config) {
    return WriteMembers(config);
}

std::optional<EntitiesConfig> ReadEntitiesConfig(const Json& json, JsonReader& reader) {
    // A zero step time would make a swipe resolve in no time at all.
    auto check = [&](const EntitiesConfig& c) {
        // Reports one member at a time: when both are 0 only /timePerCell is named, and
        // /maxMoveTime shows up once the first is corrected. The trail, hide and show times are
        // not held to this rule.
        if (c.timePerCell <= 0 || c.maxMoveTime <= 0)
            reader.Problem(c.timePerCell <= 0 ? "/timePerCell" : "/maxMoveTime", "expected a time above 0");
    };
    return ReadConfigObject<EntitiesConfig>(json, reader, "an entities configuration", check);
}

Json EntitiesConfigToJson(const EntitiesConfig& c) {
    return WriteMembers(c);
}

std::optional<UIConfig> ReadUIConfig(const Json& json, JsonReader& reader) {
    // Each path picks one of the game's templates; one that names nothing, or another panel,
    // would fail only when the panel is first asked for.
    auto check = [&](const UIConfig& c) { CheckUITemplatePaths(c, reader); };
    return ReadConfigObject<UIConfig>(json, reader, "an interface configuration", check);
}

Json UIConfigToJson(const UIConfig& c) {
    return WriteMembers(c);
}

// Reads the sections in order of dependence: colour sets, then the palettes that refer to them,
// then the options and settings that refer to palettes. A failed section does not end the pass, so
// the later ones are still checked.
std::optional<SettingsAssets> ReadSettingsAssets(const Json& json, JsonReader& reader) {
    if (!reader.ExpectObject(json, "", "a settings file")) return std::nullopt;
    size_t before = reader.ProblemCount();

    std::vector<std::shared_ptr<EnvironmentColors>> environments;
    ReadNamed(json, "environmentColors", environments, reader,
              [&](const Json& e, const std::string& p, EnvironmentColors& c) {
                  ReadEntryMembers(e, p, c, reader);
              });
    std::vector<std::shared_ptr<BlockColors>> blockSets;
    ReadNamed(
        json, "blockColors", blockSets, reader,
        [&](const Json& e, const std::string& p, BlockColors& c) { ReadEntryMembers(e, p, c, reader); });
    std::vector<std::shared_ptr<Palette>> palettes;
    // Built only after both colour lists are complete, since palettes look their sets up in them
    // by name.
    const ColourSets sets{environments, blockSets};
    ReadNamed(json, "palettes", palettes, reader, [&](const Json& e, const std::string& p, Palette& palette) {
        ReadEntryMembers(e, p, palette, reader, &sets);
    });

    SettingsAssets assets;
    if (const Json* options =
            reader.Find(json, "", "options", JsonReader::Need::Required, "the settings options (an object)");
        options && reader.ExpectObject(*options, "/options", "the settings options")) {
        const std::string p = "/options";
        reader.Member(*options, p, "defaultEffect", assets.options.defaultEffect);
        ReadReference(*options, p, "defaultPalette", "palettes", palettes, assets.options.defaultPalette,
                      reader);
        // ReadReference accepts an absent member, so the requirement that this one be present is
        // enforced here. An explicit null passes and leaves no default palette; an unknown name
        // was already reported and also leaves null, which the next test skips.
        if (!options->contains("defaultPalette"))
            reader.Problem(p + "/defaultPalette", "missing member \"defaultPalette\"");
        else if (assets.options.defaultPalette &&
                 (!assets.options.defaultPalette->environment || !assets.options.defaultPalette->block))
            reader.Problem(p + "/defaultPalette",
                           "the default palette needs both colour sets; it lends them to the others");
        std::vector<std::string> names;
        if (reader.Member(*options, p, "palettes", names)) {
            if (names.empty()) reader.Problem(p + "/palettes", "expected at least one palette");
            // Keeps the file's order and any repeats. An unknown name is reported with its index
            // and left out, so the list holds no null entries.
            for (size_t i = 0; i < names.size(); ++i) {
                auto palette = FindNamed(palettes, names[i]);
                if (!palette)
                    reader.Problem(JsonReader::Pointer(p + "/palettes", i),
                                   "no entry named \"" + names[i] + "\" in /palettes");
                else
                    assets.options.palettes.push_back(palette);
            }
        }
        reader.RejectUnknownMembers(*options, p, {"defaultEffect", "defaultPalette", "palettes"});
    }

    if (const Json* s =
            reader.Find(json, "", "settings", JsonReader::Need::Required, "the settings (an object)");
        s && reader.ExpectObject(*s, "/settings", "the settings")) {
        const std::string p = "/settings";
        // Optional: with null or no member, the settings are built with a null palette.
        std::shared_ptr<Palette> palette;
        ReadReference(*s, p, "palette", "palettes", palettes, palette, reader);
        // Created before its member is looked up, so the Settings constructor below gets an object
        // even when the effects are missing from the file.
        auto effects = std::make_shared<DeathEffectsConfig>();
        if (const Json* e =
                reader.Find(*s, p, "effects", JsonReader::Need::Required, "the death effects (an object)");
            e && reader.ExpectObject(*e, p + "/effects", "the death effects")) {
            if (reader.Member(*e, p + "/effects", "effects", effects->effects) && effects->effects.empty())
                reader.Problem(p + "/effects/effects", "expected at least one death effect");
            reader.Member(*e, p + "/effects", "currentEffect", effects->currentEffect);
            reader.RejectUnknownMembers(*e, p + "/effects", {"effects", "currentEffect"});
            auto known = [&](const std::string& name) {
                return std::find(effects->effects.begin(), effects->effects.end(), name) !=
                       effects->effects.end();
            };
            // An empty name is accepted and means there is nothing to look up.
            if (!effects->currentEffect.empty() && !known(effects->currentEffect))
                reader.Problem(p + "/effects/currentEffect",
                               "\"" + effects->currentEffect + "\" is not in /settings/effects/effects");
            // Checked here and not with the options, because the list of effects is read only now.
            // This is why the options must be read before the settings.
            if (!assets.options.defaultEffect.empty() && !known(assets.options.defaultEffect))
                reader.Problem("/options/defaultEffect", "\"" + assets.options.defaultEffect +
                                                             "\" is not in /settings/effects/effects");
        }
        // Starting values that stay in place when a read fails; the Settings object made from them
        // is then thrown away with the rest.
        GameMode mode = GameMode::Default;
        Features features = Features::None;
        bool allowSkip = false;
        if (const Json* v = reader.Find(*s, p, "gameMode", JsonReader::Need::Required,
                                        "a game mode: 0 Default or 1 Like2048"))
            reader.ReadEnum(*v, p + "/gameMode", mode, IsGameMode, "a game mode: 0 Default or 1 Like2048");
        if (const Json* v = reader.Find(*s, p, "features", JsonReader::Need::Required,
                                        "a feature level: 0 None, 1 NoBoss or 2 Full"))
            reader.ReadEnum(*v, p + "/features", features, IsFeatureLevel,
                            "a feature level: 0 None, 1 NoBoss or 2 Full");
        reader.Member(*s, p, "allowSkip", allowSkip);
        reader.RejectUnknownMembers(*s, p, {"palette", "effects", "gameMode", "features", "allowSkip"});
        // Built even after problems, which is harmless because the count comparison at the end
        // decides whether it is handed out.
        assets.settings = std::make_unique<Settings>(palette, effects, mode, features, allowSkip);
    }
    reader.RejectUnknownMembers(json, "",
                                {"environmentColors", "blockColors", "palettes", "options", "settings"});
    // One comparison covers all five sections, including problems noted inside the callbacks
    // passed to ReadNamed.
    if (reader.ProblemCount() != before) return std::nullopt;
    return assets;
}

// Takes the live objects rather than the lists they were read from, so a palette or colour set
// that nothing refers to is not written.
Json SettingsAssetsToJson(const Settings& settings, const SettingsOptions& options) {
    // Gather every palette and set reachable from the two, in order of first occurrence.
    std::vector<std::shared_ptr<Palette>> palettes;
    auto addPalette = [&](const std::shared_ptr<Palette>& palette) {
        // Compares pointers, not names, so a palette shared by several places is written once.
        // With options listing A, B, A, default B and settings palette C, the result is A, B, C.
        if (palette && std::find(palettes.begin(), palettes.end(), palette) == palettes.end())
            palettes.push_back(palette);
    };
    for (const auto& palette : options.palettes) addPalette(palette);
    addPalette(options.defaultPalette);
    addPalette(settings.Palette());
    std::vector<std::shared_ptr<EnvironmentColors>> environments;
    std::vector<std::shared_ptr<BlockColors>> blockSets;
    for (const auto& palette : palettes) {
        // Several palettes may share one colour set; it is written once, at the place of the first
        // palette that uses it.
        if (palette->environment &&
            std::find(environments.begin(), environments.end(), palette->environment) == environments.end())
            environments.push_back(palette->environment);
        if (palette->block &&
            std::find(blockSets.begin(), blockSets.end(), palette->block) == blockSets.end())
            blockSets.push_back(palette->block);
    }

    Json j = Json::object();
    j["environmentColors"] = Json::array();
    for (const auto& c : environments) j["environmentColors"].push_back(EntryToJson(*c));
    j["blockColors"] = Json::array();
    for (const auto& c : blockSets) j["blockColors"].push_back(EntryToJson(*c));
    j["palettes"] = Json::array();
    for (const auto& palette : palettes) j["palettes"].push_back(EntryToJson(*palette));
    Json o = Json::object();
    o["defaultEffect"] = options.defaultEffect;
    o["defaultPalette"] = options.defaultPalette ? Json(options.defaultPalette->name) : Json(nullptr);
    o["palettes"] = Json::array();
    // Written from the options' own list, not the gathered one, so order and repeats stay as they
    // were: A, B, A is written as three names.
    for (const auto& palette : options.palettes) o["palettes"].push_back(palette->name);
    j["options"] = std::move(o);
    Json s = Json::object();
    // Null stands for no palette and reads back the same way.
    s["palette"] = settings.Palette() ? Json(settings.Palette()->name) : Json(nullptr);
    Json effects = Json::object();
    effects["effects"] = settings.Effects();
    effects["currentEffect"] = settings.CurrentDeathEffect();
    s["effects"] = std::move(effects);
    // Enumerations are written as the numbers that ReadSettingsAssets checks, such as 0 or 1 for
    // the game mode.
    s["gameMode"] = int32_t(settings.GameMode());
    s["features"] = int32_t(settings.Feature());
    s["allowSkip"] = settings.AllowSkip();
    j["settings"] = std::move(s);
    return j;
}

}  // namespace cascade
