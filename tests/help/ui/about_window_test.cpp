/*
 * Tests the About window. load_about_icon reads icon.icns, picks its largest PNG entry and
 * squeezes it to at most 80 pixels square, falling back to any picture Qt itself can read.
 * show_about builds a fixed-size, application-modal window parented to the main window, or shows
 * an information prompt when the version record is damaged. Each case uses its own TempDir, and
 * ScriptedPrompts records prompts instead of showing them. Windows are held through QPointer so
 * their deletion after closing can be observed.
 */
#include "help/ui/about_window.h"

#include "help/icns.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <fstream>
#include <string>

namespace platewise::help {
namespace {

namespace fs = std::filesystem;
using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// A picture whose left half is red and right half blue, so squeezing shows in the pixels.
QImage two_halves(int width, int height)
{
    // The image starts with undefined contents, and the two fills together cover every pixel.
    // width - width/2 handles odd widths: for 7 the halves are 3 and 4.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

std::string png_bytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into a QBuffer gives the PNG bytes in memory, used either as icns entry data or as
    // the whole file.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

void write(const fs::path& path, const std::string& content)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before anything reads it.
    std::ofstream(path, std::ios::binary) << content;
}

// A development-build resource folder with an optional icon.
struct AboutFixture
{
    TempDir temp;
    // false marks a development build, with icon.icns directly inside the temporary folder.
    ResourceFolder resources{temp.path(), false};
    fs::path icon() const { return temp.path() / "icon.icns"; }
};

TEST(AboutIcon, IsSqueezedToAtMostEightyAndNeverEnlarged)
{
    struct Case
    {
        int width, height, side;
    };
    const Case cases[] = {
        {512, 512, 80},
        {64, 64, 64},  // smaller than 80: kept, not enlarged
        {100, 60, 60}, // not square: squeezed, not cropped
        {60, 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A fresh fixture per case, so no icon file carries over from the previous case.
        AboutFixture fixture;
        // A small legacy entry first: the decoder must pick the PNG, and the largest one.
        write(fixture.icon(), write_icns({{"is32", "xx"},
                                          {"icp4", png_bytes(two_halves(16, 16))},
                                          {"ic09", png_bytes(two_halves(c.width, c.height))}}));
        const auto icon = load_about_icon(fixture.icon());
        ASSERT_TRUE(icon);
        // The side is the shorter source side capped at 80: 512 gives 80, 64 stays 64, and 100 by
        // 60 or 60 by 100 give 60. The result is always square.
        EXPECT_EQ(icon->image.size(), QSize(c.side, c.side));
        // Icons decoded from icns get no space below, unlike the 15 pixels of the Qt fallback.
        EXPECT_EQ(icon->space_below, 0);
        // Squeezed, not cropped: both halves are still there.
        const QImage shown = icon->image.convertToFormat(QImage::Format_ARGB32);
        // Two pixels in from each side, away from the blended middle, the colours must still be
        // pure red and pure blue.
        EXPECT_EQ(QColor(shown.pixel(2, c.side / 2)), QColor(Qt::red));
        EXPECT_EQ(QColor(shown.pixel(c.side - 3, c.side / 2)), QColor(Qt::blue));
    }
}

TEST(AboutIcon, FallsBackToQtOrShowsNothing)
{
    AboutFixture fixture;
    // A missing file yields no icon rather than an error.
    EXPECT_FALSE(load_about_icon(fixture.icon())) << "missing file";

    // Not an icns container but a picture Qt reads: shown at its own size, 15 pixels below.
    write(fixture.icon(), png_bytes(two_halves(100, 60)));
    auto icon = load_about_icon(fixture.icon());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->image.size(), QSize(100, 60));
    EXPECT_EQ(icon->space_below, 15);

    const struct
    {
        const char* name;
        std::string bytes;
    } unreadable[] = {
        {"garbage", "not an icon at all"},
        {"only legacy entries", write_icns({{"is32", "xx"}})},
        {"damaged png entry", write_icns({{"ic09", png_bytes(two_halves(8, 8)).substr(0, 40)}})},
        {"empty", ""},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        write(fixture.icon(), c.bytes);
        EXPECT_FALSE(load_about_icon(fixture.icon()));
    }
}

TEST(ShowAbout, DevelopmentBuildShowsVersionUnknownInAFixedCentredWindow)
{
    AboutFixture fixture;
    // A 512-square icon, which appears below as an 80 by 80 pixmap.
    write(fixture.icon(), write_icns({{"ic09", png_bytes(two_halves(512, 512))}}));
    QWidget main_window;
    main_window.show();
    ScriptedPrompts prompts;

    QPointer<AboutWindow> window = show_about(&main_window, fixture.resources, prompts);
    ASSERT_TRUE(window);
    // No prompt may be raised when the window opens normally.
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &main_window);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    // Shows no title, yet is not empty: Qt's X11 platform names an untitled window after the
    // program.
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_TRUE(window->windowTitle().trimmed().isEmpty());
    // Fixed at 320 by 215, with equal minimum and maximum so it cannot be resized.
    EXPECT_EQ(window->size(), QSize(320, 215));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const QSize screen = main_window.screen()->size();
    // Centred on the main window's screen: x is half the screen width minus 160, and y uses 107,
    // which is 215/2 rounded down.
    EXPECT_EQ(window->pos(), QPoint(screen.width() / 2 - 160, screen.height() / 2 - 107));

    ASSERT_NE(window->icon_label(), nullptr);
    EXPECT_EQ(window->icon_label()->pixmap().size(), QSize(80, 80));
    EXPECT_EQ(window->name_text()->toPlainText(), "Platewise");
    EXPECT_EQ(window->version_text()->toPlainText(), "Version Unknown");
    EXPECT_FALSE(window->credit_text()->toPlainText().isEmpty());
    EXPECT_TRUE(window->name_text()->font().bold());
    // Points as the Mac counts them, one to the pixel, whatever the screen's resolution.
    EXPECT_EQ(window->name_text()->font().pixelSize(), 18);
    EXPECT_EQ(window->version_text()->font().pixelSize(), 12);
    for (QTextEdit* text : {window->name_text(), window->version_text(), window->credit_text()}) {
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(text->alignment(), Qt::AlignHCenter);
    }
    EXPECT_EQ(window->credit_text()->lineWrapMode(), QTextEdit::WidgetWidth);
    // The version stays on one line, while the credit wraps to the widget width.
    EXPECT_EQ(window->version_text()->lineWrapMode(), QTextEdit::NoWrap);
    window->close();
}

TEST(ShowAbout, PackagedReadsTheVersionAndOpensANewWindowEachTime)
{
    TempDir temp;
    // Packaged layout, so the version comes from Contents/Info.plist beside Resources.
    const ResourceFolder resources{temp.path() / "Contents" / "Resources", true};
    fs::create_directories(resources.folder);
    write(temp.path() / "Contents" / "Info.plist",
          "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
          "<string>1.2.3</string></dict></plist>");
    QWidget main_window;
    ScriptedPrompts prompts;
    // Two calls must give two distinct windows; an open one is not reused.
    QPointer<AboutWindow> first = show_about(&main_window, resources, prompts);
    QPointer<AboutWindow> second = show_about(&main_window, resources, prompts);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->version_text()->toPlainText(), "Version 1.2.3");
    EXPECT_EQ(first->icon_label(), nullptr) << "no icon.icns: no icon and no message";
    EXPECT_TRUE(prompts.records().empty());
    first->close();
    second->close();
}

TEST(ShowAbout, DamagedVersionRecordShowsTheInformationBoxInstead)
{
    TempDir temp;
    const ResourceFolder resources{temp.path() / "Contents" / "Resources", true};
    fs::create_directories(resources.folder);
    // A record cut off inside a key is damaged rather than absent, so no window is built and the
    // information prompt appears instead.
    write(temp.path() / "Contents" / "Info.plist", "<plist><dict><key>CFBundle");
    QWidget main_window;
    ScriptedPrompts prompts;
    // The information prompt is declared in advance; the records below confirm it was the only
    // prompt and check its title and text.
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(show_about(&main_window, resources, prompts), nullptr);
    // Nothing is left behind as a child of the main window.
    EXPECT_TRUE(main_window.findChildren<AboutWindow*>().isEmpty());
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].title, "About Platewise");
    EXPECT_EQ(prompts.records()[0].text,
              "Platewise\nA tool for processing subtitle and caption files.");
}

TEST(ShowAbout, EscapeAndReturnCloseTheWindowOtherKeysDoNot)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
        AboutFixture fixture;
        QWidget main_window;
        ScriptedPrompts prompts;
        QPointer<AboutWindow> window = show_about(&main_window, fixture.resources, prompts);
        ASSERT_TRUE(window);
        // A and Space are sent first and the window must stay open, so only Escape and Return
        // close it.
        QTest::keyClick(window, Qt::Key_A);
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(window && window->isVisible());
        QTest::keyClick(window, key);
        // The window is deleted rather than only hidden, so the loop polls until the QPointer
        // becomes null. The main window must then be enabled again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
        EXPECT_TRUE(main_window.isEnabled());
    }
}

} // namespace
} // namespace platewise::help
