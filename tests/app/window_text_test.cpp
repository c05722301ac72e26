// Every label and text area of the main window, the About window and the Preferences window
// shows its whole text (or image): nothing runs past the label's edge, past a parent's edge or
// under a widget laid over it; the Success box shows its folder on one line. ctest runs these
// offscreen; `make screenshot` runs them again on a real X server (Xvfb), whose fonts and window
// manager are what a person sees.
#include "app/platewise_app.h"
#include "app/qt_prompts.h"
#include "help/ui/about_window.h"
#include "prefs/ui/preferences_window.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <string>
#include <vector>

namespace platewise::app {
namespace {

using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;

// The part of `rect` (in `widget`'s coordinates) left visible: clipped by every parent up to
// the window, and empty when a later sibling (drawn over it) overlaps it on the way up. Inside a
// scroll area the scrolled content counts as the window: what lies beyond its viewport is
// reached by scrolling, not cut (a window taller than the screen scrolls).
QRect shown_part(const QWidget& widget, QRect rect)
{
    const QWidget* child = &widget;
    while (!child->isWindow() &&
           child->parentWidget()->objectName() != QLatin1String("qt_scrollarea_viewport")) {
        const QWidget* parent = child->parentWidget();
        rect.translate(child->pos());
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(child)) + 1; i < siblings.size();
             ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (sibling != nullptr && sibling->isVisible() && !sibling->isWindow() &&
                sibling->geometry().intersects(rect)) {
                return {};
            }
        }
        rect &= parent->rect();
        child = parent;
    }
    return rect;
}

std::string describe(const QWidget& widget, const QString& text, QSize needed, QSize shown)
{
    return (widget.objectName().isEmpty() ? QString(widget.metaObject()->className())
                                          : widget.objectName())
               .toStdString() +
           " \"" + text.toStdString() + "\" needs " + std::to_string(needed.width()) + "x" +
           std::to_string(needed.height()) + ", shows " + std::to_string(shown.width()) + "x" +
           std::to_string(shown.height());
}

// One line per label or text area of `window` whose text or image does not fit what shows.
std::vector<std::string> cut_texts(QWidget& window)
{
    std::vector<std::string> cut;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window)) {
            continue;
        }
        const QRect shown = shown_part(*label, label->contentsRect());
        QSize needed;
        if (!label->pixmap().isNull()) {
            needed = label->pixmap().deviceIndependentSize().toSize();
        } else if (!label->text().isEmpty()) {
            // Measured from the top: vertical centring in the tall measuring box would round.
            // A mnemonic's "&" is not drawn.
            const int flags = int(label->alignment() & Qt::AlignHorizontal_Mask) |
                              (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextShowMnemonic;
            needed = label->fontMetrics()
                         .boundingRect(QRect(0, 0, label->contentsRect().width(), 100000), flags,
                                       label->text())
                         .size();
        } else {
            continue;
        }
        if (needed.width() > shown.width() || needed.height() > shown.height()) {
            cut.push_back(describe(*label, label->text(), needed, shown.size()));
        }
    }
    for (QTextEdit* area : window.findChildren<QTextEdit*>()) {
        if (!area->isVisibleTo(&window)) {
            continue;
        }
        QWidget* viewport = area->viewport();
        const QRect shown = shown_part(*viewport, viewport->rect());
        const QSize needed = area->document()->size().toSize();
        if (needed.width() > shown.width() || needed.height() > shown.height()) {
            cut.push_back(describe(*area, area->toPlainText(), needed, shown.size()));
        }
    }
    return cut;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

class WindowTextTest : public ::testing::Test
{
protected:
    WindowTextTest()
        : app(root, options())
    {
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        result.resources = help::ResourceFolder{resources.path(), false};
        return result;
    }

    TempDir home;
    TempDir resources;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
};

TEST_F(WindowTextTest, MainWindowShowsLongHandleLinesWholeAtEveryWidth)
{
    // The handle line of an unreadable workbook with a long name: the name is one word to the
    // label.
    const std::filesystem::path list =
        home.path() /
        "ABC_VFX_tracking_list_2026-03-14_v012_final_received_from_vendor_PROJECT_2026_03.xlsx";
    write_all(list, "not a workbook");
    prompts.expect_message(PromptKind::error); // the list cannot be read
    app.model().excel_file_chosen(list);
    ASSERT_EQ(app.model().state().handle_info.rfind("Error detecting handles: ", 0), 0u);
    app.refresh_widgets();
    for (const int width : {500, 650, 1000, 1600}) {
        SCOPED_TRACE("window width " + std::to_string(width));
        root.resize(width, 820);
        // The layout settles on the resize event, later on a busy machine: wait for the texts
        // to fit, up to a bound, then say which do not.
        (void)QTest::qWaitFor([&] { return joined(cut_texts(root)).empty(); }, 2000);
        EXPECT_EQ(joined(cut_texts(root)), "");
        const auto* label = root.findChild<QLabel*>("handle_label");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().endsWith("workbook"));
    }
}

TEST_F(WindowTextTest, PlateIdColumnTakesTheSpareWidth)
{
    auto* tree = root.findChild<QTreeView*>("analysis_tree");
    ASSERT_NE(tree, nullptr);
    root.resize(1400, 820);
    QTest::qWait(50);

    EXPECT_EQ(tree->columnWidth(1), 80);
    EXPECT_EQ(tree->columnWidth(2), 80);
    EXPECT_EQ(tree->columnWidth(0) + 160, tree->viewport()->width());
}

// The icon of the shipped artwork at its full 80 pixels, the tallest the window holds.
TEST_F(WindowTextTest, AboutWindowShowsTheWholeIconAboveItsTexts)
{
    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    auto* window = new help::AboutWindow(&root, "1.0.0",
                                         help::AboutIcon{help::squeeze_to_square(image, 80), 0});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(joined(cut_texts(*window)), "");
    ASSERT_NE(window->icon_label(), nullptr);
    EXPECT_LE(window->icon_label()->mapTo(window, QPoint(0, 80)).y(),
              window->name_text()->mapTo(window, QPoint(0, 0)).y());
    window->close();
}

TEST_F(WindowTextTest, PreferencesWindowShowsEveryTextAndStaysAboveTheMainWindow)
{
    app.show_preferences();
    prefs::ui::PreferencesWindow* window = app.preferences().window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(joined(cut_texts(*window)), "");
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), root.windowHandle());
    window->close_preferences();
}

// The export's Success box gives the output folder as its informative text. A line may break
// after any "/", and the box is only as wide as its longest word, so without help the folder's
// last name would sit alone on a line below the rest.
TEST_F(WindowTextTest, SuccessBoxShowsTheFolderOnOneLine)
{
    QtPrompts real_prompts(&root);
    for (const std::string folder :
         {"/tmp/tmp.c32O53E5g0/out", "/Volumes/Editorial/PROJECT_2026/03_VFX/exports/reel1"}) {
        SCOPED_TRACE(folder);
        int shown_height = 0;
        int one_line_height = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            if (!QTest::qWaitForWindowExposed(box)) {
                box->reject(); // the expectations below then fail
                return;
            }
            if (const auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel")) {
                shown_height = label->heightForWidth(label->width());
                one_line_height = label->heightForWidth(10000);
            }
            box->accept();
        });
        real_prompts.show_info_with_action("Success", "Export completed!\n\n- SubCap", folder,
                                           "Show in Folder");
        EXPECT_EQ(shown_height, one_line_height);
    }

    // A folder wider than the screen still wraps: the box never grows past the screen.
    int box_width = 0;
    QTimer::singleShot(0, [&box_width] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (!QTest::qWaitForWindowExposed(box)) {
                box->reject(); // the expectations below then fail
                return;
            }
            box_width = box->frameGeometry().width();
            box->accept();
        }
    });
    std::string deep_folder;
    for (int level = 0; level < 40; ++level) {
        deep_folder += "/editorial_reel_" + std::to_string(level);
    }
    real_prompts.show_info_with_action("Success", "Export completed!", deep_folder, "");
    ASSERT_NE(root.screen(), nullptr);
    EXPECT_GT(box_width, 0);
    EXPECT_LE(box_width, root.screen()->availableGeometry().width());
}

} // namespace
} // namespace platewise::app
