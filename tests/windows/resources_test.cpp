/*
 * Loads the built program as a data image and checks what it embeds. The checks cover the version
 * block's Russian strings and numeric version, the sizes and bit depth of the icon group, and the
 * manifest's elevation level, DPI awareness, common controls and supported-system entries. The
 * fixture's resource helper returns the bytes of resource id 1 of a given type, which the icon and
 * manifest tests parse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "base/files.h"
#include "platform/windows/system/windows_system.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

// The real program file, read the way Explorer reads it.
struct ProgramFile : ::testing::Test {
    std::wstring path = test::builtProgram(DRAVNA_PROGRAM).native();
    // Loading as a data file and image resource runs none of the program's code while still
    // exposing its resources. A failed load leaves module null, which the resource tests assert
    // against.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~ProgramFile() override {
        if (module) FreeLibrary(module);
    }
    std::string resource(LPCWSTR type) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), type);
        if (!found) return {};
        // Resource data lives as long as the loaded module, so its bytes are copied into a string
        // of the resource's size.
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
};

TEST_F(ProgramFile, VersionBlockNamesTheProductInRussian) {
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    auto text = [&](const std::wstring& name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring query = L"\\StringFileInfo\\041904B0\\" + name;
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) return std::string();
        // length counts wide characters including the terminating null, which is dropped.
        return utf8Text(std::wstring(value, length > 0 ? length - 1 : 0));
    };
    EXPECT_EQ(text(L"ProductName"), "Дравна");
    EXPECT_EQ(text(L"FileDescription"), "Дравна");
    EXPECT_EQ(text(L"Comments"), "Моды для игр на русском");
    EXPECT_EQ(text(L"ProductVersion"), "0.1.0");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
}

#pragma pack(push, 2)
// One icon group directory entry as stored in the resource. Packing to 2 bytes gives it the
// 14-byte stored layout.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFile, IconHasSixSizesOfThirtyTwoBits) {
    ASSERT_NE(module, nullptr);
    const std::string group = resource(RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    // The group header is 6 bytes, with the entry count at offset 4; the size check then requires
    // exactly count entries after it.
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        IconGroupEntry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // In icon directories a width byte of 0 stands for 256 pixels.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
        EXPECT_EQ(entry.bitCount, 32) << "entry " << i;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
}

TEST_F(ProgramFile, ManifestAsksNoElevationAndPerMonitorAwareness) {
    ASSERT_NE(module, nullptr);
    const std::string manifest = resource(RT_MANIFEST);
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2, System<",
                             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    size_t systems = 0;
    // Each <supportedOS element counts once; searching again from at + 1 moves past the current
    // match.
    for (size_t at = manifest.find("<supportedOS"); at != std::string::npos; at = manifest.find("<supportedOS", at + 1)) ++systems;
    EXPECT_EQ(systems, 4u);
}

}  // namespace
}  // namespace dravna
