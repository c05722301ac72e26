// help/ui/qt_desktop_opener.h: documents and web addresses handed to the desktop through
// QDesktopServices (Launch Services on macOS, the desktop portal or xdg-open elsewhere; Qt
// starts those with an argument list, never through a shell).
#pragma once
#include "help/help_actions.h"

namespace platewise::help {

class QtDesktopOpener : public DesktopOpener
{
public:
    void open_document(const std::filesystem::path& file) override;
    void open_web_address(const std::string& address) override;
};

} // namespace platewise::help
