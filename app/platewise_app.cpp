#include "app/platewise_app.h"

#include "app/analysis_frame.h"
#include "app/changes_tab.h"
#include "app/export_options.h"
#include "app/form_widgets.h"
#include "app/import_section.h"
#include "app/pairing_tab.h"
#include "app/pull_list_dialog.h"
#include "app/pull_section.h"
#include "app/qt_prompts.h"
#include "app/window_host.h"
#include "app/window_place.h"
#include "core/home_folder.h"
#include "help/ui/about_window.h"
#include "help/ui/qt_desktop_opener.h"
#include "prefs/ui/preferences_window.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace platewise::app {

namespace {

constexpr const char* window_title = "Platewise";
constexpr const char* frame_background = "#f0f0f0";
constexpr const char* geometry_key = "window/geometry";
// The preferences that keep the "Export Files" section opened or folded and the Changes tab's
// "Hide unchanged".
constexpr const char* export_options_open_key = "export_options_open";
constexpr const char* hide_unchanged_key = "hide_unchanged";
constexpr const char* choose_list_first =
    "Choose a tracking list first (Tracking List: Browse...); its plates are listed here.";

// The window's controls inside its scroll area. The area sizes a widget that reports a height
// for its width by that height, which for this layout is the comfortable one, not the least:
// the window would scroll long before anything is cut. Reporting none makes the area keep
// to the least height the controls need (the wrapped handle line keeps its own, see
// HandleSection), so the lists take whatever room the screen leaves.
class WindowContent : public QWidget
{
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return -1; }
};

} // namespace

DroppedKind dropped_kind(const std::filesystem::path& file)
{
    const QString extension = QString::fromStdString(file.extension().string()).toLower();
    return extension == QLatin1String(".xlsx") || extension == QLatin1String(".xls") ||
                   extension == QLatin1String(".csv") || extension == QLatin1String(".tsv")
               ? DroppedKind::tracking_list
               : DroppedKind::source;
}

PlatewiseApp::PlatewiseApp(QMainWindow& root, PlatewiseAppOptions options)
    : root_(root)
{
    root_.setWindowTitle(window_title);

    // After the title (the About entry shows it) and before the state and the layout; no
    // command can run before the event loop starts, so the state need not exist yet.
    MenuCommands commands;
    commands.show_about = [this] { show_about(); };
    commands.show_preferences = [this] { show_preferences(); };
    commands.select_source_file = [this] { select_source_file(); };
    commands.select_excel_file = [this] { select_excel_file(); };
    commands.process_source = [this] { process_source(); };
    commands.pull_list = [this] { pull_list(); };
    commands.compare_with_earlier_cut = [this] { compare_with_earlier_cut(); };
    commands.open_documentation = [this] { open_documentation(); };
    commands.install_resolve_scripts = [this] { install_resolve_scripts(); };
    commands.open_bug_report = [this] { open_bug_report(); };
    commands.quit = [this] { quit(); };
    setup_menu_bar(root_, options.menu_platform.value_or(current_menu_platform()), commands);

    settings_ =
        options.settings_file
            ? std::make_unique<QSettings>(QString::fromStdString(options.settings_file->string()),
                                          QSettings::IniFormat)
            : std::make_unique<QSettings>(QStringLiteral("Platewise"), QStringLiteral("Platewise"));
    new WindowPlacer(root_, settings_->value(geometry_key).toByteArray(), options.screen_area);
    asking_ = options.prompts != nullptr
                  ? std::unique_ptr<Prompts>(std::make_unique<LentPrompts>(*options.prompts))
                  : std::make_unique<QtPrompts>(&root_);
    remembering_ = std::make_unique<RememberingPrompts>(*asking_, *settings_);
    host_ = std::make_unique<WindowHost>(*this);
    prefs_manager_ = std::make_unique<prefs::PreferencesManager>("Platewise", options.home);
    const session::StartupPreferences startup =
        session::startup_preferences(prefs_manager_->load_preferences());
    model_ = std::make_unique<session::AppModel>(*remembering_, *host_, startup);

    home_ = options.home.value_or(home_folder());
    resources_ = options.resources.value_or(help::locate_resource_folder(
        std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())));
    opener_ =
        options.opener != nullptr
            ? std::unique_ptr<help::DesktopOpener>(std::make_unique<LentOpener>(*options.opener))
            : std::make_unique<help::QtDesktopOpener>();
    prefs_controller_ =
        make_preferences_controller(*prefs_manager_, *model_, options.prompts, root_);

    setup_ui();
}

PlatewiseApp::~PlatewiseApp()
{
    // However the program ends (Exit, the menu, the close box), the window's place is kept.
    settings_->setValue(geometry_key, root_.saveGeometry());
    // The lists read the model's state as they lay themselves out, and the window (destroyed
    // after this object) still lays them out while it closes: they go before the model does.
    delete root_.takeCentralWidget();
}

void PlatewiseApp::setup_ui()
{
    // Everything inside one scroll area: on a screen too low for the controls at their least
    // height (1280x720 with a menu bar and a title bar), they scroll instead of running past
    // the window's bottom edge with Export Files out of reach.
    auto* scroll = new QScrollArea(&root_);
    scroll->setObjectName("window_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* outer = new WindowContent(scroll);
    outer->setObjectName("outer_frame");
    outer->setAutoFillBackground(true);
    QPalette palette = outer->palette();
    palette.setColor(QPalette::Window, QColor(frame_background));
    outer->setPalette(palette);
    root_.setAcceptDrops(true);
    root_.installEventFilter(this);

    // Tight enough that the whole window, frame included, fits a 1280x720 screen with room for
    // the lists.
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(4);
    import_section_ = new ImportSection(*model_, outer);
    layout->addWidget(import_section_);
    // The handle line beside the pull parameters: one row's height, the line wrapping in the
    // width the parameters leave.
    auto* handle_row = new QHBoxLayout();
    handle_row->setSpacing(6);
    handle_section_ = new HandleSection(outer);
    handle_row->addWidget(handle_section_, 1);
    pull_section_ = new PullSection(*model_, outer);
    handle_row->addWidget(pull_section_);
    layout->addLayout(handle_row);
    analysis_frame_ = _create_analysis_frame(outer);
    layout->addWidget(analysis_frame_, 1); // the one section that grows
    export_options_ = new ExportOptions(*model_, outer);
    export_options_->set_open(remembered_switch(export_options_open_key));
    changes_tab_->set_hide_unchanged(remembered_switch(hide_unchanged_key));
    layout->addWidget(export_options_);
    layout->addWidget(build_buttons(outer));
    scroll->setWidget(outer);
    // Only up and down: the window keeps the least width its rows need, as before.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(outer->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    root_.setCentralWidget(scroll);

    // Files dropped anywhere on the window reach it, not a text field that would paste their
    // addresses as text; the marker file's field takes the one dropped on it.
    for (QLineEdit* field : root_.findChildren<QLineEdit*>()) {
        field->setAcceptDrops(field == import_section_->marker_entry());
    }
    connect_sections();
    // The model already ran the marker enabling rules and disabled the dependent check boxes.
    refresh_widgets();
}

QWidget* PlatewiseApp::build_buttons(QWidget* parent)
{
    // The status line and the buttons on one row: the line says what the buttons did.
    auto* buttons = new QWidget(parent);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    status_label_ = make_label(QString(), buttons);
    status_label_->setObjectName("status_var");
    status_label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_label_->setMargin(2);
    row->addWidget(status_label_, 1);
    auto* export_button = make_button("&Export Files", buttons);
    export_button->setObjectName("export_button");
    // No mnemonic: every letter of its words already opens something else in this window; the
    // File menu's entry has one.
    auto* pull_button = make_button(QString::fromUtf8("Pull List\u2026"), buttons);
    pull_button->setObjectName("pull_list_button");
    auto* exit_button = make_button("E&xit", buttons);
    exit_button->setObjectName("exit_button");
    row->addWidget(export_button);
    row->addWidget(pull_button);
    row->addWidget(exit_button);
    connect(export_button, &QPushButton::clicked, this, [this] { process_source(); });
    connect(pull_button, &QPushButton::clicked, this, [this] { pull_list(); });
    connect(exit_button, &QPushButton::clicked, this, [this] { quit(); });
    return buttons;
}

void PlatewiseApp::connect_sections()
{
    connect(import_section_, &ImportSection::browse_source, this, [this] { select_source_file(); });
    connect(import_section_, &ImportSection::browse_tracking, this,
            [this] { select_excel_file(); });
    connect(import_section_, &ImportSection::source_confirmed, this,
            [this](const QString& text) { source_confirmed(text); });
    connect(import_section_, &ImportSection::tracking_confirmed, this,
            [this](const QString& text) { tracking_confirmed(text); });
    connect(import_section_, &ImportSection::marker_file_changed, this,
            [this](const std::optional<std::filesystem::path>& taken) {
                if (taken) {
                    remembering_->remember(session::marker_chooser_title, *taken);
                }
                refresh_widgets();
            });
    connect(changes_tab_, &ChangesTab::earlier_marker_file_changed, this,
            [this] { refresh_widgets(); });
    connect(pull_section_, &PullSection::changed, this, [this] { refresh_widgets(); });
    connect(export_options_, &ExportOptions::changed, this, [this] { refresh_widgets(); });
    connect(export_options_, &ExportOptions::edit_system_options_changed, this,
            [this] { remember_edit_system_options(); });
    connect(export_options_, &ExportOptions::open_changed, this,
            [this](bool open) { remember_switch(export_options_open_key, open); });
    connect(changes_tab_, &ChangesTab::hide_unchanged_changed, this,
            [this](bool on) { remember_switch(hide_unchanged_key, on); });
}

// Enter, or leaving the field, chooses the typed path as Browse would.
void PlatewiseApp::source_confirmed(const QString& text)
{
    if (const auto path = model_->source_path_typed(text.toStdString())) {
        remembering_->remember(session::source_chooser_title, *path);
    }
    refresh_widgets();
}

void PlatewiseApp::tracking_confirmed(const QString& text)
{
    const WaitCursor wait;
    if (const auto path = model_->excel_path_typed(text.toStdString())) {
        remembering_->remember(session::tracking_chooser_title, *path);
    }
    refresh_widgets();
}

void PlatewiseApp::remember_edit_system_options()
{
    // Best effort by design: a preferences file that cannot be written (its own Save reports
    // that) must not turn a click into an error; the option still holds for this run.
    (void)prefs_manager_->save_preferences(
        session::remembered_edit_system_options(model_->state()));
}

bool PlatewiseApp::remembered_switch(const char* key) const
{
    // A missing or hand-edited value is off.
    const std::optional<prefs::Json> value = prefs_manager_->get_preference(key);
    return value && value->is_boolean() && value->get<bool>();
}

void PlatewiseApp::remember_switch(const char* key, bool on)
{
    // Best effort by design, as remember_edit_system_options: the switch still holds for this run.
    (void)prefs_manager_->save_preferences({{key, on}});
}

bool PlatewiseApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &root_ && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!dragged_files(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
        }
        return true;
    }
    if (watched == &root_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::filesystem::path> files = dragged_files(drop->mimeData());
        if (!files.empty()) {
            drop->acceptProposedAction();
            // After the drop has finished: the tracking-list sequence may ask questions, and a
            // modal box inside the drag-and-drop handler would hold the source application.
            QTimer::singleShot(0, this, [this, files] { open_dropped_files(files); });
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PlatewiseApp::refresh_widgets()
{
    const session::AppState& state = model_->state();
    import_section_->refresh(state);
    handle_section_->refresh(state);
    pull_section_->refresh(state);
    status_label_->setText(q(state.status_var));
    analysis_view_->set_hint(state.excel_file.empty() ? q(choose_list_first) : QString());
    analysis_view_->refresh();
    pairing_tab_->refresh();
    // A new list or source starts at its first row, not where the last one was scrolled to.
    if (state.excel_file != shown_excel_file_) {
        shown_excel_file_ = state.excel_file;
        analysis_view_->tree()->scrollToTop();
        pairing_tab_->table()->scrollToTop();
    }
    if (state.source_file != shown_source_file_) {
        shown_source_file_ = state.source_file;
        pairing_tab_->table()->scrollToTop();
    }
    changes_tab_->refresh();
    export_options_->refresh(state);
}

QGroupBox* PlatewiseApp::_create_analysis_frame(QWidget* parent)
{
    QGroupBox* section = make_section("Analysis", parent);
    section->setObjectName("analysis_section");
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(6, 2, 6, 2);
    analysis_tabs_ = new QTabWidget(section);
    analysis_tabs_->setObjectName("analysis_tabs");
    analysis_view_ = app::_create_analysis_frame(
        analysis_tabs_, model_->state().analysis,
        [this](const std::string& text) { model_->on_search_changed(text); });
    // The tab names it; the section around the tabs carries the caption.
    analysis_view_->setTitle(QString());
    analysis_view_->setFlat(true);
    analysis_view_->layout()->setContentsMargins(5, 5, 5, 5); // the tab's page is its frame
    // Alt+L and Alt+G switch the tabs (Alt+P opens the Platewise menu).
    analysis_tabs_->addTab(analysis_view_, "P&lates");
    pairing_tab_ = new PairingTab(*model_, analysis_tabs_);
    analysis_tabs_->addTab(pairing_tab_, "Pairin&g");
    connect(pairing_tab_, &PairingTab::compare_requested, this,
            [this] { compare_with_earlier_cut(); });
    changes_tab_ = new ChangesTab(
        *model_, [this] { compare_with_earlier_cut(); }, [this] { save_change_list(); },
        analysis_tabs_);
    analysis_tabs_->addTab(changes_tab_, "&Changes");
    layout->addWidget(analysis_tabs_);
    return section;
}

void PlatewiseApp::select_source_file()
{
    model_->select_source_file();
    refresh_widgets();
}

void PlatewiseApp::select_excel_file()
{
    const WaitCursor wait;
    model_->select_excel_file();
    refresh_widgets();
}

void PlatewiseApp::open_dropped_files(const std::vector<std::filesystem::path>& files)
{
    std::optional<std::filesystem::path> source;
    std::optional<std::filesystem::path> tracking_list;
    for (const std::filesystem::path& file : files) {
        std::optional<std::filesystem::path>& slot =
            dropped_kind(file) == DroppedKind::tracking_list ? tracking_list : source;
        if (slot) {
            remembering_->show_warning(drop_title, drop_too_many_text);
            return;
        }
        slot = file;
    }
    // Remembered as if chosen in the choosers, which open in these folders next time.
    if (source) {
        remembering_->remember(session::source_chooser_title, *source);
    }
    if (tracking_list) {
        remembering_->remember(session::tracking_chooser_title, *tracking_list);
    }
    const WaitCursor wait;
    model_->files_chosen(source, tracking_list);
    host_->focus_main_window();
    refresh_widgets();
}

void PlatewiseApp::process_source()
{
    const WaitCursor wait;
    model_->process_source();
    refresh_widgets();
}

void PlatewiseApp::pull_list()
{
    open_pull_list_dialog(root_, *model_, *prefs_manager_, [this] { refresh_widgets(); });
}

void PlatewiseApp::compare_with_earlier_cut()
{
    const std::uint64_t before = model_->state().changes.revision;
    {
        const WaitCursor wait;
        model_->compare_with_earlier_cut();
    }
    refresh_widgets();
    if (model_->state().changes.revision != before) {
        analysis_tabs_->setCurrentWidget(changes_tab_); // a cut was chosen: show what it gave
    }
}

void PlatewiseApp::save_change_list()
{
    model_->save_change_list();
    refresh_widgets();
}

void PlatewiseApp::quit()
{
    QCoreApplication::quit();
}

void PlatewiseApp::show_about()
{
    help::show_about(&root_, resources_, *remembering_);
}

void PlatewiseApp::show_preferences()
{
    prefs_controller_->show_preferences();
}

// The help actions report their own failures through the prompts.
void PlatewiseApp::open_documentation()
{
    help::open_documentation(resources_.folder, *opener_, *remembering_);
}

void PlatewiseApp::install_resolve_scripts()
{
    help::install_resolve_scripts(resources_.folder, home_, *remembering_);
}

void PlatewiseApp::open_bug_report()
{
    help::open_bug_report(*opener_, *remembering_);
}

} // namespace platewise::app
