/*
 * Builds the "Export Files" group box and keeps it in step with the application model. The
 * constructor puts a fold row (the Options switch and the summary label) above a container of
 * option rows, fills that container through the two build helpers, wires every widget to a model
 * call through the two connect helpers, and starts folded. A user's click goes to the model and is
 * then announced with changed(), and for the Avid and SRT widgets also with
 * edit_system_options_changed(). refresh() writes the model's values and enabled states back into
 * the widgets with their signals blocked.
 */
#include "app/export_options.h"

#include "app/form_widgets.h"
#include "core/palette.h"
#include "export/avid_markers.h"
#include "session/edit_system_outputs.h"
#include "session/export_summary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>
#include <string>
#include <vector>

namespace platewise::app {

ExportOptions::ExportOptions(session::AppModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("Export Files"), parent)
    , model_(model)
{
    // The objectName is the caption, "Export Files", the same convention make_section uses for the
    // window's other sections.
    setObjectName(title());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 2, 10, 2);
    outer->setSpacing(2);
    auto* fold_row = new QHBoxLayout();
    toggle_ = new QToolButton(this);
    toggle_->setObjectName("export_options_toggle");
    toggle_->setText("&Options");
    toggle_->setCheckable(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setAutoRaise(true);
    toggle_->setArrowType(Qt::RightArrow);
    toggle_->setToolTip("Show or hide the export options");
    summary_ = make_label(QString(), this);
    summary_->setObjectName("export_summary");
    summary_->setWordWrap(true);
    fold_row->addWidget(toggle_);
    fold_row->addWidget(summary_, 1);
    fold_row->addStretch(); // keeps the switch on the left while the summary is hidden
    outer->addLayout(fold_row);
    rows_ = new QWidget(this);
    rows_->setObjectName("export_option_rows");
    outer->addWidget(rows_);
    // toggled comes from the user's click here. set_open blocks the switch's own signals, so
    // calling it from code does not come back into this lambda or emit open_changed.
    connect(toggle_, &QToolButton::toggled, this, [this](bool open) {
        set_open(open);
        emit open_changed(open);
    });

    auto* layout = new QVBoxLayout(rows_);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(2);
    // The check box is created with this as its parent. Adding it to the layout that rows_ owns
    // reparents it to rows_, so folding the section hides it along with the other options.
    handle_suffix_check_ = new QCheckBox("Add handle length as SubCap suffix", this);
    handle_suffix_check_->setObjectName("handle_suffix_check");
    // The SRT captions share the suffix's row: both are about the caption text.
    auto* suffix_row = new QHBoxLayout();
    suffix_row->setSpacing(0);
    suffix_row->addWidget(handle_suffix_check_);
    layout->addLayout(suffix_row);
    // The marker helper appends the Resolve row and the grouping row below the suffix row. The
    // edit-system helper then fills the rest of the suffix row with the SRT widgets and appends
    // the Avid row last. Top to bottom the rows are: suffix and SRT, Resolve markers, grouping and
    // log, Avid.
    build_marker_rows(layout);
    build_edit_system_rows(suffix_row, layout);
    connect_widgets();
    // The section starts folded. Because the switch is blocked inside set_open, no open_changed is
    // emitted during construction.
    set_open(false);
}

void ExportOptions::set_open(bool open)
{
    // Without the blocker, setChecked would emit toggled and run the connected lambda, which emits
    // open_changed for a change the user never made.
    const QSignalBlocker block(toggle_);
    toggle_->setChecked(open);
    toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    // The option rows and the summary line are shown one at a time: the summary stands in for the
    // rows while the section is folded.
    rows_->setVisible(open);
    summary_->setVisible(!open);
}

bool ExportOptions::is_open() const
{
    // The switch's checked state stays in step with the rows' visibility because set_open sets
    // both together.
    return toggle_->isChecked();
}

void ExportOptions::build_marker_rows(QVBoxLayout* layout)
{
    auto* marker_row = new QHBoxLayout();
    marker_row->setSpacing(0);
    resolve_check_ = new QCheckBox("Export Resolve &Marker EDL", this);
    resolve_check_->setObjectName("resolve_check");
    color_label_ = make_label("Marker Color:", this);
    color_label_->setObjectName("color_label");
    color_dropdown_ = make_choose_only_dropdown("color_dropdown", 10, this);
    // The choices are added in marker_palette order. refresh() builds its list from the same
    // palette, so show_dropdown finds the two lists equal and does not rebuild the items.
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
    // The 25-pixel left margin indents the grouping and log options beneath the Resolve marker
    // row.
    group_row->setContentsMargins(25, 0, 0, 0);
    group_handles_check_ = new QCheckBox("Group multiple handle lengths as marker colors", this);
    group_handles_check_->setObjectName("group_handles_check");
    generate_log_check_ = new QCheckBox("Generate overview log", this);
    generate_log_check_->setObjectName("generate_log_check");
    group_row->addWidget(group_handles_check_);
    group_row->addSpacing(10);
    group_row->addWidget(generate_log_check_);
    group_row->addStretch(1);
    layout->addLayout(group_row);
}

void ExportOptions::build_edit_system_rows(QHBoxLayout* suffix_row, QVBoxLayout* layout)
{
    srt_check_ = new QCheckBox("SRT captions", this);
    srt_check_->setObjectName("srt_check");
    srt_start_label_ = make_label("Start:", this);
    srt_start_label_->setObjectName("srt_start_label");
    srt_start_entry_ = new QLineEdit(this);
    srt_start_entry_->setObjectName("srt_start_entry");
    // The field is 11 characters wide, which fits exactly one HH:MM:SS:FF timecode (2+1+2+1+2+1+2
    // = 11).
    srt_start_entry_->setFixedWidth(width_in_chars(srt_start_entry_, 11));
    // "automatic" only lasts until refresh(). While the pairing shows a list, refresh() replaces
    // it with the proposed start.
    srt_start_entry_->setPlaceholderText("automatic");
    srt_start_entry_->setToolTip(readable_tip(srt_start_tooltip));
    srt_start_label_->setToolTip(readable_tip(srt_start_tooltip));
    suffix_row->addSpacing(30);
    suffix_row->addWidget(srt_check_);
    suffix_row->addSpacing(10);
    suffix_row->addWidget(srt_start_label_);
    suffix_row->addSpacing(5);
    suffix_row->addWidget(srt_start_entry_);
    srt_start_reason_ = make_label(QString(), this);
    srt_start_reason_->setObjectName("srt_start_reason");
    // Grey text, so the reason reads as a note about the field rather than as a value.
    srt_start_reason_->setStyleSheet(QStringLiteral("color: #606060;"));
    suffix_row->addSpacing(5);
    suffix_row->addWidget(srt_start_reason_);
    suffix_row->addStretch(1);

    auto* avid_row = new QHBoxLayout();
    avid_row->setSpacing(0);
    avid_check_ = new QCheckBox("Avid marker list", this);
    avid_check_->setObjectName("avid_check");
    avid_color_label_ = make_label("Color:", this);
    avid_color_label_->setObjectName("avid_color_label");
    avid_color_dropdown_ = make_choose_only_dropdown("avid_color_dropdown", 14, this);
    // The choices are the Avid colours followed by avid_group_entry. refresh_edit_system_widgets
    // builds the same list in the same order, so show_dropdown leaves the items alone.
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

void ExportOptions::connect_widgets()
{
    // clicked and activated fire only on the user's action, not on setChecked or setCurrentIndex,
    // so refresh() showing a value never reaches the model as a choice.
    connect(handle_suffix_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_.handle_suffix_clicked(on);
        emit changed();
    });
    connect(resolve_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_.resolve_markers_clicked(on);
        emit changed();
    });
    connect(color_dropdown_, &QComboBox::activated, this, [this](int) {
        model_.marker_color_picked(color_dropdown_->currentText().toStdString());
        emit changed();
    });
    connect(group_handles_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_.group_handles_clicked(on);
        emit changed();
    });
    // Unlike the other options, the overview log only tells the model and emits neither changed()
    // nor edit_system_options_changed().
    connect(generate_log_check_, &QCheckBox::clicked, this,
            [this](bool on) { model_.generate_log_clicked(on); });
    connect_edit_system_widgets();
}

void ExportOptions::connect_edit_system_widgets()
{
    connect(avid_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_.avid_markers_clicked(on);
        emit edit_system_options_changed();
        emit changed();
    });
    connect(avid_color_dropdown_, &QComboBox::activated, this, [this](int index) {
        // The drop-down shows avid_group_entry, but the model is given session::avid_colour_group
        // in its place. refresh_edit_system_widgets maps the value back the other way.
        const bool group = avid_color_dropdown_->itemText(index) == avid_group_entry;
        model_.avid_marker_color_picked(group
                                            ? session::avid_colour_group
                                            : avid_color_dropdown_->itemText(index).toStdString());
        emit edit_system_options_changed();
        emit changed();
    });
    connect(srt_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_.srt_clicked(on);
        emit edit_system_options_changed();
        emit changed();
    });
    // textEdited fires on typing only. The reason's visibility is set here straight away because
    // no changed() follows an edit, so no refresh() would update it.
    connect(srt_start_entry_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.srt_start_edited(text.toStdString());
        srt_start_reason_->setVisible(text.trimmed().isEmpty()); // a start of its own: no reason
    });
}

void ExportOptions::refresh(const session::AppState& state)
{
    const QSignalBlocker block_suffix(handle_suffix_check_);
    const QSignalBlocker block_resolve(resolve_check_);
    const QSignalBlocker block_colour(color_dropdown_);
    const QSignalBlocker block_group(group_handles_check_);
    const QSignalBlocker block_log(generate_log_check_);
    const session::ControlStates& enabled = state.enabled;
    // show_check leaves a disabled box unticked whatever the model's value is.
    show_check(handle_suffix_check_, state.add_handle_suffix, enabled.handle_suffix_check);
    show_check(resolve_check_, state.generate_resolve_markers, enabled.resolve_check);
    std::vector<std::string> colour_names;
    for (const PaletteEntry& entry : marker_palette) {
        colour_names.emplace_back(entry.name);
    }
    // A marker_color that is not in the palette shows as the placeholder with nothing selected.
    show_dropdown(color_dropdown_, colour_names, state.marker_color);
    show_check(group_handles_check_, state.group_handle_colors, enabled.group_handles_check);
    show_check(generate_log_check_, state.generate_handle_log, enabled.generate_log_check);

    // The summary is refreshed even while the section is open, so it is current as soon as the
    // section is folded.
    summary_->setText(q(session::export_options_summary(state)));
    color_label_->setEnabled(enabled.color_label);
    color_dropdown_->setEnabled(enabled.color_dropdown);
    refresh_edit_system_widgets(state);
}

void ExportOptions::refresh_edit_system_widgets(const session::AppState& state)
{
    const QSignalBlocker block_avid(avid_check_);
    const QSignalBlocker block_avid_colour(avid_color_dropdown_);
    const QSignalBlocker block_srt(srt_check_);
    const QSignalBlocker block_start(srt_start_entry_);
    const session::ControlStates& enabled = state.enabled;
    show_check(avid_check_, state.generate_avid_markers, enabled.avid_check);
    std::vector<std::string> avid_names(std::begin(avid_marker_colours),
                                        std::end(avid_marker_colours));
    avid_names.emplace_back(avid_group_entry);
    // If the model's shown colour is avid_colour_group, the drop-down selects the avid_group_entry
    // label. Any other colour is looked up by its own name.
    const std::string shown = session::shown_avid_colour(state);
    show_dropdown(avid_color_dropdown_, avid_names,
                  shown == session::avid_colour_group ? std::string(avid_group_entry) : shown);
    show_check(srt_check_, state.generate_srt, enabled.srt_check);
    // show_text only sets the text when it differs, so refreshing while the user types keeps the
    // cursor where it was.
    show_text(srt_start_entry_, state.srt_start_entry);
    // The empty field shows the start it stands for, and why.
    if (state.pairing.shows_list) {
        const session::SrtStartProposal proposal =
            session::proposed_srt_start(state.pairing.pairing);
        srt_start_entry_->setPlaceholderText(q(proposal.start_tc));
        srt_start_reason_->setText(q(proposal.reason));
    } else {
        srt_start_entry_->setPlaceholderText("automatic");
        srt_start_reason_->clear();
    }
    // The reason is visible only while the entry is blank after trimming. For example, "  " still
    // shows it, because the proposal is what will be used.
    srt_start_reason_->setVisible(
        QString::fromStdString(state.srt_start_entry).trimmed().isEmpty());

    // The colour label follows the drop-down's flag, and all three SRT start widgets follow the
    // single srt_start_field flag, so each label greys out together with its field.
    avid_color_label_->setEnabled(enabled.avid_color_dropdown);
    avid_color_dropdown_->setEnabled(enabled.avid_color_dropdown);
    srt_start_label_->setEnabled(enabled.srt_start_field);
    srt_start_entry_->setEnabled(enabled.srt_start_field);
    srt_start_reason_->setEnabled(enabled.srt_start_field);
}

} // namespace platewise::app
