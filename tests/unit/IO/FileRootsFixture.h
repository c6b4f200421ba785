// A temporary home folder and program folder for file tests: HOME points at
// <tmp>/home, the working directory is <tmp>/prog (with its "assets" folder),
// and the game is called "game". Everything is undone afterwards.
// FileRootsTestOn<Base> adds the same roots to another fixture.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"

// Base defaults to a plain test so FileRootsTest works alone; Base::SetUp runs first and
// Base::TearDown last, so these roots wrap the base fixture's own setup.
template <class Base = ::testing::Test>
class FileRootsTestOn : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // mkdtemp fills the XXXXXX in place, so the array must be writable, and m_Root is read
        // from it afterwards.
        char pattern[] = "/tmp/brickloom_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        m_Home = m_Root + "/home";
        m_Prog = m_Root + "/prog";
        std::filesystem::create_directories(m_Home);
        std::filesystem::create_directories(m_Prog + "/assets");
        m_OldCwd = std::filesystem::current_path();
        const char* home = std::getenv("HOME");
        // Tells an unset HOME from an empty one, so TearDown sets HOME back only if it existed.
        m_HadHome = home != nullptr;
        m_OldHome = home != nullptr ? home : "";
        std::filesystem::current_path(m_Prog);
        SupportFile_SetHome(m_Home.c_str());
        SetGameName("game");
    }

    void TearDown() override
    {
        // The working directory goes back before remove_all, so the process is not left inside the
        // deleted tree.
        std::filesystem::current_path(m_OldCwd);
        if (m_HadHome)
            setenv("HOME", m_OldHome.c_str(), 1);
        SupportFile_SetHome(nullptr);
        SetGameName(nullptr);
        std::filesystem::remove_all(m_Root);
        Base::TearDown();
    }

    // Replaces g_GameName with a MemoryManager copy (nullptr just clears it) and resets the cached
    // save prefix, so the next GetSavePrePend rebuilds it from the new name.
    static void SetGameName(const char* name)
    {
        MemoryManager::Free(g_GameName);
        g_GameName = nullptr;
        if (name != nullptr) {
            int n = int(std::strlen(name));
            g_GameName = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
            std::memcpy(g_GameName, name, size_t(n));
        }
        LoadSave_ResetSavePrePend();
    }

    std::string SaveDir() const { return m_Home + "/.config/game/"; }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are on disk when WriteFile returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A path that cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_Root, m_Home, m_Prog;
    std::string m_OldHome;
    bool m_HadHome = false;
    std::filesystem::path m_OldCwd;
};

using FileRootsTest = FileRootsTestOn<>;
