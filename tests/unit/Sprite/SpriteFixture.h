// Sprites and backgrounds made at run time: the GL layer on its recording
// fake, empty texture, page-entry, sprite and background tables, and a
// temporary home (save area of the game "game") and program folder (with
// its "assets" bundle) for the files they load.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../Graphics/GraphicsTestFixture.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/TBitmap.h"
#include "TestSupport.h"

class SpriteTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    g_ShowErrors = 0;
    std::string pattern = TestTempDir() + "sprites_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/home");
    std::filesystem::create_directories(root + "/prog/assets");
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(root + "/prog");
    SupportFile_SetHome((root + "/home").c_str());
    SetGameName("game");
  }
  void TearDown() override {
    Sprite_DeleteAll();
    Background_DeleteAll();
    PNG_FreeImage();
    TPage_Clear();
    GR_Texture_Free_All();
    std::filesystem::current_path(oldCwd);
    SupportFile_SetHome(nullptr);
    SetGameName(nullptr);
    std::filesystem::remove_all(root);
    g_ShowErrors = 1;
    GraphicsFixture::TearDown();
  }

  static void SetGameName(const char* name) {
    MemoryManager::Free(g_GameName);
    g_GameName = nullptr;
    if (name != nullptr) {
      g_GameName = static_cast<char*>(MemoryManager::Alloc(int(std::strlen(name)) + 1, __FILE__, __LINE__, true));
      std::memcpy(g_GameName, name, std::strlen(name));
    }
    LoadSave_ResetSavePrePend();
  }

  // A w x h image of pixel(x, y) (0xAABBGGRR).
  static std::vector<uint32_t> Pixels(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) out.push_back(pixel(x, y));
    return out;
  }
  static std::vector<uint8_t> Png(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint8_t> png;
    EXPECT_TRUE(PNG_Encode(Pixels(w, h, pixel).data(), w, h, &png));
    return png;
  }
  // A 32-bit TBitmap of the pixels (owned by the caller).
  static TBitmap* Bitmap(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    const std::vector<uint32_t> px = Pixels(w, h, pixel);
    BitmapLoader loader(px.data(), w, h);
    return loader.CreateBitmap(0);
  }
  // A file in the save area ("save") or the bundle ("bundle").
  void Write(const std::string& where, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string folder = where == "save" ? root + "/home/.config/game/" : root + "/prog/assets/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  bool Logged(const std::string& text) const { return console.find(text) != std::string::npos; }

  // A page texture with pixels and a file-like page entry on it, as a
  // sprite or background of the game data would borrow.
  TPageEntry* PageEntry(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    const std::vector<uint32_t> px = Pixels(w, h, pixel);
    const int texture = GR_Texture_Create_From_Pixels(w, h, px.data(), int(px.size() * 4));
    TPageEntry* e = TPage_Create();
    *e = TPageEntry{0, 0, int16_t(w), int16_t(h), 0, 0, int16_t(w), int16_t(h), int16_t(w), int16_t(h),
                    int16_t(texture)};
    return e;
  }

  std::string root;
  std::filesystem::path oldCwd;
};
