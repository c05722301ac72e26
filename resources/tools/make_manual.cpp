// pw_make_manual: turns the manual's Markdown source into the PDF that ships with the program.
//   pw_make_manual <manual.md> <out.pdf>
// Qt's own Markdown reader and PDF writer do the work, so the manual needs no extra tool.
#include "core/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Qt's Markdown reader sizes headings relative to the default font, so one font sets the tone.
constexpr const char* body_font_family = "DejaVu Sans";
constexpr int body_font_points = 10;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: pw_make_manual <manual.md> <out.pdf>\n", stderr);
        return 2;
    }
    try {
        QFile source(QString::fromLocal8Bit(argv[1]));
        if (!source.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        }
        QTextDocument document;
        document.setDefaultFont(QFont(body_font_family, body_font_points));
        document.setMarkdown(QString::fromUtf8(source.readAll()));
        document.setMetaInformation(QTextDocument::DocumentTitle, "Platewise - Documentation");

        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setTitle("Platewise - Documentation");
            writer.setCreator("Platewise");
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
            writer.setResolution(300);
            document.print(&writer);
        }
        if (pdf.isEmpty()) {
            throw std::runtime_error("the PDF writer produced nothing");
        }
        platewise::write_file_atomically(
            argv[2], std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pw_make_manual: %s\n", e.what());
        return 1;
    }
    return 0;
}
