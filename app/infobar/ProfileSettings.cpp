/*
 * Reads and writes integer settings in the current user's registry, one key per section under
 * kProfileKey.
 */
#include "app/infobar/ProfileSettings.h"

#include "platform/registry/RegKey.h"

namespace zar {
namespace {

QString sectionPath(const QString& section) {
    return QString::fromLatin1(kProfileKey) + QLatin1Char('\\') + section;
}

}  // namespace

int GetProfileInt(const QString& section, const QString& entry, int defaultValue) {
    const RegKey key(RegRoot::CurrentUser, sectionPath(section), false);
    int value = defaultValue;
    // A missing key, or an entry that does not read, gives the caller's default.
    if (!key.isValid() || !key.readInt(entry, value)) return defaultValue;
    return value;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value) {
    RegKey key(RegRoot::CurrentUser, sectionPath(section), true);
    // False when the key cannot be used or the write fails.
    return key.isValid() && key.writeInt(entry, value);
}

}  // namespace zar
