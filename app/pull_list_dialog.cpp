/*
 * Builds the Pull List options window, fills it from a request, reads a request back, and keeps or
 * restores the options in the preferences as one JSON object under pull_list_preference.
 * open_pull_list_dialog chains these: it restores the remembered options into the window, and on
 * Write it saves the controls' options, hands them to the model's write_pull_list and then calls
 * done. The keys below are shared by the reader and the writer of that object.
 */
#include "app/pull_list_dialog.h"

#include "app/form_widgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace platewise::app {

namespace {

// remembered_pull_options and remember_pull_options both use these names, so renaming one makes
// options kept earlier read back as the defaults.
constexpr const char* ale_key = "ale";
constexpr const char* edl_key = "edl";
constexpr const char* sheet_key = "sheet";
constexpr const char* start_frame_key = "start_frame";
constexpr const char* pattern_key = "plate_pattern";
// A first frame a file name can carry; the command line takes up to nine digits too.
constexpr int largest_start_frame = 999999999;

} // namespace

PullListDialog::PullListDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("pull_list_dialog");
    setWindowTitle(pull_list_dialog_title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    layout->addLayout(form);

    auto* files = new QVBoxLayout();
    ale_check_ = new QCheckBox("&ALE (Avid Log Exchange)", this);
    ale_check_->setObjectName("pull_ale_check");
    edl_check_ = new QCheckBox("Pull &EDL", this);
    edl_check_->setObjectName("pull_edl_check");
    sheet_check_ = new QCheckBox("Pull &sheet (CSV)", this);
    sheet_check_->setObjectName("pull_sheet_check");
    files->addWidget(ale_check_);
    files->addWidget(edl_check_);
    files->addWidget(sheet_check_);
    form->addRow("Write:", files);

    start_frame_ = new QSpinBox(this);
    start_frame_->setObjectName("pull_start_frame");
    // The same bounds remembered_pull_options accepts, so a restored start frame always fits the
    // box instead of being clamped by it.
    start_frame_->setRange(0, largest_start_frame);
    start_frame_->setToolTip(readable_tip(
        "The VFX frame number of each plate's first frame, the first of its head handle; the cut "
        "in is this plus the head handle."));
    form->addRow("&First frame:", start_frame_);

    pattern_ = new QLineEdit(this);
    pattern_->setObjectName("pull_plate_pattern");
    pattern_->setMinimumWidth(width_in_chars(pattern_, 28));
    pattern_->setToolTip(readable_tip(
        "{shot} the shot name, {plate} the plate number in two digits (PL01, PL02 for a shot on "
        "two clips), {version} the version in three."));
    form->addRow("&Plate name:", pattern_);

    repull_check_ = new QCheckBox("&Only what changed since the earlier cut", this);
    repull_check_->setObjectName("pull_repull_check");
    repull_check_->setToolTip(readable_tip(
        "Only the shots the Changes tab says need a pull or are new, each over its whole new "
        "range, with the plate version raised."));
    layout->addWidget(repull_check_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // AcceptRole makes a click emit accepted, the signal open_pull_list_dialog listens to for
    // running the write.
    write_button_ = buttons->addButton("&Write...", QDialogButtonBox::AcceptRole);
    write_button_->setObjectName("pull_write_button");
    write_button_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PullListDialog::show_request(const session::PullListRequest& request, bool can_repull)
{
    ale_check_->setChecked(request.ale);
    edl_check_->setChecked(request.edl);
    sheet_check_->setChecked(request.sheet);
    // Values from remembered_pull_options lie within 0 to largest_start_frame, which fits an int.
    start_frame_->setValue(static_cast<int>(request.options.start_frame));
    pattern_->setText(q(request.options.plate_pattern));
    // Without a comparison the switch is both unchecked and hidden, so a re-pull kept from an
    // earlier session never carries over.
    repull_check_->setChecked(can_repull && request.repull);
    repull_check_->setVisible(can_repull);
}

session::PullListRequest PullListDialog::request() const
{
    session::PullListRequest request;
    request.ale = ale_check_->isChecked();
    request.edl = edl_check_->isChecked();
    request.sheet = sheet_check_->isChecked();
    request.options.start_frame = start_frame_->value();
    const std::string pattern = pattern_->text().trimmed().toStdString();
    // An empty pattern would give every plate the same empty name.
    request.options.plate_pattern =
        pattern.empty() ? std::string(session::default_plate_pattern) : pattern;
    // isHidden rather than isVisible: isVisible stays false until the dialog itself is shown,
    // while isHidden only reflects the setVisible(false) from show_request, so this reads right
    // before the window appears too.
    request.repull = !repull_check_->isHidden() && repull_check_->isChecked();
    return request;
}

session::PullListRequest remembered_pull_options(const prefs::PreferencesManager& preferences)
{
    session::PullListRequest request;
    const std::optional<prefs::Json> kept = preferences.get_preference(pull_list_preference);
    // No preference, or one that is not an object (a bare number, say), gives PullListRequest's
    // defaults.
    if (!kept || !kept->is_object()) {
        return request;
    }
    // Sets the field only when the key holds a JSON boolean; a missing key or the string "true"
    // leaves the default.
    const auto flag = [&](const char* key, bool& value) {
        const auto at = kept->find(key);
        if (at != kept->end() && at->is_boolean()) {
            value = at->get<bool>();
        }
    };
    flag(ale_key, request.ale);
    flag(edl_key, request.edl);
    flag(sheet_key, request.sheet);
    const auto start = kept->find(start_frame_key);
    if (start != kept->end() && start->is_number_integer()) {
        const long long value = start->get<long long>();
        // A kept 1001 is taken; -5 or 1000000000 leaves the default start frame.
        if (value >= 0 && value <= largest_start_frame) {
            request.options.start_frame = value;
        }
    }
    const auto pattern = kept->find(pattern_key);
    // An empty kept pattern is ignored for the same reason request() replaces an empty one.
    if (pattern != kept->end() && pattern->is_string() && !pattern->get<std::string>().empty()) {
        request.options.plate_pattern = pattern->get<std::string>();
    }
    return request;
}

void remember_pull_options(const prefs::PreferencesManager& preferences,
                           const session::PullListRequest& request)
{
    // The re-pull switch is left out, so it starts unchecked each time the window opens.
    prefs::Json kept = prefs::Json::object();
    kept[ale_key] = request.ale;
    kept[edl_key] = request.edl;
    kept[sheet_key] = request.sheet;
    kept[start_frame_key] = request.options.start_frame;
    kept[pattern_key] = request.options.plate_pattern;
    preferences.set_preference(pull_list_preference, kept); // best effort, as other options
}

PullListDialog* open_pull_list_dialog(QWidget& parent,
                                      session::AppModel& model,
                                      const prefs::PreferencesManager& preferences,
                                      std::function<void()> done)
{
    auto* dialog = new PullListDialog(&parent);
    // The window frees itself when closed; the returned pointer is no longer valid after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The re-pull switch is offered only while the Changes tab shows a list from a comparison.
    dialog->show_request(remembered_pull_options(preferences), model.state().changes.shows_list);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, &model, &preferences, done = std::move(done)] {
                         const session::PullListRequest request = dialog->request();
                         remember_pull_options(preferences, request);
                         model.write_pull_list(request);
                         if (done) {
                             done();
                         }
                     });
    // Modal to the main window without a nested event loop: the window's own flows (and the
    // tests' scripted answers) go on as usual.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

} // namespace platewise::app
