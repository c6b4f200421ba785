// Start-up: finding the game below "assets/", options.ini and the debug side
// file, the stage lines in their order, and the ways a start ends early.
#include <filesystem>
#include <fstream>

#include "../IO/FileRootsFixture.h"
#include "Brickloom/Brickloom.h"
#include "Brickloom/Brickloom_Start.h"
#include "DialogTestSupport.h"
#include "LoaderFixture.h"
#include "Networking/Http_Client.h"
#include "Networking/Network_Socket.h"
#include "Option/Option_Main.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_Form.h"
#include "Support/IniFile.h"

namespace {

// These are counters and a switch for the fake window-creation hook below; they are reset in SetUp
// or right after use.
int g_WindowsCreated = 0;
bool g_WindowFails = false;
// Counts each call and fails whenever `g_WindowFails` is set.
bool FakeCreateWindow(int, int) {
  g_WindowsCreated++;
  return !g_WindowFails;
}
bool FakeInitDevice(int, int, uint32_t) { return true; }
bool FakeStartFrame() { return true; }

class StartTest : public FileRootsTest {
 protected:
  void SetUp() override {
    FileRootsTest::SetUp();
    m_SavedGraphics = g_RunnerGraphics;
    // Swaps in fakes so that a start never opens a real window or device. The real hooks are put
    // back in TearDown.
    g_RunnerGraphics = {FakeCreateWindow, FakeInitDevice, FakeStartFrame};
    g_WindowsCreated = 0;
    Loader_Reset();
    Error_Reset();
    Code_Function_Free();
    // The game name is freed so that the next ParseCommandLine starts from none.
    MemoryManager::Free(g_GameFileName);
    g_GameFileName = nullptr;
  }
  void TearDown() override {
    g_RunnerGraphics = m_SavedGraphics;
    // The program's own order after its main loop: end the game (its rooms
    // go), then shut the runner down.
    EndGame();
    ShutdownRunner();
    Loader_Reset();
    g_GameImage.Clear();
    g_DebugImage.Clear();
    Error_Reset();
    g_ShowErrors = 1;
    MemoryManager::Free(g_GameFileName);
    g_GameFileName = nullptr;
    // Removes any options.ini read during the test, so the next start reads afresh.
    delete g_OptionsIni;
    g_OptionsIni = nullptr;
    FileRootsTest::TearDown();
  }

  void WriteGame(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(m_Prog + "/assets/" + name, std::string(bytes.begin(), bytes.end()));
  }

  // True when the lines appear in the captured text in this order.
  static ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
    // Each search starts just past the previous match. Lines must therefore appear in the given
    // order without overlapping, though other text may sit between them.
    size_t at = 0;
    for (const std::string& line : lines) {
      size_t found = text.find(line, at);
      if (found == std::string::npos)
        return ::testing::AssertionFailure() << "missing or out of order: [" << line << "] in\n" << text;
      at = found + line.size();
    }
    return ::testing::AssertionSuccess();
  }

  ConsoleCapture capture;
  RunnerGraphicsSeam m_SavedGraphics;
};

std::vector<uint8_t> SmallGame() {
  GameFileWriter w;
  HeaderSpec spec;
  WriteHeader(w, spec);
  w.BeginChunk("OPTN");
  // Full screen is switched on, so a later test can show that the command line overrides it.
  w.U32(1);  // full screen
  w.Zeros(136);
  // A list of one name/value pair, which the start reads as a major version of 3.
  w.I32(1);
  w.Name("VersionMajor");
  w.Name("3");
  w.EndChunk();
  WriteOneRoom(w);
  return w.Finish();
}

TEST_F(StartTest, StagesAreAnnouncedInTheirOrder) {
  WriteGame("game.unx", SmallGame());
  ParseCommandLine("-game game.unx");
  ASSERT_TRUE(InitRunner());
  capture.Clear();
  EXPECT_TRUE(StartRunner());
  EXPECT_TRUE(InOrder(capture.Text(),
                      {"RunnerLoadGame: game.unx\n", "RunnerLoadGame() - assets/game.unx\n",
                       "Checking if INIFile assets/options.ini Exists\n", "!!!!No INI File assets/options.ini\n",
                       "Reading File assets/game.unx\n", "Loaded File assets/game.unx\n", "IFF wad found\n",
                       "Get Resolution\n", "Get Header Information\n", "InitBLSFunctions\n",
                       "HighScore..", "filename = ", "Reading highscore file\n", "finished reading HighScores!!\n"
                       "Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS.."
                       "Sound..DPlay..Physics..Gamepad..Buffers..Networking..Tobu..Fini\n",
                       "Create Window\n", "Init Graphics\n", "GR_D3D_Init()\n", "Background_InitTextures()\n",
                       "Sprite_InitTextures()\n", "Font_InitTextures()\n", "IO Init\n", "Process Messages\n",
                       "Start Frame\n", "Part Create Textures\n", "Debug Init Remote Interface\n", "VM Init\n",
                       "Create Score Form\n", "Create Load Form\n", "Create Error Form\n", "Do The Work\n",
                       "LoadGameData()\n", "initialise everything!\n", "Process Chunk: GEN8   ",
                       "Process Chunk: OPTN   ", "PrepareGame()\n", "Extension_Prepare() \n",
                       "Code_Constant_Prepare() \n", "Script_Prepare() \n", "TimeLine_Prepare() \n",
                       "Object_Prepare() \n", "Room_Prepare() \n", "Sound_Prepare() \n", "InitGraphics() \n",
                       "Finished PrepareGame() \n", "Run_Start\n"}));
  EXPECT_EQ(g_WindowsCreated, 1);
  EXPECT_NE(g_ErrorForm, nullptr);
  // Both values come from the OPTN chunk of SmallGame.
  EXPECT_EQ(g_GameVersionMajor, 3);
  EXPECT_TRUE(g_OptionFullScreen);
}

TEST_F(StartTest, CommandLineSettingsSurviveTheOptionDefaults) {
  WriteGame("game.unx", SmallGame());
  ParseCommandLine("-noerrors -inawindow -game game.unx");
  ASSERT_TRUE(InitRunner());
  EXPECT_TRUE(StartRunner());
  // -noerrors and -inawindow still hold after OPTN asked for full screen.
  EXPECT_EQ(g_ShowErrors, 0);
  EXPECT_FALSE(g_OptionFullScreen);
}

TEST_F(StartTest, AMissingOrBrokenGameEndsTheStartBeforeAnyWindow) {
  auto broken = SmallGame();
  // Changing one bit near the start of the file is enough for the load to fail.
  broken[4] ^= 1;
  WriteGame("broken.unx", broken);
  for (const char* line : {"-game nothere.unx", "-game broken.unx"}) {
    SCOPED_TRACE(line);
    capture.Clear();
    MemoryManager::Free(g_GameFileName);
    g_GameFileName = nullptr;
    ParseCommandLine(line);
    ASSERT_TRUE(InitRunner());
    EXPECT_FALSE(StartRunner());
    EXPECT_TRUE(InOrder(capture.Text(), {"Get Resolution\n", "Failed to load the game\n"}));
    EXPECT_EQ(capture.Text().find("Create Window"), std::string::npos);
  }
  // Neither the missing file nor the broken one got as far as making a window.
  EXPECT_EQ(g_WindowsCreated, 0);
}

// A window that cannot be made (no display) ends the start right there:
// no graphics, no loading of the resources, no sound.
TEST_F(StartTest, AWindowThatCannotBeMadeEndsTheStart) {
  WriteGame("game.unx", SmallGame());
  ParseCommandLine("-game game.unx");
  ASSERT_TRUE(InitRunner());
  capture.Clear();
  // Set only after InitRunner, so that only StartRunner's window fails. It is cleared at once
  // because the flag is global.
  g_WindowFails = true;
  EXPECT_FALSE(StartRunner());
  g_WindowFails = false;
  EXPECT_EQ(g_WindowsCreated, 1);
  EXPECT_TRUE(InOrder(capture.Text(), {"Create Window\n"}));
  for (const char* line : {"Init Graphics", "LoadGameData()", "Sound_Prepare()", "Run_Start"})
    EXPECT_EQ(capture.Text().find(line), std::string::npos) << line;
}

// Every entry of the room order must name a room of the ROOM chunk: the
// first is where the game starts, and the others are where it goes next.
TEST_F(StartTest, ARoomOrderNamingAMissingRoomEndsTheStart) {
  struct Case {
    std::vector<int32_t> order;
    bool room;  // the file defines room 0
    int32_t missing;
  } cases[] = {{{0}, false, 0}, {{0, 3}, true, 3}, {{0, -1}, true, -1}, {{1, 0}, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    GameFileWriter w;
    HeaderSpec spec;
    spec.rooms = c.order;
    WriteHeader(w, spec);
    if (c.room) WriteOneRoom(w);
    WriteGame("game.unx", w.Finish());
    capture.Clear();
    MemoryManager::Free(g_GameFileName);
    g_GameFileName = nullptr;
    ParseCommandLine("-game game.unx");
    ASSERT_TRUE(InitRunner());
    EXPECT_FALSE(StartRunner());
    EXPECT_TRUE(InOrder(capture.Text(), {"LoadGameData()\n",
                                         "Bad game data: the room order names room " + std::to_string(c.missing) +
                                             ", which the game does not define\n",
                                         "Failed to load the game\n"}));
    EXPECT_EQ(capture.Text().find("PrepareGame()"), std::string::npos);
  }
}

int g_ExitStatus = 0;

TEST_F(StartTest, AnEmptyGameNameEndsTheProgramWithStatusOne) {
  WriteGame("game.unx", SmallGame());
  ErrorHooks saved = g_ErrorHooks;
  // The hook records the status instead of ending the test process. The saved hooks are put back
  // after the loop.
  g_ErrorHooks.exitProcess = [](int status) { g_ExitStatus = status; };
  // A quoted empty name is an empty token; "-game" at the very end too.
  for (const char* line : {"-game \"\" -game game.unx", "-game"}) {
    SCOPED_TRACE(line);
    g_ExitStatus = 0;
    capture.Clear();
    MemoryManager::Free(g_GameFileName);
    g_GameFileName = nullptr;
    ParseCommandLine(line);
    RunnerLoadGame();
    EXPECT_EQ(g_ExitStatus, 1);
    EXPECT_EQ(capture.Text(), "RunnerLoadGame: \n");
    // Nothing was read, so the game image stays empty.
    EXPECT_TRUE(g_GameImage.Empty());
  }
  g_ErrorHooks = saved;
}

TEST_F(StartTest, AFailedPreparationShowsItsMessage) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  w.BeginChunk("SCPT");
  w.I32(1);
  int rec = w.NewLabel();
  w.Offset(rec);
  w.Place(rec);
  w.Name("scr_bad");
  // The script source does not compile, so preparation fails before the game runs.
  w.Name("x = ;");
  w.EndChunk();
  WriteOneRoom(w);
  WriteGame("game.unx", w.Finish());
  ParseCommandLine("-game game.unx");
  ASSERT_TRUE(InitRunner());
  // Collects the message boxes shown during the start, so the test can search them.
  DialogHarness dialog;
  EXPECT_FALSE(StartRunner());
  bool shown = false;
  for (const std::string& box : dialog.boxes)
    if (box.find("|Failed to compile the scripts.|modal") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
  EXPECT_NE(capture.Text().find("COMPILATION ERROR in Script: scr_bad\n"), std::string::npos);
  EXPECT_EQ(capture.Text().find("Run_Start"), std::string::npos);
}

TEST_F(StartTest, GameFilesAreFoundLowerCasedBelowAssetsWithTheirSideFiles) {
  GameFileWriter d;
  d.BeginChunk("SCPT");
  d.I32(0);
  d.EndChunk();
  auto debug = d.Finish();
  WriteGame("sub/mygame.unx", SmallGame());
  WriteFile(m_Prog + "/assets/sub/mygame.tbdebug", std::string(debug.begin(), debug.end()));
  WriteFile(m_Prog + "/assets/sub/options.ini",
            "[Linux]\nDisplayName=:7\nDebug=1\nTrace=1\nOrientPortrait=0\n"
            "HttpMaxResponseBytes=5000\nHttpTimeout=250\nHttpConnectTimeout=-3\nNetworkConnectTimeout=1500\n");
  g_DebugMode = false;
  g_TraceEnabled = false;
  // The mixed-case path is looked up lower-cased below assets/.
  ParseCommandLine("-game Sub/MyGame.UNX");
  RunnerLoadGame();
  EXPECT_EQ(g_GameDataPath, "assets/sub/mygame.unx");
  EXPECT_STREQ(g_GameFileName, "assets/sub/mygame.unx");
  EXPECT_FALSE(g_GameImage.Empty());
  EXPECT_NE(capture.Text().find("Checking if INIFile assets/sub/options.ini Exists\nINI DisplayName=:7\n"),
            std::string::npos);
  EXPECT_STREQ(g_OptionsDisplayName, ":7");
  EXPECT_TRUE(g_DebugMode);
  EXPECT_EQ(g_DebugOverlayFlags, 2);
  EXPECT_TRUE(g_TraceEnabled);
  EXPECT_EQ(g_HttpSettings.maxResponseBytes, 5000);
  EXPECT_EQ(g_HttpSettings.timeoutMs, 250);
  // A negative connect timeout is ignored, and the default stays.
  EXPECT_EQ(g_HttpSettings.connectTimeoutMs, HttpSettings{}.connectTimeoutMs);  // not a time: kept
  // The settings are global, so they are set back to their defaults for the tests that follow.
  g_HttpSettings = HttpSettings{};
  EXPECT_EQ(g_NetworkSettings.connectTimeoutMs, 1500);
  g_NetworkSettings = NetworkSettings{};
  // The side file was read: its chunk was walked.
  EXPECT_NE(capture.Text().find("Process Chunk: SCPT   4\n"), std::string::npos);

  EXPECT_EQ(Runner_OptionsPath("assets/game.unx"), "assets/options.ini");
  // A name with no directory part gives no options path.
  EXPECT_EQ(Runner_OptionsPath("game.unx"), "");
  EXPECT_EQ(Runner_DebugPath("assets/game"), "");
  // Only the file name's extension is replaced; the dot in the directory name is left alone. A
  // name with no extension gives no side-file path.
  EXPECT_EQ(Runner_DebugPath("assets/a.b/game.unx"), "assets/a.b/game.tbdebug");
}

}  // namespace
