// app/form_widgets.h: the small makers and setters the main window's sections share, so each
// section builds its labels, buttons and drop-downs alike and shows the model's values the same
// way (a field keeps its cursor when its text has not changed; a choose-only drop-down shows a
// value outside its choices as its placeholder).
#pragma once
#include <QFont>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platewise::app {

inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QFont label_font();

// Width of `chars` digit-sized characters plus the field's own frame, as entries are sized
// in characters.
int width_in_chars(const QWidget* widget, int chars);

QLabel* make_label(const QString& text, QWidget* parent);
QPushButton* make_button(const QString& text, QWidget* parent);
// A captioned section whose objectName is its caption.
QGroupBox* make_section(const QString& caption, QWidget* parent);
QComboBox* make_choose_only_dropdown(const char* name, int chars, QWidget* parent);

// Sets the choices when they differ from those shown, then selects `shown`, or shows it as the
// placeholder with nothing selected when it is not among them (a hand-edited default colour).
void show_dropdown(QComboBox* dropdown,
                   const std::vector<std::string>& choices,
                   const std::string& shown);

// Sets the field's text only when it differs, so the cursor stays where the user left it.
void show_text(QLineEdit* field, const std::string& text);

// A tooltip that wraps at a readable width: plain text shows on one line however long, and a
// long one runs past the screen's edge. Rich text wraps.
QString readable_tip(const QString& text);

// A check box shows its value while it is enabled, and unticked while it is not: a greyed tick
// reads as "this will be written" although the export leaves it out.
void show_check(QCheckBox* box, bool checked, bool enabled);

// The text with a zero-width space after every path separator and underscore: a label wraps
// only between words, and a long path is one word.
QString breakable(const QString& text);

} // namespace platewise::app
