/*
 * Registers the five window-message names once, on the first call, and keeps the numbers in a
 * static that every later call returns unchanged.
 */
#include "frame/RegisteredMessages.h"

#include "platform/messages/Messages.h"

namespace zar {

const RegisteredMessages& ProgramMessages() {
    static const RegisteredMessages m{
        RegisterWindowMessage(QStringLiteral("WM_DATABASE_SIZE")),
        RegisterWindowMessage(QStringLiteral("ZV_DRAVELMS_PROGRESS")),
        RegisterWindowMessage(QStringLiteral("ZV_DRAVELMSN_PROGRESS")),
        RegisterWindowMessage(QStringLiteral("ZV_MASSMAP_PROGRESS")),
        RegisterWindowMessage(QStringLiteral("ZV_SORVEX_PROGRESS")),
    };
    return m;
}

}  // namespace zar
