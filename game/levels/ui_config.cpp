/*
 * Holds the fixed table of interface templates and checks a configuration's paths against it.
 * CheckUITemplatePaths hands the entries it covers, each with the kind it needs, to Check, which
 * looks the path up with Find and reports to the reader when the path is unknown or belongs to
 * another kind. The same table supplies the valid choices named in that message.
 */
#include "game/levels/ui_config.h"

#include <array>
#include <vector>

#include "engine/storage/json_reader.h"

namespace cascade {
namespace {

// Paths are unique here, but a kind may have several rows: GameSettingsUI has three, and any of
// them satisfies the gameSettingsUI entry. Row order is also the order in which a message lists
// the choices.
constexpr std::array kBuiltIn{
    UITemplateEntry{ui_paths::Root, UITemplateKind::Root},
    UITemplateEntry{ui_paths::TutorialHand, UITemplateKind::TutorialUI},
    UITemplateEntry{ui_paths::LevelHud, UITemplateKind::LevelUI},
    UITemplateEntry{ui_paths::SettingsSlider, UITemplateKind::GameSettingsUI},
    UITemplateEntry{ui_paths::SettingsWindow, UITemplateKind::GameSettingsUI},
    UITemplateEntry{ui_paths::DebugSettings, UITemplateKind::GameSettingsUI},
    UITemplateEntry{ui_paths::DebugWindow, UITemplateKind::DebugWindow},
    UITemplateEntry{ui_paths::RateUs, UITemplateKind::RateUs},
    UITemplateEntry{ui_paths::ProgressBar, UITemplateKind::ProgressBar},
    UITemplateEntry{ui_paths::RewardButton, UITemplateKind::RewardButton},
    UITemplateEntry{ui_paths::WinParticles, UITemplateKind::WinParticles},
};

// The names carry their article because Check puts them straight after "the path of".
const char* KindName(UITemplateKind kind) {
    switch (kind) {
        case UITemplateKind::Root: return "the interface root";
        case UITemplateKind::TutorialUI: return "a tutorial hand";
        case UITemplateKind::LevelUI: return "a level HUD";
        case UITemplateKind::GameSettingsUI: return "a settings panel";
        case UITemplateKind::DebugWindow: return "a debug window";
        case UITemplateKind::RateUs: return "a rate panel";
        case UITemplateKind::ProgressBar: return "a progress bar";
        case UITemplateKind::RewardButton: return "a reward button";
        case UITemplateKind::WinParticles: return "a win particle effect";
    }
    // Reached only by a value that is none of the enumerators; a new kind needs its own case
    // above.
    return "an unknown kind";
}

// The pointer refers into kBuiltIn, which lasts for the whole program; nullptr means that no row
// has exactly this path.
const UITemplateEntry* Find(std::string_view path) {
    for (const UITemplateEntry& entry : kBuiltIn)
        if (entry.path == path) return &entry;
    return nullptr;
}

void Check(const std::string& path, const char* member, UITemplateKind kind, JsonReader& reader) {
    const UITemplateEntry* found = Find(path);
    if (found && found->kind == kind) return;
    // The paths that would do, so that the message says how to mend it.
    std::vector<std::string> choices;
    for (const UITemplateEntry& entry : kBuiltIn)
        if (entry.kind == kind) choices.push_back(Json(std::string(entry.path)).dump());
    std::string listed;
    // A single choice stands alone; three come out as A, B or C, since the separator before i = 1
    // is a comma and before i = 2, the last, it is "or".
    for (size_t i = 0; i < choices.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    std::string got = Json(path).dump() + (found ? std::string(", the path of ") + KindName(found->kind)
                                                 : std::string(", which names no template"));
    reader.Problem(JsonReader::Pointer("", member),
                   std::string("expected the path of ") + KindName(kind) + " (" + listed + "), got " + got);
}

}  // namespace

std::span<const UITemplateEntry> BuiltInUITemplates() {
    return kBuiltIn;
}

// No check depends on the one before it, so a single call reports every mismatch among these
// entries.
void CheckUITemplatePaths(const UIConfig& c, JsonReader& reader) {
    Check(c.root, "root", UITemplateKind::Root, reader);
    Check(c.tutorialUI, "tutorialUI", UITemplateKind::TutorialUI, reader);
    Check(c.levelUI, "levelUI", UITemplateKind::LevelUI, reader);
    Check(c.gameSettingsUI, "gameSettingsUI", UITemplateKind::GameSettingsUI, reader);
    Check(c.debugWindow, "debugWindow", UITemplateKind::DebugWindow, reader);
    Check(c.rateUs, "rateUs", UITemplateKind::RateUs, reader);
    Check(c.progressBar, "progressBar", UITemplateKind::ProgressBar, reader);
    Check(c.rewardButton, "rewardButton", UITemplateKind::RewardButton, reader);
    Check(c.winParticles, "winParticles", UITemplateKind::WinParticles, reader);
}

}  // namespace cascade
