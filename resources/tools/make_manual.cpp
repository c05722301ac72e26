// pw_make_manual: turns the manual's Markdown source into the PDF that ships with the program.
//   pw_make_manual <manual.md> <out.pdf>
// Qt's own Markdown reader and PDF writer do the work, so the manual needs no extra tool.
#include "core/atomic_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// Qt's Markdown reader sizes headings relative to the default font, so one font sets the tone.
constexpr const char* body_font_family = "DejaVu Sans";
constexpr int body_font_points = 10;

// Widest picture, in the document's pixels: a whole window screenshot at this width sits inside
// the text width of the A4 page with air beside it and, with its height, on one page.
constexpr int max_image_width = 440;

// Markdown gives a picture no size, so a window screenshot would print at its full width and
// run past the margin: pictures wider than the text are scaled down, keeping their proportions.
void fit_images(QTextDocument& document, const QDir& folder)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) {
                continue;
            }
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image(folder.filePath(format.name()));
            if (image.isNull()) {
                throw std::runtime_error("cannot read the picture " + format.name().toStdString());
            }
            if (image.width() <= max_image_width) {
                continue;
            }
            format.setWidth(max_image_width);
            format.setHeight(static_cast<double>(image.height()) * max_image_width / image.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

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
        // Pictures are named relative to the manual's own folder (docs/images/...).
        const QFileInfo source_info(source);
        document.setBaseUrl(QUrl::fromLocalFile(source_info.absolutePath() + QLatin1Char('/')));
        document.setMetaInformation(QTextDocument::DocumentUrl,
                                    QUrl::fromLocalFile(source_info.absoluteFilePath()).toString());
        document.setMarkdown(QString::fromUtf8(source.readAll()));
        fit_images(document, source_info.absoluteDir());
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
