/*
 * Hands local files and web addresses to the desktop's default handler through
 * QDesktopServices::openUrl, turning a refused request into a platewise::Error that names the path
 * or address.
 */
#include "help/ui/qt_desktop_opener.h"

#include "core/error.h"

#include <QDesktopServices>
#include <QUrl>

namespace platewise::help {

void QtDesktopOpener::open_document(const std::filesystem::path& file)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())))) {
        throw Error("no application could be started for " + file.string());
    }
}

void QtDesktopOpener::open_web_address(const std::string& address)
{
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) {
        throw Error("no web browser could be started for " + address);
    }
}

} // namespace platewise::help
