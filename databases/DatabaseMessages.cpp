/*
 * Gives each status-dialog message of the database work its own number, registered under a fixed
 * name. Each function registers its name on the first call and returns the same number after that.
 */
#include "databases/DatabaseMessages.h"

namespace zar::dbmsg {

unsigned StatusTextMessage() {
    // Because the static is local to the function, it is registered once, on the first call, even
    // when several threads call it.
    static const unsigned m = RegisterWindowMessage(QStringLiteral("ZAR_DATABASE_STATUS_TEXT"));
    return m;
}

unsigned ProgressMessage() {
    static const unsigned m = RegisterWindowMessage(QStringLiteral("ZAR_DATABASE_PROGRESS"));
    return m;
}

unsigned ListLineMessage() {
    static const unsigned m = RegisterWindowMessage(QStringLiteral("ZAR_DATABASE_LIST_LINE"));
    return m;
}

unsigned WorkDoneMessage() {
    static const unsigned m = RegisterWindowMessage(QStringLiteral("ZAR_DATABASE_WORK_DONE"));
    return m;
}

unsigned TellUserMessage() {
    static const unsigned m = RegisterWindowMessage(QStringLiteral("ZAR_DATABASE_TELL_USER"));
    return m;
}

}  // namespace zar::dbmsg
