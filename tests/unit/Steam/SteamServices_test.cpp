// Cloud files, sharing, workshop publishing, screenshots, statistics,
// achievements and leaderboards through the steam_* built-ins, with the
// stand-in library's results arriving through the pump.
#include <gmock/gmock.h>
#include <json-c/json.h>

#include "SteamFixture.h"

namespace steam_test {
namespace {

std::string File(const char* name) {
  int32_t size = 0;
  const char* data = SteamStandIn_File(name, &size);
  return data != nullptr ? std::string(data, static_cast<size_t>(size)) : "(none)";
}

// ---------------------------------------------------------------------------
// Cloud files

TEST_F(SteamTest, CloudFilesAreWrittenReadAndQueried) {
  Start();
  NewCalls();
  EXPECT_EQ(Real("steam_file_write", {S("save.txt"), S("hello"), R(5)}), 1.0);
  // The call log fixes the order of one cloud write: the old file is forgotten, then the bytes are
  // written (5 here), then sync platforms are set to -1.
  EXPECT_EQ(NewCalls(), "FileForget save.txt\nFileWrite save.txt 5\nSetSyncPlatforms save.txt -1\n");
  EXPECT_EQ(File("save.txt"), "hello");
  // The length is rounded, ties to even, and never reaches past the text.
  struct Case {
    double length;
    const char* written;
  };
  // Worked cases for "abcdef". 1000 is clipped to the 6 bytes of text. 2.5 rounds to 2, giving
  // "ab". 3.5 rounds to 4, giving "abcd". -3 writes an empty file. The call still returns 1 in
  // every case.
  for (const Case& c : {Case{1000, "abcdef"}, Case{2.5, "ab"}, Case{3.5, "abcd"}, Case{-3, ""}}) {
    EXPECT_EQ(Real("steam_file_write", {S("part.txt"), S("abcdef"), R(c.length)}), 1.0);
    EXPECT_EQ(File("part.txt"), c.written) << c.length;
  }
  EXPECT_EQ(Real("steam_file_exists", {S("save.txt")}), 1.0);
  EXPECT_EQ(Real("steam_file_size", {S("save.txt")}), 5.0);
  EXPECT_EQ(Real("steam_file_persisted", {S("save.txt")}), 1.0);
  EXPECT_EQ(Text("steam_file_read", {S("save.txt")}), "hello");
  EXPECT_EQ(Real("steam_file_delete", {S("save.txt")}), 1.0);
  // A second delete of the same name returns 0 because the first one already removed it.
  EXPECT_EQ(Real("steam_file_delete", {S("save.txt")}), 0.0);
  EXPECT_EQ(Real("steam_file_exists", {S("save.txt")}), 0.0);
  EXPECT_EQ(Real("steam_file_size", {S("save.txt")}), 0.0);
  // Asking whether a missing file exists, or its size, prints nothing; only the read at 185 logs a
  // failure.
  EXPECT_EQ(NewConsole(), "");
  EXPECT_EQ(Text("steam_file_read", {S("save.txt")}), "");
  EXPECT_EQ(NewConsole(), "File read failed: file does not exist\n");

  // A zero byte ends the text; an empty file reads as nothing.
  SteamStandIn_PutFile("nul.bin", "abc\0more", 8);
  EXPECT_EQ(Text("steam_file_read", {S("nul.bin")}), "abc");
  SteamStandIn_PutFile("empty.txt", "", 0);
  EXPECT_EQ(Text("steam_file_read", {S("empty.txt")}), "");
  EXPECT_EQ(NewConsole(), "");
}

TEST_F(SteamTest, QuotaAndCloudSwitches) {
  Start();
  EXPECT_EQ(Real("steam_get_quota_total", {}), 1000000.0);
  EXPECT_EQ(Real("steam_get_quota_free", {}), 900000.0);
  EXPECT_EQ(Real("steam_is_cloud_enabled_for_app", {}), 1.0);
  EXPECT_EQ(Real("steam_is_cloud_enabled_for_account", {}), 1.0);
  SteamStandIn_Set("quota_fails", "1");
  SteamStandIn_Set("cloud_app", "0");
  SteamStandIn_Set("cloud_account", "0");
  EXPECT_EQ(Real("steam_get_quota_total", {}), 0.0);
  EXPECT_EQ(Real("steam_get_quota_free", {}), 0.0);
  EXPECT_EQ(Real("steam_is_cloud_enabled_for_app", {}), 0.0);
  EXPECT_EQ(Real("steam_is_cloud_enabled_for_account", {}), 0.0);
}

// both.dat exists in the save area and in the bundle; the save area is searched first, so c3 gets
// "mine". An empty local file still counts as found and is written with 0 bytes.
TEST_F(SteamTest, LocalFilesAreWrittenFromTheSaveAreaFirstThenTheBundle) {
  WriteFile(SaveDir() + "progress.sav", "saved");
  WriteFile(m_Prog + "/assets/shipped.dat", "bundled");
  WriteFile(m_Prog + "/assets/both.dat", "bundled");
  WriteFile(SaveDir() + "both.dat", "mine");
  WriteFile(SaveDir() + "empty.dat", "");
  Start();
  NewCalls();
  EXPECT_EQ(Real("steam_file_write_file", {S("c1"), S("progress.sav")}), 1.0);
  EXPECT_EQ(NewCalls(), "FileForget c1\nFileWrite c1 5\nSetSyncPlatforms c1 -1\n");
  EXPECT_EQ(Real("steam_file_write_file", {S("c2"), S("shipped.dat")}), 1.0);
  EXPECT_EQ(Real("steam_file_write_file", {S("c3"), S("both.dat")}), 1.0);
  EXPECT_EQ(Real("steam_file_write_file", {S("c4"), S("empty.dat")}), 1.0);
  EXPECT_EQ(File("c1"), "saved");
  EXPECT_EQ(File("c2"), "bundled");
  EXPECT_EQ(File("c3"), "mine");
  EXPECT_EQ(File("c4"), "");
  EXPECT_EQ(NewConsole(), "");
  EXPECT_EQ(Real("steam_file_write_file", {S("c5"), S("nope.dat")}), 0.0);
  // A name leading out of the roots is reported exactly like a missing file, and nothing is
  // written for it.
  EXPECT_EQ(Real("steam_file_write_file", {S("c6"), S("../escape.dat")}), 0.0);
  EXPECT_EQ(NewConsole(), "Failed to find local file nope.dat\nFailed to find local file ../escape.dat\n");
  EXPECT_EQ(File("c5"), "(none)");
}

// ---------------------------------------------------------------------------
// Sharing and the workshop

TEST_F(SteamTest, SharesReportTheirOutcomeOnTheConsole) {
  // Only a.txt exists in cloud storage. Sharing checks logon first, then that the file exists;
  // each refusal returns 0 and prints its reason.
  SteamStandIn_Set("file", "a.txt:x");
  StartWithStats();
  SteamStandIn_Set("logged_on", "0");
  EXPECT_EQ(Real("steam_file_share", {S("a.txt")}), 0.0);
  SteamStandIn_Set("logged_on", "1");
  EXPECT_EQ(Real("steam_file_share", {S("b.txt")}), 0.0);
  EXPECT_EQ(NewConsole(),
            "File share failed: must be logged on\n"
            "File share failed: \"b.txt\" does not exist, must write first\n");

  // The call returns 1 as soon as the share is issued; its outcome is printed only when a later
  // Step pumps the result.
  EXPECT_EQ(Real("steam_file_share", {S("a.txt")}), 1.0);
  EXPECT_EQ(NewConsole(), "Uploading a.txt to cloud...\n");
  Step();
  EXPECT_EQ(NewConsole(), "File share success\n");

  // Two shares are issued, one ending with result 15 and one with an I/O failure. A single Step
  // reports both, in the order they were issued.
  SteamStandIn_Set("share_result", "15");
  EXPECT_EQ(Real("steam_file_share", {S("a.txt")}), 1.0);
  SteamStandIn_Set("io_failures", "1");
  EXPECT_EQ(Real("steam_file_share", {S("a.txt")}), 1.0);
  Step();
  EXPECT_EQ(NewConsole(),
            "Uploading a.txt to cloud...\nUploading a.txt to cloud...\n"
            "File share failed with error: 15\nFile share failed : IO Failure\n");

  // A share the library gives no call for has failed.
  SteamStandIn_Set("zero", "FileShare");
  // When the library hands back no call handle, the share returns 0. It prints error 2 right away
  // instead of waiting for a Step.
  EXPECT_EQ(Real("steam_file_share", {S("a.txt")}), 0.0);
  EXPECT_EQ(NewConsole(), "Uploading a.txt to cloud...\nFile share failed with error: 2\n");
  EXPECT_EQ(SteamStandIn_Registrations(), 4);
}

// Each workshop test starts with item.dat and preview.png in cloud storage and the statistics
// received. The call log is cleared, so each test sees only its own library calls.
class WorkshopTest : public SteamTest {
 protected:
  void SetUp() override {
    SteamTest::SetUp();
    SteamStandIn_Set("file", "item.dat:data");
    SteamStandIn_Set("file", "preview.png:png");
    StartWithStats();
    NewCalls();
  }
  // An empty preview name means no preview; the tag and visibility arguments are not passed by the
  // built-in.
  double Publish(const char* preview = "") {
    return Real("steam_publish_workshop_file", {S("item.dat"), S(preview), S("Title"), S("About it")});
  }
};

TEST_F(WorkshopTest, RefusalsNameWhatIsMissing) {
  EXPECT_EQ(Real("steam_publish_workshop_file", {S("nope.dat"), S(""), S("T"), S("D")}), 0.0);
  EXPECT_EQ(Publish("nope.png"), 0.0);
  SteamStandIn_Set("logged_on", "0");
  EXPECT_EQ(Publish(), 0.0);
  EXPECT_EQ(NewConsole(),
            "Write file \"nope.dat\" to remote storage first\n"
            "Write file \"nope.png\" to remote storage first\n"
            "Workshop publish error - user must be logged on\n");
  EXPECT_EQ(NewCalls(), "");
}

TEST_F(WorkshopTest, WithoutPreviewOneShareThenThePublish) {
  EXPECT_EQ(Publish(), 1.0);
  EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\n");
  EXPECT_EQ(NewCalls(), "FileShare item.dat\n");
  EXPECT_EQ(Publish(), 0.0);
  EXPECT_EQ(NewConsole(), "Workshop publish already in progress...\n");
  Step();
  EXPECT_EQ(NewConsole(), "File share success\n");
  // The publish call goes out only after the share succeeds. It carries an empty preview ('') and
  // the fixture's app id 480.
  EXPECT_EQ(NewCalls(), "PublishWorkshopFile item.dat '' 480 Title About it 0 notags 0\n");
  EXPECT_EQ(Publish(), 0.0);
  Step();
  EXPECT_EQ(NewConsole(), "Workshop publish already in progress...\nworkshop publish success\n");
  EXPECT_EQ(Publish(), 1.0);
}

TEST_F(WorkshopTest, WithPreviewBothSharesComeFirst) {
  EXPECT_EQ(Publish("preview.png"), 1.0);
  // With a preview, both shares are issued at once. The publish goes out only after both report
  // success in the same Step.
  EXPECT_EQ(NewCalls(), "FileShare item.dat\nFileShare preview.png\n");
  SteamStandIn_Set("publish_result", "16");
  Step();
  EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\nFile share success\nFile share success\n");
  EXPECT_EQ(NewCalls(), "PublishWorkshopFile item.dat 'preview.png' 480 Title About it 0 notags 0\n");
  Step();
  EXPECT_EQ(NewConsole(), "Error publishing to workshop - error code 16\n");
  // A failed publish (error 16 here) clears the in-progress state, so a new publish is accepted.
  EXPECT_EQ(Publish(), 1.0);
}

TEST_F(WorkshopTest, AFailedShareEndsThePublishWithoutPublishing) {
  SteamStandIn_Set("share_result", "9");
  EXPECT_EQ(Publish("preview.png"), 1.0);
  SteamStandIn_Set("share_result", "1");
  Step();
  EXPECT_EQ(NewConsole(),
            "workshop publish - uploading to cloud...\nFile share failed with error: 9\n"
            "File share failed with error: 9\n");
  SteamStandIn_Set("io_failures", "1");
  EXPECT_EQ(Publish(), 1.0);
  Step();
  EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\nFile share failed: IO Failure\n");
  EXPECT_EQ(NewCalls(), "FileShare item.dat\nFileShare preview.png\nFileShare item.dat\n");
  EXPECT_EQ(Publish(), 1.0);
}

// Calls the library gives no handle for fail at once instead of keeping
// the publish in progress for ever.
TEST_F(WorkshopTest, ZeroCallHandlesFailAtOnce) {
  SteamStandIn_Set("zero", "PublishWorkshopFile");
  // The shares succeed, but the publish call gets no handle. It fails with error 2 in the same
  // Step rather than leaving the publish pending.
  EXPECT_EQ(Publish(), 1.0);
  Step();
  EXPECT_EQ(NewConsole(),
            "workshop publish - uploading to cloud...\nFile share success\n"
            "Error publishing to workshop - error code 2\n");
  // The "zero" setting is cleared before naming the next call that should get no handle.
  SteamStandIn_Set("zero", "");
  SteamStandIn_Set("zero", "FileShare");
  // A zero share handle refuses the publish at once with 0. The publish at 353 then succeeds, so
  // no in-progress state was left behind.
  EXPECT_EQ(Publish(), 0.0);
  EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\nFile share failed with error: 2\n");
  SteamStandIn_Set("zero", "");
  EXPECT_EQ(Publish(), 1.0);
  EXPECT_EQ(SteamStandIn_Registrations(), 5);
}

// ---------------------------------------------------------------------------
// Screenshots

TEST_F(SteamTest, ScreenshotRequestsAreLatchedUntilAsked) {
  Start();
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 0.0);
  SteamStandIn_RequestScreenshot();
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 0.0);
  Step();
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 1.0);
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 0.0);
}

TEST_F(SteamTest, ScreenshotsAreSentFromTheSaveAreaOrTheBundle) {
  WriteFile(SaveDir() + "shot.png", "png");
  WriteFile(m_Prog + "/assets/title.png", "png");
  Start();
  NewCalls();
  // A missing file returns -1 and names the file on the console.
  EXPECT_EQ(Real("steam_send_screenshot", {S("missing.png"), R(640), R(480)}), -1.0);
  EXPECT_EQ(NewConsole(), "steam_send_screenshot: failed to find file missing.png\n");
  EXPECT_EQ(Real("steam_send_screenshot", {S("shot.png"), R(640.9), R(480)}), 77.0);
  EXPECT_EQ(Real("steam_send_screenshot", {S("title.png"), R(640.5), R(479.5)}), 78.0);
  EXPECT_EQ(NewCalls(), "AddScreenshotToLibrary " + SaveDir() +
                            "shot.png (null) 641 480\nAddScreenshotToLibrary assets/title.png (null) 640 480\n");
}

// ---------------------------------------------------------------------------
// Statistics and achievements

TEST_F(SteamTest, StatisticsAnswerOnlyOnceReceivedForThisGame) {
  SteamStandIn_Set("stat", "kills:7");
  SteamStandIn_Set("stats_result", "2");
  Start();
  EXPECT_EQ(Real("steam_stats_ready", {}), 0.0);
  EXPECT_EQ(Real("steam_get_stat_int", {S("kills")}), 0.0);
  EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), R(9)}), 0.0);
  Step();
  EXPECT_EQ(NewConsole(), "RequestStats - failed: 2\n");
  // Results of another game, also one whose game id has upper bits, are
  // not ours.
  SteamStandIn_PostStatsReceived(481, 1);
  // The game id is compared as a full 64-bit value. An id with bit 32 set and low bits 480 does
  // not match, nor does 481.
  SteamStandIn_PostStatsReceived((1ull << 32) | 480, 1);
  Step();
  EXPECT_EQ(NewConsole(), "");
  EXPECT_EQ(Real("steam_stats_ready", {}), 0.0);
  SteamStandIn_PostStatsReceived(480, 1);
  Step();
  EXPECT_EQ(NewConsole(), "Received stats and achievements from Steam\n");
  EXPECT_EQ(Real("steam_stats_ready", {}), 1.0);
  // Once stats are received, a known statistic reads its stored 7 and an unknown name reads 0.
  EXPECT_EQ(Real("steam_get_stat_int", {S("kills")}), 7.0);
  EXPECT_EQ(Real("steam_get_stat_int", {S("unknown")}), 0.0);
}

TEST_F(SteamTest, AChangeIsStoredOnceByTheNextStepAndARefusedStoreIsRetried) {
  SteamStandIn_Set("stat", "kills:7");
  StartWithStats();
  NewCalls();
  // Integer stats round ties to even, so 8.5 is sent as 8. The first Step only issues StoreStats;
  // the second reports its result.
  EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), R(8.5)}), 1.0);
  EXPECT_EQ(NewCalls(), "SetStat int kills 8\n");
  Step();
  EXPECT_EQ(NewConsole(), "StoreStats called\n");
  Step();
  EXPECT_EQ(NewConsole(), "StoreStats - success\n");
  EXPECT_EQ(NewCalls(), "StoreStats\n");
  EXPECT_EQ(Real("steam_get_stat_int", {S("kills")}), 8.0);

  SteamStandIn_Set("store_refusals", "1");
  SteamStandIn_Set("stored_result", "8");
  EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), R(10)}), 1.0);
  // Setting "store_refusals" makes the library refuse the first store, which is retried on the
  // next Step, hence two "StoreStats called". The third Step reports result 8 as a validation
  // failure.
  Step(3);
  EXPECT_EQ(NewConsole(), "StoreStats called\nStoreStats called\nStoreStats - some failed to validate\n");
  SteamStandIn_Set("stored_result", "5");
  EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), R(11)}), 1.0);
  Step(2);
  // Result 5 is reported with the generic storing error.
  EXPECT_EQ(NewConsole(), "StoreStats called\nError storing stats\n");

  // A change the library refuses is not stored.
  SteamStandIn_Set("refuse_sets", "1");
  NewCalls();
  // When the library refuses the set, the call returns 0. The SetStat call still reaches the
  // library, but no store is issued on the next Step.
  EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), R(12)}), 0.0);
  Step();
  EXPECT_EQ(NewConsole(), "");
  EXPECT_EQ(NewCalls(), "SetStat int kills 12\n");
}

TEST_F(SteamTest, FloatAndAverageRateStatistics) {
  StartWithStats();
  NewCalls();
  EXPECT_EQ(Real("steam_set_stat_float", {S("speed"), R(1.1)}), 1.0);
  EXPECT_EQ(Real("steam_set_stat_avg_rate", {S("rate"), R(3.7), R(1.5)}), 1.0);
  // Values travel to the library as float, so 1.1 shows as 1.10000002 and 3.7 as 3.70000005. The
  // session length 1.5 is sent unconverted.
  EXPECT_EQ(NewCalls(), "SetStat float speed 1.10000002\nUpdateAvgRateStat rate 3.70000005 1.5\n");
  EXPECT_EQ(Real("steam_get_stat_float", {S("speed")}), static_cast<double>(1.1f));
  // The rate read back is float(3.7f / 1.5). Unknown names read 0 for both kinds.
  EXPECT_EQ(Real("steam_get_stat_avg_rate", {S("rate")}), static_cast<double>(static_cast<float>(3.7f / 1.5)));
  EXPECT_EQ(Real("steam_get_stat_float", {S("none")}), 0.0);
  EXPECT_EQ(Real("steam_get_stat_avg_rate", {S("none")}), 0.0);
}

TEST_F(SteamTest, AchievementsAndResets) {
  SteamStandIn_Set("achievement", "win:0");
  Start();
  NewCalls();
  // Before statistics arrive, setting an achievement returns 0 and a reset returns -1, and neither
  // reaches the library.
  EXPECT_EQ(Real("steam_set_achievement", {S("win")}), 0.0);
  EXPECT_EQ(Real("steam_reset_all_stats", {}), -1.0);
  EXPECT_EQ(NewCalls(), "");  // nothing reaches the library before the statistics
  Step();
  NewConsole();
  EXPECT_EQ(Real("steam_get_achievement", {S("win")}), 0.0);
  EXPECT_EQ(Real("steam_set_achievement", {S("win")}), 1.0);
  EXPECT_EQ(Real("steam_get_achievement", {S("win")}), 1.0);
  // An achievement the library does not know can be neither set nor read as set.
  EXPECT_EQ(Real("steam_set_achievement", {S("other")}), 0.0);
  EXPECT_EQ(Real("steam_get_achievement", {S("other")}), 0.0);
  Step(2);
  // Setting an achievement leads to one store on the next Step. Its success is reported both for
  // the statistics and for the achievement.
  EXPECT_EQ(NewConsole(), "StoreStats called\nStoreStats - success\nachievement store SUCCESS\n");
  EXPECT_EQ(Real("steam_clear_achievement", {S("win")}), 1.0);
  EXPECT_EQ(Real("steam_get_achievement", {S("win")}), 0.0);
  Step();
  EXPECT_EQ(NewConsole(), "StoreStats called\n");
  NewCalls();
  // The resets keep their -1 and are stored.
  EXPECT_EQ(Real("steam_reset_all_stats", {}), -1.0);
  EXPECT_EQ(Real("steam_reset_all_stats_achievements", {}), -1.0);
  Step();
  // The two resets, 0 then 1, share a single StoreStats issued on the next Step.
  EXPECT_EQ(NewCalls(), "ResetAllStats 0\nResetAllStats 1\nStoreStats\n");
}

// ---------------------------------------------------------------------------
// Leaderboards

class LeaderboardTest : public SteamTest {
 protected:
  // Every leaderboard test starts with a "scores" board of three entries, the statistics received,
  // and an empty call log.
  void SetUp() override {
    SteamTest::SetUp();
    SteamStandIn_Set("board", "scores:3");
    StartWithStats();
    NewCalls();
  }
  double Download(const char* function, const std::string& name, double start, double end) {
    return Real(function, {S(name.c_str()), R(start), R(end)});
  }
};

// This is the exact text of a three-entry download: scores fall from 1000 and ranks run from 1,
// one object per line.
const char* const kThreeEntries =
    "{\n\"entries\": [\n"
    "{ \"name\":\"Friend 0\" , \"score\":1000 , \"rank\":1 },\n"
    "{ \"name\":\"Friend 1\" , \"score\":999 , \"rank\":2 },\n"
    "{ \"name\":\"Friend 2\" , \"score\":998 , \"rank\":3 }\n"
    "]}";

TEST_F(LeaderboardTest, EverythingNeedsTheUserLoggedOn) {
  SteamStandIn_Set("logged_on", "0");
  EXPECT_EQ(Real("steam_create_leaderboard", {S("scores"), R(1), R(1)}), 0.0);
  EXPECT_EQ(Real("steam_upload_score", {S("scores"), R(5)}), 0.0);
  for (const char* function :
       {"steam_download_scores", "steam_download_scores_around_user", "steam_download_friends_scores"})
    EXPECT_EQ(Download(function, "scores", 1, 3), -1.0) << function;
  // When logged off, create and upload return 0 and downloads return -1. No library call is made
  // and no asynchronous request is created (g_HttpRequests stays null).
  EXPECT_EQ(NewConsole(),
            "Create leaderboard failed: must be logged on\nUpload score failed: must be logged on\n"
            "Download scores failed: must be logged on\nDownload scores failed: must be logged on\n"
            "Download scores failed: must be logged on\n");
  EXPECT_EQ(NewCalls(), "");
  EXPECT_EQ(g_HttpRequests, nullptr);
}

TEST_F(LeaderboardTest, CreateFindsOrCreatesEachLeaderboardOnce) {
  // Both arguments round ties to even, so 1.5 and 2.5 are both sent as 2. The second create, made
  // while the first is pending, sends nothing more.
  EXPECT_EQ(Real("steam_create_leaderboard", {S("times"), R(1.5), R(2.5)}), 1.0);
  EXPECT_EQ(Real("steam_create_leaderboard", {S("times"), R(1), R(1)}), 1.0);
  EXPECT_EQ(NewCalls(), "FindOrCreateLeaderboard times 2 2\n");
  Step();
  EXPECT_EQ(NewConsole(), "found leaderboard: times\n");
  // Once the leaderboard is found, creating it again returns 1 without any library call.
  EXPECT_EQ(Real("steam_create_leaderboard", {S("times"), R(1), R(1)}), 1.0);
  EXPECT_EQ(NewCalls(), "");
}

TEST_F(LeaderboardTest, DownloadsWaitForTheirLeaderboardAndAreSentNewestFirst) {
  // Request ids are consecutive. Both downloads wait on a single FindLeaderboard.
  const double first = Download("steam_download_scores", "scores", 1, 10);
  const double second = Download("steam_download_friends_scores", "scores", 1.5, 10);
  EXPECT_GE(first, 0.0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(NewCalls(), "FindLeaderboard scores\n");
  Step();
  char expected[256];
  // When the board is found, queued downloads go out newest first. The friends download is sent as
  // type 2 with start 1.5 rounded to 2, and the global one as type 0.
  std::snprintf(expected, sizeof(expected),
                "found leaderboard: scores\nSending queued LB get: scores, %d, 2, 2, 10 \n"
                "Sending queued LB get: scores, %d, 0, 1, 10 \n",
                static_cast<int>(second), static_cast<int>(first));
  EXPECT_EQ(NewConsole(), expected);
  EXPECT_EQ(NewCalls(), "DownloadLeaderboardEntries scores 2 2 10\nDownloadLeaderboardEntries scores 0 1 10\n");
  // Nothing completes before the entries arrive. After the next Step, each download completes
  // once, as event 69 with status 0.
  EXPECT_EQ(Complete(), 0);
  Step();
  EXPECT_EQ(NewConsole(), "got scores for lb:scores 3 entries\ngot scores for lb:scores 3 entries\n");
  EXPECT_EQ(Complete(), 2);
  ASSERT_EQ(Events().size(), 2u);
  std::vector<double> ids;
  for (const SteamEvent& event : Events()) {
    ids.push_back(event.id);
    EXPECT_EQ(event.number, 69);
    EXPECT_EQ(event.status, 0.0);
    EXPECT_TRUE(event.lbNameIsText);
    EXPECT_EQ(event.lbName, "scores");
    EXPECT_EQ(event.numEntries, 3.0);
    EXPECT_TRUE(event.entriesIsText);
    EXPECT_EQ(event.entries, kThreeEntries);
  }
  EXPECT_THAT(ids, ::testing::UnorderedElementsAre(first, second));
  // Each event's map is destroyed after its event runs.
  EXPECT_EQ(g_DsMaps.Get(0), nullptr);

  // A found leaderboard is asked at once; the around-user type is 1.
  Download("steam_download_scores_around_user", "scores", -2, 2);
  // The range is sent as given, -2 to 2, with no rounding change.
  EXPECT_EQ(NewCalls(), "DownloadLeaderboardEntries scores 1 -2 2\n");
  // A range without entries makes an empty list.
  Download("steam_download_scores", "scores", 50, 60);
  Step();
  Events().clear();
  EXPECT_EQ(Complete(), 2);
  ASSERT_EQ(Events().size(), 2u);
  // The first event here is the later download. Its range 50..60 lies beyond the three entries, so
  // it carries an empty list with 0 entries.
  EXPECT_EQ(Events()[0].entries, "{\n\"entries\": [\n]}");
  EXPECT_EQ(Events()[0].numEntries, 0.0);
}

TEST_F(LeaderboardTest, AMissingLeaderboardFailsItsDownloadsAndDropsItsUploads) {
  const double id = Download("steam_download_scores", "nope", 1, 10);
  EXPECT_EQ(Real("steam_upload_score", {S("nope"), R(5)}), 1.0);
  EXPECT_EQ(NewCalls(), "FindLeaderboard nope\n");
  Step();
  // The failed find completes the waiting download with status -1. Its lb_name and entries are
  // numbers (0), not text.
  EXPECT_EQ(NewConsole(), "Failed to find leaderboard \"nope\"\n");
  EXPECT_EQ(Complete(), 1);
  ASSERT_EQ(Events().size(), 1u);
  const SteamEvent& event = Events()[0];
  EXPECT_EQ(event.number, 69);
  EXPECT_EQ(event.id, id);
  EXPECT_EQ(event.status, -1.0);
  EXPECT_FALSE(event.lbNameIsText);
  EXPECT_EQ(event.lbNameNumber, 0.0);
  EXPECT_EQ(event.numEntries, 0.0);
  EXPECT_FALSE(event.entriesIsText);
  EXPECT_EQ(event.entriesNumber, 0.0);
  Step();
  // The upload queued on the missing board was dropped with it, so nothing is sent on the next
  // Step.
  EXPECT_EQ(NewCalls(), "");  // the upload went with it
  // The name left the table: it is looked up again.
  Download("steam_download_scores", "nope", 1, 10);
  EXPECT_EQ(NewCalls(), "FindLeaderboard nope\n");
}

TEST_F(LeaderboardTest, AFindResultForANameNoLongerInTheTableIsAnError) {
  // The plain find reports the leaderboard missing (the name leaves the
  // table) before the find-or-create made it.
  EXPECT_EQ(Real("steam_upload_score", {S("late"), R(5)}), 1.0);
  EXPECT_EQ(Real("steam_create_leaderboard", {S("late"), R(1), R(1)}), 1.0);
  // Both searches for "late" go out. The plain find fails first and removes the name, so the
  // find-or-create result finds no entry and logs an error.
  EXPECT_EQ(NewCalls(), "FindLeaderboard late\nFindOrCreateLeaderboard late 1 1\n");
  Step();
  EXPECT_EQ(NewConsole(),
            "Failed to find leaderboard \"late\"\nERROR: failed to find entry for leaderboard: late\n");
}

TEST_F(LeaderboardTest, UploadsAreSentWhenFoundAndRetriedUntilTheySucceed) {
  EXPECT_EQ(Real("steam_upload_score", {S("scores"), R(50.5)}), 1.0);
  EXPECT_EQ(NewCalls(), "FindLeaderboard scores\n");
  Step();
  EXPECT_EQ(NewConsole(), "found leaderboard: scores\nSending queued LB post: scores, 50 \n");
  // 50.5 rounds to 50 under ties-to-even. The upload is sent as soon as the board is found.
  EXPECT_EQ(NewCalls(), "UploadLeaderboardScore scores 1 50 0\n");
  Step();
  EXPECT_EQ(NewConsole(), "uploaded score 50 to lb scores\n");

  // An unsuccessful upload, then one with an I/O failure, each retried.
  SteamStandIn_Set("upload_failures", "1");
  EXPECT_EQ(Real("steam_upload_score", {S("scores"), R(7)}), 1.0);
  SteamStandIn_Set("io_failures", "1");
  Step(3);
  EXPECT_EQ(NewConsole(),
            "Failed to upload score 7 to \"scores\"\nRetrying upload...\n"
            "IO Error uploading score 7 to \"scores\"\nRetrying upload...\n"
            "uploaded score 7 to lb scores\n");
  EXPECT_EQ(NewCalls(), "UploadLeaderboardScore scores 1 7 0\nUploadLeaderboardScore scores 1 7 0\n"
                        "UploadLeaderboardScore scores 1 7 0\n");
  EXPECT_EQ(SteamStandIn_Registrations(), 4);
}

TEST_F(LeaderboardTest, IoFailuresAreRetriedOrReported) {
  SteamStandIn_Set("io_failures", "1");
  const double id = Download("steam_download_scores", "scores", 1, 3);
  Step();
  // An I/O failure on the find sends the same FindLeaderboard again within that Step.
  EXPECT_EQ(NewConsole(), "IO Error finding leaderboard \"scores\" - retrying\n");
  EXPECT_EQ(NewCalls(), "FindLeaderboard scores\nFindLeaderboard scores\n");
  SteamStandIn_Set("io_failures", "1");  // the download sent when it is found
  Step(2);
  // An I/O failure on the download itself is not retried. It completes the download with status -1
  // and prints the failure.
  EXPECT_EQ(Complete(), 1);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].id, id);
  EXPECT_EQ(Events()[0].status, -1.0);
  EXPECT_NE(NewConsole().find("Download leaderboard scores: IO Failure\n"), std::string::npos);
}

TEST_F(LeaderboardTest, CallsWithoutAHandleCompleteTheirDownloadsAsFailed) {
  SteamStandIn_Set("zero", "FindLeaderboard");
  const double missing = Download("steam_download_scores", "never", 1, 3);
  // A find with no handle fails at once, and its download completes as failed without a Step.
  EXPECT_EQ(NewConsole(), "Failed to find leaderboard \"never\"\n");
  SteamStandIn_Set("zero", "");
  Download("steam_download_scores", "scores", 1, 3);
  Step();
  SteamStandIn_Set("zero", "DownloadLeaderboardEntries");
  // A download that gets no handle on a found board also completes as failed. Both failures arrive
  // in a single Complete.
  const double noCall = Download("steam_download_scores", "scores", 1, 3);
  EXPECT_EQ(Complete(), 2);
  ASSERT_EQ(Events().size(), 2u);
  for (const SteamEvent& event : Events()) EXPECT_EQ(event.status, -1.0);
  EXPECT_THAT(std::vector<double>({Events()[0].id, Events()[1].id}),
              ::testing::UnorderedElementsAre(missing, noCall));
}

TEST_F(LeaderboardTest, ADownloadDeliversAtMostOneHundredEntries) {
  SteamStandIn_Set("board", "big:250");
  Download("steam_download_scores", "big", 1, 250);
  // Asking for 250 entries delivers only the first 100; the last one, index 99, has rank 100.
  Step(2);
  EXPECT_NE(NewConsole().find("got scores for lb:big 100 entries\n"), std::string::npos);
  ASSERT_EQ(Complete(), 1);
  EXPECT_EQ(Events()[0].numEntries, 100.0);
  json_object* root = json_tokener_parse(Events()[0].entries.c_str());
  ASSERT_NE(root, nullptr);
  json_object* entries = nullptr;
  ASSERT_TRUE(json_object_object_get_ex(root, "entries", &entries));
  ASSERT_EQ(json_object_array_length(entries), 100u);
  json_object* last = json_object_array_get_idx(entries, 99);
  json_object* rank = nullptr;
  ASSERT_TRUE(json_object_object_get_ex(last, "rank", &rank));
  EXPECT_EQ(json_object_get_int(rank), 100);
  json_object_put(root);
}

TEST_F(LeaderboardTest, PersonaNamesAreEscapedAsJsonRequires) {
  const std::string names[] = {"Ann \"Ace\" \\o/", "tab\there\nnl\x01\x1f end",
                               std::string(600, 'x') + "\"" + std::string(600, 'y')};
  for (int i = 0; i < 3; ++i) SteamStandIn_SetFriendName(1000 + static_cast<uint64_t>(i), names[i].c_str());
  Download("steam_download_scores", "scores", 1, 3);
  Step(2);
  ASSERT_EQ(Complete(), 1);
  const std::string& text = Events()[0].entries;
  EXPECT_NE(text.find("{ \"name\":\"Ann \\\"Ace\\\" \\\\o/\" , \"score\":1000 , \"rank\":1 }"), std::string::npos);
  EXPECT_NE(text.find("\"tab\\there\\nnl\\u0001\\u001f end\""), std::string::npos);
  // The 1201-byte name, with a quote in its middle, must parse back whole, so escaping neither
  // cuts nor corrupts long names.
  json_object* root = json_tokener_parse(text.c_str());
  ASSERT_NE(root, nullptr) << text;
  json_object* entries = nullptr;
  ASSERT_TRUE(json_object_object_get_ex(root, "entries", &entries));
  for (int i = 0; i < 3; ++i) {
    json_object* name = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(json_object_array_get_idx(entries, static_cast<size_t>(i)), "name", &name));
    EXPECT_EQ(json_object_get_string(name), names[i]);
  }
  json_object_put(root);
}

// The table grows with the game's leaderboards: each of forty completes.
TEST_F(LeaderboardTest, EveryLeaderboardCompletesItsRequests) {
  std::vector<double> ids;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "board" + std::to_string(i);
    SteamStandIn_Set("board", (name + ":1").c_str());
    ids.push_back(Download("steam_download_scores", name, 1, 1));
  }
  Step(2);
  EXPECT_EQ(NewConsole().find("ERROR"), std::string::npos);
  ASSERT_EQ(Complete(), 40);
  for (const SteamEvent& event : Events()) {
    EXPECT_EQ(event.status, 0.0);
    EXPECT_EQ(event.lbName, "board" + std::to_string(static_cast<int>(event.id - ids[0])));
    EXPECT_EQ(event.numEntries, 1.0);
  }
}

TEST_F(LeaderboardTest, NamesAreBoundedTo127Bytes) {
  const std::string bounded(127, 'n');
  SteamStandIn_Set("board", (bounded + ":1").c_str());
  // Names are cut to 127 bytes, so both names fall on the same leaderboard and a single
  // FindLeaderboard is sent.
  Download("steam_download_scores", bounded + "first", 1, 1);
  Download("steam_download_scores", bounded + "second", 1, 1);
  EXPECT_EQ(NewCalls(), "FindLeaderboard " + bounded + "\n");
  Step(2);
  ASSERT_EQ(Complete(), 2);
  EXPECT_EQ(Events()[0].lbName, bounded);
  EXPECT_EQ(Events()[1].lbName, bounded);
}

TEST_F(LeaderboardTest, AResultWhoseRequestIsGoneIsReported) {
  Download("steam_download_scores", "scores", 1, 3);
  Step();
  NewConsole();
  // Freeing all requests after the download is sent leaves its result with no matching request,
  // and the result logs an error instead.
  HttpRequest_FreeAll();
  Step();
  EXPECT_EQ(NewConsole(), "ERROR: failed to identify context for leaderboard download result\n");
}

}  // namespace
}  // namespace steam_test
