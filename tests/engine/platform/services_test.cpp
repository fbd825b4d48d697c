// The platform's small services: flags, the user's data folder, the sound device, addresses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/command_line.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/url_opener.h"

namespace cascade {
namespace {

// The game's own flags, as the app declares them.
struct Flags {
    std::string dataDir;
    Int2 size{540, 1170};
    bool fullscreen = false, headless = false;
    int frames = 0;
    // The constructor hands the parser pointers to the fields above, so Parse writes straight into
    // this object. A Flags must therefore stay where it was built, and each parse below starts
    // from a new one.
    CommandLine line{"cascade", "test"};
    Flags() {
        line.AddString("--data-dir", "DIR", "", &dataDir);
        // Both sides must lie from 64 to 8192: 720x1280 passes, while 32x1170 is refused for its
        // width alone.
        line.AddSize("--size", "", &size, 64, 8192);
        line.AddSwitch("--fullscreen", "", &fullscreen);
        line.AddSwitch("--headless", "", &headless);
        // The default of 0 lies below the smallest accepted value, 1, so a frames of 0 after
        // parsing means that the flag was not given.
        line.AddInt("--frames", "N", "", &frames, 1, 100000000);
    }
};

TEST(CommandLineTest, GoodFlagsAreReadAndBadOnesNamed) {
    {
        // One call mixes both spellings, a value as the next argument and a value joined with "=",
        // and shows that a switch left out keeps its default.
        Flags f;
        ASSERT_TRUE(
            f.line.Parse({"--size", "720x1280", "--fullscreen", "--frames=30", "--data-dir", "/tmp/c"}))
            << f.line.Error();
        EXPECT_EQ(f.size, Int2(720, 1280));
        EXPECT_TRUE(f.fullscreen);
        EXPECT_FALSE(f.headless);
        EXPECT_EQ(f.frames, 30);
        EXPECT_EQ(f.dataDir, "/tmp/c");
        EXPECT_TRUE(f.line.Given("--size"));
        EXPECT_FALSE(f.line.Given("--headless"));
    }
    struct Case {
        std::vector<std::string> args;
        const char* error;  // a part of the message
    };
    // Each row breaks one rule. A following flag is not swallowed as the missing value, hex digits
    // do not pass for a size, and an empty joined value differs from an absent one. The expected
    // text is matched as a part of the message, so the wording around it may change.
    const Case bad[] = {
        {{"--size", "540"}, "--size: \"540\" is not a size"},
        {{"--size", "0x100"}, "--size: \"0x100\" is not a size"},
        {{"--size", "540x1170x2"}, "--size"},
        {{"--size", "32x1170"}, "--size: \"32x1170\" is out of range"},
        {{"--size"}, "--size needs a value (WxH)"},
        {{"--size", "--fullscreen"}, "--size needs a value"},
        {{"--frames", "ten"}, "--frames: \"ten\" is not a whole number"},
        {{"--frames", "0"}, "--frames: \"0\" is out of range"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--data-dir="}, "--data-dir: the value is empty"},
        {{"--sise", "540x1170"}, "unknown flag --sise"},
        {{"540x1170"}, "unexpected argument \"540x1170\""},
    };
    for (const Case& c : bad) {
        // A new object for each row keeps the defaults intact, so the size check below shows that
        // a refused parse left 540x1170 alone.
        Flags f;
        EXPECT_FALSE(f.line.Parse(c.args)) << c.error;
        EXPECT_NE(f.line.Error().find(c.error), std::string::npos) << f.line.Error();
        EXPECT_EQ(f.size, Int2(540, 1170)) << "a refused value changes nothing: " << c.error;
    }
    Flags f;
    // Asking for help counts as a successful parse, so a caller has to test HelpRequested
    // separately from the result.
    ASSERT_TRUE(f.line.Parse({"--help"}));
    EXPECT_TRUE(f.line.HelpRequested());
    EXPECT_NE(f.line.Help().find("--size WxH"), std::string::npos);
}

// Gives each test an empty folder and puts back the process-wide state it changes: the two
// environment variables and the chosen data folder. Without that, tests run later in the same
// process would see this test's paths.
class DataFolderTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. The removal that
        // follows clears what an earlier process with the same id may have left.
        root = std::filesystem::temp_directory_path() / ("cascade-data-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        Save("XDG_DATA_HOME", xdg);
        Save("HOME", home);
    }
    void TearDown() override {
        // An empty path drops the folder chosen by the test, so the default lookup applies again.
        SetDataFolder({});
        Restore("XDG_DATA_HOME", xdg);
        Restore("HOME", home);
        std::filesystem::remove_all(root);
    }
    // Leaves the slot empty when the variable is not set, so that Restore can tell an unset
    // variable from one set to an empty string.
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }
    std::filesystem::path root;
    std::optional<std::string> xdg, home;
};

TEST_F(DataFolderTest, XdgThenHomeThenTheFlag) {
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(DataFolder(), root / "xdg" / "cascade");
    setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored, as XDG says
    EXPECT_EQ(DataFolder(), root / "home" / ".local" / "share" / "cascade");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder(), root / "home" / ".local" / "share" / "cascade");

    // The chosen folder wins over the environment for DataFolder, while DefaultDataFolder goes on
    // giving the path from HOME.
    SetDataFolder(root / "chosen" / "deep");
    EXPECT_EQ(DataFolder(), root / "chosen" / "deep");
    EXPECT_EQ(DefaultDataFolder(), root / "home" / ".local" / "share" / "cascade");
    std::string error;
    // Neither "chosen" nor "deep" exists yet, so this has to create both levels.
    ASSERT_TRUE(EnsureDataFolder(&error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(root / "chosen" / "deep"));

    // The temporary stream is closed at the end of this statement, so a regular file is on disk
    // before its path is chosen as the data folder.
    std::ofstream(root / "file") << "in the way";
    SetDataFolder(root / "file");
    EXPECT_FALSE(EnsureDataFolder(&error));
    EXPECT_NE(error.find((root / "file").string()), std::string::npos) << error;
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST(ReadOnlyFolderTest, InstalledTreesThenBesideTheProgramAndTheSourceTreeOnlyFromTheBuildTree) {
    using Paths = std::vector<std::filesystem::path>;
    const std::filesystem::path build = "/src/build", source = "/src/assets";
    struct Case {
        const char* executable;
        Paths expected;
    };
    // The candidates start with share/cascade beside the program's folder, then go through assets
    // in that folder and up to two folders above it. For /src/build/bin/cascade that gives
    // /src/assets by walking up, and the source folder adds the same path again because the
    // program lies inside /src/build. The order matters, as the whole list is compared. A program
    // in the root has no folders above to try, and an empty path gives no candidates.
    for (const Case& c : {
             Case{"/usr/bin/cascade", {"/usr/share/cascade", "/usr/bin/assets", "/usr/assets", "/assets"}},
             // An installed copy of a program built in /src/build never falls back on /src.
             Case{"/tmp/root/usr/bin/cascade",
                  {"/tmp/root/usr/share/cascade", "/tmp/root/usr/bin/assets", "/tmp/root/usr/assets",
                   "/tmp/root/assets"}},
             Case{"/src/build/bin/cascade",
                  {"/src/build/share/cascade", "/src/build/bin/assets", "/src/build/assets", "/src/assets",
                   "/src/assets"}},
             // A sibling whose name only begins like the build tree's is not inside it.
             Case{"/src/build-other/bin/cascade",
                  {"/src/build-other/share/cascade", "/src/build-other/bin/assets", "/src/build-other/assets",
                   "/src/assets"}},
             Case{"/cascade", {"/share/cascade", "/assets"}},
             Case{"", {}},
         })
        EXPECT_EQ(ReadOnlyFolderCandidates(c.executable, "assets", build, source), c.expected) << c.executable;
    EXPECT_EQ(ReadOnlyFolderCandidates("/src/build/bin/cascade", "assets", "/src/build/", source).back(), source)
        << "a build tree named with a trailing separator";
}

TEST(AudioDeviceTest, NoSoundDeviceMeansSilenceNotFailure) {
    std::optional<std::string> saved;
    if (const char* v = std::getenv("SDL_AUDIODRIVER")) saved = v;
    {
        // SDL reads this variable when its audio starts, so it is set before Open.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        AudioDevice device;
        // Captures from Info upwards, so that both the expected notice and an unwanted warning
        // would be counted.
        LogCapture log(LogLevel::Info);
        EXPECT_FALSE(device.Open());
        EXPECT_FALSE(device.IsOpen());
        EXPECT_FALSE(device.LastError().empty());
        EXPECT_EQ(log.Count(LogLevel::Info, "No sound"), 1) << "said in the log";
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "a machine without sound is no fault";
        device.Close();  // harmless when closed
    }
    {
        // SDL's dummy driver needs no hardware, so the successful path runs on machines without a
        // sound card too.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioDevice device;
        ASSERT_TRUE(device.Open(44100, 2)) << device.LastError();
        EXPECT_TRUE(device.IsOpen());
        EXPECT_TRUE(device.LastError().empty());
        EXPECT_EQ(device.Frequency(), 44100);
        EXPECT_TRUE(device.Open()) << "opening an open device is a no-op";
        device.Close();
        EXPECT_FALSE(device.IsOpen());
    }
    if (saved)
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Looks at both places the ALSA library's messages could end up: stderr must be free of them, and
// the log must hold them when opening fails because of ALSA.
TEST(AudioDeviceTest, WhatTheSoundLibrarySaysOfAMissingCardGoesToTheLogNotToStderr) {
    std::optional<std::string> saved;
    if (const char* v = std::getenv("SDL_AUDIODRIVER")) saved = v;
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    bool opened = false;
    std::string printed;
    {
        AudioDevice device;
        // The library's lines are expected at Debug, so the capture has to start at that level.
        LogCapture log(LogLevel::Debug);
        ::testing::internal::CaptureStderr();
        opened = device.Open();
        printed = ::testing::internal::GetCapturedStderr();
        device.Close();
        // The log lines are required only if opening failed and the error names ALSA. A failure
        // for another reason need not have produced any.
        if (!opened && device.LastError().find("ALSA") != std::string::npos) {
            EXPECT_GE(log.Count(LogLevel::Debug, "ALSA: "), 1) << "the library's lines are kept in the log";
        }
    }
    if (saved)
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    // Skipping returns from the test, so it comes after the environment is restored and stderr is
    // checked. A failed check above still counts as a failure.
    if (opened) GTEST_SKIP() << "this machine has a sound card: nothing was searched for in vain";
}

TEST(UrlOpenerTest, OnlyWebMailAndStoreAddressesAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is matched without regard to case, a scheme with nothing after it is refused, and
    // so is an address with a space or line break in it.
    const Case cases[] = {
        {"https://example.com/cascade", true},
        {"HTTP://example.com", true},
        {"mailto:hello@example.com", true},
        {"market://details?id=com.example.cascade", true},
        {"itms-apps://itunes.apple.com/app/id1", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"", false},
    };
    RecordingUrlOpener opener;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // The plain check and the opener must agree on every row, and the opener must record just
        // the accepted addresses, in the order they were given.
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
        EXPECT_EQ(opener.OpenUrl(c.url), c.openable) << c.url;
        if (c.openable) expected.emplace_back(c.url);
    }
    EXPECT_EQ(opener.Opened(), expected);
    // The fixed part has 20 characters, so this address is 5020 long and is refused for its
    // length, though its form is fine.
    EXPECT_FALSE(IsOpenableUrl("https://example.com/" + std::string(5000, 'a'))) << "absurdly long";
}

}  // namespace
}  // namespace cascade
