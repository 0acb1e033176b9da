/*
 * Registers the configuration command with the frame. When the command fires, a "Configuration
 * Settings" sheet is built on the stack over the frame window and shown modally until it closes.
 */
#include "search/views/RegisterConfiguration.h"

#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "search/views/SettingsPropertySheet.h"

namespace zar {

void RegisterConfigurationSheet() {
    RegisterFrameCommand(ID_OPTIONS_CONFIGURATION, [](CFrameServices& frame) {
        CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), frame.Window(), 0);
        sheet.DoModal();
    });
}

}  // namespace zar
