/*
 * Checks the system colour lookup against a palette whose entries all differ, and the fixed
 * results of the device context and clipboard stubs. The colour test replaces the application
 * palette and restores it at the end, so that later tests see the old one.
 */
#include "Win32Gui.h"

#include "Win32Clipboard.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// Packs a colour the way GetSysColor does, with red in the lowest byte: red 1, green 2 and blue 3
// give 0x030201.
DWORD bgr(const QColor& color)
{
    return static_cast<DWORD>(color.red()) | static_cast<DWORD>(color.green()) << 8
        | static_cast<DWORD>(color.blue()) << 16;
}

} // namespace

TEST(Win32GuiTest, SystemColoursComeFromTheApplicationPalette)
{
    const QPalette saved = QApplication::palette();
    // A distinct colour per group and role, so that a wrong mapping shows.
    QPalette palette;
    // Runs on across the three groups, so no entry repeats another; n = 1 gives red 1, green 254
    // and blue 7.
    int n = 1;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        for (int role = 0; role < QPalette::NColorRoles; ++role, ++n)
            palette.setColor(
                group, static_cast<QPalette::ColorRole>(role), QColor(n, 255 - n, (n * 7) % 256));
    }
    // GetSysColor reads a default QPalette, which takes the application's colours, so this has to
    // come before the lookups.
    QApplication::setPalette(palette);

    struct Case {
        int index;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    // GetSysColor asks for the current group, which is Active in a fresh palette; index 11 alone
    // names Inactive itself.
    const Case cases[] = {
        { 2, QPalette::Active, QPalette::Shadow },
        { 5, QPalette::Active, QPalette::Base },
        { 7, QPalette::Active, QPalette::Text },
        { 10, QPalette::Active, QPalette::Shadow },
        { 11, QPalette::Inactive, QPalette::Window },
        { 12, QPalette::Active, QPalette::Window },
        { 15, QPalette::Active, QPalette::Button },
        { 16, QPalette::Active, QPalette::Dark },
        { 18, QPalette::Active, QPalette::ButtonText },
        { 20, QPalette::Active, QPalette::Highlight },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSysColor(c.index), bgr(palette.color(c.group, c.role)));
    }
    // Indices without a mapping give 0, a negative one included.
    for (int index : { -1, 0, 6, 19, 31 })
        EXPECT_EQ(GetSysColor(index), 0u) << index;

    QApplication::setPalette(saved);
}

TEST(Win32GuiTest, StubsGiveTheirFixedResults)
{
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);

    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(1, nullptr), nullptr);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(RegisterClipboardFormat(L"HTML Format"), 0u);
    EXPECT_FALSE(IsClipboardFormatAvailable(1));
    // Filled beforehand, so that the check at the end shows the call left the buffer untouched.
    wchar_t name[8] = L"unset";
    EXPECT_EQ(GetClipboardFormatName(1, name, 8), 0);
    EXPECT_EQ(std::wstring(name), L"unset");
}
