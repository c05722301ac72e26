#include "app/platewise_app.h"

#include "app/analysis_frame.h"
#include "app/changes_tab.h"
#include "app/pairing_tab.h"
#include "app/qt_prompts.h"
#include "app/window_place.h"
#include "core/home_folder.h"
#include "core/palette.h"
#include "export/avid_markers.h"
#include "help/ui/about_window.h"
#include "help/ui/qt_desktop_opener.h"
#include "prefs/ui/preferences_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <iostream>
#include <utility>

namespace platewise::app {

namespace {

constexpr int window_width = 650;
constexpr int window_height = 820;
constexpr const char* window_title = "Platewise";
constexpr const char* frame_background = "#f0f0f0";
constexpr const char* geometry_key = "window/geometry";
constexpr const char* open_folder_failed_title = "Error";
constexpr const char* open_folder_failed_text = "Could not open the folder: ";
constexpr const char* choose_list_first =
    "Choose a tracking list first (Tracking List: Browse...); its plates are listed here.";

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QFont label_font()
{
    return QFont(QStringLiteral("Arial"), 10);
}

// Width of `chars` digit-sized characters plus the field's own frame, as entries are sized
// in characters.
int width_in_chars(const QWidget* widget, int chars)
{
    const QFontMetrics metrics(widget->font());
    return metrics.horizontalAdvance(QLatin1Char('0')) * chars + 12;
}

QLabel* make_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(label_font());
    return label;
}

QPushButton* make_button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(label_font());
    return button;
}

QGroupBox* make_section(const QString& caption, QWidget* parent)
{
    auto* section = new QGroupBox(caption, parent);
    section->setObjectName(caption);
    return section;
}

QComboBox* make_choose_only_dropdown(const char* name, int chars, QWidget* parent)
{
    auto* dropdown = new QComboBox(parent);
    dropdown->setObjectName(name);
    dropdown->setEditable(false);
    dropdown->setMinimumContentsLength(chars);
    dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return dropdown;
}

// A choose-only drop-down may show a text that is not among its choices (a hand-edited
// default colour); it then shows it as its placeholder with nothing selected.
void show_dropdown(QComboBox* dropdown,
                   const std::vector<std::string>& choices,
                   const std::string& shown)
{
    QStringList items;
    for (const std::string& choice : choices) {
        items << q(choice);
    }
    QStringList current;
    for (int i = 0; i < dropdown->count(); ++i) {
        current << dropdown->itemText(i);
    }
    if (current != items) {
        dropdown->clear();
        dropdown->addItems(items);
    }
    const int index = dropdown->findText(q(shown));
    if (index >= 0) {
        dropdown->setCurrentIndex(index);
    } else {
        dropdown->setPlaceholderText(q(shown));
        dropdown->setCurrentIndex(-1);
    }
}

// A label wraps only between words, and a long path is one word: a zero-width space after
// every path separator and underscore lets the handle line break inside it too, instead of
// losing its end behind the label's edge.
QString breakable(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        result += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_')) {
            result += QChar(0x200B);
        }
    }
    return result;
}

void show_text(QLineEdit* field, const std::string& text)
{
    const QString wanted = q(text);
    if (field->text() != wanted) {
        field->setText(wanted);
    }
}

// The window's controls inside its scroll area. The area sizes a widget that reports a height
// for its width by that height, which for this layout is the comfortable one, not the least:
// the window would scroll long before anything is cut. Reporting none makes the area keep
// to the least height the controls need (the wrapped handle line keeps its own, see
// fit_handle_label), so the lists take whatever room the screen leaves.
class WindowContent : public QWidget
{
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return -1; }
};

// The wait cursor for as long as a tracking list is read, a source is read or an export runs;
// QtPrompts shows the arrow again while it waits for an answer.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The local files among what is dragged; empty when anything else comes along.
std::vector<std::filesystem::path> dragged_files(const QMimeData* data)
{
    std::vector<std::filesystem::path> files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        if (!url.isLocalFile() || !info.isFile()) {
            return {};
        }
        files.emplace_back(info.absoluteFilePath().toStdString());
    }
    return files;
}

} // namespace

DroppedKind dropped_kind(const std::filesystem::path& file)
{
    const QString extension = QString::fromStdString(file.extension().string()).toLower();
    return extension == QLatin1String(".xlsx") || extension == QLatin1String(".xls") ||
                   extension == QLatin1String(".csv") || extension == QLatin1String(".tsv")
               ? DroppedKind::tracking_list
               : DroppedKind::source;
}

// The event loop as the model sees it.
class PlatewiseApp::Host : public session::AppHost
{
public:
    explicit Host(PlatewiseApp& app)
        : app_(app)
    {}

    void process_pending_events() override
    {
        app_.refresh_widgets();
        QCoreApplication::processEvents();
    }

    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override
    {
        QTimer::singleShot(delay, &app_, [this, call = std::move(call)] {
            call();
            app_.refresh_widgets();
        });
    }

    void focus_main_window() override
    {
        app_.root().activateWindow();
        app_.root().setFocus();
    }

    void state_changed() override { app_.refresh_widgets(); }

    void write_console_line(const std::string& line) override { std::cout << line << std::endl; }

    void show_folder(const std::filesystem::path& folder) override
    {
        // The "Show in Folder" click is a user action of its own, with its own report.
        try {
            app_.opener_->open_document(folder);
        } catch (const std::exception& e) {
            app_.prompts().show_error(open_folder_failed_title,
                                      open_folder_failed_text + std::string(e.what()));
        }
    }

private:
    PlatewiseApp& app_;
};

PlatewiseApp::PlatewiseApp(QMainWindow& root, PlatewiseAppOptions options)
    : root_(root)
{
    root_.setWindowTitle(window_title);
    root_.resize(window_width, window_height);
    screen_area_ = options.screen_area;

    // After the title (the About entry shows it) and before the state and the layout; no
    // command can run before the event loop starts, so the state need not exist yet.
    MenuCommands commands;
    commands.show_about = [this] { show_about(); };
    commands.show_preferences = [this] { show_preferences(); };
    commands.select_source_file = [this] { select_source_file(); };
    commands.select_excel_file = [this] { select_excel_file(); };
    commands.process_source = [this] { process_source(); };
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
    // Where the window was when the program last ended, instead of the centre of the screen;
    // either way wholly on the screen, frame included (a smaller screen than last time, a
    // laptop's 1280x720).
    const QByteArray geometry = settings_->value(geometry_key).toByteArray();
    placed_by_default_ = geometry.isEmpty() || !root_.restoreGeometry(geometry);
    if (placed_by_default_) {
        root_.setGeometry(
            centred_on_screen(QSize(window_width, window_height), assumed_frame, available_area()));
    }
    place_on_screen(assumed_frame);
    Prompts* asking = options.prompts;
    if (asking == nullptr) {
        own_prompts_ = std::make_unique<QtPrompts>(&root_);
        asking = own_prompts_.get();
    }
    remembering_ = std::make_unique<RememberingPrompts>(*asking, *settings_);
    prompts_ = remembering_.get();
    host_ = std::make_unique<Host>(*this);
    prefs_manager_ = std::make_unique<prefs::PreferencesManager>("Platewise", options.home);
    const session::StartupPreferences startup =
        session::startup_preferences(prefs_manager_->load_preferences());
    model_ = std::make_unique<session::AppModel>(*prompts_, *host_, startup);

    home_ = options.home.value_or(home_folder());
    resources_ = options.resources.value_or(help::locate_resource_folder(
        std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())));
    if (options.opener != nullptr) {
        opener_ = options.opener;
    } else {
        own_opener_ = std::make_unique<help::QtDesktopOpener>();
        opener_ = own_opener_.get();
    }
    Prompts* lent_prompts = options.prompts;
    session::AppState& state = model_->state();
    prefs_controller_ = std::make_unique<prefs::ui::PreferencesController>(
        *prefs_manager_,
        prefs::ui::LiveOptions{state.auto_prompt_secondary, state.auto_enable_date_filter,
                               state.auto_detect_prefix, &state.avid_marker_user,
                               &state.avid_marker_track},
        [this] { return model_->state().marker_color; },
        [lent_prompts](QWidget& window) -> std::shared_ptr<Prompts> {
            if (lent_prompts != nullptr) {
                // Lent by a test for the life of the application: not owned here.
                return std::shared_ptr<Prompts>(std::shared_ptr<Prompts>(), lent_prompts);
            }
            return std::make_shared<QtPrompts>(&window);
        },
        &root_);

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
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);
    layout->addWidget(build_import_section(outer));
    layout->addWidget(build_handle_section(outer));
    layout->addWidget(build_pull_section(outer));
    analysis_frame_ = _create_analysis_frame(outer);
    layout->addWidget(analysis_frame_, 1); // the one section that grows
    layout->addWidget(build_export_section(outer));

    // The buttons and, 5 pixels below them, the status line.
    auto* bottom = new QVBoxLayout();
    bottom->setSpacing(5);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(5);
    buttons->addStretch(1);
    auto* export_button = make_button("&Export Files", outer);
    export_button->setObjectName("export_button");
    auto* exit_button = make_button("E&xit", outer);
    exit_button->setObjectName("exit_button");
    buttons->addWidget(export_button);
    buttons->addWidget(exit_button);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    connect(export_button, &QPushButton::clicked, this, [this] { process_source(); });
    connect(exit_button, &QPushButton::clicked, this, [this] { quit(); });

    status_label_ = make_label(QString(), outer);
    status_label_->setObjectName("status_var");
    status_label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_label_->setMargin(2);
    bottom->addWidget(status_label_);
    layout->addLayout(bottom);
    scroll->setWidget(outer);
    // Only up and down: the window keeps the least width its rows need, as before.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(outer->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    root_.setCentralWidget(scroll);

    // Files dropped anywhere on the window reach it, not a text field that would paste their
    // addresses as text.
    for (QLineEdit* field : root_.findChildren<QLineEdit*>()) {
        field->setAcceptDrops(false);
    }
    connect_widgets();
    // The model already ran the marker enabling rules and disabled the dependent check boxes.
    refresh_widgets();
}

QWidget* PlatewiseApp::build_import_section(QWidget* parent)
{
    QGroupBox* section = make_section("Import Files", parent);
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);

    source_entry_ = new QLineEdit(section);
    source_entry_->setObjectName("source_entry");
    excel_entry_ = new QLineEdit(section);
    excel_entry_->setObjectName("excel_entry");
    // Alt and the underlined letter: S and T the path fields, B and W their choosers.
    auto* source_button = make_button("&Browse...", section);
    source_button->setObjectName("source_browse");
    auto* excel_button = make_button("Bro&wse...", section);
    excel_button->setObjectName("excel_browse");

    QLabel* source_label = make_label("EDL/AAF/&SubCap:", section);
    source_label->setBuddy(source_entry_);
    QLabel* excel_label = make_label("&Tracking List:", section);
    excel_label->setBuddy(excel_entry_);
    // Under each field, why a typed path was not taken; hidden while there is nothing to say.
    auto make_note = [section](const char* name) {
        QLabel* note = make_label(QString(), section);
        note->setObjectName(name);
        note->setStyleSheet(QStringLiteral("color: #b00000;"));
        note->hide();
        return note;
    };
    source_note_ = make_note("source_note");
    excel_note_ = make_note("excel_note");
    grid->addWidget(source_label, 0, 0);
    grid->addWidget(source_entry_, 0, 1);
    grid->addWidget(source_button, 0, 2);
    grid->addWidget(source_note_, 1, 1, 1, 2);
    grid->addWidget(excel_label, 2, 0);
    grid->addWidget(excel_entry_, 2, 1);
    grid->addWidget(excel_button, 2, 2);
    grid->addWidget(excel_note_, 3, 1, 1, 2);

    // Tab runs along the rows: each path field, then its own "Browse..." button.
    QWidget::setTabOrder(source_entry_, source_button);
    QWidget::setTabOrder(source_button, excel_entry_);
    QWidget::setTabOrder(excel_entry_, excel_button);

    connect(source_button, &QPushButton::clicked, this, [this] { select_source_file(); });
    connect(excel_button, &QPushButton::clicked, this, [this] { select_excel_file(); });
    return section;
}

QWidget* PlatewiseApp::build_handle_section(QWidget* parent)
{
    QGroupBox* section = make_section("Handle Detection", parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(5, 5, 5, 5);
    handle_label_ = make_label(QString(), section);
    handle_label_->setObjectName("handle_label");
    handle_label_->setWordWrap(true);
    handle_label_->setMaximumWidth(600);
    // Layouts size a wrapped label for the width they offer, not for the 600 pixels it keeps
    // to: its height follows its own width instead (fit_handle_label).
    handle_label_->installEventFilter(this);
    layout->addWidget(handle_label_);
    return section;
}

QWidget* PlatewiseApp::build_pull_section(QWidget* parent)
{
    QGroupBox* section = make_section("Pull Parameters", parent);
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(3, 1);

    prefix_entry_ = new QLineEdit(section);
    prefix_entry_->setObjectName("prefix_entry");
    prefix_entry_->setFixedWidth(width_in_chars(prefix_entry_, 11));
    prefix_entry_->installEventFilter(this);
    QLabel* prefix_label = make_label("&VFX Pull Prefix:", section);
    prefix_label->setBuddy(prefix_entry_);
    grid->addWidget(prefix_label, 0, 0);
    grid->addWidget(prefix_entry_, 0, 1);
    grid->addWidget(make_label("(e.g. 'abc' in abc_001_0010)", section), 0, 2);

    date_check_ = new QCheckBox("Filter by &date:", section);
    date_check_->setObjectName("date_check");
    date_dropdown_ = make_choose_only_dropdown("date_dropdown", 10, section);
    grid->addWidget(date_check_, 1, 0);
    grid->addWidget(date_dropdown_, 1, 1, Qt::AlignLeft);
    return section;
}

QGroupBox* PlatewiseApp::_create_analysis_frame(QWidget* parent)
{
    QGroupBox* section = make_section("Analysis", parent);
    section->setObjectName("analysis_section");
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(6, 4, 6, 4);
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

QWidget* PlatewiseApp::build_export_section(QWidget* parent)
{
    QGroupBox* section = make_section("Export Files", parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);

    handle_suffix_check_ = new QCheckBox("Add handle length as SubCap suffix", section);
    handle_suffix_check_->setObjectName("handle_suffix_check");
    // The SRT captions share the suffix's row: both are about the caption text.
    auto* suffix_row = new QHBoxLayout();
    suffix_row->setSpacing(0);
    suffix_row->addWidget(handle_suffix_check_);
    layout->addLayout(suffix_row);

    auto* marker_row = new QHBoxLayout();
    marker_row->setSpacing(0);
    resolve_check_ = new QCheckBox("Export Resolve &Marker EDL", section);
    resolve_check_->setObjectName("resolve_check");
    color_label_ = make_label("Marker Color:", section);
    color_label_->setObjectName("color_label");
    color_dropdown_ = make_choose_only_dropdown("color_dropdown", 10, section);
    for (const PaletteEntry& entry : marker_palette) {
        color_dropdown_->addItem(entry.name);
    }
    marker_row->addWidget(resolve_check_);
    marker_row->addSpacing(10);
    marker_row->addWidget(color_label_);
    marker_row->addSpacing(5);
    marker_row->addWidget(color_dropdown_);
    marker_row->addStretch(1);
    layout->addLayout(marker_row);

    auto* group_row = new QHBoxLayout();
    group_row->setSpacing(0);
    group_row->setContentsMargins(25, 0, 0, 0);
    group_handles_check_ = new QCheckBox("Group multiple handle lengths as marker colors", section);
    group_handles_check_->setObjectName("group_handles_check");
    generate_log_check_ = new QCheckBox("Generate overview log", section);
    generate_log_check_->setObjectName("generate_log_check");
    group_row->addWidget(group_handles_check_);
    group_row->addSpacing(10);
    group_row->addWidget(generate_log_check_);
    group_row->addStretch(1);
    layout->addLayout(group_row);
    build_edit_system_rows(section, suffix_row, layout);
    return section;
}

void PlatewiseApp::build_edit_system_rows(QWidget* section,
                                          QHBoxLayout* suffix_row,
                                          QVBoxLayout* layout)
{
    srt_check_ = new QCheckBox("SRT captions", section);
    srt_check_->setObjectName("srt_check");
    srt_start_label_ = make_label("Start:", section);
    srt_start_label_->setObjectName("srt_start_label");
    srt_start_entry_ = new QLineEdit(section);
    srt_start_entry_->setObjectName("srt_start_entry");
    srt_start_entry_->setFixedWidth(width_in_chars(srt_start_entry_, 11));
    srt_start_entry_->setPlaceholderText("automatic");
    srt_start_entry_->setToolTip(srt_start_tooltip);
    srt_start_label_->setToolTip(srt_start_tooltip);
    suffix_row->addSpacing(30);
    suffix_row->addWidget(srt_check_);
    suffix_row->addSpacing(10);
    suffix_row->addWidget(srt_start_label_);
    suffix_row->addSpacing(5);
    suffix_row->addWidget(srt_start_entry_);
    suffix_row->addStretch(1);

    auto* avid_row = new QHBoxLayout();
    avid_row->setSpacing(0);
    avid_check_ = new QCheckBox("Avid marker list", section);
    avid_check_->setObjectName("avid_check");
    avid_color_label_ = make_label("Color:", section);
    avid_color_label_->setObjectName("avid_color_label");
    avid_color_dropdown_ = make_choose_only_dropdown("avid_color_dropdown", 14, section);
    for (const char* name : avid_marker_colours) {
        avid_color_dropdown_->addItem(name);
    }
    avid_color_dropdown_->addItem(avid_group_entry);
    avid_row->addWidget(avid_check_);
    avid_row->addSpacing(10);
    avid_row->addWidget(avid_color_label_);
    avid_row->addSpacing(5);
    avid_row->addWidget(avid_color_dropdown_);
    avid_row->addStretch(1);
    layout->addLayout(avid_row);
}

void PlatewiseApp::connect_widgets()
{
    session::AppModel& model = *model_;
    connect(source_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.source_field_edited(text.toStdString()); });
    connect(excel_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.excel_field_edited(text.toStdString()); });
    // Enter, or leaving the field, chooses the typed path as Browse would.
    connect(source_entry_, &QLineEdit::editingFinished, this, [this] {
        if (const auto path = model_->source_path_typed(source_entry_->text().toStdString())) {
            remembering_->remember(session::source_chooser_title, *path);
        }
        refresh_widgets();
    });
    connect(excel_entry_, &QLineEdit::editingFinished, this, [this] {
        const WaitCursor wait;
        if (const auto path = model_->excel_path_typed(excel_entry_->text().toStdString())) {
            remembering_->remember(session::tracking_chooser_title, *path);
        }
        refresh_widgets();
    });
    connect(prefix_entry_, &QLineEdit::textChanged, this,
            [&model](const QString& text) { model.prefix_edited(text.toStdString()); });
    connect(date_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_->date_filter_clicked(on);
        refresh_widgets();
    });
    connect(date_dropdown_, &QComboBox::activated, this, [this](int) {
        model_->date_picked(date_dropdown_->currentText().toStdString());
        refresh_widgets();
    });
    connect(handle_suffix_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_->handle_suffix_clicked(on);
        refresh_widgets();
    });
    connect(resolve_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_->resolve_markers_clicked(on);
        refresh_widgets();
    });
    connect(color_dropdown_, &QComboBox::activated, this, [this](int) {
        model_->marker_color_picked(color_dropdown_->currentText().toStdString());
        refresh_widgets();
    });
    connect(group_handles_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_->group_handles_clicked(on);
        refresh_widgets();
    });
    connect(generate_log_check_, &QCheckBox::clicked, this,
            [&model](bool on) { model.generate_log_clicked(on); });
    connect_edit_system_widgets();
}

void PlatewiseApp::connect_edit_system_widgets()
{
    connect(avid_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_->avid_markers_clicked(on);
        remember_edit_system_options();
        refresh_widgets();
    });
    connect(avid_color_dropdown_, &QComboBox::activated, this, [this](int index) {
        const bool group = avid_color_dropdown_->itemText(index) == avid_group_entry;
        model_->avid_marker_color_picked(group
                                             ? session::avid_colour_group
                                             : avid_color_dropdown_->itemText(index).toStdString());
        remember_edit_system_options();
        refresh_widgets();
    });
    connect(srt_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_->srt_clicked(on);
        remember_edit_system_options();
        refresh_widgets();
    });
    connect(srt_start_entry_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->srt_start_edited(text.toStdString()); });
}

void PlatewiseApp::remember_edit_system_options()
{
    // Best effort by design: a preferences file that cannot be written (its own Save reports
    // that) must not turn a click into an error; the option still holds for this run.
    (void)prefs_manager_->save_preferences(
        session::remembered_edit_system_options(model_->state()));
}

void PlatewiseApp::refresh_edit_system_widgets()
{
    const session::AppState& state = model_->state();
    const QSignalBlocker block_avid(avid_check_);
    const QSignalBlocker block_avid_colour(avid_color_dropdown_);
    const QSignalBlocker block_srt(srt_check_);
    const QSignalBlocker block_start(srt_start_entry_);
    avid_check_->setChecked(state.generate_avid_markers);
    std::vector<std::string> avid_names(std::begin(avid_marker_colours),
                                        std::end(avid_marker_colours));
    avid_names.emplace_back(avid_group_entry);
    const std::string shown = session::shown_avid_colour(state);
    show_dropdown(avid_color_dropdown_, avid_names,
                  shown == session::avid_colour_group ? std::string(avid_group_entry) : shown);
    srt_check_->setChecked(state.generate_srt);
    show_text(srt_start_entry_, state.srt_start_entry);

    const session::ControlStates& enabled = state.enabled;
    avid_check_->setEnabled(enabled.avid_check);
    avid_color_label_->setEnabled(enabled.avid_color_dropdown);
    avid_color_dropdown_->setEnabled(enabled.avid_color_dropdown);
    srt_check_->setEnabled(enabled.srt_check);
    srt_start_label_->setEnabled(enabled.srt_start_field);
    srt_start_entry_->setEnabled(enabled.srt_start_field);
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
    const bool placing_event = event->type() == QEvent::Show || event->type() == QEvent::Move ||
                               event->type() == QEvent::Resize;
    if (watched == &root_ && placing_event && !placed_with_frame_ && root_.isVisible()) {
        // The window manager tells the frame's size only after the window is shown, a moment
        // later (none at all without a window manager): placed again once, with the real frame,
        // usually thinner than the one assumed.
        const QRect inside = root_.geometry();
        const QRect outer = root_.frameGeometry();
        const QMargins frame(inside.left() - outer.left(), inside.top() - outer.top(),
                             outer.right() - inside.right(), outer.bottom() - inside.bottom());
        if (!frame.isNull()) {
            placed_with_frame_ = true;
            QTimer::singleShot(0, this, [this, frame] {
                if (placed_by_default_) {
                    root_.setGeometry(centred_on_screen(QSize(window_width, window_height), frame,
                                                        available_area()));
                } else {
                    place_on_screen(frame);
                }
            });
        }
    }
    if (watched == handle_label_ && event->type() == QEvent::Resize) {
        fit_handle_label();
    }
    if (watched == prefix_entry_ && event->type() == QEvent::KeyRelease) {
        model_->prefix_key_released();
    }
    return QObject::eventFilter(watched, event);
}

QRect PlatewiseApp::available_area() const
{
    if (screen_area_) {
        return *screen_area_;
    }
    const QScreen* screen = QGuiApplication::screenAt(root_.geometry().center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry()
                             : QRect(0, 0, window_width, window_height);
}

void PlatewiseApp::place_on_screen(const QMargins& frame)
{
    const QRect fitted = fit_on_screen(root_.geometry(), frame, available_area());
    if (fitted != root_.geometry()) {
        root_.setGeometry(fitted);
    }
}

void PlatewiseApp::fit_handle_label()
{
    // Measured as the label draws it; QLabel's own heightForWidth asks for a second line that
    // a short text never uses.
    const QRect text_area = handle_label_->contentsRect();
    // Before the window is first laid out the label still has Qt's default width, far below
    // the width it will get: measured there, a short text would take two lines and push the
    // window's minimum height past its starting height for good. Until then, measure at the
    // widest the label may be.
    const int text_width =
        handle_label_->isVisible()
            ? text_area.width()
            : handle_label_->maximumWidth() - (handle_label_->width() - text_area.width());
    const int needed =
        handle_label_->fontMetrics()
            .boundingRect(QRect(0, 0, text_width, 100000), Qt::TextWordWrap, handle_label_->text())
            .height() +
        handle_label_->height() - text_area.height();
    if (needed != handle_label_->minimumHeight()) {
        handle_label_->setMinimumHeight(needed);
    }
}

void PlatewiseApp::refresh_widgets()
{
    const session::AppState& state = model_->state();
    const QSignalBlocker block_source(source_entry_);
    const QSignalBlocker block_excel(excel_entry_);
    const QSignalBlocker block_prefix(prefix_entry_);
    const QSignalBlocker block_date_check(date_check_);
    const QSignalBlocker block_date(date_dropdown_);
    const QSignalBlocker block_suffix(handle_suffix_check_);
    const QSignalBlocker block_resolve(resolve_check_);
    const QSignalBlocker block_colour(color_dropdown_);
    const QSignalBlocker block_group(group_handles_check_);
    const QSignalBlocker block_log(generate_log_check_);

    show_text(source_entry_, state.source_entry);
    show_text(excel_entry_, state.excel_entry);
    for (const auto& [note, text] :
         {std::pair{source_note_, &state.source_note}, std::pair{excel_note_, &state.excel_note}}) {
        note->setText(q(*text));
        note->setVisible(!text->empty());
    }
    show_text(prefix_entry_, state.prefix_entry);
    handle_label_->setText(breakable(q(state.handle_info)));
    fit_handle_label();
    date_check_->setChecked(state.date_filter_var);
    show_dropdown(date_dropdown_, state.date_choices, state.date_dropdown_text);
    handle_suffix_check_->setChecked(state.add_handle_suffix);
    resolve_check_->setChecked(state.generate_resolve_markers);
    std::vector<std::string> colour_names;
    for (const PaletteEntry& entry : marker_palette) {
        colour_names.emplace_back(entry.name);
    }
    show_dropdown(color_dropdown_, colour_names, state.marker_color);
    group_handles_check_->setChecked(state.group_handle_colors);
    generate_log_check_->setChecked(state.generate_handle_log);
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

    const session::ControlStates& enabled = state.enabled;
    date_check_->setEnabled(enabled.date_check);
    date_dropdown_->setEnabled(enabled.date_dropdown);
    handle_suffix_check_->setEnabled(enabled.handle_suffix_check);
    resolve_check_->setEnabled(enabled.resolve_check);
    color_label_->setEnabled(enabled.color_label);
    color_dropdown_->setEnabled(enabled.color_dropdown);
    group_handles_check_->setEnabled(enabled.group_handles_check);
    generate_log_check_->setEnabled(enabled.generate_log_check);
    refresh_edit_system_widgets();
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
            prompts_->show_warning(drop_title, drop_too_many_text);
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
    help::show_about(&root_, resources_, *prompts_);
}

void PlatewiseApp::show_preferences()
{
    prefs_controller_->show_preferences();
}

// The help actions report their own failures through the prompts.
void PlatewiseApp::open_documentation()
{
    help::open_documentation(resources_.folder, *opener_, *prompts_);
}

void PlatewiseApp::install_resolve_scripts()
{
    help::install_resolve_scripts(resources_.folder, home_, *prompts_);
}

void PlatewiseApp::open_bug_report()
{
    help::open_bug_report(*opener_, *prompts_);
}

} // namespace platewise::app
