/*
 * Restores a parameter file that cannot be used, through a prompt supplied by the caller.
 * RestoreParamFile looks up the type's info, builds the path of the installed default file, and
 * lets the prompt choose an option. The copy and defaults branches each ask ConfirmOverwrite
 * before they touch the file, and they report any failure through prompt.Tell. The text functions
 * give the dialog its wording.
 */
#include "search/ParamFileRestore.h"

#include "search/ParamFile.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"

#include <QFile>

namespace zar {

// %1 is the stem, so a stem of "sorvex" names "sorvex.params" in the intro.
QString InvalidParamsIntroText(const QString& stem) {
    return QStringLiteral(
               "A parameter file (\"%1.params\") is required but the current parameter file "
               "is\ninvalid.  Please choose one of the options below (the first 2 choices "
               "will\noverwrite the current parameter file) and then click OK:")
        .arg(stem);
}

QString InvalidParamsCopyOptionText() {
    return QStringLiteral("&Copy the default file located in Veltrix/systems/programs directory");
}

QString InvalidParamsDefaultsOptionText() {
    return QStringLiteral("&Use the default values provided with this program");
}

// %1 is the program label shown in the exit option.
QString InvalidParamsExitOptionText(const QString& label) {
    return QStringLiteral(
               "&Exit %1 and manually edit the parameters file.\nNote : An editor will not be "
               "started automatically.")
        .arg(label);
}

namespace {

// Asks the type's own question with OK and Cancel; only OK returns true, and with it the overwrite
// may go ahead.
bool ConfirmOverwrite(const ParamFileInfo& info, InvalidParamsPrompt& prompt) {
    return prompt.Confirm(QString::fromLatin1(info.question), MB_OKCANCEL | MB_ICONQUESTION);
}

// The default file is opened and read before the question is asked. A missing source ends the step
// without asking, and a Cancel leaves the parameter file untouched.
RestoreResult CopyDefaultFile(CParamFile& store, const ParamFileInfo& info,
                              const QString& defaultCopy, InvalidParamsPrompt& prompt) {
    QFile source(defaultCopy);
    if (!OpenRegularFile(source)) {
        prompt.Tell(Status::Failed(
            QStringLiteral("%1 file \ndoes not exist. This should have been installed \n"
                           "on your system when you installed ZarvikBrowser.\n"
                           "Unable to complete request\n")
                .arg(defaultCopy)));
        return RestoreResult::EndStep;
    }
    // A read error is only recorded here; after a confirmed overwrite it gives the same "Couldn't
    // open" message as a failed write.
    const QByteArray bytes = source.readAll();
    const bool readOk = source.error() == QFileDevice::NoError;
    source.close();
    if (!ConfirmOverwrite(info, prompt)) return RestoreResult::Unchanged;

    // Copied in-process through a temporary file: the old file stays when anything fails.
    const QString target = store.GetPath();
    // An empty store path counts as a failure, so nothing is written anywhere.
    bool copied = readOk && !target.isEmpty();
    if (copied) {
        AtomicTextWriter writer(target);
        copied = writer.open();
        if (copied) {
            writer.writeBytes(bytes);
            copied = writer.commit();
        }
    }
    if (!copied) {
        prompt.Tell(Status::Failed(QStringLiteral("Couldn't open the parameter file:\n%1\n\n"
                                                  "Unable to complete request\n")
                                       .arg(target)));
        return RestoreResult::EndStep;
    }
    // Reopens the store so it holds the copied contents before CopiedDefault is returned.
    store.Open();
    return RestoreResult::CopiedDefault;
}

RestoreResult UseDefaultValues(CParamFile& store, ParamFileType type, const ParamFileInfo& info,
                               InvalidParamsPrompt& prompt) {
    if (!ConfirmOverwrite(info, prompt)) return RestoreResult::Unchanged;
    // The file is removed first, so the Open below finds nothing and the store's defaults are what
    // the user keeps.
    if (!store.GetPath().isEmpty()) QFile::remove(store.GetPath());
    // Tells the user the defaults are used, as the file is gone.
    if (!store.Open()) prompt.Tell(store.LastStatus());
    // Loaded after Open, so the store ends holding the type's defaults rather than whatever Open
    // left.
    store.LoadDefaults(type);
    return RestoreResult::DefaultsLoaded;
}

}  // namespace

RestoreResult RestoreParamFile(CParamFile& store, ParamFileType type,
                               const QString& programDirectory, InvalidParamsPrompt& prompt) {
    // With no program directory, there is no default file to offer, and the prompt is never shown.
    if (programDirectory.isEmpty()) return RestoreResult::Unchanged;
    const ParamFileInfo& info = InfoOf(type);
    const QString defaultCopy = JoinPath(programDirectory, QString::fromLatin1(info.fileName));

    // LeaveFile falls through to Unchanged, and so does any option value not named in the switch.
    switch (prompt.ChooseOption(QString::fromLatin1(info.stem), QString::fromLatin1(info.label))) {
        case InvalidParamsOption::CopyDefaultFile:
            return CopyDefaultFile(store, info, defaultCopy, prompt);
        case InvalidParamsOption::UseDefaultValues:
            return UseDefaultValues(store, type, info, prompt);
        case InvalidParamsOption::LeaveFile:
            break;
    }
    return RestoreResult::Unchanged;
}

}  // namespace zar
