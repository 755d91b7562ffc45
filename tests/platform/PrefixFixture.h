/*
 * Gives each test a fresh folder from mkdtemp as the drive prefix, registered with SetDrivePrefix
 * in SetUp. TearDown resets the prefix to empty and then removes the folder, ignoring errors.
 * DriveC names drive C: inside it, and Slurp returns a file's raw bytes, empty when the file
 * cannot be opened.
 */
#pragma once
// A fixture whose drive C: lives in a fresh temporary prefix, removed after
// the test.

#include "platform/Drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform::test {

class PrefixFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/qv-prefix-test-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        m_prefix = templ;
        SetDrivePrefix(m_prefix);
    }
    void TearDown() override
    {
        SetDrivePrefix("");
        std::error_code ignored;
        std::filesystem::remove_all(m_prefix, ignored);
    }

    std::string DriveC() const { return m_prefix + "/drive_c"; }

    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_prefix;
};

} // namespace platform::test
