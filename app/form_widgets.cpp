/*
 * Helpers that build labels, buttons, sections and choose-only drop-downs alike, and that show
 * model values without disturbing the user. show_text and show_dropdown touch a widget only when
 * its content differs, and show_check ties the tick to the enabled state. breakable prepares paths
 * for word-wrapping labels.
 */
#include "app/form_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace platewise::app {

QFont label_font()
{
    // Every label and button made here uses this fixed Arial 10 font.
    return QFont(QStringLiteral("Arial"), 10);
}

int width_in_chars(const QWidget* widget, int chars)
{
    const QFontMetrics metrics(widget->font());
    // The result is the width of the digit '0' times chars, plus 12 pixels for the frame. For
    // example, a 7-pixel digit and 11 chars give 7×11+12 = 89 pixels.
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
    // The width comes from the character count rather than the items, so refilling the choices
    // does not resize the drop-down.
    dropdown->setMinimumContentsLength(chars);
    dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return dropdown;
}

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
    // The items are cleared and re-added only when the lists differ, so the current selection
    // survives a refresh with unchanged choices.
    if (current != items) {
        dropdown->clear();
        dropdown->addItems(items);
    }
    const int index = dropdown->findText(q(shown));
    if (index >= 0) {
        dropdown->setCurrentIndex(index);
    } else {
        // With index -1, QComboBox shows the placeholder text, so a value that is not among the
        // choices is still displayed without being added as a choice.
        dropdown->setPlaceholderText(q(shown));
        dropdown->setCurrentIndex(-1);
    }
}

void show_text(QLineEdit* field, const std::string& text)
{
    const QString wanted = q(text);
    if (field->text() != wanted) {
        field->setText(wanted);
    }
}

QString readable_tip(const QString& text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

void show_check(QCheckBox* box, bool checked, bool enabled)
{
    box->setEnabled(enabled);
    box->setChecked(checked && enabled);
}

QString breakable(const QString& text)
{
    QString result;
    // The reserve allows for roughly one inserted character per eight. For example, "a/b_c" grows
    // from 5 to 7 characters.
    result.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        result += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_')) {
            result += QChar(0x200B);
        }
    }
    return result;
}

} // namespace platewise::app
