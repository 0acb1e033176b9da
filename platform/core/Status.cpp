/*
 * Shows an engine's status in the program's message box, choosing the icon by its kind.
 */
#include "platform/core/Status.h"

#include "platform/core/MessageBox.h"

namespace zar {

int ShowStatus(const Status& status) {
    if (!status.tells()) return 0;
    const unsigned icon =
        status.kind == StatusKind::Information ? MB_ICONINFORMATION : MB_ICONEXCLAMATION;
    return ZarMessageBox(status.text, MB_OK | icon);
}

}  // namespace zar
